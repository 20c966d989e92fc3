#pragma once

#include <cstdint>

#include "MvCore/MvString.h"
#include "MvData/MvArray.h"
#include "Mvio/MvFileSpec.h"
#include "Mvio/MvStream.h"

struct MvSysFile;

// The file stream of the library, named by an MvFileSpec. It remembers the mode it
// should be open in and opens itself on the first read, write, seek, position or length
// query that the mode allows; positions and lengths are 64-bit. One thread at a time.
class MV_EXPORT MvFile : public MvStream {
    MV_DECLARE_CLASS(MvFile)
public:
    // Modes.
    static constexpr int kModeNone = 0;
    static constexpr int kModeRead = 1;
    static constexpr int kModeWrite = 2;   // created, or an existing file truncated
    static constexpr int kModeUpdate = 3;  // read and write; created only when missing
    // Open flags.
    static constexpr int kOpenText = 1;
    static constexpr int kOpenFailLoudly = 2;    // throw instead of staying closed
    static constexpr int kOpenSystemPathFirst = 4;

    // Stores path and mode; opens nothing.
    explicit MvFile(const MvFileSpec& fileSpec, int mode = kModeNone);
    MvFile();
    ~MvFile() override;
    MvFile(const MvFile&) = delete;
    MvFile& operator=(const MvFile&) = delete;

    // "MvFile\t" and the path.
    MvString GetName() const override;

    // A short read is the end of the file, not an error. Read needs a destination.
    void Read(void* dest, int64_t count, int64_t* got = nullptr) override;
    // Fewer bytes written than asked is MvErr::FileWriteFailed.
    void Write(const void* src, int64_t count, int64_t* written = nullptr) override;
    void Seek(int64_t offset, int origin) override;
    int64_t Tell() override;
    bool IsSeekable() override;

    // Replaces path and type; an open file stays open.
    virtual void SetFileSpec(const MvFileSpec& fileSpec);
    virtual MvFileSpec GetFileSpec() const;
    // Does nothing while a file is open. Errors only with kOpenFailLoudly: 11 for an
    // empty path, 12 "FileNotOpen (for reading|writing, errno=%d): <path>". A quiet
    // failure still stores the mode, so the next operation retries loudly.
    virtual void Open(int mode, int flags = 0);
    // Closes and sets the mode to 0, so nothing reopens the file. Buffered bytes that
    // cannot be written are MvErr::FileWriteFailed (the file is closed all the same).
    virtual void Close();
    // Closes like Close and then stores the mode without opening: the next operation that
    // the mode allows opens the file again.
    void CloseToReopen(int mode);
    virtual int64_t GetLength();
    virtual bool IsOpen() const { return mHandle != nullptr; }
    virtual int GetMode() const { return mMode; }
    // From the position to the end, or at most count bytes when count > 0; MvErr::OutOfRange when
    // that is 2^31 bytes or more. The result holds the bytes read, as they are.
    virtual MvString ReadString(int64_t count = 0);
    virtual MvArray<uint8_t> ReadBytes(int64_t count = 0);

private:
    // Opens loudly when a mode is stored but no file is open and the mode allows it.
    void OpenLazily(bool forRead, bool forWrite);
    void RequireHandle() const;
    // The count of ReadString and ReadBytes.
    int32_t CountToRead(int64_t count);

    MvSysFile* mHandle = nullptr;
    MvFileSpec mSpec;
    int32_t mMode = kModeNone;
};

// The file-type id of the stream's content, from its first four bytes (and the ICC
// signature at byte 36); 0 when nothing matches, for a null stream or when reading
// fails. The position is the same afterwards.
MV_EXPORT int32_t DetectFileTypeFromContent(MvStream* stream);
