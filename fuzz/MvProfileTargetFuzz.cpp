// Characterization data embedded in a profile, from arbitrary bytes: the first byte gives
// the reading flags and where the rest goes (a 'targ' or 'trg2' text, a plain or
// compressed CxF tag); the rest is the tag's content. The data reads into a matrix of one
// column per patch or fails with an MvError.
#include <cstdint>
#include <cstdlib>

#include "MvColor/Charts/MvColorCharts.h"
#include "MvColor/ICC/MvICCProfile.h"
#include "MvColor/ICC/MvICCTag.h"
#include "MvColor/ICC/MvICCTools.h"
#include "MvCore/MvError.h"

namespace {

void AddTag(MvICCProfileBasic& profile, uint32_t signature, uint32_t type, const uint8_t* bytes, size_t size)
{
    MvObjectPtr<MvICCTag> tag;
    tag.Adopt(NewICCTag(type, signature));
    tag->SetType(type);
    tag->SetData(bytes, int32_t(size), kICCFileOrder);
    profile.AddTag(tag.Get(), false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 1 << 18)
        return 0;
    const int flags = data[0] & 7;
    MvObjectPtr<MvICCProfile> profile;
    profile.Adopt(new MvICCProfile);
    profile->GetHeader().deviceClass = MV_FOURCC('p', 'r', 't', 'r');
    profile->GetHeader().colorSpace = MV_FOURCC('C', 'M', 'Y', 'K');
    profile->GetHeader().pcs = MV_FOURCC('L', 'a', 'b', ' ');
    static constexpr uint32_t kPlaces[][2] = {
        {MV_FOURCC('t', 'a', 'r', 'g'), MV_FOURCC('t', 'e', 'x', 't')},
        {MV_FOURCC('t', 'r', 'g', '2'), MV_FOURCC('t', 'e', 'x', 't')},
        {MV_FOURCC('C', 'x', 'F', ' '), MV_FOURCC('t', 'e', 'x', 't')},
        {MV_FOURCC('C', 'x', 'F', ' '), MV_FOURCC('Z', 'X', 'M', 'L')},
    };
    const auto& place = kPlaces[(data[0] >> 3) & 3];
    try {
        AddTag(*profile, place[0], place[1], data + 1, size - 1);
    } catch (const MvError&) {
        return 0;
    }
    MvColorChartInfo info;
    MvMatrix m;
    try {
        m = ReadProfileTargetData(*profile, flags, &info);
    } catch (const MvError&) {
        return 0;
    }
    if (m.GetCols() > 0 && (m.GetRows() <= 0 || m.GetColorType() == 0))
        std::abort();
    return 0;
}
