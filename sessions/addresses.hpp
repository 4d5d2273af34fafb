// The two address listings that end a complete run of arraydemo, held to the
// properties that make them right wherever the block lies: the headings, one
// line for each position, each address in the hexadecimal listing as the
// platform's "%p" writes it, each lying sizeof(int) after the one before, and
// each line of the decimal listing naming the address of its hexadecimal
// twin. The tests and the checker both hold listings to these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sessions {

struct Listings_check {
    // What is wrong with the first line that is wrong, and where that line
    // begins in the listings; "" where nothing is.
    std::string problem;
    std::size_t problem_at = 0;
    // Whether the decimal listing writes each address as an int, as "%d"
    // writes a pointer: cut to 32 bits where pointers are wider, negative
    // above 2 GiB where they are as wide. The rest of it is then checked so.
    bool decimal_as_int = false;
    // The first element's address, as the listing gives it.
    std::uintptr_t first_address = 0;

    bool right() const { return problem.empty(); }
};

// Checks `listings`, the output of a complete run with n elements from the
// heading of its hexadecimal listing to its end.
Listings_check check_address_listings(std::string_view listings, std::size_t n);

}  // namespace sessions
