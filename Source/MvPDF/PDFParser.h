#pragma once

#include "MvCore/MvString.h"

// Checks and converts the text of a PDF real: an optional '-', digits (perhaps none), and
// optionally '.' with digits (perhaps none); no exponent, no '+'. decimals counts the
// digits after the point, less trailing zeros with trimZeros. The value is read in the C
// conventions whatever the locale.
bool ParseRealText(const char* text, int length, double& value, int& decimals, bool trimZeros);
bool ParseRealText(const MvString& text, double& value, int& decimals, bool trimZeros);
