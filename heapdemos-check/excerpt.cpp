/*
 * Builds the lines that a report prints of a session: its input, the spot where two outputs part,
 * and the tail of an output. Input and tail are both split by shown_lines, while shown_difference
 * cuts one line out of each text and puts a mark beneath. Text goes through visible before it is
 * measured or cut to width, so the mark's column counts shown characters, not raw ones.
 */
#include "excerpt.hpp"

#include "lines.hpp"
#include "visible.hpp"

namespace {

// The text's lines as the checker shows them, at most `most` of them.
std::vector<std::string> shown_lines(std::string_view text, std::size_t most = 12)
{
    std::vector<std::string> lines;
    std::size_t count = 0;
    // Counting goes on past `most`, so that the closing line can give the full number.
    for (std::size_t at = 0; at < text.size(); ++count) {
        // Without a newline left, the minimum falls on the last character: "ab\ncd" is cut at 3,
        // then at 5. The text is not empty here, so size() - 1 can't wrap.
        const std::size_t end = std::min(text.find('\n', at), text.size() - 1) + 1;
        if (count < most)
            lines.push_back("  " + visible(text.substr(at, end - at)));
        at = end;
    }
    if (count > most)
        lines.push_back("  ... (" + std::to_string(count) + " lines in all)");
    if (lines.empty())
        lines.push_back("  (nothing)");
    return lines;
}

}  // namespace

std::vector<std::string> shown_input(const std::string& input)
{
    std::vector<std::string> details{"input (" + std::string(visible_legend) + "):"};
    for (std::string& line : shown_lines(input))
        details.push_back(std::move(line));
    return details;
}

std::vector<std::string> shown_difference(const sessions::Expected& expected, std::string_view output,
                                          const Comparison& comparison)
{
    constexpr std::size_t before = 40;
    constexpr std::size_t width = 100;
    struct Side {
        const char* label;
        std::string_view text;
        std::size_t at;
        bool known;
    };
    // The address listings are expected by their properties, with no text.
    const bool expected_known = comparison.expected_at < expected.output.size() || expected.addresses == 0;
    const Side sides[] = {{"expected", expected.output, comparison.expected_at, expected_known},
                          {"   given", output, comparison.reached, true}};
    std::vector<std::string> lines;
    std::size_t mark = 0;
    for (const Side& side : sides) {
        if (!side.known)
            continue;
        const std::size_t start = line_start(side.text, side.at);
        const std::size_t end =
            std::min(side.text.find('\n', side.at), side.text.size() - std::min<std::size_t>(side.text.size(), 1)) + 1;
        const std::string label =
            std::string(side.label) + ", line " + std::to_string(line_number(side.text, side.at)) + ": ";
        const std::string head = visible(side.text.substr(start, side.at - start));
        std::string line = visible(side.text.substr(start, end > start ? end - start : 0));
        std::size_t column = head.size();
        // The window opens 40 characters before the difference: with the difference at column 130
        // it starts at 90, and the "..." in front puts the mark at 43.
        if (line.size() > width && column > before) {
            line = "..." + line.substr(column - before);
            column = before + 3;
        }
        if (line.size() > width)
            line = line.substr(0, width) + "...";
        if (side.at >= side.text.size())
            line += "(the output ends here)";
        lines.push_back(label + line);
        // The given side comes last and is not skipped, so the mark is set by its line.
        mark = label.size() + column;
    }
    lines.push_back(std::string(mark, ' ') + "^");
    return lines;
}

std::vector<std::string> shown_output_end(std::string_view end, bool maybe_lost)
{
    std::vector<std::string> details;
    if (!end.empty()) {
        details.push_back("its output ended:");
        std::size_t start = end.size();
        // start - 1 is the newline that ends the line before, so each turn takes in one more line.
        for (int lines = 0; lines < 4 && start > 0; ++lines)
            start = line_start(end, start - 1);
        for (std::string& line : shown_lines(end.substr(start), 4))
            details.push_back(std::move(line));
    }
    if (maybe_lost)
        details.push_back("(what a program writes may wait in its buffer, and is lost where it crashes or is killed)");
    return details;
}
