#include "sessions/reference.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <stdexcept>

#include "os/memory_file.hpp"
#include "sessions/c_library.hpp"

namespace sessions {

namespace {

// The input as one string, read with the C library's own conversions: each
// read takes the longest text that forms a number. A NUL byte ends what
// strtol and strtod see, which is right: it belongs to no number.
class Input_by_the_rules {
public:
    // A read that fails takes nothing but whitespace, so every later read of
    // the same kind meets the same text and fails too.
    static constexpr bool failed_read_stays = true;

    explicit Input_by_the_rules(std::string_view bytes) : text_(read_in_text_mode(bytes)) {}

    bool at_end()
    {
        position_ += whitespace_length(text_, position_);
        return position_ == text_.size();
    }

    bool read(int& value) { return read(value, strtol_read); }
    bool read(double& value) { return read(value, scanf_double_read); }

    void skip(Skip what)
    {
        switch (what) {
        case Skip::line: {
            const std::size_t newline = text_.find('\n', position_);
            position_ = newline == std::string::npos ? text_.size() : newline + 1;
            break;
        }
        case Skip::word: {
            position_ += whitespace_length(text_, position_);
            const std::size_t after = text_.find_first_of(whitespace, position_);
            position_ = after == std::string::npos ? text_.size() : after;
            break;
        }
        case Skip::character:
            position_ = std::min(position_ + 1, text_.size());
            break;
        }
    }

    std::size_t position() const { return position_; }

private:
    template <typename Number>
    bool read(Number& value, C_library_read<Number> (*c_library)(const char*))
    {
        value = 0;
        if (at_end())
            return false;
        const C_library_read<Number> got = c_library(text_.c_str() + position_);
        if (got.readable) {
            value = got.value;
            position_ += got.length;
        }
        return got.readable;
    }

    std::string text_;
    std::size_t position_ = 0;
};

// The input read as the platform's scanf reads it, through a stream in text
// mode as a program's standard input is.
class Input_by_scanf {
public:
    // A read that fails may have taken some of the text it met ("-" of "- 6"),
    // so the next read may succeed.
    static constexpr bool failed_read_stays = false;

    explicit Input_by_scanf(std::string_view bytes) : file_(bytes), stream_(file_.text_stream("r"))
    {
        if (stream_ == nullptr)
            throw std::runtime_error("no stream on the input");
    }
    ~Input_by_scanf() { std::fclose(stream_); }
    Input_by_scanf(const Input_by_scanf&) = delete;
    Input_by_scanf& operator=(const Input_by_scanf&) = delete;

    bool at_end()
    {
        int c = 0;
        while ((c = std::getc(stream_)) != EOF && std::isspace(c)) {
        }
        if (c == EOF)
            return true;
        std::ungetc(c, stream_);
        return false;
    }

    bool read(int& value)
    {
        value = 0;
        return std::fscanf(stream_, "%d", &value) == 1;
    }
    bool read(double& value)
    {
        value = 0;
        return std::fscanf(stream_, "%lf", &value) == 1;
    }

    void skip(Skip what)
    {
        switch (what) {
        case Skip::line:
            for (int c = 0; (c = std::getc(stream_)) != EOF && c != '\n';) {
            }
            break;
        case Skip::word: {
            [[maybe_unused]] const int skipped = std::fscanf(stream_, "%*s");
            break;
        }
        case Skip::character:
            std::getc(stream_);
            break;
        }
    }

    std::size_t position() const
    {
        const long at = std::ftell(stream_);
        return at < 0 ? 0 : static_cast<std::size_t>(at);
    }

private:
    os::Memory_file file_;
    std::FILE* stream_;
};

// Writes the pieces of the output, each "\n" as the platform's text mode
// writes it.
class Writer {
public:
    explicit Writer(Expected& expected) : expected_(expected) {}

    void add(Part part, std::string_view text, int row = 0, int column = 0, bool unread = false)
    {
        std::string& output = expected_.output;
        const std::size_t offset = output.size();
        for (const char c : text) {
            if (c == '\n')
                output += line_end();
            else
                output += c;
        }
        expected_.pieces.push_back({part, offset, output.size() - offset, row, column, unread});
    }

private:
    Expected& expected_;
};

std::string position(int i)
{
    std::string text = "[";
    text.append(std::to_string(i + 1)).append("]");
    return text;
}

// Reads `count` elements in order; `unread` tells which of them could not be
// read, and hold 0.
template <typename Number, typename Input>
std::vector<Number> read_elements(Input& input, std::size_t count, std::vector<bool>& unread)
{
    std::vector<Number> elements(count);
    unread.assign(count, false);
    bool stuck = false;
    for (std::size_t k = 0; k < count; ++k) {
        unread[k] = stuck || !input.read(elements[k]);
        stuck = unread[k] && Input::failed_read_stays;
    }
    return elements;
}

template <typename Input>
Expected matrixdemo_run(std::string_view bytes, const Choices& choices)
{
    Input input(bytes);
    Expected expected;
    Writer out(expected);
    out.add(Part::line, "Zadej pocet radku a sloupcu:\n");
    int r = 0;
    int s = 0;
    while (true) {
        out.add(Part::line, "Zadej:\n");
        const bool first = input.read(r);
        if (first && input.read(s)) {
            if (r > 0 && s > 0)
                break;
            continue;
        }
        // As scanf's "%d %d" tells it: the end of the input ends the run only
        // where it leaves an attempt without a number; otherwise the next
        // attempt meets it, unless the dialogue looks for it at once.
        bool at_the_end = !first && input.at_end();
        if (!at_the_end) {
            input.skip(choices.text_in_dimensions);
            at_the_end = !choices.asks_again_at_the_end && input.at_end();
        }
        if (at_the_end) {
            expected.status = 1;
            expected.status_chosen = true;
            expected.input_used = input.position();
            return expected;
        }
    }
    for (int i = 0; i < r; ++i)
        for (int j = 0; j < s; ++j)
            out.add(Part::prompt, "Zadej prvek na pozici " + position(i) + position(j) + ": ", i + 1, j + 1);
    std::vector<bool> unread;
    const auto elements =
        read_elements<double>(input, static_cast<std::size_t>(r) * static_cast<std::size_t>(s), unread);
    for (std::size_t k = 0; k < elements.size(); ++k) {
        const int row = static_cast<int>(k / static_cast<std::size_t>(s)) + 1;
        const int column = static_cast<int>(k % static_cast<std::size_t>(s)) + 1;
        out.add(Part::field, printf_text("%10.2g", elements[k]), row, column, unread[k]);
        out.add(Part::tab, "\t", row, column);
        if (column == s)
            out.add(Part::row_end, "\n", row);
        expected.element_unread = expected.element_unread || unread[k];
    }
    expected.blocks.push_back(static_cast<std::size_t>(r) * sizeof(double*));
    expected.blocks.insert(expected.blocks.end(), static_cast<std::size_t>(r),
                           static_cast<std::size_t>(s) * sizeof(double));
    expected.input_used = input.position();
    return expected;
}

// The prompts and the two listings of the values, which every complete run
// of arraydemo writes before its address listings.
void write_before_addresses(Writer& out, const std::vector<int>& elements, const std::vector<bool>& unread)
{
    out.add(Part::line, "Zadej pocet prvku\n");
    for (std::size_t i = 0; i < elements.size(); ++i)
        out.add(Part::prompt, "Zadej prvek na pozici [" + std::to_string(i + 1) + "]: ", static_cast<int>(i + 1));
    for (const char* heading : {"Prvky pomoci indexu\n", "Prvky pomoci pointerove aritmetiky\n"}) {
        out.add(Part::line, heading);
        for (std::size_t i = 0; i < elements.size(); ++i)
            out.add(Part::value_line,
                    "Prvek[" + std::to_string(i + 1) + "]: " + std::to_string(elements[i]) + "\n",
                    static_cast<int>(i + 1), 0, unread[i]);
    }
}

template <typename Input>
Expected arraydemo_run(std::string_view bytes)
{
    Input input(bytes);
    Expected expected;
    Writer out(expected);
    int n = 0;
    const bool count_read = input.read(n);
    if (n <= 0) {
        out.add(Part::line, "Zadej pocet prvku\n");
        out.add(Part::message, "Chyba - konec");
        expected.status = 1;
        expected.status_chosen = true;
        expected.count_unread = !count_read;
        expected.input_used = input.position();
        return expected;
    }
    std::vector<bool> unread;
    const auto elements = read_elements<int>(input, static_cast<std::size_t>(n), unread);
    write_before_addresses(out, elements, unread);
    out.add(Part::addresses, "", n);
    expected.addresses = elements.size();
    expected.blocks = {static_cast<std::size_t>(n) * sizeof(int)};
    for (const bool element_unread : unread)
        expected.element_unread = expected.element_unread || element_unread;
    expected.input_used = input.position();
    return expected;
}

}  // namespace

Expected matrixdemo_dialogue(std::string_view input, const Choices& choices, Reading reading)
{
    return reading == Reading::by_the_rules ? matrixdemo_run<Input_by_the_rules>(input, choices)
                                            : matrixdemo_run<Input_by_scanf>(input, choices);
}

Expected arraydemo_dialogue(std::string_view input, Reading reading)
{
    return reading == Reading::by_the_rules ? arraydemo_run<Input_by_the_rules>(input)
                                            : arraydemo_run<Input_by_scanf>(input);
}

Expected matrixdemo_reference(std::string_view input)
{
    return matrixdemo_dialogue(input, {}, Reading::by_the_rules);
}

Expected arraydemo_reference(std::string_view input)
{
    return arraydemo_dialogue(input, Reading::by_the_rules);
}

std::string arraydemo_before_addresses(const std::vector<int>& elements)
{
    Expected expected;
    Writer out(expected);
    write_before_addresses(out, elements, std::vector<bool>(elements.size(), false));
    return expected.output;
}

}  // namespace sessions
