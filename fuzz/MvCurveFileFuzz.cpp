// The curve file reader over arbitrary bytes: a file it takes gives 1 to 16 curves of 256
// values in [0, 1] whose text form reads back to the same curves; a file it refuses
// leaves the linearization as it was.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "MvCore/MvError.h"
#include "MvMath/MvVectorLinearization.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 17)
        return 0;
    MvObjectPtr<MvVectorLinearization> lin;
    lin.Adopt(new MvVectorLinearization);
    lin->SetCurveCount(2);
    lin->GetCurve(1).SetGamma(2.0);
    const MvString before = lin->ToString("%.17g ");
    const int flags = size > 0 ? data[size - 1] & 1 : 0;
    try {
        lin->ReadACV(data, int64_t(size), flags);
    } catch (const MvError&) {
        if (lin->ToString("%.17g ") != before)
            std::abort();
        return 0;
    }
    const int n = lin->GetCurveCount();
    if (n < 1 || n > 16)
        std::abort();
    for (int i = 0; i < n; ++i) {
        const MvVector curve = lin->GetCurve(i).GetCurve();
        if (curve.GetDim() != 256)
            std::abort();
        for (int k = 0; k < 256; ++k)
            if (!(curve[k] >= 0.0 && curve[k] <= 1.0))
                std::abort();
    }
    MvObjectPtr<MvVectorLinearization> back;
    back.Adopt(new MvVectorLinearization);
    try {
        back->FromString(lin->ToString("%.17g "));
    } catch (const MvError&) {
        std::abort();  // the writer produced a text its own reader rejects
    }
    if (back->GetCurveCount() != n)
        std::abort();
    for (int i = 0; i < n; ++i)
        if (back->GetCurve(i).GetCurve() != lin->GetCurve(i).GetCurve())
            std::abort();
    return 0;
}
