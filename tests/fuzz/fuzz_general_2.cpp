// libFuzzer target for the "%.2g" writer against snprintf, without a field
// and in the programs' field of 10. Every 8 bytes of the input are the bit
// pattern of a double (a shorter last piece fills the low bytes), so that
// NaNs, infinities, subnormals and values next to rounding midpoints come up.
// Each text goes to a buffer of exactly the size the writer asks for, where
// AddressSanitizer sees a byte too many.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "sessions/c_library.hpp"
#include "numbers/general_2.hpp"

using sessions::abort_unless_as_printf;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    for (std::size_t at = 0; at < size; at += 8) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, data + at, std::min<std::size_t>(8, size - at));
        const double value = std::bit_cast<double>(bits);
        char text[numbers::general_2_room(0)];
        abort_unless_as_printf({text, numbers::write_general_2(text, value)}, "%.2g", value);
        char field[numbers::general_2_room(10)];
        abort_unless_as_printf({field, numbers::write_general_2(field, value, 10)}, "%10.2g", value);
    }
    return 0;
}
