// The transform records over an arbitrary key/value text: the colour transform and the
// formula transform with colour types. A record either reads or is refused with an
// MvError that leaves the transform as it was; what reads with known colour types writes
// back to a record that reads to the same text. (An unknown four-character code is kept
// as it is, but its written name need not read back: the record stores display names.)
#include <cstdint>
#include <cstdlib>

#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvCore/MvString.h"
#include "MvData/MvDataBase.h"
#include "MvMath/MvEvaluateTrafo.h"
#include "MvMath/MvTrafo.h"

namespace {

MvString Record(const MvTrafo& trafo)
{
    MvDataBase db;
    trafo.Write(db);
    return db.ToString();
}

bool KnownTypes(MvTrafo& trafo)
{
    const int src = trafo.GetSrcColorType();
    const int dst = trafo.GetDstColorType(src);
    return (src == 0 || MvColors::IsKnownColorType(src)) && (dst == 0 || MvColors::IsKnownColorType(dst));
}

template <class Trafo>
void ReadRecord(Trafo& trafo, const MvDataBase& source)
{
    const MvString before = Record(trafo);
    MvDataBase db(source);
    try {
        trafo.Read(db);
    } catch (const MvError&) {
        if (Record(trafo) != before)
            std::abort();
        return;
    }
    if (!KnownTypes(trafo))
        return;
    const MvString written = Record(trafo);
    MvDataBase again;
    again.Parse(written);
    trafo.Read(again);
    if (Record(trafo) != written)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    MvDataBase db;
    try {
        db.Parse(reinterpret_cast<const char*>(data), int64_t(size));
    } catch (const MvError&) {
        return 0;
    }
    MvObjectPtr<MvColorTrafo> color;
    color.Adopt(new MvColorTrafo(0, 0));
    ReadRecord(*color, db);
    MvObjectPtr<MvEvaluateTypeTrafo> formula;
    formula.Adopt(new MvEvaluateTypeTrafo("x", 1, 1, 0, 0));
    ReadRecord(*formula, db);
    return 0;
}
