// Both dialogues written again from their rules alone, to tell what a program
// must write for any input, piece by piece. The input is taken as a program's
// standard input delivers it, and the output is written as its standard
// output writes it, both in the platform's text mode.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sessions {

// What a piece of a dialogue's output is, by which a difference found in it
// is told.
enum class Part {
    line,        // a whole line of fixed text: "Zadej:", a heading
    prompt,      // "Zadej prvek na pozici [i][j]: ", or arraydemo's "[i]: "
    field,       // a matrix element as "%10.2g" writes it
    tab,         // the tab after a field
    row_end,     // the line end after a row's last tab
    value_line,  // "Prvek[i]: value" and its line end
    message,     // "Chyba - konec"
    addresses,   // the two address listings, checked by their properties (addresses.hpp)
};

struct Piece {
    Part part;
    std::size_t offset;  // where its text stands in the output
    std::size_t length;
    int row = 0;     // the 1-based position it is about: a prompt's, a field's, a listing line's
    int column = 0;  // matrixdemo's column of a prompt, a field or a tab
    // An element whose text could not be read: its field or line may show
    // any number, where a program leaves such an element as it was.
    bool unread = false;
};

struct Expected {
    std::string output;  // arraydemo: up to its address listings, which differ from run to run
    std::vector<Piece> pieces;
    int status = 0;
    // Whether the rules leave this run's exit status to the implementer: after
    // "Chyba - konec", and where the input ends in the dimension dialogue.
    bool status_chosen = false;
    std::size_t addresses = 0;  // arraydemo: how many lines each address listing has
    // How much of the input the dialogue used, as the C library's reads count
    // it: where a file given as standard input is left for the next reader.
    std::size_t input_used = 0;
    // The heap blocks that the dialogue makes, in bytes, in the order it makes them.
    std::vector<std::size_t> blocks;
    // Whether the count, or an element, could not be read.
    bool count_unread = false;
    bool element_unread = false;

    std::string_view text(const Piece& piece) const
    {
        return std::string_view(output).substr(piece.offset, piece.length);
    }
};

// How matrixdemo's dimension dialogue gets past text that is no integer: by
// the rest of its line, by its word, or by its first character.
enum class Skip { line, word, character };

// The choices that the rules leave to the implementer of matrixdemo, where
// they change what it writes.
struct Choices {
    Skip text_in_dimensions = Skip::line;
    // Whether the dimension dialogue asks once more ("Zadej:") before it finds
    // its input at an end, where an attempt met the end after its first number
    // or text that it got past; or ends as soon as it finds that end.
    bool asks_again_at_the_end = true;
};

// How the numbers are read: by the rules, each read taking the longest text
// that forms a number, as strtol and strtod take it; or as the platform's
// scanf reads, which departs from that rule on some texts (glibc's takes
// "1e", "0x", "1e+" and a lone "-" whole).
enum class Reading { by_the_rules, by_scanf };

Expected matrixdemo_dialogue(std::string_view input, const Choices& choices, Reading reading);
Expected arraydemo_dialogue(std::string_view input, Reading reading);

// The dialogues as the programs run them: by the rules, with their choices.
Expected matrixdemo_reference(std::string_view input);
Expected arraydemo_reference(std::string_view input);
using Reference = Expected (*)(std::string_view input);

// What a complete run of arraydemo that read `elements` writes before its
// address listings: the prompts and the two listings of the values, with the
// platform's line ends.
std::string arraydemo_before_addresses(const std::vector<int>& elements);

}  // namespace sessions
