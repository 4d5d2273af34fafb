/*
 * Builds the inputs that a program is run on, as plain strings, from a fixed table or from a
 * seeded generator. For a random session, random_sessions makes a fresh Random and hands it by
 * reference through the session builder to elements and the element writers, so all of them draw
 * from one stream. Adding or removing a draw anywhere therefore changes what the later draws of
 * that session give, and with it the input that a seed stands for.
 */
#include "table.hpp"

#include <random>

std::vector<Session> table_of(Exercise exercise)
{
    // Most refused pairs are followed by a good pair, 1 1, and its one element, so that a program
    // which asks again has what it needs to finish.
    if (exercise == Exercise::matrixdemo)
        return {
            {"2 x 3, as in the README", "2 3\n1 2.5 3.14159 -7 12.34 123\n"},
            {"1 x 1", "1 1\n4\n"},
            {"1 x 4: one row", "1 4\n1 2 3 4\n"},
            {"3 x 1: one column", "3 1\n1\n2\n3\n"},
            {"the pair 0 3, refused", "0 3\n1 1\n5\n"},
            {"the pair 3 0, refused", "3 0\n1 1\n5\n"},
            {"the pair -2 4, refused", "-2 4\n1 1\n5\n"},
            {"the pair 0 0, refused", "0 0\n1 1\n5\n"},
            {"the pair on two lines", "2\n3\n1 2 3 4 5 6\n"},
            {"a third number on the pair's line", "1 2 4.5\n6\n"},
            {"every number typed ahead, on one line", "2 2 1 2 3 4"},
            {"the examples of \"%10.2g\"", "1 8\n1 2.5 3.14159 -7 12.34 0.0001 123 0\n"},
            {"exponent forms", "1 6\n100 0.00001234 -1.5e-300 1e5 2.5E-3 1e+2\n"},
            {"ties of the rounding to two digits", "1 6\n0.125 12.5 -2.5 125 0.0625 99.5\n"},
            {"negative values", "2 2\n-1 -0.5 -100 -0.001\n"},
            {"Windows line ends", "2 2\r\n1 2\r\n3 4\r\n"},
            {"text that is no integer before the pair", "x 1 1\n2 2\n1 2 3 4\n"},
            {"an element that can't be read", "1 3\n1 x 2\n"},
            {"numbers that glibc's scanf reads otherwise", "1 5\n1 1e 2 0x 3\n"},
            {"the input ends before the dimensions", ""},
            {"the input ends after one dimension", "2"},
            {"the input ends after a refused pair", "0 3\n"},
            {"the input ends after text among the dimensions", "abc\n"},
            {"the input ends among the elements", "2 2\n1 2\n"},
        };
    return {
        {"3 elements, as in the README", "3\n1 -5 7\n"},
        {"count 1", "1\n42\n"},
        {"count 0", "0\n"},
        {"count -3", "-3\n1 2 3\n"},
        {"10 elements", "10\n1 2 3 4 5 6 7 8 9 10\n"},
        {"every number typed ahead, on one line", "3 1 2 3"},
        {"the extremes of int", "2\n2147483647 -2147483648\n"},
        {"Windows line ends", "2\r\n4\r\n5\r\n"},
        {"an element that can't be read", "3\n1 x 3\n"},
        {"a count that can't be read", "abc\n"},
        {"a lone minus, which glibc's scanf reads otherwise", "3\n+5 - 6\n"},
        {"the input ends before the count", ""},
        {"the input ends among the elements", "3\n1\n"},
    };
}

namespace {

// The standard fixes the output of mt19937_64 for a seed, but not that of its distributions, so
// the numbers are reduced by hand here to be alike with every library.
class Random {
public:
    explicit Random(std::uint64_t seed) : engine_(seed) {}
    // Gives 0 to bound - 1; a bound of 0 would divide by zero.
    std::size_t below(std::size_t bound) { return static_cast<std::size_t>(engine_() % bound); }
    bool one_in(std::size_t chances) { return below(chances) == 0; }
    template <typename Text, std::size_t count>
    Text pick(const Text (&from)[count])
    {
        // An entry listed more than once is picked more often: a single blank fills three of the
        // nine places in gaps, so it comes up about a third of the time.
        return from[below(count)];
    }
    // Both ends are included: between(-20, 20) adds 0 to 40 to -20. low must not exceed high.
    long long between(long long low, long long high)
    {
        return low + static_cast<long long>(below(static_cast<std::size_t>(high - low + 1)));
    }

private:
    std::mt19937_64 engine_;
};

// Whitespace as people type it between numbers, and as files hold it.
const char* const gaps[] = {" ", " ", " ", "  ", "\n", "\n", "\r\n", "\t", " \n"};

// A matrix element as learners type them: integers, decimals, exponent
// forms, ties of the rounding to two digits and zeros; none longer than 15
// characters, which no program's reading of a number needs the heap for.
std::string double_element(Random& random)
{
    static const char* const chosen[] = {"0.125", "12.5", "-2.5", "125",     "0.0625",   "99.5",  "0",
                                         "-0",    "0.0",  "1e-5", "3.5e+02", "-7.25e-3", "0.001", "1000000"};
    switch (random.below(4)) {
    case 0:
        return std::to_string(random.between(-20, 20));
    case 1: {
        const std::string digits = std::to_string(random.between(0, 99999));
        // The point may fall before, among or after the digits: 12345 gives "0.12345" at 0,
        // "12.345" at 2 and "12345." at 5.
        const std::size_t point = random.below(digits.size() + 1);
        std::string text = random.one_in(3) ? "-" : "";
        text.append(point == 0 ? "0" : digits.substr(0, point)).append(".").append(digits.substr(point));
        return text;
    }
    // The exponent stays within 120 either way, far inside the range of double, so no element of
    // this kind overflows or becomes 0.
    case 2:
        return std::to_string(random.between(1, 9)) + "." + std::to_string(random.between(0, 99)) +
               (random.one_in(2) ? "e" : "E") + (random.one_in(2) ? "-" : "+") + std::to_string(random.between(0, 120));
    default:
        return random.pick(chosen);
    }
}

std::string int_element(Random& random)
{
    static const char* const extremes[] = {"2147483647", "-2147483648", "0", "-1", "+7", "007"};
    switch (random.below(3)) {
    case 0:
        return std::to_string(random.between(-100, 100));
    case 1:
        // Every value fits a 32-bit int. This range leaves out -2147483648, which the extremes
        // supply.
        return std::to_string(random.between(-2147483647, 2147483647));
    default:
        return random.pick(extremes);
    }
}

// Writes a gap before each element, the first too, which parts it from the count or dimension that
// the caller has just written.
std::string elements(Random& random, std::size_t count, std::string (*element)(Random&))
{
    // Drawn once for the whole session, not for each gap, so that about a quarter of the sessions
    // have all their elements on one line.
    const bool on_one_line = random.one_in(4);
    std::string text;
    for (std::size_t k = 0; k < count; ++k)
        text += (on_one_line ? " " : random.pick(gaps)) + element(random);
    // About one session in five ends without a line end, so its last number is closed by the end
    // of the input alone.
    return text + (random.one_in(5) ? "" : "\n");
}

std::string matrixdemo_session(Random& random)
{
    static const char* const refused[] = {"0 3", "3 0", "-2 4", "0 0", "-1 -5"};
    std::string input;
    // About a third of the sessions open with one or two refused pairs, and the rest with none.
    for (std::size_t pairs = random.one_in(3) ? 1 + random.below(2) : 0; pairs > 0; --pairs)
        input += std::string(random.pick(refused)) + "\n";
    const std::size_t rows = 1 + random.below(4);
    const std::size_t columns = 1 + random.below(5);
    input += std::to_string(rows) + random.pick(gaps) + std::to_string(columns);
    // Exactly rows * columns elements follow, at most 20, so the input neither runs short nor has
    // numbers left over.
    return input + elements(random, rows * columns, double_element);
}

std::string arraydemo_session(Random& random)
{
    // About one session in ten has a count from 0 down to -5 and no elements.
    if (random.one_in(10))
        return std::to_string(-random.between(0, 5)) + "\n";
    const std::size_t count = 1 + random.below(random.one_in(4) ? 30 : 8);
    return std::to_string(count) + elements(random, count, int_element);
}

}  // namespace

std::vector<Session> random_sessions(Exercise exercise, std::uint64_t seed, std::size_t count)
{
    std::vector<Session> sessions;
    for (std::size_t k = 0; k < count; ++k) {
        // A generator of its own makes a session independent of those before it: the third session
        // from seed 7 is named for seed 9, and a run from seed 9 gives the same input first.
        Random random(seed + k);
        sessions.push_back({"random, seed " + std::to_string(seed + k),
                            exercise == Exercise::matrixdemo ? matrixdemo_session(random) : arraydemo_session(random)});
    }
    return sessions;
}
