#pragma once

#include <cstdint>

#include "MvCore/MvDefs.h"
#include "MvCore/MvString.h"
#include "MvTools/MvDate.h"
#include "Mvio/MvFileSpec.h"

class MvDataBase;

// A file or folder as a directory walk or a cached file list reports it.
class MV_EXPORT MvFileInfo : public MvFileSpec {
public:
    MvFileInfo() = default;
    explicit MvFileInfo(const MvFileSpec& fileSpec);
    // From a path (the whole text taken as the file name).
    explicit MvFileInfo(const MvString& path);
    MvFileInfo(const MvFileInfo&) = default;
    MvFileInfo& operator=(const MvFileInfo&) = default;
    ~MvFileInfo() override;

    const MvDate& GetCreationDate() const { return mCreated; }
    void SetCreationDate(const MvDate& date) { mCreated = date; }
    const MvDate& GetModificationDate() const { return mModified; }
    void SetModificationDate(const MvDate& date) { mModified = date; }
    // False for folders.
    bool IsFile() const { return mIsFile; }
    void SetIsFile(bool isFile) { mIsFile = isFile; }
    uint64_t GetSize() const { return mSize; }  // bytes
    void SetSize(uint64_t size) { mSize = size; }
    const MvString& GetNote() const { return mNote; }
    // Fills the record from the keys "F" (path), "C" and "M" (dates), "I" (is a file),
    // "S" (size) and "U" (note) of a cached file list; null is MvErr::ArgErr.
    void Read(const MvDataBase* record);
    void SetNote(const MvString& note) { mNote = note; }

private:
    MvDate mCreated;
    MvDate mModified;
    bool mIsFile = true;
    uint64_t mSize = 0;
    MvString mNote;
};
