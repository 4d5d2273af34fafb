/*
 * Runs the reference dialogue once for each way the implementer may choose and for both readings
 * of numbers, then merges the runs that come out alike into one allowed output each. A choice is
 * reported only where the groups tell it apart, and a note is added to an output that only the
 * scanf reading gives. The order of the runs matters: groups keep the order in which they first
 * appear, so the run by the rules with the first choices leads the result.
 */
#include "allowed.hpp"

#include <algorithm>

#include "lines.hpp"
#include "visible.hpp"

namespace {

using sessions::Choices;
using sessions::Expected;
using sessions::Reading;
using sessions::Skip;

// One way of the implementer's, and of reading numbers.
struct Way {
    Choices choices;
    Reading reading;
};

Expected dialogue(Exercise exercise, const std::string& input, const Way& way)
{
    // Only matrixdemo's dialogue takes the choices; for arraydemo they go unused, which is why its
    // ways differ in the reading alone.
    return exercise == Exercise::matrixdemo ? sessions::matrixdemo_dialogue(input, way.choices, way.reading)
                                            : sessions::arraydemo_dialogue(input, way.reading);
}

bool same_run(const Expected& a, const Expected& b)
{
    if (a.output != b.output || a.status != b.status || a.blocks != b.blocks || a.pieces.size() != b.pieces.size())
        return false;
    // Equal text is not enough: a 0 that was read must match exactly, while an unread element that
    // is expected as 0 may show other values, so the two runs allow different outputs.
    for (std::size_t k = 0; k < a.pieces.size(); ++k)
        if (a.pieces[k].unread != b.pieces[k].unread)
            return false;
    return true;
}

// The number that an element's field or listing line shows.
std::string number_shown(std::string_view text)
{
    // A listing line such as "Prvek[2]: 7" loses its label and gives "7"; a matrix field has no ":
    // " and only loses its padding.
    const std::size_t after_label = text.find(": ");
    if (after_label != std::string_view::npos)
        text.remove_prefix(after_label + 2);
    const std::size_t first = text.find_first_not_of(' ');
    return std::string(without_line_end(first == std::string_view::npos ? std::string_view() : text.substr(first)));
}

// Where the platform's scanf reads the input otherwise than the rules: the
// first element that differs.
std::string scanf_note(const Expected& by_scanf, const Expected& by_the_rules)
{
    std::string note = "reads numbers as this platform's scanf does, which takes \"1e\", \"0x\", \"1e+\" and a lone "
                       "\"-\" whole, where the exercise takes the longest text that forms a number";
    // Pieces are paired by index below, which only works when both runs have equally many.
    if (by_scanf.pieces.size() != by_the_rules.pieces.size())
        return note;
    for (std::size_t k = 0; k < by_scanf.pieces.size(); ++k) {
        const sessions::Piece& piece = by_scanf.pieces[k];
        const bool element = piece.part == sessions::Part::field || piece.part == sessions::Part::value_line;
        if (element && by_scanf.text(piece) != by_the_rules.text(by_the_rules.pieces[k])) {
            std::string where = "[";
            where.append(std::to_string(piece.row)).append("]");
            if (piece.column > 0)
                where.append("[").append(std::to_string(piece.column)).append("]");
            return note + ": element " + where + " shows " + number_shown(by_scanf.text(piece)) +
                   " where the exercise's " + "shows " + number_shown(by_the_rules.text(by_the_rules.pieces[k]));
        }
    }
    return note;
}

std::string skip_text(Skip skip)
{
    switch (skip) {
    case Skip::line:
        return "is got past by the rest of its line";
    case Skip::word:
        return "is got past by its word";
    case Skip::character:
        break;
    }
    return "is got past by its first character";
}

}  // namespace

std::vector<Allowed_output> allowed_outputs(Exercise exercise, const std::string& input)
{
    std::vector<Way> ways;
    for (const Reading reading : {Reading::by_the_rules, Reading::by_scanf}) {
        if (exercise == Exercise::arraydemo) {
            ways.push_back({{}, reading});
            continue;
        }
        // Three skips by two endings make six ways for each reading, twelve in all.
        for (const Skip skip : {Skip::line, Skip::word, Skip::character})
            for (const bool asks_again : {true, false})
                ways.push_back({{skip, asks_again}, reading});
    }
    struct Group {
        Expected expected;
        std::vector<Way> ways;
    };
    std::vector<Group> groups;
    for (const Way& way : ways) {
        Expected expected = dialogue(exercise, input, way);
        const auto same = std::find_if(groups.begin(), groups.end(),
                                       [&expected](const Group& group) { return same_run(group.expected, expected); });
        if (same != groups.end())
            same->ways.push_back(way);
        else
            groups.push_back({std::move(expected), {way}});
    }

    std::vector<Allowed_output> allowed;
    for (Group& group : groups) {
        Allowed_output candidate{std::move(group.expected), {}, {}};
        std::vector<Skip> skips;
        // Both flags set means that the group holds runs of either kind, so its output does not
        // show which one the program took.
        bool asks_again = false;
        bool ends_at_once = false;
        bool by_the_rules = false;
        for (const Way& way : group.ways) {
            if (std::find(skips.begin(), skips.end(), way.choices.text_in_dimensions) == skips.end())
                skips.push_back(way.choices.text_in_dimensions);
            (way.choices.asks_again_at_the_end ? asks_again : ends_at_once) = true;
            by_the_rules = by_the_rules || way.reading == Reading::by_the_rules;
        }
        if (groups.size() > 1 && exercise == Exercise::matrixdemo) {
            // All three skips in one group mean that the text made no difference here, so nothing
            // is said of it.
            if (skips.size() < 3) {
                Choice choice{"text that is no integer in the dimension dialogue", {}};
                for (const Skip skip : skips)
                    choice.ways.push_back(skip_text(skip));
                candidate.choices.push_back(std::move(choice));
            }
            if (asks_again != ends_at_once)
                candidate.choices.push_back(
                    {"where the input ends in the dimension dialogue",
                     {asks_again ? "asks again (\"Zadej:\") before it ends" : "ends at once, without asking again"}});
        }
        // One run by the rules in the group is enough to leave its output without a note;
        // otherwise the same choices are run again by the rules, so that the note shows what the
        // reading alone changed.
        if (!by_the_rules) {
            Way rules_way = group.ways.front();
            rules_way.reading = Reading::by_the_rules;
            candidate.note = scanf_note(candidate.expected, dialogue(exercise, input, rules_way));
        }
        allowed.push_back(std::move(candidate));
    }
    return allowed;
}
