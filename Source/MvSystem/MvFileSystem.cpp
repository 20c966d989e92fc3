/*
 * Wraps buffered stdio streams and folder reading in plain calls that report errno through an
 * optional pointer. SysFileOpen makes an MvSysFile, which the caller hands to the other stream
 * calls and finally to SysFileClose. Reads and writes pass through Turn, which keeps the stream's
 * last direction; a seek resets it, and SysFileLength uses it to decide on a flush. SysListDir
 * works apart from the streams: it describes entries, sorts them and then appends them to the
 * caller's array.
 */
#include "MvSystem/MvFileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

struct MvSysFile {
    FILE* stream = nullptr;
    // The C runtime needs a positioning call between a write and a following read and
    // vice versa; the last direction tells when one is due.
    enum class Direction { None, Read, Write } last = Direction::None;
};

namespace {

void SetError(int* error, int value)
{
    if (error)
        *error = value;
}

// The positioning call that lets a stream change direction; flushes written bytes.
bool Turn(MvSysFile* file, MvSysFile::Direction next, int* error)
{
    // None means no transfer since opening or since a seek, so no call is due. On failure last
    // keeps the old direction, so the next attempt tries the positioning again.
    if (file->last != MvSysFile::Direction::None && file->last != next
        && fseeko(file->stream, 0, SEEK_CUR) != 0) {
        SetError(error, errno);
        return false;
    }
    file->last = next;
    return true;
}

MvDate LocalDate(int64_t seconds)
{
    const time_t when = time_t(seconds);
    struct tm local { };
    if (!localtime_r(&when, &local))
        return MvDate();
    return MvDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                  local.tm_sec);
}

// Upper case, as NTFS orders names: '_' comes after the letters.
int FoldAscii(unsigned char c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; }

// Compares folded bytes first: "ab" comes before "a_b", as 'b' folds to 66 and '_' is 95;
// unfolded, 'b' would be 98 and come after it. Both names end at the same step, since nothing but
// the zero byte folds to 0.
bool NameBefore(const MvSysDirEntry& a, const MvSysDirEntry& b)
{
    const auto* x = reinterpret_cast<const unsigned char*>(a.name.c_str());
    const auto* y = reinterpret_cast<const unsigned char*>(b.name.c_str());
    for (size_t i = 0;; ++i) {
        const int fx = FoldAscii(x[i]);
        const int fy = FoldAscii(y[i]);
        if (fx != fy)
            return fx < fy;
        if (x[i] == 0)
            break;
    }
    // Names that differ in case alone, such as "A" and "a", still need a fixed order, as std::sort
    // does not keep ties in place.
    return std::strcmp(a.name.c_str(), b.name.c_str()) < 0;
}

// Status of one entry: false when it vanished.
bool DescribeEntry(int folder, const char* name, MvSysDirEntry& entry)
{
    constexpr unsigned kMask = STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_BTIME;
    struct statx info { };
    if (statx(folder, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, kMask, &info) != 0)
        return false;
    if (S_ISLNK(info.stx_mode)) {
        entry.isLink = true;
        struct statx target { };
        // A link whose target cannot be read stays in the listing, with linkToFolder false and the
        // link's own size and dates.
        if (statx(folder, name, AT_NO_AUTOMOUNT, kMask, &target) == 0) {
            entry.linkToFolder = S_ISDIR(target.stx_mode);
            info = target;  // dates and size of what the link names
        }
    } else {
        entry.isFolder = S_ISDIR(info.stx_mode);
    }
    entry.size = info.stx_size;
    entry.modified = LocalDate(info.stx_mtime.tv_sec);
    if (info.stx_mask & STATX_BTIME)
        entry.created = LocalDate(info.stx_btime.tv_sec);
    return true;
}

}  // namespace

MvSysFile* SysFileOpen(const MvString& path, const char* mode, int* error)
{
    SetError(error, 0);
    if (!mode || path.IsEmpty()) {
        SetError(error, ENOENT);
        return nullptr;
    }
    // "e": close on exec, so child processes do not inherit the file.
    const std::string fullMode = std::string(mode) + "e";
    FILE* stream = std::fopen(path.c_str(), fullMode.c_str());
    if (!stream) {
        SetError(error, errno);
        return nullptr;
    }
    // The C library can open a folder for reading without an error, so the type is checked on the
    // open stream; a check of the path beforehand could see a different file.
    struct stat info { };
    if (fstat(fileno(stream), &info) == 0 && S_ISDIR(info.st_mode)) {
        std::fclose(stream);
        SetError(error, EISDIR);
        return nullptr;
    }
    return new MvSysFile{stream};
}

bool SysFileClose(MvSysFile* file, int* error)
{
    SetError(error, 0);
    if (!file)
        return true;
    // fclose gives up the stream even when its last flush fails, so the object is deleted either
    // way and must not be closed again.
    const bool closed = std::fclose(file->stream) == 0;
    if (!closed)
        SetError(error, errno);
    delete file;
    return closed;
}

int64_t SysFileRead(MvSysFile* file, void* dest, int64_t count, int* error)
{
    SetError(error, 0);
    if (!file || count <= 0)
        return 0;
    if (!Turn(file, MvSysFile::Direction::Read, error))
        return -1;
    const size_t got = std::fread(dest, 1, size_t(count), file->stream);
    if (got < size_t(count)) {
        if (std::ferror(file->stream))
            SetError(error, errno);
        // The end flag is sticky: clear it so that bytes added later can be read.
        std::clearerr(file->stream);
    }
    return int64_t(got);
}

// A full count means the stream took the bytes, not that they reached the file: a failed flush can
// surface later, in Turn, a seek, SysFileLength or SysFileClose.
int64_t SysFileWrite(MvSysFile* file, const void* src, int64_t count, int* error)
{
    SetError(error, 0);
    if (!file || count <= 0)
        return 0;
    if (!Turn(file, MvSysFile::Direction::Write, error))
        return 0;
    errno = 0;
    const size_t written = std::fwrite(src, 1, size_t(count), file->stream);
    if (written < size_t(count)) {
        SetError(error, errno);
        // A left-over error flag would make SysFileRead take a plain end of file for a failure.
        std::clearerr(file->stream);
    }
    return int64_t(written);
}

bool SysFileSeek(MvSysFile* file, int64_t offset, int origin, int* error)
{
    SetError(error, 0);
    if (!file) {
        SetError(error, EBADF);
        return false;
    }
    const int whence = origin == kMvSysSeekEnd ? SEEK_END : origin == kMvSysSeekCurrent ? SEEK_CUR : SEEK_SET;
    if (fseeko(file->stream, off_t(offset), whence) != 0) {
        SetError(error, errno);
        return false;
    }
    // The seek is itself the positioning call, so either direction may follow.
    file->last = MvSysFile::Direction::None;
    return true;
}

int64_t SysFileLength(MvSysFile* file, int* error)
{
    SetError(error, 0);
    if (!file) {
        SetError(error, EBADF);
        return -1;
    }
    // Written bytes still in the buffer reach the file first, so the size counts them.
    if (file->last == MvSysFile::Direction::Write && fflush(file->stream) != 0) {
        SetError(error, errno);
        return -1;
    }
    struct stat info { };
    if (fstat(fileno(file->stream), &info) != 0) {
        SetError(error, errno);
        return -1;
    }
    return int64_t(info.st_size);
}

int64_t SysFileTell(MvSysFile* file, int* error)
{
    SetError(error, 0);
    if (!file) {
        SetError(error, EBADF);
        return -1;
    }
    const off_t position = ftello(file->stream);
    if (position < 0)
        SetError(error, errno);
    return int64_t(position);
}

int SysListDir(const MvString& path, MvArray<MvSysDirEntry>& entries)
{
    DIR* folder = opendir(path.IsEmpty() ? "." : path.c_str());
    if (!folder)
        return errno;
    // Belongs to folder and ends with closedir. Looking names up relative to it needs no joined
    // path and stays with the same folder if that is renamed meanwhile.
    const int descriptor = dirfd(folder);
    std::vector<MvSysDirEntry> found;
    int error = 0;
    for (;;) {
        // readdir answers null both at the end and on failure; errno tells them apart, and
        // DescribeEntry may have changed it in the previous round.
        errno = 0;
        const dirent* item = readdir(folder);
        if (!item) {
            error = errno;
            break;
        }
        const char* name = item->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        MvSysDirEntry entry;
        entry.name = MvString(name);
        if (DescribeEntry(descriptor, name, entry))
            found.push_back(entry);
    }
    if (closedir(folder) != 0 && error == 0)
        error = errno;
    std::sort(found.begin(), found.end(), NameBefore);
    // The array is not emptied first, and a folder that cannot be opened leaves it untouched.
    for (const MvSysDirEntry& entry : found)
        entries.Append(entry);
    return error;
}

// On success *error keeps its old value, so callers have to test the result, not the number.
bool SysFileRename(const MvString& from, const MvString& to, int* error)
{
    if (std::rename(from.c_str(), to.c_str()) == 0)
        return true;
    if (error)
        *error = errno;
    return false;
}

bool SysFileRemove(const MvString& path, int* error)
{
    if (std::remove(path.c_str()) == 0)
        return true;
    if (error)
        *error = errno;
    return false;
}
