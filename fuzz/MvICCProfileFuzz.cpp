// The ICC profile reader over arbitrary bytes at depth 2: a profile it takes dumps and
// writes back, and its own output reads again with the same tags.
#include <cstdint>
#include <cstdlib>

#include "MvColor/ICC/MvICCProfile.h"
#include "MvCore/MvError.h"
#include "Mvio/MvBuffer.h"
#include "Mvio/MvXStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    MvObjectPtr<MvICCProfile> profile;
    profile.Adopt(new MvICCProfile);
    MvBuffer in(reinterpret_cast<const char*>(data), size);
    try {
        profile->Read(in, 2);
    } catch (const MvError&) {
        if (profile->GetTagCount() != 0)
            std::abort();  // a failed read keeps no tags
        return 0;
    }
    MvBuffer out;
    try {
        MvBuffer text;
        MvXStream stream(&text);
        profile->Dump(stream, true, true, true);
        profile->Write(out, 0, false);
    } catch (const MvError&) {
        return 0;  // tag contents the accessors refuse
    }
    MvObjectPtr<MvICCProfile> back;
    back.Adopt(new MvICCProfile);
    try {
        out.Seek(0, MvStream::kFromStart);
        back->Read(out, 2);
    } catch (const MvError&) {
        std::abort();  // the writer produced a profile its own reader rejects
    }
    if (back->GetTagCount() != profile->GetTagCount())
        std::abort();
    return 0;
}
