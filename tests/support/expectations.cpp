/*
 * Reports the findings of the sessions checks as gtest failures: status and output are compared
 * with the expected ones, and whatever follows the expected text is checked as address listings.
 */
#include "expectations.hpp"

#include <gtest/gtest.h>
#include <string>

#include "sessions/addresses.hpp"

void expect_addresses(std::string_view listings, std::size_t n)
{
    const sessions::Listings_check check = sessions::check_address_listings(listings, n);
    EXPECT_TRUE(check.right()) << check.problem << ", in the line that begins "
                               << testing::PrintToString(std::string(listings.substr(check.problem_at, 80)));
    EXPECT_FALSE(check.decimal_as_int) << "the decimal addresses are written as ints";
}

void expect_as_reference(const Expected& expected, std::string_view output, int status)
{
    EXPECT_EQ(status, expected.status);
    if (expected.addresses == 0) {
        EXPECT_EQ(output, expected.output);
        return;
    }
    // A mismatch must return here: the substr below throws if the output is shorter than the
    // expected text.
    ASSERT_EQ(output.substr(0, expected.output.size()), expected.output);
    expect_addresses(output.substr(expected.output.size()), expected.addresses);
}
