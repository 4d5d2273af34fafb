#include "reference.hpp"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>

#include "c_library.hpp"

namespace {

// The input as one string, read with the C library's own conversions. A NUL
// byte ends what strtol and strtod see, which is right: it belongs to no number.
class Reference_input {
public:
    explicit Reference_input(std::string_view text) : text_(text) {}

    bool at_end()
    {
        position_ += whitespace_length(text_, position_);
        return position_ == text_.size();
    }

    // A read takes a number, or fails and takes nothing but whitespace, so
    // every later read of the same kind meets the same text and fails too.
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
    bool read(int& value) { return read(value, strtol_read); }
    bool read(double& value) { return read(value, scanf_double_read); }

    std::size_t position() const { return position_; }

    void skip_line()
    {
        const std::size_t newline = text_.find('\n', position_);
        position_ = newline == std::string::npos ? text_.size() : newline + 1;
    }

private:
    std::string text_;
    std::size_t position_ = 0;
};

std::string position(int i)
{
    return std::string("[") + std::to_string(i + 1) + "]";
}

// Reads the elements in order. Once a read has failed, the text that it met
// is still there, so the rest hold 0 without being read.
template <typename Number>
std::vector<Number> read_elements(Reference_input& input, std::size_t count)
{
    std::vector<Number> elements(count);
    for (Number& element : elements)
        if (!input.read(element))
            break;
    return elements;
}

// The dialogue of matrixdemo, with "\n" for the line ends of its input and output.
Expected matrixdemo_dialogue(std::string_view text)
{
    Reference_input input(text);
    Expected expected{"Zadej pocet radku a sloupcu:\n"};
    int r = 0;
    int s = 0;
    while (true) {
        expected.output += "Zadej:\n";
        const bool first = input.read(r);
        if (first && input.read(s)) {
            if (r > 0 && s > 0)
                break;
            continue;
        }
        // As scanf's "%d %d" tells it: the end of the input ends the run only
        // where it leaves an attempt without a number.
        if (!first && input.at_end()) {
            expected.status = 1;
            expected.input_used = input.position();
            return expected;
        }
        input.skip_line();
    }
    for (int i = 0; i < r; ++i)
        for (int j = 0; j < s; ++j)
            expected.output += "Zadej prvek na pozici " + position(i) + position(j) + ": ";
    const auto elements = read_elements<double>(input, static_cast<std::size_t>(r) * static_cast<std::size_t>(s));
    for (std::size_t k = 0; k < elements.size(); ++k) {
        char field[64];
        std::snprintf(field, sizeof field, "%10.2g\t", elements[k]);
        expected.output += field;
        if ((k + 1) % static_cast<std::size_t>(s) == 0)
            expected.output += "\n";
    }
    expected.input_used = input.position();
    return expected;
}

}  // namespace

Expected matrixdemo_reference(std::string_view text)
{
    Expected expected = matrixdemo_dialogue(read_in_text_mode(text));
    expected.output = written_in_text_mode(expected.output);
    return expected;
}

Expected arraydemo_reference(std::string_view text)
{
    Reference_input input(read_in_text_mode(text));
    int n = 0;
    input.read(n);
    if (n <= 0)
        return {written_in_text_mode("Zadej pocet prvku\nChyba - konec"), 1, 0, input.position()};
    const auto elements = read_elements<int>(input, static_cast<std::size_t>(n));
    return {arraydemo_before_addresses(elements), 0, elements.size(), input.position()};
}

std::string arraydemo_before_addresses(const std::vector<int>& elements)
{
    std::string prompts;
    std::string values;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        prompts += "Zadej prvek na pozici [" + std::to_string(i + 1) + "]: ";
        values += "Prvek[" + std::to_string(i + 1) + "]: " + std::to_string(elements[i]) + "\n";
    }
    return written_in_text_mode("Zadej pocet prvku\n" + prompts + "Prvky pomoci indexu\n" + values +
                                "Prvky pomoci pointerove aritmetiky\n" + values);
}

void expect_addresses(std::string_view listings, std::size_t n)
{
    const std::string& end = line_end();
    const std::string hex_heading = "Adresy prvku pole v sestnactkove soust." + end;
    const std::string decimal_heading = "Adresy prvku pole v desitkove soust." + end;
    ASSERT_TRUE(listings.starts_with(hex_heading)) << listings.substr(0, 200);
    listings.remove_prefix(hex_heading.size());

    const auto next_line = [&listings, &end]() {
        const std::size_t found = listings.find(end);
        std::string line(listings.substr(0, found));
        listings.remove_prefix(found == std::string_view::npos ? listings.size() : found + end.size());
        return line;
    };
    std::vector<std::uintptr_t> addresses;
    for (std::size_t i = 1; i <= n; ++i) {
        const std::string line = next_line();
        const std::string label = "Adresa prvku[" + std::to_string(i) + "]: ";
        ASSERT_TRUE(line.starts_with(label)) << line;
        // Read back as the C library reads "%p", and written again as it
        // writes one: the same text, with nothing after it.
        void* address = nullptr;
        const std::string text = line.substr(label.size());
        ASSERT_EQ(std::sscanf(text.c_str(), "%p", &address), 1) << line;
        EXPECT_EQ(text, printf_text("%p", static_cast<const void*>(address))) << line;
        addresses.push_back(reinterpret_cast<std::uintptr_t>(address));
        if (i > 1) {
            EXPECT_EQ(addresses[i - 1] - addresses[i - 2], sizeof(int)) << line;
        }
    }
    ASSERT_TRUE(listings.starts_with(decimal_heading)) << listings.substr(0, 200);
    listings.remove_prefix(decimal_heading.size());
    for (std::size_t i = 1; i <= n; ++i)
        EXPECT_EQ(next_line(), "Adresa prvku[" + std::to_string(i) + "]: " + printf_text("%" PRIuPTR, addresses[i - 1]));
    EXPECT_TRUE(listings.empty()) << "after the listings: " << listings.substr(0, 200);
}

void expect_as_reference(const Expected& expected, std::string_view output, int status)
{
    EXPECT_EQ(status, expected.status);
    if (expected.addresses == 0) {
        EXPECT_EQ(output, expected.output);
        return;
    }
    ASSERT_EQ(output.substr(0, expected.output.size()), expected.output);
    expect_addresses(output.substr(expected.output.size()), expected.addresses);
}
