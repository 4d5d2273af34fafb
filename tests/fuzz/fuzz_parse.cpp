// libFuzzer target for the short-number parsers against strtod and strtol.
// The input, NUL-terminated, lies in a buffer with exactly the seven bytes
// after the NUL that the parsers may read, where AddressSanitizer sees a byte
// more. Both parsers start at the input's start and after each whitespace
// character. A number taken must be what the C library makes of the text
// taken, the sign of zero included; and where whitespace follows it, as the
// reader requires before it uses one, all that the C library takes there.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "sessions/c_library.hpp"
#include "numbers/decimal_text.hpp"

using sessions::whitespace;
using sessions::C_library_read;
using sessions::strtol_read;
using sessions::strtod_read;
using sessions::same_as_printed;

namespace {

void check(bool holds, const char* what, const char* first, const char* end)
{
    if (!holds) {
        std::fprintf(stderr, "%s: \"%.*s\"\n", what, static_cast<int>(end - first), first);
        std::abort();
    }
}

bool is_space(char c)
{
    return whitespace.find(c) != std::string_view::npos && c != '\0';
}

void check_decimal(const char* first)
{
    double value = -1;
    const char* const end = numbers::parse_decimal(first, value);
    if (end == nullptr)
        return;
    const std::string taken(first, end);
    const C_library_read<double> expected = strtod_read(taken.c_str());
    check(expected.length == taken.size(), "strtod takes less than parse_decimal", first, end);
    check(same_as_printed(value, expected.value), "parse_decimal reads another value than strtod", first, end);
    if (is_space(*end))
        check(strtod_read(first).length == taken.size(), "strtod takes more before whitespace", first, end);
}

void check_integer(const char* first)
{
    int value = -1;
    const char* const end = numbers::parse_short_integer(first, value);
    if (end == nullptr)
        return;
    const C_library_read<int> expected = strtol_read(first);
    check(expected.readable && expected.length == static_cast<std::size_t>(end - first),
          "parse_short_integer takes other text than strtol", first, end);
    check(value == expected.value, "parse_short_integer reads another value than strtol", first, end);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr std::size_t readable_past_the_nul = 7;
    std::vector<char> text(size + 1 + readable_past_the_nul, '\0');
    std::memcpy(text.data(), data, size);
    for (std::size_t at = 0; at < size; ++at)
        if (at == 0 || is_space(text[at - 1])) {
            check_decimal(text.data() + at);
            check_integer(text.data() + at);
        }
    return 0;
}
