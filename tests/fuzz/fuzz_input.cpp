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

// What the C library makes of the text at the head of `rest`: how much of it
// it takes, and the number, if that is one the reader must deliver.
template <typename Number>
struct C_library_read {
    std::size_t length;
    bool readable;
    Number value;
};

C_library_read<int> strtol_read(const std::string& rest)
{
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(rest.c_str(), &end, 10);
    const auto length = static_cast<std::size_t>(end - rest.c_str());
    const bool in_range = errno != ERANGE && value >= INT_MIN && value <= INT_MAX;
    return {length, length > 0 && in_range, in_range ? static_cast<int>(value) : 0};
}

C_library_read<double> strtod_read(const std::string& rest)
{
    char* end = nullptr;
    const double value = std::strtod(rest.c_str(), &end);
    const auto length = static_cast<std::size_t>(end - rest.c_str());
    return {length, length > 0, value};
}

bool same(double a, double b)
{
    // NaNs are told apart by their sign only, as printf shows them.
    return (std::isnan(a) ? std::isnan(b) : a == b) && std::signbit(a) == std::signbit(b);
}

template <typename Number>
void check_read(console::Input& input, const std::string& text, C_library_read<Number> (*c_library)(const std::string&))
{
    const std::uint64_t before = input.consumed();
    const std::size_t start = before + whitespace_at(text, before);
    Number value = -1;
    const console::Read result = input.read(value);
    const std::uint64_t after = input.consumed();
    // The rest of the stream, NUL-terminated; a NUL byte ends a number anyway.
    const C_library_read<Number> expected = c_library(text.substr(start));

    if (result == console::Read::end_of_input) {
        check(start == text.size() && after == text.size() && value == 0, "end of input", before);
    } else if (result == console::Read::not_a_number) {
        check(!expected.readable && start < text.size(), "the C library reads a number here", before);
        check(after == start && value == 0, "a failed read consumed text", before);
    } else {
        check(expected.readable && after == start + expected.length, "took other text than the C library", before);
        check(same(value, expected.value), "another value than the C library's", before);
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
            check_read(input, text, strtol_read);
            break;
        case 2:
            check_read(input, text, strtod_read);
            break;
        default:
            check_skip_line(input, text);
        }
    }
    ::close(fd);
    return 0;
}
