/*
 * Walks a folder tree with a stack of listings instead of recursion. Iterate clears the stop flag
 * and error of the previous walk, then Walk takes one entry at a time from the topmost level,
 * sends it through Visit to OnFile, and only afterwards pushes the sub-folder it names. Stop just
 * sets a flag that the loop tests, and listing errors are picked up as levels are popped. The
 * collecting subclass splits the records into two lists that keep growing over several walks.
 */
#include "Mvio/MvIterateDir.h"

#include <vector>

#include "MvCore/MvError.h"
#include "MvSystem/MvFileSystem.h"

namespace {

// A folder that already ends in a separator gets no second one: "/" and "a" give "/a", while "b"
// and "a" give "b/a".
MvString JoinPath(const MvString& folder, const MvString& name)
{
    const int length = folder.GetLength();
    if (length > 0 && (folder[length - 1] == '/' || folder[length - 1] == '\\'))
        return folder + name;
    return folder + "/" + name;
}

// One folder being walked: its listing and the next entry to visit.
struct Level {
    MvString path;  // the system's form
    MvArray<MvSysDirEntry> entries;
    int next = 0;
    int depth = 0;
    int error = 0;
};

}  // namespace

MvIterateDir::MvIterateDir(int mode) : mMode(mode) {}

MvIterateDir::~MvIterateDir() = default;

void MvIterateDir::Iterate(const MvFileSpec& folder, int depth, bool failLoudly)
{
    mStopped = false;
    mError = 0;
    Walk(folder, depth, failLoudly);
}

void MvIterateDir::Stop() { mStopped = true; }

bool MvIterateDir::IsStopped() const { return mStopped; }

int MvIterateDir::GetError() const { return mError; }

void MvIterateDir::Visit(const MvFileInfo& record) { OnFile(record); }

void MvIterateDir::Walk(const MvFileSpec& folder, int depth, bool failLoudly)
{
    if (depth <= 0)
        return;
    // An explicit stack: the depth of a tree is not bounded by the call stack.
    std::vector<Level> stack;
    const auto enter = [&stack](const MvString& path, int levelDepth) {
        stack.emplace_back();
        Level& level = stack.back();
        level.path = path;
        level.depth = levelDepth;
        level.error = SysListDir(path, level.entries);
    };
    const MvString top = folder.GetSystemPath();
    // An empty path must become "." here, since JoinPath would turn it into "/name" and point at
    // the root.
    enter(top.IsEmpty() ? MvString(".") : top, depth);
    while (!stack.empty()) {
        Level& level = stack.back();
        if (mStopped || level.next >= level.entries.GetSize()) {
            // A stopped walk takes no errors from the folders it leaves.
            const int error = mStopped ? 0 : level.error;
            const bool isTop = stack.size() == 1;
            const MvString path = level.path;
            stack.pop_back();
            if (error != 0) {
                mError = error;
                if (isTop && failLoudly)
                    MV_RAISE(NotFound, MvString::Format("Couldn't list folder (errno=%d): %s", error, path.c_str()).c_str());
            }
            continue;
        }
        // The entry and its path are copies because enter may grow the vector, which moves the
        // levels and leaves the level reference dangling; nothing may use level after that call.
        const MvSysDirEntry entry = level.entries[level.next++];
        const MvString path = JoinPath(level.path, entry.name);
        // With depth 2 the top level gives below = 1, so its sub-folders are entered; inside them
        // below is 0, so deeper folders are reported but not opened.
        const int below = level.depth - 1;
        MvFileInfo record;
        record.SetPath(path);
        record.SetModificationDate(entry.modified);
        record.SetCreationDate(entry.created);
        record.SetSize(entry.size);
        record.SetIsFile(!entry.isFolder && !entry.linkToFolder);
        Visit(record);
        if (entry.isFolder && below > 0 && !mStopped)
            enter(path, below);
    }
}

MvIterateDirGetFiles::MvIterateDirGetFiles(int mode) : MvIterateDir(mode) {}

MvIterateDirGetFiles::~MvIterateDirGetFiles() = default;

void MvIterateDirGetFiles::OnFile(const MvFileInfo& record)
{
    if (record.IsFile())
        mFiles.Append(record);
    else
        mFolders.Append(MvFileSpec(record));
}

MvFileInfo MvIterateDirGetFiles::GetFile(int i) const { return mFiles[i]; }

MvFileSpec MvIterateDirGetFiles::GetFolder(int i) const { return mFolders[i]; }
