#pragma once

#include <cstdint>

#include "MvCore/MvDefs.h"
#include "MvCore/MvString.h"
#include "MvData/MvArray.h"
#include "MvTools/MvDate.h"

// Narrow file and folder calls of the C runtime and the system. Paths are the system's
// own (UTF-8, '/' separators). Failures answer false or -1 and put the C runtime error
// number (errno) into *error; nothing here throws.

// An open file of the C runtime (buffered, 64-bit positions).
struct MvSysFile;

// Seek origins of SysFileSeek.
constexpr int kMvSysSeekSet = 0;
constexpr int kMvSysSeekCurrent = 1;
constexpr int kMvSysSeekEnd = 2;

// Opens path with a C runtime mode string ("rb", "wb", "rb+", "wbx", ...); null on
// failure. A folder never opens (EISDIR), whatever the mode.
MvSysFile* SysFileOpen(const MvString& path, const char* mode, int* error);
// Flushes and closes; false when buffered bytes could not be written (the file is
// closed all the same). A null file does nothing.
bool SysFileClose(MvSysFile* file, int* error);
// Up to count bytes; fewer at the end of the file or on an error (then *error is set,
// else 0). Switching between reading and writing inserts the positioning call the C
// runtime needs; a failed flush of written bytes answers -1.
int64_t SysFileRead(MvSysFile* file, void* dest, int64_t count, int* error);
// The bytes written, fewer than count on an error.
int64_t SysFileWrite(MvSysFile* file, const void* src, int64_t count, int* error);
bool SysFileSeek(MvSysFile* file, int64_t offset, int origin, int* error);
// The position, or -1.
int64_t SysFileTell(MvSysFile* file, int* error);
// The length of the file with what is still buffered for writing, or -1; the position
// stays and nothing is read.
int64_t SysFileLength(MvSysFile* file, int* error);

// One entry of a folder listing.
struct MvSysDirEntry {
    MvString name;
    bool isFolder = false;     // a real folder; a symbolic link to a folder is not one
    bool isLink = false;       // a symbolic link (to a folder when linkToFolder)
    bool linkToFolder = false;
    uint64_t size = 0;         // bytes; of the target for a link that resolves
    MvDate modified;           // local time
    MvDate created;            // local time; all parts 0 when the file system keeps none
};

// The entries of a folder except "." and "..", sorted by name with a-z folded to upper
// case (ties in byte order), so walks come in the same order on every file system. Answers 0 or the
// errno of the failure; entries read before a failure are kept. An entry that vanishes
// while the folder is read is left out.
int SysListDir(const MvString& path, MvArray<MvSysDirEntry>& entries);

// Renames a file, replacing an existing target where the system allows it (POSIX
// rename: atomically).
bool SysFileRename(const MvString& from, const MvString& to, int* error);
bool SysFileRemove(const MvString& path, int* error);
