// The key/value text reader over arbitrary bytes: a text that parses is written and
// read again to the same store, and a text that fails leaves the store it was read into
// unchanged.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "MvCore/MvError.h"
#include "MvCore/MvString.h"
#include "MvData/MvDataBase.h"

namespace {

bool SameText(const MvString& a, const MvString& b)
{
    return a.GetLength() == b.GetLength() && std::memcmp(a.c_str(), b.c_str(), size_t(a.GetLength())) == 0;
}

bool SameStore(const MvDataBase* a, const MvDataBase* b)
{
    if (!a || !b)
        return a == b;
    if (a->GetCount() != b->GetCount() || !SameStore(a->GetInfo(), b->GetInfo()))
        return false;
    for (int i = 0; i < a->GetCount(); ++i) {
        if (!SameText(a->GetKeyAt(i), b->GetKeyAt(i)) || !SameText(a->GetValueAt(i), b->GetValueAt(i)))
            return false;
        if (!SameStore(a->GetSubDataBaseAt(i), b->GetSubDataBaseAt(i)))
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    const char* text = reinterpret_cast<const char*>(data);

    MvDataBase db;
    db.Parse("kept = 1\r\n{\r\n\tx = \"a b\"\r\n}\r\n");
    const MvString before = db.ToString();
    try {
        db.Parse(text, int64_t(size));
    } catch (const MvError&) {
        if (!SameText(db.ToString(), before) || db.GetLineEnd() != "\r\n")
            std::abort();
        return 0;
    }

    const MvString written = db.ToString();
    MvDataBase back;
    try {
        back.Parse(written);
    } catch (const MvError&) {
        std::abort();  // the writer produced a text its own reader rejects
    }
    if (!SameStore(&db, &back))
        std::abort();
    // Only the line-end style may differ (a line end inside a quoted first key).
    back.SetLineEnd(db.GetLineEnd());
    if (!SameText(back.ToString(), written))
        std::abort();
    return 0;
}
