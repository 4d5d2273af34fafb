/*
 * Starts a program with files as its standard input, output and error, watches it until it ends or
 * passes a bound, and builds the result from those files. Since the captured streams are files,
 * nothing has to be drained while the program runs: the loop looks only at sizes and the clock.
 * Contents are read after the loop, once the program has ended or been killed.
 */
#include "sessions/run.hpp"

#include <algorithm>

#include "os/memory_file.hpp"
#include "os/process.hpp"

namespace sessions {

Run_result run(const std::vector<std::string>& command, std::string_view input, const Run_options& options)
{
    using Clock = std::chrono::steady_clock;
    const os::Memory_file input_file(input);
    const os::Memory_file output_file;
    const os::Memory_file error_file;
    const os::Memory_file report_file;
    const bool captured = options.output_fd < 0;

    os::Start_options start;
    start.environment = options.environment;
    start.memory_limit = options.address_space_limit;
    // Where the system can, it ends the program as its output passes the cap;
    // elsewhere the loop below sees it.
    start.file_size_limit = options.output_cap + 1;
    start.ignore_sigpipe = options.ignore_sigpipe;
    start.nonblocking_input = options.nonblocking_input;
    start.nonblocking_output = options.nonblocking_output;
    start.report = options.report ? report_file.fd() : -1;
    os::Process process(command, input_file.fd(), captured ? output_file.fd() : options.output_fd, error_file.fd(),
                        start);

    Run_result result;
    const auto started = Clock::now();
    auto last_growth = started;
    std::size_t size = 0;
    constexpr std::chrono::milliseconds look_again(2);
    while (!process.wait_for(look_again)) {
        const auto now = Clock::now();
        const std::size_t now_size = captured ? output_file.size() : 0;
        if (now_size > size) {
            size = now_size;
            last_growth = now;
        }
        // Where the system bounds the files that the program writes, it ends
        // there by SIGXFSZ first; elsewhere it is killed here.
        if (size > start.file_size_limit || error_file.size() > start.file_size_limit) {
            process.kill();
            break;
        }
        if (now - started >= options.time_limit) {
            result.hung = true;
            // Without capture the size stays 0 and last_growth stays at the start, so this is then
            // the whole running time.
            result.silent_for = std::chrono::duration_cast<std::chrono::milliseconds>(now - last_growth);
            process.kill();
            break;
        }
    }
    // Measured again, since the program may have written more after the loop's last look, or ended
    // before the first.
    size = captured ? output_file.size() : 0;
    // The limit's extra byte tells the cases apart: with a cap of 100, a file of 100 bytes passes
    // and one of 101 counts as exceeded.
    result.output_cap_exceeded = size > options.output_cap || error_file.size() > options.output_cap;
    result.status = result.hung ? -1 : process.status();
    if (!result.hung && !result.output_cap_exceeded)
        result.crash = process.crash();
    // An output of 1000 bytes is read from offset 800; one of 150, shorter than kept_output_end,
    // from 0, as std::min keeps the subtraction from wrapping.
    if (result.hung || result.output_cap_exceeded)
        result.output_end = output_file.contents(size - std::min(size, kept_output_end));
    else if (captured)
        result.output = output_file.contents();
    result.errors = error_file.contents(0);
    if (result.errors.size() > options.output_cap)
        result.errors.resize(options.output_cap);
    result.report = report_file.contents();
    result.input_left_at = input_file.position();
    return result;
}

}  // namespace sessions
