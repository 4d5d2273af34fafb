/*
 * Works out what each of the two programs must print and with what status it must end, by playing
 * its dialogue over the whole input text, and compares a real run with that. The two reference
 * functions draw numbers from one Reference_input, whose position moves on through the text, and
 * append prompts and results in the order the programs write them. Addresses can't be predicted,
 * so for them only the count is kept, and the listings are checked for consistency instead.
 */
#include "reference.hpp"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

namespace {

// The input as one string, read with the C library's own conversions. A NUL
// byte ends what strtol and strtod see, which is right: it belongs to no number.
class Reference_input {
public:
    explicit Reference_input(std::string_view text) : text_(text) {}

    // Moves past whitespace as well as answering, so after a false the position is at the start of
    // a token. Both reads rely on this.
    bool at_end()
    {
        while (position_ < text_.size() && std::string_view(" \t\n\v\f\r").find(text_[position_]) != std::string_view::npos)
            ++position_;
        return position_ == text_.size();
    }

    // false if there is no integer in the range of int here
    bool read(int& value)
    {
        // Set before anything can fail, so a caller that ignores the result gets 0.
        value = 0;
        // A failed read leaves the input as it was, so it fails there again.
        if (at_end() || position_ == failed_at_)
            return false;
        const char* first = text_.c_str() + position_;
        char* end = nullptr;
        // strtol leaves errno alone on success, so an old ERANGE would otherwise be taken for this
        // number's. The ERANGE test matters where long is no wider than int, the comparisons with
        // INT_MIN and INT_MAX where it is wider.
        errno = 0;
        const long number = std::strtol(first, &end, 10);
        if (end == first || errno == ERANGE || number < INT_MIN || number > INT_MAX) {
            // Remembering the place spares later reads from scanning a long token again.
            failed_at_ = position_;
            return false;
        }
        value = static_cast<int>(number);
        position_ += static_cast<std::size_t>(end - first);
        return true;
    }

    // Reports no failure: unreadable text gives 0 and stays where it is, so each later element
    // meets it again and is 0 too. A number out of range keeps what strtod returns and is
    // consumed.
    void read(double& value)
    {
        value = 0;
        if (at_end())
            return;
        const char* first = text_.c_str() + position_;
        char* end = nullptr;
        const double number = std::strtod(first, &end);
        if (end != first)
            value = number;
        position_ += static_cast<std::size_t>(end - first);
    }

    void skip_line()
    {
        const std::size_t newline = text_.find('\n', position_);
        position_ = newline == std::string::npos ? text_.size() : newline + 1;
    }

private:
    std::string text_;
    std::size_t position_ = 0;
    std::size_t failed_at_ = std::string::npos;
};

// Turns an index from 0 into the label counted from 1: 0 gives "[1]".
std::string position(int i)
{
    return std::string("[").append(std::to_string(i + 1)).append("]");
}

}  // namespace

Expected matrixdemo_reference(std::string_view text)
{
    Reference_input input(text);
    Expected expected{"Zadej pocet radku a sloupcu:\n"};
    int r = 0;
    int s = 0;
    while (true) {
        expected.output += "Zadej:\n";
        if (input.read(r) && input.read(s)) {
            if (r > 0 && s > 0)
                break;
            // Two integers that aren't both positive, such as "0 3", are used up, and the rest of
            // their line is still read.
            continue;
        }
        // Tells input that has run out from text that is no integer. Only the latter drops its
        // line and asks again.
        if (input.at_end()) {
            expected.status = 1;
            return expected;
        }
        input.skip_line();
    }
    std::vector<double> elements(static_cast<std::size_t>(r) * static_cast<std::size_t>(s));
    for (int i = 0; i < r; ++i)
        for (int j = 0; j < s; ++j) {
            expected.output += "Zadej prvek na pozici " + position(i) + position(j) + ": ";
            input.read(elements[static_cast<std::size_t>(i * s + j)]);
        }
    for (int i = 0; i < r; ++i) {
        for (int j = 0; j < s; ++j) {
            char field[64];
            std::snprintf(field, sizeof field, "%10.2g\t", elements[static_cast<std::size_t>(i * s + j)]);
            expected.output += field;
        }
        expected.output += "\n";
    }
    return expected;
}

Expected arraydemo_reference(std::string_view text)
{
    Reference_input input(text);
    Expected expected{"Zadej pocet prvku\n"};
    int n = 0;
    input.read(n);
    // Also covers a count that couldn't be read, since the read then leaves 0.
    if (n <= 0) {
        expected.output += "Chyba - konec";
        expected.status = 1;
        return expected;
    }
    std::vector<int> elements(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        expected.output += "Zadej prvek na pozici " + position(i) + ": ";
        // The result is ignored: after the count, "4 1 x 3 4" gives 1, 0, 0, 0, as the reads stay
        // at the x.
        input.read(elements[static_cast<std::size_t>(i)]);
    }
    std::string values;
    for (int i = 0; i < n; ++i)
        values += "Prvek" + position(i) + ": " + std::to_string(elements[static_cast<std::size_t>(i)]) + "\n";
    expected.output += "Prvky pomoci indexu\n" + values + "Prvky pomoci pointerove aritmetiky\n" + values;
    expected.addresses = elements.size();
    return expected;
}

void expect_addresses(std::string_view listings, std::size_t n)
{
    const std::string hex_heading = "Adresy prvku pole v sestnactkove soust.\n";
    const std::string decimal_heading = "Adresy prvku pole v desitkove soust.\n";
    ASSERT_TRUE(listings.starts_with(hex_heading)) << listings.substr(0, 200);
    listings.remove_prefix(hex_heading.size());

    const auto next_line = [&listings]() {
        const std::size_t end = listings.find('\n');
        std::string line(listings.substr(0, end));
        listings.remove_prefix(end == std::string_view::npos ? listings.size() : end + 1);
        return line;
    };
    std::vector<std::uintmax_t> addresses;
    for (std::size_t i = 1; i <= n; ++i) {
        const std::string line = next_line();
        const std::string label = "Adresa prvku[" + std::to_string(i) + "]: 0x";
        ASSERT_TRUE(line.starts_with(label)) << line;
        std::size_t digits = 0;
        // `digits` receives how many characters were converted, so the next check catches anything
        // left after the address.
        addresses.push_back(std::stoull(line.substr(label.size()), &digits, 16));
        EXPECT_EQ(label.size() + digits, line.size()) << line;
        if (i > 1) {
            EXPECT_EQ(addresses[i - 1] - addresses[i - 2], sizeof(int)) << line;
        }
    }
    ASSERT_TRUE(listings.starts_with(decimal_heading)) << listings.substr(0, 200);
    listings.remove_prefix(decimal_heading.size());
    for (std::size_t i = 1; i <= n; ++i)
        EXPECT_EQ(next_line(), "Adresa prvku[" + std::to_string(i) + "]: " + std::to_string(addresses[i - 1]));
    EXPECT_TRUE(listings.empty()) << "after the listings: " << listings.substr(0, 200);
}

void expect_as_reference(const Expected& expected, std::string_view output, int status)
{
    EXPECT_EQ(status, expected.status);
    if (expected.addresses == 0) {
        EXPECT_EQ(output, expected.output);
        return;
    }
    // Must stop here on a mismatch: with an output shorter than expected, the substr below would
    // throw.
    ASSERT_EQ(output.substr(0, expected.output.size()), expected.output);
    expect_addresses(output.substr(expected.output.size()), expected.addresses);
}
