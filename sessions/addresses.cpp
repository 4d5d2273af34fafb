/*
 * Walks the listings once from front to back and stops at the first line that is wrong. One lambda
 * cuts off the next line and another fills in the result; both share the offset of the line being
 * read, so a failure points at that line. The hexadecimal pass stores the addresses it parses and
 * the decimal pass compares against them, so the two cannot change places.
 */
#include "sessions/addresses.hpp"

#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <vector>

#include "os/platform.hpp"
#include "sessions/c_library.hpp"

namespace sessions {

namespace {

std::string quoted(std::string_view text)
{
    std::string shown = "\"";
    shown.append(text).push_back('"');
    return shown;
}

bool same_ignoring_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    // The casts matter: tolower takes only EOF and the values of unsigned char, and a plain char
    // may be negative.
    for (std::size_t k = 0; k < a.size(); ++k)
        if (std::tolower(static_cast<unsigned char>(a[k])) != std::tolower(static_cast<unsigned char>(b[k])))
            return false;
    return true;
}

// The address that "%p" wrote as `text`, read back as the C library reads
// "%p"; false where the text is not all of one as it writes one.
bool read_pointer(const std::string& text, std::uintptr_t& address, std::string& written)
{
    void* pointer = nullptr;
    int length = 0;
    // "%n" stores how many characters were taken and is not counted in the result, so 1 means that
    // the pointer was read. On failure `written` stays as the caller passed it, empty, and the
    // caller picks its message by that.
    if (std::sscanf(text.c_str(), "%p%n", &pointer, &length) != 1 || static_cast<std::size_t>(length) != text.size())
        return false;
    address = reinterpret_cast<std::uintptr_t>(pointer);
    written = printf_text("%p", static_cast<const void*>(pointer));
    // Writing the pointer again catches what sscanf lets through: with glibc "0x0010" reads as 16
    // but is written as "0x10", so it is refused.
    return text == written || (os::pointer_digits_in_either_case && same_ignoring_case(text, written));
}

// The address as "%d" writes a pointer: its low 32 bits as an int.
std::string as_int(std::uintptr_t address)
{
    // For 0x100000010 the low half is 16; for 0x80000010 it is 2147483664, which becomes
    // -2147483632.
    return std::to_string(static_cast<std::int32_t>(static_cast<std::uint32_t>(address)));
}

}  // namespace

Listings_check check_address_listings(std::string_view listings, std::size_t n)
{
    const std::string& end = line_end();
    Listings_check check;
    std::size_t at = 0;  // where the line being read begins
    std::size_t next = 0;
    const auto fail = [&check, &at](std::string problem) {
        check.problem = std::move(problem);
        check.problem_at = at;
        return check;
    };
    // Reads the next line without its line end into `line`: "" where it is
    // whole, or what is wrong with it.
    std::string line;
    const auto next_line = [&](const std::string& expected) -> std::string {
        // Set before any check, so that a failure here, even at the end of the output, is reported
        // where the line begins or should begin.
        at = next;
        if (at >= listings.size())
            return "the output ends where " + expected + " is expected";
        const std::size_t found = listings.find(end, at);
        if (found == std::string_view::npos) {
            line = listings.substr(at);
            next = listings.size();
            return quoted(line) + " has no line end";
        }
        line = listings.substr(at, found - at);
        next = found + end.size();
        return "";
    };
    const auto label = [](std::size_t i) { return "Adresa prvku[" + std::to_string(i) + "]: "; };

    std::vector<std::uintptr_t> addresses;
    struct Listing {
        const char* heading;
        bool hexadecimal;
    };
    for (const Listing listing : {Listing{"Adresy prvku pole v sestnactkove soust.", true},
                                  Listing{"Adresy prvku pole v desitkove soust.", false}}) {
        if (std::string wrong = next_line("the heading " + quoted(listing.heading)); !wrong.empty())
            return fail(wrong);
        if (line != listing.heading)
            return fail("the heading " + quoted(listing.heading) + " expected, " + quoted(line) + " given");
        for (std::size_t i = 1; i <= n; ++i) {
            if (std::string wrong = next_line("the line of element " + std::to_string(i)); !wrong.empty())
                return fail(wrong);
            if (!line.starts_with(label(i)))
                return fail(quoted(label(i)) + " and an address expected, " + quoted(line) + " given");
            const std::string text = line.substr(label(i).size());
            if (listing.hexadecimal) {
                std::uintptr_t address = 0;
                std::string written;
                if (!read_pointer(text, address, written))
                    return fail(quoted(text) + " is not an address as \"%p\" writes it" +
                                (written.empty() ? "" : ": it writes that one as " + quoted(written)));
                if (i > 1 && address - addresses.back() != sizeof(int)) {
                    // The unsigned difference wraps when the address goes down; as a signed
                    // number, 4 bytes lower shows as -4 where pointers have 64 bits.
                    const auto apart = static_cast<std::intmax_t>(address - addresses.back());
                    return fail("element " + std::to_string(i) + " lies " + std::to_string(apart) +
                                " bytes after element " + std::to_string(i - 1) +
                                ": each element of an int array lies sizeof(int) = " + std::to_string(sizeof(int)) +
                                " bytes after the one before");
                }
                addresses.push_back(address);
                continue;
            }
            // In range, because the hexadecimal pass either stored n addresses or returned.
            const std::uintptr_t address = addresses[i - 1];
            const std::string whole = printf_text("%" PRIuPTR, address);
            if (text == whole && !check.decimal_as_int)
                continue;
            // Only the first element may choose the int form, and the later ones must keep to the
            // choice. If the first line gives 4294967312 for 0x100000010, the next must give
            // 4294967316; if it gives 16, the next must give 20.
            if (text == as_int(address) && (i == 1 || check.decimal_as_int)) {
                check.decimal_as_int = true;
                continue;
            }
            return fail("element " + std::to_string(i) + "'s address " +
                        printf_text("%p", reinterpret_cast<const void*>(address)) + " is " + whole + " in decimal, " +
                        quoted(text) + " given");
        }
    }
    // With n of 0 both listings are headings alone, and the address stays 0.
    check.first_address = addresses.empty() ? 0 : addresses.front();
    at = next;
    if (at < listings.size())
        return fail("more output after the listings: " + quoted(listings.substr(at, 60)));
    return check;
}

}  // namespace sessions
