// Number texts as the stores and documents write them.
#pragma once

#include <cstdint>
#include <string>

namespace pelamir {

// Shortest text that reads back as the same double, always with a point and a
// digit after it ("5.0"); exponent form only for non-zero magnitudes below
// 1e-4 or from 1e16 on ("1e-05", "1.5e+16"). Non-finite: "inf", "-inf", "nan".
std::string number_text(double x);
std::string number_text(int64_t x);

// Round half-even on the exact binary value to `decimals` places, as text.
std::string fixed_text(double x, int decimals);
// Round to `decimals` places (half-even on the exact binary value), as double.
double round_to(double x, int decimals);

// Integer division that floors (-81 / 2 == -41).
int64_t floor_div(int64_t a, int64_t b);

}  // namespace pelamir
