/*
 * Maps a window of a reference-counted source to a stream with its own position. Read and ReadView
 * clamp the request to the window, move the source if it stands elsewhere, and advance by what was
 * delivered. Windows can therefore share one source when their reads take turns. Reaching the end
 * in Read may give up the source, depending on the flags.
 */
#include "MvPDF/MvSubStream.h"

#include <algorithm>

#include "Mvio/MvFile.h"

MV_IMPLEMENT_CLASS(MvSubStream, MvStreamImplemented)

MvSubStream::MvSubStream(MvStream* source, bool adopt, int64_t start, int64_t length, int flags)
    : mSource(source), mStart(start), mLength(length), mFlags(flags)
{
    if (mSource && !adopt)
        mSource->AddRef();
}

MvSubStream::~MvSubStream() { ReleaseSource(); }

void MvSubStream::ReleaseSource()
{
    if (mSource) {
        // The member is cleared first, so the destructor finds nothing to release after a release
        // at the end of the range.
        MvStream* source = mSource;
        mSource = nullptr;
        source->Release();
    }
}

void MvSubStream::Read(void* dest, int64_t count, int64_t* got)
{
    if (got)
        *got = 0;
    if (!mSource || mPosition >= mLength || count <= 0)
        return;
    // With length 100 and position 90, a request for 20 bytes becomes 10.
    if (count >= mLength - mPosition)
        count = mLength - mPosition;
    // A negative position (a seek before the start) reads nothing rather than bytes that
    // lie before the range.
    if (mPosition < 0)
        return;
    const int64_t at = mStart + mPosition;
    if (mSource->Tell() != at)
        mSource->Seek(at, kFromStart);
    int64_t n = 0;
    mSource->Read(dest, count, &n);
    mPosition += n;
    if (got)
        *got = n;
    if (mPosition < mLength)
        return;
    // Release wins when both flags are set. Afterwards a seek back still moves the position, but
    // reads deliver nothing.
    if (mFlags & kReleaseAtEnd) {
        ReleaseSource();
    } else if (mFlags & kCloseFileAtEnd) {
        // The handle goes back to the system; the file stays usable and opens itself
        // again for reading.
        if (auto* file = MvCast<MvFile>(mSource))
            file->CloseToReopen(MvFile::kModeRead);
    }
}

const uint8_t* MvSubStream::ReadView(int64_t count, int64_t* got)
{
    *got = 0;
    // Null tells the caller that no view is to be had here, while a non-null pointer with a count
    // of 0 marks the end.
    if (!mSource || mFlags != 0)
        return nullptr;
    static const uint8_t kNone = 0;
    if (mPosition >= mLength || count <= 0 || mPosition < 0)
        return &kNone;
    count = std::min(count, mLength - mPosition);
    const int64_t at = mStart + mPosition;
    if (mSource->Tell() != at)
        mSource->Seek(at, kFromStart);
    const uint8_t* view = mSource->ReadView(count, got);
    mPosition += *got;
    return view;
}

void MvSubStream::Seek(int64_t offset, int origin)
{
    switch (origin) {
    case kFromStart:
        mPosition = offset;
        break;
    case kFromEnd:
        mPosition = mLength - (offset < 0 ? -offset : offset);
        break;
    case kFromCurrent:
        mPosition += offset;
        break;
    default:
        break;
    }
}
