#include "numbers/fast_float_adapter.hpp"

#include <fast_float/fast_float.h>
#include <system_error>

namespace numbers {

// compute_float and to_float are the steps inside fast_float's from_chars,
// outside its documented interface: they take the digits that the caller
// has already read, where from_chars would read them again.
bool nearest_double(std::uint64_t mantissa, std::int64_t exponent, bool negative, double& value)
{
    const fast_float::adjusted_mantissa nearest =
        fast_float::compute_float<fast_float::binary_format<double>>(exponent, mantissa);
    if (nearest.power2 < 0)
        return false;
    fast_float::to_float(negative, nearest, value);
    return true;
}

const char* read_decimal(const char* first, const char* last, double& value)
{
    const auto [end, error] = fast_float::from_chars(first, last, value);
    return error == std::errc{} ? end : nullptr;
}

}  // namespace numbers
