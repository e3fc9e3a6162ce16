#pragma once
// Number text shared by every text form the plug-in reads or writes (curve text,
// preset text, state chunk): "%g"-style output with 6 significant digits and "."
// as decimal point, and C-library-style reading that does not depend on the
// process locale. Readers throw the standard library's exceptions with the
// converters' short messages ("stof", "stoi", "stoll"); a non-finite number is
// refused like any other bad number. A field is read only when the whole field
// is the number: "0.5#", "0.0994x" or " 1" are refused, not read as 0.5, 0.0994
// or 1 (a damaged byte must not pass as a changed number).
#include <cstdint>
#include <string>
#include <string_view>

namespace numbertext
{
// Float widened to double, general notation, 6 significant digits ("0.140493", "1e-05").
std::string formatfloat(float value);

// One decimal number (sign, digits, one ".", exponent) and nothing else.
// Throws std::invalid_argument("stof") when the text is not one whole number
// or it is not finite, std::out_of_range("stof") outside float range.
float readfloat(std::string_view text);
// "nan", "inf" or "infinity" (any case, with a sign or none): what a C
// library prints for a float that is not finite.
bool isnonfinite(std::string_view text);
// Base-10 integers with optional sign and nothing else; "stoi" for 32-bit,
// "stoll" for 64-bit.
int readint(std::string_view text);
int64_t readint64(std::string_view text);
// A point count: read as a float ("stof" rules), truncated toward zero and
// saturated to the int range, so "1e30" gives INT_MAX and "2.9" gives 2.
// Callers check the lower bound.
int readcount(std::string_view text);

// The leading decimal number of a display text (digits, one "." or a decimal
// comma followed by a digit, an exponent); 0 when the text starts with none;
// beyond the double range the largest double of its sign. Never throws, never
// returns a non-finite value.
double leadingnumber(std::string_view text);
// What follows that number (the whole text when it starts with none).
std::string_view afterleadingnumber(std::string_view text);
// The leading base-10 integer of a display text, saturated to the int range; 0 when none.
int leadinginteger(std::string_view text);
} // namespace numbertext
