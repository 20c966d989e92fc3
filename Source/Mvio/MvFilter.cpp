/*
 * Implements filters that sit on another stream: decoders for ASCII85, hexadecimal and run-length
 * data, a hexadecimal encoder, a block buffer and a reader that can step back one byte. The base
 * class holds one reference to the source and may keep a run of bytes read ahead, which SourceRead
 * uses up before it asks the source again. SetStream comes before the first transfer and resets
 * the filter's state, so one object can serve several sources in turn. The reads implemented here
 * report how many bytes they delivered and take a null destination as a request to skip.
 */
#include "Mvio/MvFilter.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>

#include "MvCore/MvError.h"

namespace {

// The messages of the ASCII85 decoder carry no source file.
[[noreturn]] void RaiseDecode(const char* message) { throw MvError(MvErr::DecodeErr, message); }

bool IsWhite(int c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

// What a byte means to the hexadecimal decoder: a digit value 0..15 or one of these.
constexpr uint8_t kHexSkip = 16;
// The special codes start right above the digit values, so ReadDigit recognises a digit by the
// single test code < 16.
constexpr uint8_t kHexEnd = 17;
constexpr uint8_t kHexInvalid = 18;

// Built at compile time with one entry per byte value, so classifying a character is one array
// access.
struct HexTable {
    uint8_t code[256];
    constexpr HexTable() : code()
    {
        // Has to run first: the later loops overwrite the accepted characters and leave the rest
        // invalid.
        for (int c = 0; c < 256; ++c)
            code[c] = kHexInvalid;
        for (int c = '0'; c <= '9'; ++c)
            code[c] = uint8_t(c - '0');
        for (int c = 'a'; c <= 'f'; ++c)
            code[c] = uint8_t(c - 'a' + 10);
        for (int c = 'A'; c <= 'F'; ++c)
            code[c] = uint8_t(c - 'A' + 10);
        // Zero and form feed are skipped here too, unlike in IsWhite, which the ASCII85 decoder
        // uses.
        for (char c : {'\0', '\t', '\n', '\f', '\r', ' '})
            code[uint8_t(c)] = kHexSkip;
        code[int('>')] = kHexEnd;
    }
};
constexpr HexTable kHex;

}  // namespace

// ---- MvFilter

MV_IMPLEMENT_CLASS(MvFilter, MvStream)

MvFilter::~MvFilter()
{
    if (mStream)
        mStream->Release();
}

// The base refuses each transfer and position call; a derived filter overrides those it supports.
void MvFilter::Read(void*, int64_t, int64_t*) { MV_RAISE(UndefProc, "Read"); }

void MvFilter::Write(const void*, int64_t, int64_t*) { MV_RAISE(UndefProc, "Write"); }

void MvFilter::Seek(int64_t, int) { MV_RAISE(UndefProc, "Seek"); }

int64_t MvFilter::Tell() { MV_RAISE(UndefProc, "Tell"); }

bool MvFilter::IsSeekable() { return false; }

void MvFilter::SetStream(MvStream* stream, bool adopt)
{
    // With adopt the caller's own reference passes to the filter, so none is added. The new
    // reference is taken before the old one is released, so setting the same stream again cannot
    // destroy it in between.
    if (stream && !adopt)
        stream->AddRef();
    MvStream* old = mStream;
    mStream = stream;
    // The inline byte paths bypass Read, so they are taken only for exactly these
    // classes, never for a subclass that may override Read.
    mSourceBuffer = stream && typeid(*stream) == typeid(MvBuffer) ? static_cast<MvBuffer*>(stream) : nullptr;
    mSourceBlock = stream && typeid(*stream) == typeid(MvBufferFilter) ? static_cast<MvBufferFilter*>(stream)
                                                                       : nullptr;
    // Bytes read ahead belong to the old source and may lie in its memory, so they are dropped
    // before it is released.
    mRun = mRunEnd = nullptr;
    if (old)
        old->Release();
}

void MvFilter::ReleaseStream()
{
    // The members are cleared before Release, so none of them points to a stream that may be gone.
    MvStream* old = mStream;
    mStream = nullptr;
    mSourceBuffer = nullptr;
    mSourceBlock = nullptr;
    mRun = mRunEnd = nullptr;
    if (old)
        old->Release();
}

MvStream* MvFilter::GetStream() const { return mStream; }

void MvFilter::Flush()
{
    // Passes the call down the chain as long as the source is itself a filter.
    if (MvFilter* source = MvCast<MvFilter>(mStream))
        source->Flush();
}

namespace {
constexpr int64_t kRunBlock = 4096;
}  // namespace

int MvFilter::SourceByteSlow()
{
    int64_t got = 0;
    // Outside run mode exactly one byte is taken, so the source never stands further ahead than
    // the filter has consumed.
    if (!mInRuns) {
        unsigned char b = 0;
        mStream->Read(&b, 1, &got);
        return got == 1 ? b : -1;
    }
    // A view saves copying; a null view means that the source offers none, and the bytes are then
    // read into a block of the filter's own, allocated on first use.
    const uint8_t* run = mStream->ReadView(kRunBlock, &got);
    if (!run) {
        if (!mRunBlock)
            mRunBlock.reset(new uint8_t[kRunBlock]);
        mStream->Read(mRunBlock.get(), kRunBlock, &got);
        run = mRunBlock.get();
    }
    if (got <= 0)
        return -1;
    // The first byte is returned at once, so the run kept for later starts at the second.
    mRun = run + 1;
    mRunEnd = run + got;
    return run[0];
}

int64_t MvFilter::SourceRead(void* dest, int64_t count)
{
    auto* out = static_cast<uint8_t*>(dest);
    // Bytes left in the run come first, because the source already stands behind them. With 3 left
    // and 10 wanted, 3 are copied and 7 read from the source.
    int64_t n = std::min<int64_t>(count, mRunEnd - mRun);
    if (n > 0) {
        std::memcpy(out, mRun, size_t(n));
        mRun += n;
    }
    if (n < count) {
        int64_t got = 0;
        mStream->Read(out + n, count - n, &got);
        n += std::max<int64_t>(got, 0);
    }
    return n;
}

// ---- ASCII85Decode

MV_IMPLEMENT_CLASS(ASCII85Decode, MvFilter)

void ASCII85Decode::SetStream(MvStream* stream, bool adopt)
{
    MvFilter::SetStream(stream, adopt);
    mEndMarker = false;
    mSourceEnded = false;
    mAvailable = 0;
    mDelivered = 0;
}

void ASCII85Decode::Read(void* dest, int64_t count, int64_t* got)
{
    if (!GetStream())
        MV_RAISE(PtrInvalid, "ASCII85Decode without source");
    if (count < 0)
        MV_RAISE(ArgErr, "negative count");
    if (got)
        *got = 0;
    // True when no decoded byte waits for delivery; only then may the end states below take
    // effect.
    const bool groupUsed = mDelivered >= mAvailable;
    // After "~>" further reads give 0 bytes without an error. If the source ends without it, the
    // read that meets the end still returns what it has, and the next one raises.
    if (mEndMarker && groupUsed)
        return;
    // Bytes decoded before the source ended are delivered first.
    if (mSourceEnded && groupUsed)
        MV_RAISE(EOFReached, "ASCII85Decode: end of data without ~>");
    auto* out = static_cast<uint8_t*>(dest);
    int64_t n = 0;
    while (n < count) {
        // A group may outlast a read: of 4 decoded bytes a request for 3 leaves one, which the
        // next call delivers first.
        if (mDelivered >= mAvailable) {
            DecodeGroup();
            if (mAvailable == 0)
                break;
        }
        const int64_t k = std::min<int64_t>(mAvailable - mDelivered, count - n);
        if (out)
            std::memcpy(out + n, mGroup + mDelivered, size_t(k));
        mDelivered += int32_t(k);
        n += k;
    }
    if (got)
        *got = n;
}

// Leaves its result in mGroup and mAvailable: 4 bytes for a full group, 1 to 3 for a final partial
// one, 0 when there is nothing more.
void ASCII85Decode::DecodeGroup()
{
    mAvailable = 0;
    mDelivered = 0;
    // Nothing behind the end marker is taken from the source, so data that follows remains there.
    if (mEndMarker)
        return;
    uint32_t digits[5];
    int k = 0;
    while (k < 5) {
        const int c = SourceByte();
        // A source that ends inside a group is treated like the end marker here: the digits so far
        // form a partial group.
        if (c < 0) {
            mSourceEnded = true;
            break;
        }
        if (IsWhite(c))
            continue;
        if (c == 'z') {
            // A 'z' stands for four zero bytes and so is valid only where a group starts.
            if (k != 0)
                RaiseDecode("ASCII85Decode: z in the middle of a group");
            std::memset(mGroup, 0, 4);
            mAvailable = 4;
            return;
        }
        if (c == '~') {
            if (SourceByte() != '>')
                RaiseDecode("ASCII85Decode: ~ not followed by >");
            mEndMarker = true;
            break;
        }
        if (c < '!' || c > 'u')
            RaiseDecode(MvString::Format("ASCII85Decode: Invalid character %d", c).c_str());
        digits[k++] = uint32_t(c - '!');
    }
    if (k == 0)
        return;
    // Two digits are the least that can hold a byte, as k digits carry k - 1 bytes.
    if (k == 1)
        RaiseDecode("ASCII85Decode: Final partial group contains only 1 char");
    // "9`" gives the digits 24 and 63; filled up with 84 they make 1292118999, whose top byte is
    // 77. Filling with zeros would give 76.
    for (int i = k; i < 5; ++i)
        digits[i] = 84;  // 'u', so a partial group decodes to its true leading bytes
    // Needs 64 bits: the largest group is 4437053124, which would wrap in 32 bits and slip past
    // the range test.
    uint64_t value = 0;
    for (uint32_t d : digits)
        value = value * 85 + d;
    // Five digits reach 85^5 - 1 > 2^32 - 1; no encoder writes such a group.
    if (value > 0xFFFFFFFFu)
        RaiseDecode("ASCII85Decode: Group value out of range");
    // The first byte of a group is the most significant one.
    mGroup[0] = uint8_t(value >> 24);
    mGroup[1] = uint8_t(value >> 16);
    mGroup[2] = uint8_t(value >> 8);
    mGroup[3] = uint8_t(value);
    mAvailable = k - 1;
}

// ---- ASCIIHexDecode

MV_IMPLEMENT_CLASS(ASCIIHexDecode, MvFilter)

void ASCIIHexDecode::SetStream(MvStream* stream, bool adopt)
{
    MvFilter::SetStream(stream, adopt);
    mEndMarker = false;
    mSourceEnded = false;
    mInvalid = false;
}

// Gives a digit value, or -1 with one flag telling why: source ended, end marker or invalid
// character. The flags stay set until SetStream, so later reads see them too.
int ASCIIHexDecode::ReadDigit()
{
    for (;;) {
        const int c = SourceByte();
        if (c < 0) {
            mSourceEnded = true;
            return -1;
        }
        const uint8_t code = kHex.code[c];
        if (code < 16)
            return code;
        if (code == kHexSkip)
            continue;
        if (code == kHexEnd)
            mEndMarker = true;
        else
            mInvalid = true;
        return -1;
    }
}

void ASCIIHexDecode::Read(void* dest, int64_t count, int64_t* got)
{
    if (!GetStream())
        MV_RAISE(PtrInvalid, "ASCIIHexDecode without source");
    if (count < 0)
        MV_RAISE(ArgErr, "negative count");
    if (got)
        *got = 0;
    // Only ">" is a regular end and gives 0 bytes from then on; the two other ends raise on each
    // further read.
    if (mEndMarker)
        return;
    if (mInvalid)
        MV_RAISE(EOFReached, "ASCIIHexDecode: invalid character");
    if (mSourceEnded)
        MV_RAISE(EOFReached, "ASCIIHexDecode: end of data without >");
    auto* out = static_cast<uint8_t*>(dest);
    int64_t n = 0;
    while (n < count) {
        const int high = ReadDigit();
        if (high < 0) {
            // Between two pairs, a source that ends without ">" is no error yet: this call returns
            // its bytes and the next one raises.
            if (mInvalid)
                MV_RAISE(EOFReached, "ASCIIHexDecode: invalid character");
            break;
        }
        int low = ReadDigit();
        if (low < 0) {
            if (mInvalid)
                MV_RAISE(EOFReached, "ASCIIHexDecode: invalid character");
            // Half a byte cannot be delivered, so here the error comes at once. The caller's count
            // is still the 0 set above, even if earlier pairs were decoded.
            if (mSourceEnded)
                MV_RAISE(EOFReached, "ASCIIHexDecode: end of data inside a pair");
            low = 0;  // ">" after an odd digit
        }
        if (out)
            out[n] = uint8_t(high * 16 + low);
        ++n;
        // Reached with the marker set only after an odd digit: "7>" counts its byte 0x70 and then
        // stops.
        if (mEndMarker)
            break;
    }
    if (got)
        *got = n;
}

// ---- ASCIIHexEncode

MV_IMPLEMENT_CLASS(ASCIIHexEncode, MvFilter)

void ASCIIHexEncode::SetStream(MvStream* stream, bool adopt)
{
    MvFilter::SetStream(stream, adopt);
    mLineCount = 0;
}

void ASCIIHexEncode::Write(const void* src, int64_t count, int64_t* written)
{
    MvStream* sink = GetStream();
    if (!sink)
        MV_RAISE(PtrInvalid, "ASCIIHexEncode without source");
    if (count < 0)
        MV_RAISE(ArgErr, "negative count");
    static constexpr char kDigits[] = "0123456789abcdef";
    const auto* in = static_cast<const uint8_t*>(src);
    int64_t n = 0;
    for (; n < count; ++n) {
        int64_t accepted = 0;
        // The break is written before the next pair, not after the 80th character, so 40 bytes
        // give one line without a newline and the 41st starts a new line. The counter is reset
        // only once the newline was accepted; otherwise the next call tries it again.
        if (mLineCount >= 80) {
            sink->Write("\n", 1, &accepted);
            if (accepted < 1)
                break;
            mLineCount = 0;
        }
        // A null source writes zero bytes.
        const uint8_t b = in ? in[n] : 0;
        const char pair[2] = {kDigits[b >> 4], kDigits[b & 15]};
        sink->Write(pair, 2, &accepted);
        // A byte counts as written only when the sink took both of its digits.
        if (accepted < 2)
            break;
        mLineCount += 2;
    }
    if (written)
        *written = n;
}

// Writes the end marker that ASCIIHexDecode stops at. Each call adds one, so it belongs after the
// last Write.
void ASCIIHexEncode::Flush()
{
    MvStream* sink = GetStream();
    if (!sink)
        MV_RAISE(PtrInvalid, "ASCIIHexEncode without source");
    sink->Write(">", 1);
}

// ---- RunLengthDecode

MV_IMPLEMENT_CLASS(RunLengthDecode, MvFilter)

void RunLengthDecode::SetStream(MvStream* stream, bool adopt)
{
    MvFilter::SetStream(stream, adopt);
    // In this class mRun is a buffer holding the expanded bytes of one run; it hides the
    // read-ahead pointer of the same name in MvFilter.
    mRun.SetMode(MvBuffer::kGrowable);
    mRun.Clear();
    mEnded = false;
}

void RunLengthDecode::ReleaseStream()
{
    MvFilter::ReleaseStream();
    // Expanded bytes that were not yet read are dropped with the source.
    mRun.Free();
    mRun.SetSize(0);
}

void RunLengthDecode::Read(void* dest, int64_t count, int64_t* got)
{
    if (count < 0)
        MV_RAISE(ArgErr, "negative count");
    auto* out = static_cast<uint8_t*>(dest);
    int64_t n = 0;
    if (got)
        *got = 0;
    while (n < count) {
        int64_t k = 0;
        // Takes what is left of the last run first; only when that is not enough is the next one
        // decoded.
        mRun.Read(out ? out + n : nullptr, count - n, &k);
        n += k;
        if (n >= count || mEnded)
            break;
        MvStream* source = GetStream();
        if (!source)
            MV_RAISE(ArgErr, "RunLengthDecode without source");
        mRun.Clear();
        const int length = SourceByte();
        // A source that ends where a run would start ends the data quietly, even without the byte
        // 128; inside a run it is an error.
        if (length < 0)
            break;
        if (length == 128) {
            mEnded = true;  // end of data: nothing further is read from the source
            break;
        }
        // Large enough for both kinds: 127 + 1 literal bytes and 257 - 129 repeats are both 128.
        uint8_t run[128];
        int64_t runLength = 0;
        // A length byte of 2 is followed by 3 literal bytes; 254 repeats the next byte 257 - 254 =
        // 3 times.
        if (length < 128) {
            runLength = length + 1;
            if (SourceRead(run, runLength) < runLength)
                MV_RAISE(GeneralErr, "RunLengthDecode: truncated run");
        } else {
            const int value = SourceByte();
            if (value < 0)
                MV_RAISE(GeneralErr, "RunLengthDecode: truncated run");
            runLength = 257 - length;
            std::memset(run, value, size_t(runLength));
        }
        mRun.Write(run, runLength);
        // Writing left the position behind the run, so it goes back for the read at the top of the
        // loop.
        mRun.Seek(0, kFromStart);
    }
    if (got)
        *got = n;
}

// ---- MvBufferFilter

void* MvBufferFilter::Cast(const char* className)
{
    if (ClassNameEquals(className, kClassName))
        return this;
    return MvFilter::Cast(className);
}

MvBufferFilter::MvBufferFilter(int64_t blockSize) : mBlockSize(blockSize)
{
    // Seek divides by the block size, so zero must never get in.
    if (blockSize <= 0)
        MV_RAISE(ArgErr, "block size must be positive");
    mBlock.reset(new uint8_t[size_t(blockSize)]);
}

void MvBufferFilter::SetStream(MvStream* stream, bool adopt)
{
    MvFilter::SetStream(stream, adopt);
    mLoaded = 0;
    mIndex = 0;
    mBlockStart = 0;
    // -1 means not yet known; the first seek from the end asks the source and keeps the answer.
    mLength = -1;
    mHaveBlock = false;
}

void MvBufferFilter::LoadAt(int64_t start)
{
    MvStream* source = GetStream();
    source->Seek(start, kFromStart);
    // The block is recorded as empty before the read, so an error thrown there leaves no old bytes
    // that pass for those of the new place.
    mBlockStart = start;
    mLoaded = 0;
    mIndex = 0;
    mHaveBlock = true;
    int64_t n = 0;
    source->Read(mBlock.get(), mBlockSize, &n);
    mLoaded = n;
}

bool MvBufferFilter::LoadNext()
{
    MvStream* source = GetStream();
    if (!source)
        MV_RAISE(PtrInvalid, "MvBufferFilter without source");
    // Reads on without a seek, so the source has to stand right behind the loaded bytes. A short
    // block of 100 bytes moves the start by 100, not by the block size.
    mBlockStart += mLoaded;
    mLoaded = 0;
    mIndex = 0;
    mHaveBlock = true;
    int64_t n = 0;
    source->Read(mBlock.get(), mBlockSize, &n);
    mLoaded = n;
    return n > 0;
}

void MvBufferFilter::Read(void* dest, int64_t count, int64_t* got)
{
    if (count < 0)
        MV_RAISE(ArgErr, "negative count");
    auto* out = static_cast<uint8_t*>(dest);
    int64_t n = 0;
    while (n < count) {
        if (mIndex >= mLoaded) {
            // Past the end of a short block: nothing beyond the loaded bytes is delivered.
            if (mIndex > mLoaded || !LoadNext())
                break;
        }
        const int64_t k = std::min(mLoaded - mIndex, count - n);
        if (out)
            std::memcpy(out + n, mBlock.get() + mIndex, size_t(k));
        mIndex += k;
        n += k;
    }
    if (got)
        *got = n;
}

// Lends a pointer into the block instead of copying. It may cover fewer bytes than asked, since a
// view does not cross a block, and its content lasts until another block is loaded. At the end the
// pointer is not null but *got is 0, so SourceByteSlow does not take it for a missing view.
const uint8_t* MvBufferFilter::ReadView(int64_t count, int64_t* got)
{
    if (count < 0)
        MV_RAISE(ArgErr, "negative count");
    *got = 0;
    if (count > 0 && mIndex >= mLoaded && (mIndex > mLoaded || !LoadNext()))
        return mBlock.get();
    const uint8_t* at = mBlock.get() + mIndex;
    *got = std::min(mLoaded - mIndex, count);
    mIndex += *got;
    return at;
}

int MvBufferFilter::ReadByteSlow()
{
    // Goes through Read, which loads the next block when this one is used up; -1 marks the end.
    uint8_t b = 0;
    int64_t got = 0;
    Read(&b, 1, &got);
    return got == 1 ? b : -1;
}

void MvBufferFilter::Write(const void* src, int64_t count, int64_t* written)
{
    MvStream* source = GetStream();
    if (!source)
        MV_RAISE(PtrInvalid, "MvBufferFilter without source");
    source->Write(src, count, written);
}

int64_t MvBufferFilter::Tell() { return mBlockStart + mIndex; }

void MvBufferFilter::Seek(int64_t offset, int origin)
{
    MvStream* source = GetStream();
    if (!source)
        MV_RAISE(PtrInvalid, "MvBufferFilter without source");
    int64_t target = offset;
    bool overflow = false;
    if (origin == kFromEnd) {
        if (mLength < 0) {
            const int64_t here = source->Tell();
            source->Seek(0, kFromEnd);
            const int64_t length = source->Tell();
            // LoadNext reads on from where the source stands, so the trip to the end must be
            // undone.
            source->Seek(here, kFromStart);
            mLength = length;
        }
        // Offsets from the end count backwards: 10 in a source of 100 bytes leads to position 90.
        overflow = __builtin_sub_overflow(mLength, offset, &target);
    } else if (origin == kFromCurrent) {
        overflow = __builtin_add_overflow(Tell(), offset, &target);
    }
    if (overflow || target < 0)
        MV_RAISE(ArgErr, "bad seek");
    if (target == mBlockStart + mIndex)
        return;
    // Blocks loaded by a seek start at multiples of the block size: with 4096, position 10000
    // loads from 8192 and sets the index to 1808.
    const int64_t start = target - target % mBlockSize;
    // Inside the current block only the index moves. The flag matters at the start, when the block
    // start is 0 but nothing was loaded yet.
    if (start != mBlockStart || !mHaveBlock)
        LoadAt(start);
    // May lie behind the loaded bytes when the target is past the end; Read then delivers nothing.
    mIndex = target - start;
}

// ---- MvSeekableStream

void* MvSeekableStream::Cast(const char* className)
{
    if (ClassNameEquals(className, kClassName))
        return this;
    return MvFilter::Cast(className);
}

void MvSeekableStream::SetStream(MvStream* stream, bool adopt)
{
    MvFilter::SetStream(stream, adopt);
    mLast = 0;
    mSteppedBack = false;
    mPosition = 0;
}

void MvSeekableStream::Read(void* dest, int64_t count, int64_t* got)
{
    if (count < 0)
        MV_RAISE(ArgErr, "negative count");
    auto* out = static_cast<uint8_t*>(dest);
    int64_t n = 0;
    // The byte stepped back over comes from mLast, as the source itself never moved back.
    if (count > 0 && mSteppedBack) {
        if (out)
            out[0] = mLast;
        mSteppedBack = false;
        n = 1;
    }
    MvStream* source = GetStream();
    if (n < count) {
        if (!source) {
            // A byte already delivered from mLast is returned without an error even if there is no
            // source.
            if (n == 0)
                MV_RAISE(PtrInvalid, "MvSeekableStream without source");
        } else if (out) {
            int64_t k = 0;
            source->Read(out + n, count - n, &k);
            // Remembered for a later step back; a read that gets nothing keeps the older byte.
            if (k > 0)
                mLast = out[n + k - 1];
            n += k;
        } else {
            // Skipped bytes still pass through a buffer: the last one is needed.
            uint8_t skip[256];
            while (n < count) {
                int64_t k = 0;
                const int64_t want = std::min<int64_t>(count - n, sizeof(skip));
                source->Read(skip, want, &k);
                if (k > 0)
                    mLast = skip[k - 1];
                n += k;
                // A short read means that the source has no more for now, so skipping stops there.
                if (k < want)
                    break;
            }
        }
    }
    mPosition += n;
    if (got)
        *got = n;
}

void MvSeekableStream::Seek(int64_t offset, int origin)
{
    // Only one byte is remembered, so a second step needs a read in between, and at position 0
    // there is no byte to return to.
    if (offset != -1 || origin != kFromCurrent || mSteppedBack || mPosition == 0)
        MV_RAISE(ArgErr, "only one step back");
    mSteppedBack = true;
    --mPosition;
}

int64_t MvSeekableStream::Tell() { return mPosition; }
