/*
 * Implements a file stream that opens its file only when an operation first needs it. Reads,
 * writes, seeks and queries call OpenLazily, which opens in the stored mode if that mode permits
 * the operation, and then RequireHandle, which throws if there is still no handle. Mode and handle
 * are separate state: a mode without a handle means the file can still open by itself, while mode
 * 0 prevents that. The type detection at the end works on any stream and puts its position back.
 */
#include "Mvio/MvFile.h"

#include <cerrno>
#include <cstdint>

#include "MvCore/MvError.h"
#include "MvSystem/MvFileSystem.h"

namespace {

// Gives the fopen-style string for a mode, or null for kModeNone and unknown values, which makes
// Open return without changing anything.
const char* ModeString(int mode, bool text)
{
    switch (mode) {
    case MvFile::kModeRead:
        return text ? "r" : "rb";
    case MvFile::kModeWrite:
        return text ? "w" : "wb";
    case MvFile::kModeUpdate:
        return text ? "r+" : "rb+";
    default:
        return nullptr;
    }
}

// Errors whose message carries the details name no source file and line.
[[noreturn]] void RaiseDetailed(int code, const MvString& text)
{
    throw MvError(code, text.c_str(), nullptr, 0, 0);
}

[[noreturn]] void RaiseFlushFailed(const char* when, int error, const MvString& path)
{
    RaiseDetailed(MvErr::FileWriteFailed,
        MvString::Format("FileWriteFailed (%s, errno=%d): %s", when, error, path.c_str()));
}

// Assembles the value by shifts, so the result is the same on any host byte order and compares
// directly with the Signature constants.
uint32_t BigEndian32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

// The array length is 5 because a four-character literal also carries its terminating zero.
constexpr uint32_t Signature(const char (&text)[5])
{
    return uint32_t(MV_FOURCC(text[0], text[1], text[2], text[3]));
}

// The id for the first four bytes; reads the ICC signature at byte 36 when needed.
int32_t ClassifyContent(uint32_t head, MvStream* stream)
{
    switch (head) {
    case 0x0000000Cu:  // length of the JPEG 2000 signature box
        return MvFileType::Jpeg2000;
    case Signature("%PDF"):
        return MvFileType::Pdf;
    case Signature("8BPS"):
        return MvFileType::Photoshop;
    case Signature("<?xm"):
        return MvFileType::Xml;
    case Signature("<htm"):
        return MvFileType::Html;
    case Signature("GIF8"):
        return MvFileType::Gif;
    case 0x49492A00u:  // TIFF, little endian
    case 0x4D4D002Au:  // TIFF, big endian
        return MvFileType::Tiff;
    case 0x89504E47u:
        return MvFileType::Png;
    default:
        break;
    }
    // Only three bytes are compared, because the fourth belongs to the next JPEG marker and varies
    // between files.
    if ((head & 0xFFFFFF00u) == 0xFFD8FF00u)
        return MvFileType::Jpeg;
    // This check comes last because it needs a second read; it moves the stream, and
    // DetectFileTypeFromContent restores the position.
    if (head > 100) {  // an ICC profile starts with its size
        uint8_t signature[4] = {};
        int64_t got = 0;
        stream->Seek(36, MvStream::kFromStart);
        stream->Read(signature, 4, &got);
        if (got == 4 && BigEndian32(signature) == Signature("acsp"))
            return MvFileType::Profile;
    }
    return MvFileType::Unknown;
}

}  // namespace

MV_IMPLEMENT_CLASS(MvFile, MvStream)

MvFile::MvFile(const MvFileSpec& fileSpec, int mode) : mSpec(fileSpec), mMode(mode) {}

MvFile::MvFile() = default;

MvFile::~MvFile()
{
    if (!mHandle)
        return;
    int error = 0;
    if (!SysFileClose(mHandle, &error)) {
        // Nothing may be thrown here: the error is logged and becomes the last error.
        const MvError lost(MvErr::FileWriteFailed,
            MvString::Format("FileWriteFailed (close, errno=%d): %s", error, mSpec.GetPath().c_str()).c_str());
    }
}

MvString MvFile::GetName() const { return MvString("MvFile\t") + mSpec.GetPath(); }

void MvFile::SetFileSpec(const MvFileSpec& fileSpec) { mSpec = fileSpec; }

MvFileSpec MvFile::GetFileSpec() const { return mSpec; }

void MvFile::Open(int mode, int flags)
{
    // An open file keeps its current mode, even when another one is requested; Close has to come
    // first.
    if (mHandle)
        return;
    const char* modeString = ModeString(mode, (flags & kOpenText) != 0);
    if (!modeString)
        return;
    const bool loud = (flags & kOpenFailLoudly) != 0;
    const MvString systemPath = mSpec.GetSystemPath();
    if (systemPath.IsEmpty()) {
        if (loud)
            MV_RAISE(FileInvalidDesc, "FileNameEmpty");
        return;
    }
    int error = 0;
    MvSysFile* handle = nullptr;
    if (mode == kModeRead) {
        const bool systemFirst = (flags & kOpenSystemPathFirst) != 0;
        if (systemFirst)
            handle = SysFileOpen(systemPath, modeString, &error);
        // The plain path is the first choice without kOpenSystemPathFirst and the fallback with
        // it. The fallback is skipped when both paths are equal, as it would only repeat the
        // failed attempt.
        if (!handle && (!systemFirst || mSpec.GetPath() != systemPath))
            handle = SysFileOpen(mSpec.GetPath(), modeString, &error);
        if (!handle && loud)
            RaiseDetailed(MvErr::FileNotOpen, MvString::Format("FileNotOpen (for reading, errno=%d): %s", error,
                                                  mSpec.GetPath().c_str()));
    } else {
        // Opening for writing resets the stored file type, even if the open then fails.
        mSpec.SetFileType(0);
        handle = SysFileOpen(systemPath, modeString, &error);
        // Update mode creates a missing file, and only a missing one: an existing file
        // that failed to open for another reason is never truncated. The exclusive
        // create also keeps a file that appeared meanwhile.
        if (!handle && mode == kModeUpdate && error == ENOENT) {
            // The new file is closed at once and reopened with "r+", so the handle behaves the
            // same whether or not the file existed. "wbx" fails with EEXIST if another process
            // created the file in between, and that file is then opened with its content intact.
            MvSysFile* created = SysFileOpen(systemPath, "wbx", &error);
            if (created)
                SysFileClose(created, nullptr);
            if (created || error == EEXIST)
                handle = SysFileOpen(systemPath, modeString, &error);
        }
        if (!handle && loud)
            RaiseDetailed(MvErr::FileNotOpen, MvString::Format("FileNotOpen (for writing, errno=%d): %s", error,
                                                  mSpec.GetPath().c_str()));
    }
    // The mode is stored even when the handle is null, which is what allows a later operation to
    // try again.
    mHandle = handle;
    mMode = mode;
}

void MvFile::Close()
{
    // Cleared before the handle test, so Close also cancels a pending lazy open when no file is
    // open.
    mMode = kModeNone;
    if (!mHandle)
        return;
    MvSysFile* handle = mHandle;
    // The handle is forgotten before closing, so if the error below is thrown the object already
    // counts as closed and the destructor does not close it a second time.
    mHandle = nullptr;
    int error = 0;
    if (!SysFileClose(handle, &error))
        RaiseFlushFailed("close", error, mSpec.GetPath());
}

void MvFile::CloseToReopen(int mode)
{
    // Close resets the mode, so the new one must be stored after it. If Close throws, the mode
    // stays 0 and nothing reopens the file.
    Close();
    mMode = mode;
}

void MvFile::OpenLazily(bool forRead, bool forWrite)
{
    // A refusal here is silent; the caller's RequireHandle turns it into FileNotOpen. Seek, Tell
    // and GetLength pass false for both flags, so any stored mode will do for them.
    if (mHandle || mMode == kModeNone)
        return;
    if (forRead && mMode != kModeRead && mMode != kModeUpdate)
        return;
    if (forWrite && mMode != kModeWrite && mMode != kModeUpdate)
        return;
    // With kModeWrite this truncates an existing file, so after CloseToReopen(kModeWrite) the next
    // write starts from an empty file. Use kModeUpdate to keep the content.
    Open(mMode, kOpenFailLoudly | kOpenSystemPathFirst);
}

void MvFile::RequireHandle() const
{
    if (!mHandle)
        MV_RAISE(FileNotOpen, MvString::Format("FileNotOpen: %s", mSpec.GetPath().c_str()).c_str());
}

void MvFile::Read(void* dest, int64_t count, int64_t* got)
{
    // Set before any check, so the caller sees 0 if an exception follows.
    if (got)
        *got = 0;
    if (count < 0)
        MV_RAISE(ArgErr, "negative count");
    if (count == 0)
        return;
    if (!dest)
        MV_RAISE(ArgErr, "no destination");
    OpenLazily(true, false);
    RequireHandle();
    int error = 0;
    const int64_t n = SysFileRead(mHandle, dest, count, &error);
    if (n < 0)  // bytes written before could not be flushed
        RaiseFlushFailed("flush", error, mSpec.GetPath());
    if (got)
        *got = n;
}

void MvFile::Write(const void* src, int64_t count, int64_t* written)
{
    if (written)
        *written = 0;
    if (count < 0)
        MV_RAISE(ArgErr, "negative count");
    if (count == 0)
        return;
    if (!src)
        MV_RAISE(ArgErr, "no source");
    OpenLazily(false, true);
    RequireHandle();
    int error = 0;
    const int64_t n = SysFileWrite(mHandle, src, count, &error);
    // Reported before the throw below, so a caller that catches the error still learns how many
    // bytes were written.
    if (written)
        *written = n;
    if (n < count)
        RaiseDetailed(MvErr::FileWriteFailed, MvString::Format("FileWriteFailed (%lld/%lld, errno=%d): %s",
                                                  static_cast<long long>(n), static_cast<long long>(count), error, mSpec.GetPath().c_str()));
}

void MvFile::Seek(int64_t offset, int origin)
{
    if (origin != kFromStart && origin != kFromEnd && origin != kFromCurrent)
        MV_RAISE(ArgErr, "seek origin");
    OpenLazily(false, false);
    RequireHandle();
    int error = 0;
    bool done = false;
    // The offset counts backwards from the end, as in MvBuffer: length 100 and offset 10 give
    // position 90, and a negative offset leads past the end. If the subtraction overflows, no seek
    // is tried and the error reports errno=0.
    if (origin == kFromEnd) {
        int64_t target = 0;
        if (!__builtin_sub_overflow(GetLength(), offset, &target))
            done = SysFileSeek(mHandle, target, kMvSysSeekSet, &error);
    } else {
        done = SysFileSeek(mHandle, offset, origin == kFromStart ? kMvSysSeekSet : kMvSysSeekCurrent, &error);
    }
    if (!done)
        MV_RAISE(FileSeekFailed, MvString::Format("FileSeekFailed (errno=%d)", error).c_str());
}

int64_t MvFile::Tell()
{
    OpenLazily(false, false);
    RequireHandle();
    int error = 0;
    const int64_t position = SysFileTell(mHandle, &error);
    if (position < 0)
        MV_RAISE(FilePosFailed, MvString::Format("FilePosFailed (errno=%d)", error).c_str());
    return position;
}

bool MvFile::IsSeekable() { return true; }

int64_t MvFile::GetLength()
{
    OpenLazily(false, false);
    RequireHandle();
    int error = 0;
    const int64_t length = SysFileLength(mHandle, &error);
    if (length < 0)
        MV_RAISE(FileLengthFailed, MvString::Format("FileLengthFailed (errno=%d)", error).c_str());
    return length;
}

int32_t MvFile::CountToRead(int64_t count)
{
    const int64_t length = GetLength();
    const int64_t remaining = length - Tell();
    // With length 100 and position 90, a count of 30 gives 10, a count of 4 gives 4, and zero or a
    // negative count gives the remaining 10.
    int64_t n = count > 0 && count < remaining ? count : remaining;
    if (n < 0)  // positioned past the end
        n = 0;
    // String and array lengths are int, so a larger remainder is refused before anything is
    // allocated.
    if (n > INT32_MAX)
        MV_RAISE(OutOfRange, "more than 2147483647 bytes to read");
    return int32_t(n);
}

MvString MvFile::ReadString(int64_t count)
{
    const int32_t n = CountToRead(count);
    MvString text;
    if (n == 0)
        return text;
    text.SetLength(n);
    int64_t got = 0;
    Read(text.GetBuffer(), n, &got);
    // Cuts the string to what was really read, in case the read came up short of the count
    // computed beforehand.
    text.SetLength(int(got));
    return text;
}

MvArray<uint8_t> MvFile::ReadBytes(int64_t count)
{
    const int32_t n = CountToRead(count);
    MvArray<uint8_t> bytes(n);
    if (n == 0)
        return bytes;
    int64_t got = 0;
    Read(bytes.GetData(), n, &got);
    if (got < n)
        bytes.SetSize(int(got));
    return bytes;
}

int32_t DetectFileTypeFromContent(MvStream* stream)
{
    if (!stream)
        return MvFileType::Unknown;
    int64_t position = 0;
    try {
        // The position is saved first; if it cannot be read, detection gives up before moving the
        // stream, since it could not be restored.
        position = stream->Tell();
    } catch (const MvError&) {
        return MvFileType::Unknown;
    }
    int32_t id = MvFileType::Unknown;
    try {
        uint8_t head[4] = {};
        int64_t got = 0;
        stream->Seek(0, MvStream::kFromStart);
        stream->Read(head, 4, &got);
        // Content shorter than four bytes stays Unknown.
        if (got == 4)
            id = ClassifyContent(BigEndian32(head), stream);
    } catch (const MvError&) {
        id = MvFileType::Unknown;
    }
    try {
        // Runs after success and failure alike. An MvError from this seek is swallowed, so the id
        // found is still returned.
        stream->Seek(position, MvStream::kFromStart);
    } catch (const MvError&) {
    }
    return id;
}
