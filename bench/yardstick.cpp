// The matrix dialogue written the shortest fast way, as a yardstick for
// matrixdemo's speed: the whole input read at once, each element parsed by
// fast_float::from_chars, and the whole output, prompts included, made with
// std::to_chars into one buffer written at once. It writes what matrixdemo
// writes for an input whose first two numbers are valid dimensions and whose
// elements are all numbers; it is measured on no other.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fast_float/fast_float.h>
#include <string>
#include <vector>

namespace {

bool is_space(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\v' || c == '\f';
}

const char* skip_space(const char* at, const char* end)
{
    while (at != end && is_space(*at))
        ++at;
    return at;
}

// A number as "%lf" reads it, for the forms the benchmark writes; fast_float
// takes no leading '+'.
const char* parse_element(const char* at, const char* end, double& value)
{
    at = skip_space(at, end);
    if (at != end && *at == '+')
        ++at;
    const auto parsed = fast_float::from_chars(at, end, value);
    if (parsed.ec != std::errc{})
        value = 0;
    return parsed.ptr;
}

char* append(char* out, const char* text)
{
    const std::size_t length = std::strlen(text);
    std::memcpy(out, text, length);
    return out + length;
}

}  // namespace

int main()
{
    std::string input;
    char chunk[1 << 16];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, stdin)) > 0;)
        input.append(chunk, got);
    const char* at = input.data();
    const char* const end = at + input.size();

    int rows = 0;
    int columns = 0;
    at = skip_space(at, end);
    at = std::from_chars(at, end, rows).ptr;
    at = skip_space(at, end);
    at = std::from_chars(at, end, columns).ptr;
    if (rows <= 0 || columns <= 0)
        return EXIT_FAILURE;

    const auto count = static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns);
    std::vector<double> elements(count);
    // Each element's prompt, "Zadej prvek na pozici [i][j]: " with two numbers
    // of up to ten digits, at most 48 characters, and its field of at most 10
    // and a tab; the line ends and the first prompts.
    std::vector<char> output(64 + count * 64 + static_cast<std::size_t>(rows));
    char* out = append(output.data(), "Zadej pocet radku a sloupcu:\nZadej:\n");
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) {
            out = append(out, "Zadej prvek na pozici [");
            out = std::to_chars(out, out + 10, i + 1).ptr;
            out = append(out, "][");
            out = std::to_chars(out, out + 10, j + 1).ptr;
            out = append(out, "]: ");
            at = parse_element(at, end, elements[static_cast<std::size_t>(i) * static_cast<std::size_t>(columns) +
                                                 static_cast<std::size_t>(j)]);
        }
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            char text[32];
            const double value =
                elements[static_cast<std::size_t>(i) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(j)];
            const auto length = static_cast<std::size_t>(
                std::to_chars(text, text + sizeof text, value, std::chars_format::general, 2).ptr - text);
            if (length < 10) {
                std::memset(out, ' ', 10 - length);
                out += 10 - length;
            }
            std::memcpy(out, text, length);
            out += length;
            *out++ = '\t';
        }
        *out++ = '\n';
    }
    std::fwrite(output.data(), 1, static_cast<std::size_t>(out - output.data()), stdout);
    return EXIT_SUCCESS;
}
