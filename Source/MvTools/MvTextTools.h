#pragma once

#include <cstddef>

#include "MvCore/MvDefs.h"
#include "MvCore/MvString.h"

// Lines of 16 bytes (32 when n > 1024): offset, hexadecimal bytes in groups of four,
// then the bytes as characters ('.' outside 32..127). "" for null data.
MV_EXPORT MvString HexDump(const unsigned char* data, int n);
// The numbers of a text separated by blanks, tabs, CR and LF, into out (emptied first);
// a token that is not a number gives 0.
MV_EXPORT void ParseNumberList(MvArray<double>& out, const MvString& text);
MV_EXPORT void ParseNumberList(MvArray<int>& out, const MvString& text);
MV_EXPORT MvString IntToString(int v);
// text with every "%1" replaced by value.
MV_EXPORT MvString ReplaceArg1(const MvString& text, const MvString& value);
// A new block of n bytes (freed with std::free), holding a copy of data unless data is null.
MV_EXPORT void* DuplicateBuffer(const void* data, size_t n);
