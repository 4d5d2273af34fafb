// libFuzzer target for the input reader, through the functions the programs
// call. The first byte chooses the capacity of the reader's buffer, so that
// tokens straddle refills; the second, which reads are made; the rest is the
// stream.
// After every read: a failed read has consumed nothing but whitespace, and a
// successful one a non-empty prefix that is exactly what strtol or strtod
// takes there, with the same value.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "os/memory_file.hpp"
#include "sessions/c_library.hpp"
#include "streams/input.hpp"

using os::Memory_file;
using sessions::whitespace_length;
using sessions::C_library_read;
using sessions::strtol_read;
using sessions::scanf_double_read;
using sessions::same_as_printed;

namespace {

void check(bool holds, const char* what, std::uint64_t at)
{
    if (!holds) {
        std::fprintf(stderr, "at byte %llu of the stream: %s\n", static_cast<unsigned long long>(at), what);
        std::abort();
    }
}

template <typename Number>
void check_read(streams::Input& input, const std::string& text, C_library_read<Number> (*c_library)(const char*))
{
    const std::uint64_t before = input.consumed();
    const std::size_t start = before + whitespace_length(text, before);
    Number value = -1;
    const streams::Read result = input.read(value);
    const std::uint64_t after = input.consumed();
    // The rest of the stream, NUL-terminated; a NUL byte ends a number anyway.
    const C_library_read<Number> expected = c_library(text.c_str() + start);

    if (result == streams::Read::end_of_input) {
        check(start == text.size() && after == text.size() && value == 0, "end of input", before);
    } else if (result == streams::Read::not_a_number) {
        check(!expected.readable && start < text.size(), "the C library reads a number here", before);
        check(after == start && value == 0, "a failed read consumed text", before);
    } else {
        check(expected.readable && after == start + expected.length, "took other text than the C library", before);
        check(same_as_printed(value, expected.value), "another value than the C library's", before);
    }
}

void check_skip_line(streams::Input& input, const std::string& text)
{
    const std::uint64_t before = input.consumed();
    input.skip_line();
    const std::size_t newline = text.find('\n', before);
    check(input.consumed() == (newline == std::string::npos ? text.size() : newline + 1), "skip_line", before);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::size_t capacity = streams::Input::smallest_capacity + data[0] % 64;
    const unsigned reads = data[1];
    const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);

    const Memory_file file(text);
    streams::Input input(file.fd(), nullptr, capacity);

    // Each step takes two bits of `reads`: two of their four values read an
    // integer, one a double, one skips the line. A failed read consumes
    // nothing, so the number of steps is bounded instead.
    for (std::size_t step = 0; step < 4 * (text.size() + 2) && input.consumed() < text.size(); ++step) {
        switch ((reads >> (step % 4 * 2)) & 3) {
        case 0:
        case 1:
            check_read(input, text, strtol_read);
            break;
        case 2:
            check_read(input, text, scanf_double_read);
            break;
        default:
            check_skip_line(input, text);
        }
    }
    return 0;
}
