// What the C library makes of input text and of numbers, which the programs'
// reads and writers must match, and what it makes of text through a stream in
// text mode, as the programs' standard input and output are.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace sessions {

// The characters that isspace() takes in the "C" locale.
constexpr std::string_view whitespace = " \t\n\v\f\r";

// How many whitespace characters `text` has from `from` on.
std::size_t whitespace_length(std::string_view text, std::size_t from = 0);

// What the C library reads at the head of a NUL-terminated text: how much of
// it it takes, and the number, if it is one that a read must deliver.
template <typename Number>
struct C_library_read {
    std::size_t length = 0;
    bool readable = false;
    Number value = 0;
};

// strtol, readable only in the range of int.
C_library_read<int> strtol_read(const char* text);
// strtod, readable whenever it takes any text.
C_library_read<double> strtod_read(const char* text);
// scanf("%lf"): strtod's reading, but without the group that may follow "nan"
// where the platform's scanf stops before it.
C_library_read<double> scanf_double_read(const char* text);

// What snprintf writes for `value` with `format`, the conversion of one number.
template <typename Value>
std::string printf_text(const char* format, Value value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// For the fuzz targets: aborts, with both texts on standard error, unless
// `written` is what snprintf writes for `value` with `format`.
template <typename Value>
void abort_unless_as_printf(std::string_view written, const char* format, Value value)
{
    const std::string expected = printf_text(format, value);
    if (written != expected) {
        std::fprintf(stderr, "%s: wrote \"%.*s\", printf \"%s\"\n", format, static_cast<int>(written.size()),
                     written.data(), expected.c_str());
        std::abort();
    }
}

// What a text-mode stream writes to its file for `text`, and what a read
// through one gives from a file holding `bytes`: on Windows each "\n" is
// written as "\r\n", and a read turns "\r\n" into "\n" and ends at a Ctrl-Z
// byte; on POSIX systems text mode is binary mode.
std::string written_in_text_mode(std::string_view text);
std::string read_in_text_mode(std::string_view bytes);
// The end of a line as a text-mode stream writes it.
const std::string& line_end();

// How "%p" writes a pointer: the text before its digits ("0x" in glibc, none
// in mingw-w64) and how many digits it writes at least, leading zeros
// included (1 in glibc, every digit of the pointer's width in mingw-w64).
struct Pointer_form {
    std::string prefix;
    int fewest_digits;
};
Pointer_form pointer_form();

// Equal as printf shows them: NaNs are told apart by their sign only, and
// zeros by their sign too.
bool same_as_printed(double a, double b);

}  // namespace sessions
