// What the tests expect of a run, as the reference dialogues tell it
// (sessions/reference.hpp), checked with gtest.
#pragma once

#include <cstddef>
#include <string_view>

#include "sessions/reference.hpp"

using sessions::arraydemo_before_addresses;
using sessions::arraydemo_reference;
using sessions::Expected;
using sessions::matrixdemo_reference;
using sessions::Reference;

// Checks the two address listings that end a complete run of arraydemo with n
// elements, as sessions/addresses.hpp holds them, each decimal address whole.
void expect_addresses(std::string_view listings, std::size_t n);

// Checks a run's output and status against what the reference expects.
void expect_as_reference(const Expected& expected, std::string_view output, int status);
