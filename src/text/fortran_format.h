#pragma once
// Fortran-style edit descriptors for the fixed-layout lines: Iw, Fw.d and
// Ew.d.  A value too wide for its field fills it with asterisks; a NaN or an
// infinity appears as a Fortran runtime writes it (right-aligned "NaN",
// "Infinity" or "Inf").  Rounding is to nearest on the exact binary value,
// ties to even.
#include <cstdint>
#include <string>

namespace radar {

// Iw, or Iw.m with at least `min_digits` digits (leading zeros).
std::string format_i(std::int64_t value, int width, int min_digits = 1);
std::string format_f(double value, int width, int decimals);
std::string format_e(double value, int width, int digits);

}  // namespace radar
