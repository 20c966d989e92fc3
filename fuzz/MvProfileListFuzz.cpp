// The record readers of the profile-list cache over an arbitrary key/value text: the
// manager's list and every profile record read or fail with an MvError, and what was
// read sorts, deduplicates and dumps its sequence identifiers without fault.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "MvColor/ICC/MvICCProfileList.h"
#include "MvColor/ICC/MvICCTag.h"
#include "MvCore/MvError.h"
#include "MvData/MvDataBase.h"
#include "Mvio/MvBuffer.h"
#include "Mvio/MvXStream.h"
#include "MvFuzzTempFolder.h"

// The manager reads the user's cache when it is made: an empty cache folder of its own.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("XDG_CACHE_HOME", MvFuzzTempFolder("MvProfileListFuzz").c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    MvDataBase db;
    try {
        db.Parse(reinterpret_cast<const char*>(data), int64_t(size));
    } catch (const MvError&) {
        return 0;
    }
    for (int i = 0; i < db.GetCount() && i < 64; ++i) {
        const MvDataBase* sub = db.GetSubDataBaseAt(i);
        if (!sub)
            continue;
        MvProfileListEntry entry;
        try {
            entry.ReadFromDataBase(*sub);
            if (entry.sequenceIdTag) {
                MvBuffer text;
                MvXStream stream(&text);
                entry.sequenceIdTag->Dump(stream);
            }
        } catch (const MvError&) {
        }
    }
    MvProfileListMgr* manager = MvProfileListMgr::GetInstance();
    manager->ResetForTests();
    try {
        manager->ReadFromDataBase(&db);
        manager->RemoveDuplicatePaths();
        manager->SortProfileListInternal();
    } catch (const MvError&) {
    }
    manager->ResetForTests();
    return 0;
}
