// Lines of a program's output, as the checker finds its way about them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

// Where the line that holds `at` begins.
inline std::size_t line_start(std::string_view text, std::size_t at)
{
    const std::size_t newline = at == 0 ? std::string_view::npos : text.rfind('\n', std::min(at, text.size()) - 1);
    return newline == std::string_view::npos ? 0 : newline + 1;
}

// The number of the line that holds `at`, counting from 1.
inline std::size_t line_number(std::string_view text, std::size_t at)
{
    at = std::min(at, text.size());
    return static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n')) + 1;
}

// The text from `at` to the end of its line, the line end included, at most
// `most` characters of it.
inline std::string_view rest_of_line(std::string_view text, std::size_t at, std::size_t most = 60)
{
    if (at >= text.size())
        return {};
    const std::size_t newline = text.find('\n', at);
    const std::size_t end = newline == std::string_view::npos ? text.size() : newline + 1;
    return text.substr(at, std::min(end - at, most));
}

inline std::string_view without_line_end(std::string_view line)
{
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    return line;
}
