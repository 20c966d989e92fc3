#pragma once

// The test interface of the stand-in library: resolved by name (dlsym) by tests only,
// never by a program. Choosing the test face before AppInit replaces the default mode by
// a recorder with scripted responders; without it the library runs its default mode.
#include <cstdint>

#include "Quorvex.h"

enum : int32_t {
    kQuorvexToApp = 0, // a CallApp (front end to library)
    kQuorvexToUI = 1, // a reply through the UI function
};

// One recorded message. text stays valid until the next reset or AppInit.
struct QuorvexTestMessage {
    int32_t direction; // kQuorvexToApp or kQuorvexToUI
    int32_t depth; // CallApp nesting on the calling thread, 1 for a top-level call
    int32_t id;
    uint64_t target;
    uint64_t param;
    uint64_t param2;
    const char* text;
};

// Fields a responder compares besides the Id (bits of fields).
enum : uint32_t {
    kQuorvexMatchTarget = 1,
    kQuorvexMatchParam = 2,
    kQuorvexMatchParam2 = 4,
    kQuorvexMatchText = 8,
};
struct QuorvexTestMatch {
    uint32_t fields;
    uint64_t target;
    uint64_t param;
    uint64_t param2;
    const char* text;
};

// Fields of a reply taken from the request or made fresh (bits of flags).
enum : uint32_t {
    kQuorvexReplyTargetFromTarget = 1, // Target = the request's Target
    kQuorvexReplyTargetFromParam = 2, // Target = the request's Param as signed 32-bit
    kQuorvexReplyParamFromParam = 4, // Param = the request's Param
    kQuorvexReplyTextFromText = 8, // Text = the request's Text
    kQuorvexReplyParamNewId = 16, // Param = a fresh comm id
};
struct QuorvexTestReply {
    int32_t id;
    uint32_t flags;
    uint64_t target;
    uint64_t param;
    uint64_t param2;
    const char* text;
};

// Presets: responders the front ends' tests need again and again.
enum : int32_t {
    kQuorvexPresetCloseEcho = 1, // 1101 answered with 1101 to its Target (not 0)
    kQuorvexPresetEditorStart = 2, // 1011 and 5482 answered with fresh ids
    kQuorvexPresetScanletStart = 3, // 2310 answered with 2310 {fresh id} and 2311
};

extern "C" {
// Chooses the face of the next AppInit: 1 the test face, 0 the default mode. After
// choosing the test face, responders, presets and seeds wait for that AppInit, so a
// front end's own start-up meets them.
QUORVEX_EXPORT void QuorvexTestSelectFace(int32_t testFace);
// Clears the recording, the responders and the stores of the test face.
QUORVEX_EXPORT void QuorvexTestReset();
QUORVEX_EXPORT int32_t QuorvexTestGetCount();
// 0, or -1 outside the recording.
QUORVEX_EXPORT int32_t QuorvexTestGetMessage(int32_t index, QuorvexTestMessage* out);
// A responder for requests with this Id whose other fields match; the replies are sent in
// order. The first matching responder answers. The texts are copied.
QUORVEX_EXPORT void QuorvexTestAddResponder(
    int32_t id, const QuorvexTestMatch* match, const QuorvexTestReply* replies, int32_t count);
QUORVEX_EXPORT void QuorvexTestUsePreset(int32_t preset);
// Seeds a store (1013, 1016, 1018 or 1005) of the active face.
QUORVEX_EXPORT void QuorvexTestSeedStore(int32_t store, const char* key, const char* value);
// The stored value's length (copied into out with its NUL when it fits), -1 when missing.
QUORVEX_EXPORT int32_t QuorvexTestGetStore(int32_t store, const char* key, char* out, int32_t outLen);
}
