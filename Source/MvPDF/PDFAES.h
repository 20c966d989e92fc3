#pragma once

#include <cstddef>
#include <cstdint>

#include "MvCore/MvDefs.h"

// An expanded AES key: up to 15 round keys of 4 words and an info word whose low byte is
// 16 times the number of rounds (160, 192 or 224). Encryption and decryption schedules
// differ: the decryption one is laid out for the equivalent inverse cipher.
struct AESKeySchedule {
    uint32_t roundKey[60];
    uint32_t info;
};
static_assert(sizeof(AESKeySchedule) == 244, "an AES key schedule is 244 bytes");

// The key length in bytes (16, 24, 32) or bits (128, 192, 256). 0 on success, 1 for any
// other length (the schedule is then untouched).
MV_EXPORT int AESSetEncryptKey(const uint8_t* key, int length, AESKeySchedule* schedule);
MV_EXPORT int AESSetDecryptKey(const uint8_t* key, int length, AESKeySchedule* schedule);
// Which form of the cipher runs: the processor's AES instructions where it has them
// (Auto), the portable table form, or the instructions only (refused without them).
enum class AESPath { Auto, Table, Hardware };

// True when the processor has the AES instructions.
MV_EXPORT bool AESHasHardware();
// What Auto stands for from now on in the process (Auto: the instructions where the
// processor has them); returns the previous setting. Lets tests run callers on each path.
MV_EXPORT AESPath AESSetAutoPath(AESPath path);

// One 16-byte block. 0 on success, 1 when the schedule is not set up or the path is not
// available (output untouched).
MV_EXPORT int AESEncryptBlock(const uint8_t in[16], uint8_t out[16], const AESKeySchedule* schedule,
    AESPath path = AESPath::Auto);
MV_EXPORT int AESDecryptBlock(const uint8_t in[16], uint8_t out[16], const AESKeySchedule* schedule,
    AESPath path = AESPath::Auto);
// CBC decryption of blocks whole blocks with a decryption schedule; in and out may be the
// same buffer. chain holds the vector before and the last ciphertext block after. Return
// values as for one block.
MV_EXPORT int AESDecryptCBC(const uint8_t* in, uint8_t* out, size_t blocks, uint8_t chain[16],
    const AESKeySchedule* schedule, AESPath path = AESPath::Auto);
