/*
 * Finds out what the platform's C library does by running it: the number reads call strtol and
 * strtod and work out how much text was taken, and the text-mode functions pass bytes through a
 * stream on a memory file. The scanf reading corrects the strtod one, and the line end is whatever
 * a written "\n" turns into.
 */
#include "sessions/c_library.hpp"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <stdexcept>

#include "os/memory_file.hpp"
#include "os/platform.hpp"

namespace sessions {

// `from` may equal the text's size, which gives 0, but must not exceed it, or the subtraction
// wraps.
std::size_t whitespace_length(std::string_view text, std::size_t from)
{
    const std::size_t end = text.find_first_not_of(whitespace, from);
    return (end == std::string_view::npos ? text.size() : end) - from;
}

C_library_read<int> strtol_read(const char* text)
{
    char* end = nullptr;
    // strtol does not clear errno on success, so an ERANGE left from before would look like this
    // call's.
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    const auto length = static_cast<std::size_t>(end - text);
    // 2147483648 fits a 64-bit long without ERANGE, so the int limits are needed too; where long
    // has 32 bits, only ERANGE tells. The length still counts such a number's digits.
    const bool in_range = errno != ERANGE && value >= INT_MIN && value <= INT_MAX;
    return {length, length > 0 && in_range, in_range ? static_cast<int>(value) : 0};
}

C_library_read<double> strtod_read(const char* text)
{
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    const auto length = static_cast<std::size_t>(end - text);
    return {length, length > 0, value};
}

C_library_read<double> scanf_double_read(const char* text)
{
    C_library_read<double> read = strtod_read(text);
    const char* const word = text + whitespace_length(text);
    const std::size_t sign = *word == '+' || *word == '-' ? 1 : 0;
    const bool nan = read.readable && std::isnan(read.value) && word[sign] != '0';  // not "0x..."
    // Of " -nan(12)" strtod takes 9 characters; this leaves 1 + 1 + 3 = 5, the text " -nan".
    if (nan && !os::scanf_reads_nan_group)
        read.length = static_cast<std::size_t>(word - text) + sign + 3;
    return read;
}

bool same_as_printed(double a, double b)
{
    return (std::isnan(a) ? std::isnan(b) : a == b) && std::signbit(a) == std::signbit(b);
}

std::string written_in_text_mode(std::string_view text)
{
    const os::Memory_file file;
    std::FILE* const stream = file.text_stream("w");
    if (stream == nullptr)
        throw std::runtime_error(std::string("fdopen: ") + std::strerror(errno));
    std::fwrite(text.data(), 1, text.size(), stream);
    // Closing flushes the stream's buffer, so the contents must be read after it.
    std::fclose(stream);
    return file.contents();
}

std::string read_in_text_mode(std::string_view bytes)
{
    const os::Memory_file file(bytes);
    std::FILE* const stream = file.text_stream("r");
    if (stream == nullptr)
        throw std::runtime_error(std::string("fdopen: ") + std::strerror(errno));
    std::string text;
    char chunk[1 << 16];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, stream)) > 0;)
        text.append(chunk, got);
    std::fclose(stream);
    return text;
}

const std::string& line_end()
{
    static const std::string end = written_in_text_mode("\n");
    return end;
}

Pointer_form pointer_form()
{
    // The pointer of all ones has every digit, all of them 'f', and the one
    // with the value 1 shows how far the digits are padded.
    const std::string widest = printf_text("%p", reinterpret_cast<const void*>(UINTPTR_MAX));
    const std::string prefix = widest.substr(0, widest.find('f'));
    const std::string one = printf_text("%p", reinterpret_cast<const void*>(std::uintptr_t{1}));
    // For the value 1, "0x1" gives 3 - 2 = 1, and "0000000000000001" without a prefix gives 16 - 0
    // = 16.
    return {prefix, static_cast<int>(one.size() - prefix.size())};
}

}  // namespace sessions
