#pragma once

// The six entry points of the application library Quorvex, resolved by name. The message
// call has one form in both directions: CallApp (front end to library), CallUI and the
// function given to SetUICommFunc (library to front end). Param2 comes second and Target
// last; Text is NUL-terminated UTF-8 and may be null (read as empty).
#include <cstdint>

#if defined(_WIN32)
#define QUORVEX_EXPORT __declspec(dllexport)
#else
#define QUORVEX_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {
using QuorvexCallFn
    = uint32_t (*)(int32_t id, uint64_t param2, const char* text, uint64_t param, uint64_t target);

// Starts the library for the named program; "Scanlet" is the measuring program, any
// other name the data editor. The results of these four are not used by the front ends.
QUORVEX_EXPORT int32_t AppInit(const char* name);
QUORVEX_EXPORT int32_t AppDeInit();
// The function through which the library answers from now on; null detaches.
QUORVEX_EXPORT int32_t SetUICommFunc(QuorvexCallFn fn);
QUORVEX_EXPORT int32_t SetAppCommFunc(QuorvexCallFn fn);
QUORVEX_EXPORT uint32_t CallUI(
    int32_t id, uint64_t param2, const char* text, uint64_t param, uint64_t target);
// Handles one message; every reply has gone through the UI function when it returns.
QUORVEX_EXPORT uint32_t CallApp(
    int32_t id, uint64_t param2, const char* text, uint64_t param, uint64_t target);
}

using QuorvexInitFn = int32_t (*)(const char* name);
using QuorvexDeInitFn = int32_t (*)();
using QuorvexSetCommFn = int32_t (*)(QuorvexCallFn fn);

// Calls nested deeper than this (a reply whose handler calls CallApp, and so on) are
// recorded and logged but not answered.
constexpr int kQuorvexNestingLimit = 32;
