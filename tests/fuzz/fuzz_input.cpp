// libFuzzer target for the input reader, through the functions the programs
// call. The first byte chooses the size of the reader's buffer, so that tokens
// straddle refills; the second, which reads are made; the rest is the stream.
// After every read: a failed read has consumed nothing but whitespace, and a
// successful one a non-empty prefix that is exactly what strtol or strtod
// takes there, with the same value.
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

#include "console.hpp"

namespace {

void check(bool holds, const char* what, std::uint64_t at)
{
    if (!holds) {
        std::fprintf(stderr, "at byte %llu of the stream: %s\n", static_cast<unsigned long long>(at), what);
        std::abort();
    }
}

std::size_t whitespace_at(const std::string& text, std::size_t from)
{
    std::size_t end = from;
    while (end < text.size() && std::string_view(" \t\n\v\f\r").find(text[end]) != std::string_view::npos)
        ++end;
    return end - from;
}

void check_integer_read(console::Input& input, const std::string& text)
{
    const std::uint64_t before = input.consumed();
    const std::size_t start = before + whitespace_at(text, before);
    int value = -1;
    const console::Read result = input.read(value);
    const std::uint64_t after = input.consumed();

    // The rest of the stream, NUL-terminated; a NUL byte ends a number anyway.
    const std::string rest = text.substr(start);
    char* end = nullptr;
    errno = 0;
    const long expected = std::strtol(rest.c_str(), &end, 10);
    const auto length = static_cast<std::size_t>(end - rest.c_str());
    const bool readable = length > 0 && errno != ERANGE && expected >= INT_MIN && expected <= INT_MAX;

    if (result == console::Read::end_of_input) {
        check(start == text.size() && after == text.size() && value == 0, "integer: end of input", before);
    } else if (result == console::Read::not_a_number) {
        check(!readable && start < text.size(), "integer: strtol reads a number here", before);
        check(after == start && value == 0, "integer: a failed read consumed text", before);
    } else {
        check(readable && after == start + length, "integer: took other text than strtol", before);
        check(value == expected, "integer: another value than strtol's", before);
    }
}

void check_floating_read(console::Input& input, const std::string& text)
{
    const std::uint64_t before = input.consumed();
    const std::size_t start = before + whitespace_at(text, before);
    double value = -1;
    const console::Read result = input.read(value);
    const std::uint64_t after = input.consumed();

    const std::string rest = text.substr(start);
    char* end = nullptr;
    const double expected = std::strtod(rest.c_str(), &end);
    const auto length = static_cast<std::size_t>(end - rest.c_str());

    if (result == console::Read::end_of_input) {
        check(start == text.size() && after == text.size() && value == 0, "double: end of input", before);
    } else if (result == console::Read::not_a_number) {
        check(length == 0 && start < text.size(), "double: strtod reads a number here", before);
        check(after == start && value == 0, "double: a failed read consumed text", before);
    } else {
        check(length > 0 && after == start + length, "double: took other text than strtod", before);
        // NaNs are told apart by their sign only, as printf shows them.
        const bool same = std::isnan(expected) ? std::isnan(value) && std::signbit(value) == std::signbit(expected)
                                               : value == expected && std::signbit(value) == std::signbit(expected);
        check(same, "double: another value than strtod's", before);
    }
}

void check_skip_line(console::Input& input, const std::string& text)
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
    const std::size_t buffer_size = 1 + data[0] % 64;
    const unsigned reads = data[1];
    const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);

    const int fd = ::memfd_create("fuzz_input", MFD_CLOEXEC);
    if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        std::abort();
    ::lseek(fd, 0, SEEK_SET);
    console::Input input(fd, buffer_size);

    // Each step is one of four kinds, two bits of `reads` apiece; a failed read
    // consumes nothing, so the number of steps is bounded instead.
    for (std::size_t step = 0; step < 4 * (text.size() + 2) && input.consumed() < text.size(); ++step) {
        switch ((reads >> (step % 4 * 2)) & 3) {
        case 0:
        case 1:
            check_integer_read(input, text);
            break;
        case 2:
            check_floating_read(input, text);
            break;
        default:
            check_skip_line(input, text);
        }
    }
    ::close(fd);
    return 0;
}
