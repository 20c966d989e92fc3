/*
 * Builds entries of a file list on top of a file spec and refills one from a database record,
 * where each key the record lacks has its own fallback.
 */
#include "Mvio/MvFileInfo.h"

#include "MvCore/MvError.h"
#include "MvData/MvDataBase.h"

MvFileInfo::MvFileInfo(const MvFileSpec& fileSpec) : MvFileSpec(fileSpec) {}

MvFileInfo::MvFileInfo(const MvString& path)
{
    if (!path.IsEmpty())
        SetFileName(path);
}

MvFileInfo::~MvFileInfo() = default;

void MvFileInfo::Read(const MvDataBase* record)
{
    if (!record)
        MV_RAISE(ArgErr, "no file record");
    SetPath(record->GetString("F", MvString()));
    // A record without a date keeps the default one; other texts parse or fail with 19.
    const MvString created = record->GetString("C", MvString());
    if (!created.IsEmpty())
        mCreated.SetFromString(created);
    const MvString modified = record->GetString("M", MvString());
    if (!modified.IsEmpty())
        mModified.SetFromString(modified);
    mIsFile = record->GetBool("I", true);
    const int64_t size = record->GetInt64("S", 0);
    // A negative number cast to unsigned would become a huge size, so a stored -1 counts as 0.
    mSize = size > 0 ? uint64_t(size) : 0;
    mNote = record->GetString("U", MvString());
}
