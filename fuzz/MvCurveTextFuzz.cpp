// The curve text forms over arbitrary text: one curve and a set of curves. A text that
// reads writes and reads back to the same values; a refused text leaves the curves as
// they were.
#include <cstdint>
#include <cstdlib>

#include "MvCore/MvError.h"
#include "MvCore/MvString.h"
#include "MvMath/MvCurveLinearization.h"
#include "MvMath/MvVectorLinearization.h"

namespace {

void OneCurve(const MvString& text)
{
    MvCurveLinearization curve;
    curve.SetGamma(1.8);
    const MvString before = curve.ToString("%.17g ");
    try {
        curve.FromString(text);
    } catch (const MvError&) {
        if (curve.ToString("%.17g ") != before)
            std::abort();
        return;
    }
    const MvString written = curve.ToString("%.17g ");
    MvCurveLinearization back;
    back.FromString(written);
    if (back.ToString("%.17g ") != written)
        std::abort();
}

void CurveSet(const MvString& text)
{
    MvObjectPtr<MvVectorLinearization> lin;
    lin.Adopt(new MvVectorLinearization);
    lin->SetCurveCount(2);
    lin->GetCurve(1).SetGamma(2.0);
    const MvString before = lin->ToString("%.17g ");
    try {
        lin->FromString(text);
    } catch (const MvError&) {
        if (lin->ToString("%.17g ") != before)
            std::abort();
        return;
    }
    const MvString written = lin->ToString("%.17g ");
    if (written.IsEmpty())
        return;
    MvObjectPtr<MvVectorLinearization> back;
    back.Adopt(new MvVectorLinearization);
    back->FromString(written);
    if (back->ToString("%.17g ") != written)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    const MvString text(reinterpret_cast<const char*>(data), int(size));
    OneCurve(text);
    CurveSet(text);
    return 0;
}
