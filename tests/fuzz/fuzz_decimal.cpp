// libFuzzer target for the decimal and address writers against snprintf.
// Every 8 bytes of the input (a shorter last piece gives a smaller number) are
// written as an unsigned 64-bit number ("%lu") and as an address ("%p"), and
// each of their halves as an int ("%d"). Each text goes to a buffer of exactly
// the size its writer asks for, where AddressSanitizer sees a byte too many.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "sessions/c_library.hpp"
#include "numbers/integer_text.hpp"
#include "numbers/pointer_text.hpp"

using sessions::abort_unless_as_printf;

namespace {

// An int as the output writes one: its sign, then its magnitude, into the
// room of "-2147483648".
void check_int(std::uint32_t bits)
{
    const auto value = static_cast<int>(bits);
    char text[11];
    const char* const end = numbers::write_signed(
        text, value, [](char* at, std::uint32_t magnitude) { return numbers::write_decimal(at, magnitude); });
    abort_unless_as_printf({text, end}, "%d", value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    for (std::size_t at = 0; at < size; at += 8) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, data + at, std::min<std::size_t>(8, size - at));

        char decimal[numbers::uint64_longest];
        abort_unless_as_printf({decimal, numbers::write_decimal(decimal, bits)}, "%lu", bits);

        const auto* const address = reinterpret_cast<const void*>(static_cast<std::uintptr_t>(bits));
        char hexadecimal[numbers::pointer_longest];
        const char* const end = numbers::write_pointer(hexadecimal, address, numbers::write_pointer_digits);
        abort_unless_as_printf({hexadecimal, end}, "%p", address);

        check_int(static_cast<std::uint32_t>(bits));
        check_int(static_cast<std::uint32_t>(bits >> 32));
    }
    return 0;
}
