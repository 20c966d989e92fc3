// Small text readers over arbitrary text: ISO dates, number lists, the file records of a
// cached file list and a "Plugins" list. Each either reads or raises MvError; a refused
// date keeps its old value.
#include <cstdint>
#include <cstdlib>

#include "MvCore/MvError.h"
#include "MvCore/MvString.h"
#include "MvData/MvArray.h"
#include "MvData/MvDataBase.h"
#include "MvTools/MvDate.h"
#include "MvTools/MvModuleMgr.h"
#include "MvTools/MvTextTools.h"
#include "Mvio/MvFileInfo.h"
#include "Mvio/MvFileSpec.h"

namespace {

void IsoDate(const MvString& text)
{
    MvDate date;
    date.SetFromISOString("2024-05-03T09:05:01");
    const MvString before = date.ToString();
    try {
        date.SetFromISOString(text);
    } catch (const MvError&) {
        if (date.ToString() != before)
            std::abort();
        return;
    }
    date.ToString();
    date.Format("-", ":");
}

void NumberLists(const MvString& text)
{
    MvArray<double> doubles;
    ParseNumberList(doubles, text);
    MvArray<int> ints;
    ParseNumberList(ints, text);
    if (doubles.GetSize() != ints.GetSize() || doubles.GetSize() > text.GetLength())
        std::abort();
}

// Every record of the store, and the store itself, as a file record and as a plug-in list.
void Records(const MvDataBase& db)
{
    MvFileInfo info;
    try {
        info.Read(&db);
    } catch (const MvError&) {
    }
    for (int i = 0; i < db.GetCount(); ++i) {
        const MvDataBase* sub = db.GetSubDataBaseAt(i);
        if (!sub)
            continue;
        try {
            MvFileInfo record;
            record.Read(sub);
        } catch (const MvError&) {
        }
    }
    MvFileSpec folder;
    folder.SetPath("/plugins");
    const MvArray<MvFileSpec> files = MvModuleMgr::GetListedFiles(db, folder);
    if (files.GetSize() > db.GetCount())
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    const MvString text(reinterpret_cast<const char*>(data), int(size));
    IsoDate(text);
    NumberLists(text);
    MvDataBase db;
    try {
        db.Parse(text);
    } catch (const MvError&) {
        return 0;
    }
    Records(db);
    return 0;
}
