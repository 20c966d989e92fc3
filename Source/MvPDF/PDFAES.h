#pragma once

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
// One 16-byte block. 0 on success, 1 when the schedule is not set up (output untouched).
MV_EXPORT int AESEncryptBlock(const uint8_t in[16], uint8_t out[16], const AESKeySchedule* schedule);
MV_EXPORT int AESDecryptBlock(const uint8_t in[16], uint8_t out[16], const AESKeySchedule* schedule);
