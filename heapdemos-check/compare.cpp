/*
 * Walks through the expected pieces in order, with one position in the output that moves forward
 * over whatever has matched. Pieces of fixed text must match exactly, elements that could not be
 * read need only have the right form, and address listings are handed to their own check together
 * with the rest of the output. The first difference ends the walk, and its place and kind of piece
 * decide the message that explains it. Separately, where_output_ends describes the last thing a
 * program wrote, without any expected text.
 */
#include "compare.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "lines.hpp"
#include "sessions/addresses.hpp"
#include "sessions/c_library.hpp"
#include "visible.hpp"

namespace {

using sessions::Expected;
using sessions::Part;
using sessions::Piece;

constexpr std::size_t field_width = 10;
constexpr std::string_view element_prompt = "Zadej prvek na pozici [";

bool starts_with_line_end(std::string_view text)
{
    return text.starts_with('\n') || text.starts_with("\r\n");
}

// A position as prompts show it: "[2][1]", or arraydemo's "[3]".
std::string position(int row, int column)
{
    std::string text = "[";
    text.append(std::to_string(row)).append("]");
    if (column > 0)
        text.append("[").append(std::to_string(column)).append("]");
    return text;
}

// A position as a prompt that was given showed it, with `numbers` numbers.
std::string given_position(int row, int column, int numbers)
{
    std::string text = "[";
    text.append(std::to_string(row)).append("]");
    // The count decides here, not the column: a program that counts from 0 shows "[1][0]", and
    // position() would drop that column.
    if (numbers == 2)
        text.append("[").append(std::to_string(column)).append("]");
    return text;
}

// The length of a field at `at` that "%10.2g" writes for some double, or 0.
std::size_t any_field(std::string_view output, std::size_t at)
{
    if (output.size() < at + field_width)
        return 0;
    const std::string field(output.substr(at, field_width));
    if (field.find_first_of("\t\r\n") != std::string::npos)
        return 0;
    // The field is read as a number and written again, and only the same ten characters pass: "
    // 1.5" does, "1.5       " and "      1.50" don't.
    return sessions::printf_text("%10.2g", std::strtod(field.c_str(), nullptr)) == field ? field_width : 0;
}

// The length of a line "Prvek[row]: " and some int, with its line end, at
// `at`, or 0.
std::size_t any_value_line(std::string_view output, std::size_t at, int row)
{
    const std::string label = "Prvek[" + std::to_string(row) + "]: ";
    const std::string_view line = rest_of_line(output, at, 80);
    const std::string_view value = without_line_end(line);
    // The line must end in exactly the line end that sessions::line_end() gives, so a line cut off
    // by the end of the output doesn't count.
    if (!value.starts_with(label) || line.size() - value.size() != sessions::line_end().size() ||
        !line.ends_with(sessions::line_end()))
        return 0;
    const std::string number(value.substr(label.size()));
    const sessions::C_library_read<int> read = sessions::strtol_read(number.c_str());
    // Writing the value back refuses other spellings of it: "007" reads as 7 but comes back as
    // "7".
    return read.readable && std::to_string(read.value) == number ? line.size() : 0;
}

// How many significant digits a number's text has, before any exponent.
std::size_t significant_digits(std::string_view number)
{
    std::string digits;
    for (const char c : number.substr(0, number.find_first_of("eE")))
        if (std::isdigit(static_cast<unsigned char>(c)))
            digits += c;
    // Leading zeros don't count but later ones do: "0.050" has 2 significant digits and "1.25e+10"
    // has 3.
    const std::size_t first = digits.find_first_not_of('0');
    return first == std::string::npos ? 0 : digits.size() - first;
}

// Why a piece of the output is not what was expected there. `piece` is
// the expected piece, `before` the one before it or nullptr, `given` the
// output from the piece's start, `into` how far into the piece the two agree.
std::string why_they_differ(const Expected& expected, const Piece& piece, const Piece* before, std::string_view given,
                            std::size_t into)
{
    const std::string_view text = expected.text(piece);
    const std::string_view given_line = rest_of_line(given, 0);
    const std::string_view given_from = given.substr(into);
    // Nothing after the part that agrees means that the output stopped here, which is reported as
    // an early end and not as wrong text.
    if (given_from.empty()) {
        switch (piece.part) {
        case Part::line:
            return "the output ends where the line \"" + std::string(without_line_end(text)) + "\" is expected";
        case Part::prompt:
            return "the output ends where the prompt for " + position(piece.row, piece.column) + " is expected";
        case Part::field:
            return "the output ends where field " + std::to_string(piece.column) + " of row " +
                   std::to_string(piece.row) + " is expected";
        case Part::tab:
            return "the output ends where the tab after field " + std::to_string(piece.column) + " is expected";
        case Part::row_end:
            return "the output ends where the line end after row " + std::to_string(piece.row) + " is expected";
        case Part::value_line:
            return "the output ends where the line \"" + std::string(without_line_end(text)) + "\" is expected";
        case Part::message:
            return "the output ends where \"Chyba - konec\" is expected";
        case Part::addresses:
            break;
        }
        return "the output ends early";
    }
    // A prompt with a line end shows where the next piece was to begin.
    if (into == 0 && before != nullptr && before->part == Part::prompt && starts_with_line_end(given))
        return "a line end after the prompt for " + position(before->row, before->column) +
               ": an element's prompt ends in \": \" with no line end, and the answer is typed on the same line";

    // A prompt more than the dialogue asks for, where something else comes after the last.
    if (into == 0 && before != nullptr && before->part == Part::prompt && piece.part != Part::prompt &&
        given.starts_with(element_prompt)) {
        const std::size_t end = given.find("]: ");
        return "a prompt more than expected, after the prompt for " + position(before->row, before->column) +
               ", the last: " + quoted(given.substr(0, end == std::string_view::npos ? given_line.size() : end + 3));
    }

    switch (piece.part) {
    case Part::field: {
        // The given field runs to the next tab, line end or end of output, so one that is too
        // short or too long is measured as written.
        const std::size_t end = std::min(given.find_first_of("\t\r\n"), given.size());
        const std::string_view field = given.substr(0, end);
        const std::string where = "field " + std::to_string(piece.column) + ": ";
        // The width comes first: past this test the field has ten characters, so back() below has
        // one to look at.
        if (field.size() != field_width)
            return where + std::to_string(field_width) + " characters expected, " + std::to_string(field.size()) +
                   " given: \"%10.2g\" pads each field to 10";
        std::string why = where + quoted(text) + " expected, " + quoted(field) + " given";
        if (field.back() == ' ')
            return why + ": \"%10.2g\" aligns each field to the right";
        if (significant_digits(field) > 2)
            return why + ": \"%10.2g\" writes two significant digits";
        // Another element's value, where the table's order is not the prompts'.
        for (const Piece& other : expected.pieces)
            if (other.part == Part::field && expected.text(other) == field && other.offset != piece.offset)
                return why + ", the value of element " + position(other.row, other.column) +
                       ": the table lists the elements in the order they were asked for";
        return why;
    }
    case Part::tab:
        if (starts_with_line_end(given))
            return "no tab after field " + std::to_string(piece.column) +
                   ", the last of its row: every field, the last of a row too, is followed by a tab";
        return "no tab after field " + std::to_string(piece.column) + ", " + quoted(given.substr(0, 1)) +
               " given: each field is followed by a tab";
    case Part::row_end:
        // A valid field in place of the line end means a row that is too long. The piece before a
        // row's end must exist here, and its column is taken as the row's number of fields.
        if (any_field(given, 0) > 0)
            return "row " + std::to_string(piece.row) + " has more than " + std::to_string(before->column) + " fields";
        return "the line end after row " + std::to_string(piece.row) + " expected, " + quoted(given_line) + " given";
    case Part::prompt: {
        int a = 0;
        int b = 0;
        const std::string line(given_line);
        // sscanf returns how many numbers it stored, 2 for "[2][1]" and 1 for "[3]", so a prompt
        // with the wrong number of positions falls through to the general message.
        const int numbers = std::sscanf(line.c_str(), "Zadej prvek na pozici [%d][%d]", &a, &b);
        const int wanted = piece.column > 0 ? 2 : 1;
        // Where the shown position is one less in either number, as "[0][0]" for "[1][1]", the
        // message adds that counting starts at 1.
        if (line.starts_with(element_prompt) && numbers == wanted &&
            (a != piece.row || (wanted == 2 && b != piece.column)))
            return "the prompt for " + position(piece.row, piece.column) + " expected, " +
                   given_position(a, b, wanted) + " given" +
                   (a == piece.row - 1 || (wanted == 2 && b == piece.column - 1)
                        ? ": positions are shown counted from 1"
                        : "");
        return "the prompt for " + position(piece.row, piece.column) + " should read " + quoted(text) + ", " +
               quoted(given_line.substr(0, std::max(text.size(), into + 1))) + " given";
    }
    case Part::value_line: {
        int a = 0;
        const std::string line(given_line);
        // Reading the position alone is enough, so "Prvek[0]: 5" for row 1 gets the hint whatever
        // its value is.
        if (std::sscanf(line.c_str(), "Prvek[%d]", &a) == 1 && a == piece.row - 1)
            return quoted(without_line_end(text)) + " expected, " + quoted(given_line) +
                   " given: positions are shown counted from 1";
        return quoted(without_line_end(text)) + " expected, " + quoted(given_line) + " given";
    }
    case Part::line:
        return quoted(text) + " expected, " + quoted(given_line) + " given";
    case Part::message:
    case Part::addresses:
        break;
    }
    return quoted(text) + " expected, " + quoted(given.substr(0, std::max(text.size(), into + 1))) + " given";
}

}  // namespace

Comparison compare(const Expected& expected, std::string_view output)
{
    Comparison result;
    std::size_t at = 0;
    // The text that each unread element's line showed in the first listing of
    // the values, which the second must repeat.
    std::vector<std::string_view> unread_lines;
    // `into` counts from `at`, the start of the current piece, while `expected_at` is a place in
    // the whole expected output.
    const auto differ = [&](std::size_t into, std::size_t expected_at, std::string why) {
        result.same = false;
        result.reached = at + into;
        result.expected_at = expected_at;
        result.why = "line " + std::to_string(line_number(output, result.reached)) +
                     (why.starts_with("field ") ? ", " : ": ") + why;
        return result;
    };
    const auto& pieces = expected.pieces;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        const Piece& piece = pieces[k];
        if (piece.part == Part::addresses) {
            // The check gets all the remaining output and gives its problem's place relative to
            // `at`.
            const sessions::Listings_check check =
                sessions::check_address_listings(output.substr(at), expected.addresses);
            if (!check.right())
                return differ(check.problem_at, piece.offset, check.problem);
            result.decimal_as_int = check.decimal_as_int;
            result.first_address = check.first_address;
            // The listings take up the rest, so nothing is left for the test for more output after
            // the loop.
            at = output.size();
            continue;
        }
        // What an unread element shows is left open, so any value of the right form will do, as
        // long as both listings agree. Text of the wrong form goes on to the exact comparison
        // below, which words the difference.
        if (piece.unread) {
            const std::size_t length =
                piece.part == Part::field ? any_field(output, at) : any_value_line(output, at, piece.row);
            if (length > 0) {
                const std::string_view shown = output.substr(at, length);
                if (piece.part == Part::value_line) {
                    const auto row = static_cast<std::size_t>(piece.row);
                    // Rows count from 1, so slot 0 stays empty; the vector only grows, since
                    // shrinking it would lose lines that the second listing is held to.
                    unread_lines.resize(std::max(unread_lines.size(), row + 1));
                    // An empty slot means the first listing. With "Prvek[2]: 7" kept there,
                    // "Prvek[2]: 8" in the second listing is a difference.
                    if (unread_lines[row].empty())
                        unread_lines[row] = shown;
                    else if (unread_lines[row] != shown)
                        return differ(0, piece.offset,
                                      quoted(without_line_end(unread_lines[row])) + " in the first listing, " +
                                          quoted(without_line_end(shown)) +
                                          " in the second: both listings show the same elements");
                }
                (shown == expected.text(piece) ? result.unread_shown_as_zero : result.unread_shown_otherwise) = true;
                // The position moves by the length shown, which for a value line can differ from
                // the expected one: "Prvek[1]: 1234" is three characters longer than "Prvek[1]:
                // 0".
                at += length;
                continue;
            }
        }
        const std::string_view text = expected.text(piece);
        const std::string_view given = output.substr(std::min(at, output.size()), text.size());
        if (given == text) {
            at += text.size();
            continue;
        }
        // Both ranges are bounded because the output may end within the piece. For "Zadej:"
        // against "Zadal:" the two part after 3 characters.
        const auto parted = std::mismatch(text.begin(), text.end(), given.begin(), given.end());
        const auto into = static_cast<std::size_t>(parted.first - text.begin());
        return differ(into, piece.offset + into,
                      why_they_differ(expected, piece, k > 0 ? &pieces[k - 1] : nullptr, output.substr(at), into));
    }
    if (at < output.size()) {
        const std::string_view more = output.substr(at);
        std::string why = "more output after the end: " + quoted(rest_of_line(more, 0));
        if (!pieces.empty() && pieces.back().part == Part::message && starts_with_line_end(more))
            why = "a line end after \"Chyba - konec\", which ends the output without one";
        else if (!pieces.empty() && pieces.back().part == Part::row_end)
            why += ": nothing follows the table";
        return differ(0, expected.output.size(), why);
    }
    result.reached = output.size();
    return result;
}

std::string where_output_ends(std::string_view output)
{
    if (output.empty())
        return "before it wrote anything";
    const std::size_t prompt = output.rfind(element_prompt);
    if (prompt != std::string_view::npos) {
        // The last character of element_prompt, "[", is kept so that the position can be cut out
        // whole, as "[2][1]".
        const std::string_view rest = output.substr(prompt + element_prompt.size() - 1);
        const std::size_t end = rest.find("]: ");
        // The output must stop right after the prompt; with anything behind it, the last line is
        // described instead.
        if (end != std::string_view::npos && end + 3 == rest.size() && rest.find('\n') == std::string_view::npos)
            return "after the prompt for " + std::string(rest.substr(0, end + 1));
    }
    // The line end is taken off first, or a finished last line would look empty.
    const std::string_view last = without_line_end(output);
    const std::size_t line_start = last.rfind('\n');
    const std::string_view line = last.substr(line_start == std::string_view::npos ? 0 : line_start + 1);
    // At most the last 40 characters are quoted; the minimum keeps the subtraction from going
    // below zero on a shorter line.
    const std::string_view end = line.substr(line.size() - std::min<std::size_t>(line.size(), 40));
    return last.size() < output.size() ? "after the line " + quoted(end) : "after " + quoted(end);
}
