// A library with only some of the application library's entry points: AppInit and
// CallApp, no SetUICommFunc, CallUI, AppDeInit or SetAppCommFunc.
#include <cstdint>

#define PARTIAL_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
int32_t gInits = 0;
int32_t gLastId = -1;
} // namespace

PARTIAL_EXPORT int32_t AppInit(const char*)
{
    return ++gInits;
}

PARTIAL_EXPORT uint32_t CallApp(int32_t id, uint64_t, const char*, uint64_t, uint64_t)
{
    gLastId = id;
    return 7;
}

// For the test: what reached the library.
PARTIAL_EXPORT int32_t PartialInitCount()
{
    return gInits;
}
PARTIAL_EXPORT int32_t PartialLastId()
{
    return gLastId;
}
