#pragma once

#include <cstddef>
#include <cstdint>

#include "MvCore/MvDefs.h"

// MD5 message digest (RFC 1321), for ICC profile identifiers and the PDF security handler.
struct MvMD5Context {
    uint32_t state[4];
    uint32_t count[2];  // message length in bits, low word first
    uint8_t buffer[64];
};

MV_EXPORT void MD5Init(MvMD5Context& context);
MV_EXPORT void MD5Update(MvMD5Context& context, const void* data, size_t n);
// Writes the 16-byte digest and clears the context.
MV_EXPORT void MD5Final(uint8_t digest[16], MvMD5Context& context);
