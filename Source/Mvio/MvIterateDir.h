#pragma once

#include <cstdint>

#include "MvCore/MvDefs.h"
#include "MvData/MvArray.h"
#include "Mvio/MvFileInfo.h"
#include "Mvio/MvFileSpec.h"

// Walks a folder tree in pre-order (a folder before its content) and hands every file
// and sub-folder, with dates, size and kind, to OnFile. Entries of a folder come sorted
// by name with a-z folded to upper case. A symbolic link to a folder is reported as a folder but never
// entered, so links cannot make the walk loop. Not an MvObject; one walk at a time.
class MV_EXPORT MvIterateDir {
public:
    // The mode is kept for subclasses; the walk does not read it.
    explicit MvIterateDir(int mode = 0);
    virtual ~MvIterateDir();
    MvIterateDir(const MvIterateDir&) = delete;
    MvIterateDir& operator=(const MvIterateDir&) = delete;

    // Depth 1 lists the folder's own entries, each further level goes one folder deeper;
    // 0 or less does nothing. An empty folder path walks the current folder. A folder that
    // cannot be listed stores its errno (the last one wins); for the top folder and with
    // failLoudly that is MvErr::NotFound once the walk is done. Errors of OnFile pass through.
    virtual void Iterate(const MvFileSpec& folder, int depth, bool failLoudly = false);
    // Called from OnFile: ends the walk after the current entry, in every level.
    virtual void Stop();
    virtual bool IsStopped() const;
    // The errno of the last failed listing, 0 when none.
    virtual int GetError() const;
    // Calls OnFile.
    virtual void Visit(const MvFileInfo& record);
    virtual void OnFile(const MvFileInfo& record) = 0;

    int GetMode() const { return mMode; }

private:
    void Walk(const MvFileSpec& folder, int depth, bool failLoudly);

    bool mStopped = false;
    int32_t mMode = 0;
    int32_t mError = 0;
};

// Collects the files and the folders that a walk meets (across walks).
class MV_EXPORT MvIterateDirGetFiles : public MvIterateDir {
public:
    explicit MvIterateDirGetFiles(int mode = 0);
    ~MvIterateDirGetFiles() override;

    void OnFile(const MvFileInfo& record) override;

    // Copies; MvErr::IndexError outside the list.
    MvFileInfo GetFile(int i) const;
    MvFileSpec GetFolder(int i) const;
    int GetFileCount() const { return mFiles.GetSize(); }
    int GetFolderCount() const { return mFolders.GetSize(); }

private:
    MvArray<MvFileInfo> mFiles;
    MvArray<MvFileSpec> mFolders;
};
