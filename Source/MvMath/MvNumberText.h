#pragma once

#include <cstdint>
#include <string>

class MvString;

// Number reading and writing of the vector and matrix text forms, always in the C
// conventions (a point as decimal separator) whatever the process locale, and in full
// double precision.

// Reads one number like scanf "%lf" from [p, end): leading C white space, an optional
// sign, then a decimal or hexadecimal number, "inf", "infinity" or "nan". Returns the
// position after the number, or null when none starts there (value unchanged). Values
// beyond the double range give +-HUGE_VAL or 0 as strtod does.
const char* MvScanDouble(const char* p, const char* end, double* value);
// Reads the whole of [p, end) as one number of MvScanDouble's forms, C white space around
// it allowed and a comma taken for the decimal point (the first comma, as text written in
// a comma-decimal locale has it), without the locale's help. False, value unchanged, when
// the text holds anything else.
bool MvParseNumberText(const char* p, const char* end, double* value);
// Reads one integer like scanf "%d" (leading white space, optional sign, decimal digits);
// null when none starts there or it does not fit into 32 bits.
const char* MvScanInt(const char* p, const char* end, int32_t* value);
// Prints value with the printf format (one double conversion; "%f" when null) into
// buffer: returns the length of the whole text, or a negative number for a bad format.
// When the length is size or more the text did not fit: the buffer then holds no whole text.
int MvFormatDouble(char* buffer, int size, const char* format, double value);
// Appends value printed with the printf format, or "%f" when the format is null.
void MvAppendDouble(MvString& out, const char* format, double value);
void MvAppendDouble(std::string& out, const char* format, double value);
