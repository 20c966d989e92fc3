#include "MvPDF/PDFStreamModules.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <type_traits>

#include "MvCore/MvError.h"
#include "MvPDF/PDFDCTModules.h"
#include "MvPDF/PDFObj.h"

#include <libdeflate.h>
#include <zlib.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// JPEG 2000 is not on the reader's road: the modules exist so documents can be made,
// and say so when data reaches them.
class JPXStandIn : public MvFilter {
public:
    explicit JPXStandIn(const char* name) : mName(name) {}
    void* Cast(const char* className) override
    {
        return ClassNameEquals(className, mName) ? static_cast<void*>(this) : MvFilter::Cast(className);
    }
    void Read(void*, int64_t, int64_t*) override { MV_RAISE(FeatureMissing, "JPEG 2000 data cannot be decoded"); }
    void Write(const void*, int64_t, int64_t*) override { MV_RAISE(FeatureMissing, "JPEG 2000 data cannot be encoded"); }

private:
    const char* mName;
};

// The PNG row types that depend on the pixel to the left (1 Sub, 3 Average, 4 Paeth) for
// B bytes a pixel: the left and upper-left pixels stay in registers, so a byte does not
// wait for the store of the one before it. Left and upper-left are 0 in the first pixel.
inline int PNGPredict(int filter, int a, int b, int c)
{
    if (filter == 1)
        return a;
    if (filter == 3)
        return (a + b) / 2;
    // Paeth: the nearest of a, b, c to a + b - c, ties to a, then b; as two selections,
    // which keeps the chain from one pixel to the next short.
    const int pa = std::abs(b - c);
    const int pb = std::abs(a - c);
    const int pc = std::abs(a + b - 2 * c);
    const int ab = pb < pa ? b : a;
    return pc < std::min(pa, pb) ? c : ab;
}

#if defined(__SSE2__)
// Paeth for pixels of 3 or 4 bytes, one pixel at a time in 16-bit lanes (the selections of
// PNGPredict as masks), while four bytes can be read and written; answers where it
// stopped, with the last pixel and the one above it in a and c.
template <int B>
size_t PaethPixels(const uint8_t* in, uint8_t* row, const uint8_t* up, size_t n, int* a, int* c)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = _mm_set1_epi16(0xFF);
    const auto load = [&](const uint8_t* p) {
        uint32_t word;
        std::memcpy(&word, p, 4);
        return _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(word)), zero);
    };
    const auto absolute = [&](__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(zero, v)); };
    __m128i left = zero;
    __m128i upLeft = zero;
    size_t i = 0;
    for (; i + 4 <= n; i += B) {
        const __m128i b = load(up + i);
        const __m128i db = _mm_sub_epi16(b, upLeft);
        const __m128i da = _mm_sub_epi16(left, upLeft);
        const __m128i pa = absolute(db);
        const __m128i pb = absolute(da);
        const __m128i pc = absolute(_mm_add_epi16(db, da));
        const __m128i takeB = _mm_cmpgt_epi16(pa, pb);
        const __m128i ab = _mm_or_si128(_mm_and_si128(takeB, b), _mm_andnot_si128(takeB, left));
        const __m128i takeC = _mm_cmpgt_epi16(_mm_min_epi16(pa, pb), pc);
        const __m128i predicted = _mm_or_si128(_mm_and_si128(takeC, upLeft), _mm_andnot_si128(takeC, ab));
        left = _mm_and_si128(_mm_add_epi16(load(in + i), predicted), low);
        upLeft = b;
        // The pixel's bytes (the fourth lane of a 3-byte pixel is the next one's first).
        const uint32_t bytes = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(left, zero)));
        std::memcpy(row + i, &bytes, B == 4 ? 4 : 3);
    }
    alignas(16) int16_t lanes[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), left);
    for (int k = 0; k < B; ++k)
        a[k] = lanes[k];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), upLeft);
    for (int k = 0; k < B; ++k)
        c[k] = lanes[k];
    return i;
}
#endif

template <int B>
void PNGRow(int filter, const uint8_t* in, uint8_t* row, const uint8_t* up, size_t n)
{
    int a[B] = {};
    int c[B] = {};
    size_t i = 0;
#if defined(__SSE2__)
    if constexpr (B == 3 || B == 4) {
        if (filter == 4)
            i = PaethPixels<B>(in, row, up, n, a, c);
    }
#endif
    const auto pixels = [&](auto type) {
        for (; i + B <= n; i += B)
            for (int k = 0; k < B; ++k) {
                const int b = up[i + k];
                a[k] = uint8_t(in[i + k] + PNGPredict(type, a[k], b, c[k]));
                row[i + k] = uint8_t(a[k]);
                c[k] = b;
            }
    };
    // One loop for each type, with the type a constant in it.
    if (filter == 1)
        pixels(std::integral_constant<int, 1>());
    else if (filter == 3)
        pixels(std::integral_constant<int, 3>());
    else
        pixels(std::integral_constant<int, 4>());
    for (int k = 0; i < n; ++i, ++k)  // a last pixel cut short
        row[i] = uint8_t(in[i] + PNGPredict(filter, a[k], up[i], c[k]));
}

void PNGRowAnyWidth(int filter, size_t bpp, const uint8_t* in, uint8_t* row, const uint8_t* up, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        row[i] = uint8_t(in[i] + PNGPredict(filter, i >= bpp ? row[i - bpp] : 0, up[i], i >= bpp ? up[i - bpp] : 0));
}

void CheckCap(int64_t produced, int64_t cap)
{
    if (produced > cap)
        MV_PDF_RAISE(pdfErrInvalidData, "Decoded stream too long");
}

}  // namespace

MvFilter* CreatePDFStreamModule(const MvString& name)
{
    if (name == "FlateDecode")
        return new PDFFlateDecode;
    if (name == "FlateEncode")
        return new PDFFlateEncode;
    if (name == "LZWDecode")
        return new PDFLZWDecode;
    if (name == "PredictorDecode")
        return new PDFPredictorDecode;
    if (name == "DCTDecode")
        return new PDFDCTDecode;
    if (name == "DCTEncode")
        return new PDFDCTEncode;
    if (name == "JPXDecode")
        return new JPXStandIn("JPXDecode");
    if (name == "JPXEncode")
        return new JPXStandIn("JPXEncode");
    return nullptr;
}

namespace {

constexpr const char* kModuleNames[] = {"FlateDecode", "FlateEncode", "LZWDecode", "PredictorDecode", "DCTDecode",
    "DCTEncode", "JPXDecode", "JPXEncode"};

int FindStreamModule(const MvString& name)
{
    for (int i = 0; i < int(std::size(kModuleNames)); ++i)
        if (name == kModuleNames[i])
            return i;
    return -1;
}

MvObject* CreateStreamModule(const MvString& name) { return CreatePDFStreamModule(name); }

}  // namespace

void InstallPDFStreamModules() { SetPDFModuleHooks(FindStreamModule, CreateStreamModule); }

// ---- Flate

struct PDFZStream {
    z_stream z{};
    bool open = false;
    libdeflate_decompressor* whole = nullptr;  // made at the first stream inflated whole
};

namespace {
constexpr size_t kFlateChunk = 65536;
// The most compressed input taken at once (zlib counts input in 32 bits).
constexpr int64_t kMaxWholeInput = int64_t(1) << 30;
// Deflate writes at most 258 bytes for two bits of input (a length code and a distance
// code of one bit each): 1032 bytes a byte.
constexpr uint64_t kMaxExpansion = 1032;
}  // namespace

PDFFlateDecode::PDFFlateDecode() : mZ(std::make_unique<PDFZStream>()), mInput(kFlateChunk), mOutput(kFlateChunk) {}

PDFFlateDecode::~PDFFlateDecode()
{
    if (mZ->open)
        inflateEnd(&mZ->z);
    libdeflate_free_decompressor(mZ->whole);
}

void* PDFFlateDecode::Cast(const char* className)
{
    return ClassNameEquals(className, "FlateDecode") ? static_cast<void*>(this) : MvFilter::Cast(className);
}

void PDFFlateDecode::SetStream(MvStream* stream, bool adopt)
{
    MvFilter::SetStream(stream, adopt);
    if (mZ->open)
        inflateEnd(&mZ->z);
    mZ->z = z_stream{};
    mZ->open = false;
    mStarted = false;
    mEnded = false;
    mProduced = 0;
    mOutPosition = 0;
    mOutValid = 0;
    mView = nullptr;
    mViewLeft = 0;
    mWhole.reset();
    mWholeSize = 0;
    mWholePosition = 0;
}

int64_t PDFFlateDecode::Start(uint8_t* out, int64_t count)
{
    mStarted = true;
    int64_t read = 0;
    const uint8_t* in = GetStream()->ReadView(kMaxWholeInput, &read);
    if (!in)
        return -1;  // zlib reads from the source
    if (read <= 0) {
        mEnded = true;  // no data: no output, as zlib's reading ends it
        return -1;
    }
    if (!mZ->whole)
        mZ->whole = libdeflate_alloc_decompressor();
    if (mZ->whole) {
        const uint64_t bound = std::min(uint64_t(read) * kMaxExpansion, uint64_t(kMaxOutput));
        const bool direct = uint64_t(count) >= std::min(bound, kWholeRoom);
        std::unique_ptr<uint8_t[]> buffer;
        uint8_t* target = out;
        uint64_t room = std::min(uint64_t(count), bound);
        if (!direct) {
            room = std::min(bound, kWholeRoom);
            buffer.reset(new uint8_t[room]);  // not cleared: only what is inflated is read
            target = buffer.get();
        }
        size_t size = 0;
        if (libdeflate_zlib_decompress(mZ->whole, in, size_t(read), target, size_t(room), &size) ==
            LIBDEFLATE_SUCCESS) {
            mProduced = int64_t(size);
            if (direct) {
                mEnded = true;
                return int64_t(size);
            }
            mWhole = std::move(buffer);
            mWholeSize = size;
            return -1;
        }
        // Corrupt data, a stream that goes on past these bytes or one larger than the room:
        // what libdeflate wrote is written again.
    }
    mView = in;
    mViewLeft = read;
    return -1;
}

int64_t PDFFlateDecode::Inflate(uint8_t* out, int64_t room)
{
    MvStream* source = GetStream();
    z_stream& z = mZ->z;
    if (!mZ->open) {
        if (inflateInit(&z) != Z_OK)
            MV_RAISE(MemFullErr, "FlateDecode: no zlib stream");
        mZ->open = true;
    }
    int64_t n = 0;
    while (n == 0 && !mEnded) {
        if (z.avail_in == 0) {
            // The source's own memory where it has the bytes there, else a copy.
            int64_t read = 0;
            const uint8_t* in = nullptr;
            if (mViewLeft > 0) {
                read = std::min<int64_t>(mViewLeft, int64_t(mInput.size()));
                in = mView;
                mView += read;
                mViewLeft -= read;
            } else {
                in = source->ReadView(int64_t(mInput.size()), &read);
            }
            if (!in) {
                source->Read(mInput.data(), int64_t(mInput.size()), &read);
                in = mInput.data();
            }
            if (read <= 0) {
                mEnded = true;  // data that stops short ends the output where it stops
                break;
            }
            z.next_in = const_cast<uint8_t*>(in);
            z.avail_in = uInt(read);
        }
        const int64_t piece = std::min<int64_t>(room, int64_t(1) << 30);
        z.next_out = out;
        z.avail_out = uInt(piece);
        const int result = inflate(&z, Z_NO_FLUSH);
        n = piece - int64_t(z.avail_out);
        if (result == Z_STREAM_END) {
            mEnded = true;
        } else if (result != Z_OK && result != Z_BUF_ERROR) {
            MV_RAISE(DecodeErr, MvString::Format("FlateDecode: %s", z.msg ? z.msg : "corrupt data"));
        }
    }
    mProduced += n;
    CheckCap(mProduced, kMaxOutput);
    return n;
}

void PDFFlateDecode::Read(void* dest, int64_t count, int64_t* got)
{
    auto* out = static_cast<uint8_t*>(dest);
    // Small reads (a row of an image) mostly find their bytes inflated already.
    if (count > 0 && size_t(count) <= mOutValid - mOutPosition) {
        std::memcpy(out, mOutput.data() + mOutPosition, size_t(count));
        mOutPosition += size_t(count);
        if (got)
            *got = count;
        return;
    }
    if (!GetStream())
        MV_RAISE(ArgErr, "FlateDecode without source");
    if (!mStarted && count > 0) {
        const int64_t whole = Start(out, count);
        if (whole >= 0) {
            if (got)
                *got = whole;
            return;
        }
    }
    int64_t n = 0;
    if (mWhole) {
        n = std::min<int64_t>(count, int64_t(mWholeSize - mWholePosition));
        std::memcpy(out, mWhole.get() + mWholePosition, size_t(std::max<int64_t>(n, 0)));
        mWholePosition += size_t(std::max<int64_t>(n, 0));
        if (mWholePosition == mWholeSize) {
            mWhole.reset();
            mEnded = true;
        }
        if (got)
            *got = std::max<int64_t>(n, 0);
        return;
    }
    while (n < count) {
        if (mOutPosition < mOutValid) {
            const int64_t k = std::min<int64_t>(count - n, int64_t(mOutValid - mOutPosition));
            std::memcpy(out + n, mOutput.data() + mOutPosition, size_t(k));
            mOutPosition += size_t(k);
            n += k;
            continue;
        }
        if (mEnded)
            break;
        // Large reads inflate straight into the caller's memory; small ones through the
        // buffer, so reading byte by byte costs a copy, not a call into zlib.
        if (count - n >= int64_t(kSmallRead)) {
            n += Inflate(out + n, count - n);
        } else {
            mOutValid = size_t(Inflate(mOutput.data(), int64_t(mOutput.size())));
            mOutPosition = 0;
        }
    }
    if (got)
        *got = n;
}

PDFFlateEncode::PDFFlateEncode() : mZ(std::make_unique<PDFZStream>()) {}

PDFFlateEncode::~PDFFlateEncode()
{
    if (mZ->open)
        deflateEnd(&mZ->z);
}

void* PDFFlateEncode::Cast(const char* className)
{
    return ClassNameEquals(className, "FlateEncode") ? static_cast<void*>(this) : MvFilter::Cast(className);
}

void PDFFlateEncode::SetStream(MvStream* stream, bool adopt)
{
    MvFilter::SetStream(stream, adopt);
    if (mZ->open)
        deflateEnd(&mZ->z);
    mZ->z = z_stream{};
    mZ->open = false;
    mFinished = false;
}

void PDFFlateEncode::Pump(int flush)
{
    MvStream* target = GetStream();
    if (!target)
        MV_RAISE(ArgErr, "FlateEncode without target");
    z_stream& z = mZ->z;
    if (!mZ->open) {
        if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK)
            MV_RAISE(MemFullErr, "FlateEncode: no zlib stream");
        mZ->open = true;
    }
    uint8_t buffer[kFlateChunk];
    for (;;) {
        z.next_out = buffer;
        z.avail_out = sizeof buffer;
        const int result = deflate(&z, flush);
        const size_t have = sizeof buffer - z.avail_out;
        if (have > 0)
            target->Write(buffer, int64_t(have));
        if (result == Z_STREAM_END)
            return;
        if (result != Z_OK && result != Z_BUF_ERROR)
            MV_RAISE(DecodeErr, "FlateEncode failed");
        if (z.avail_out != 0 && (flush == Z_NO_FLUSH || z.avail_in == 0) && flush != Z_FINISH)
            return;
    }
}

void PDFFlateEncode::Write(const void* src, int64_t count, int64_t* written)
{
    if (mFinished)
        MV_RAISE(ArgErr, "FlateEncode: written after Flush");
    const auto* in = static_cast<const uint8_t*>(src);
    int64_t done = 0;
    while (done < count) {
        const int64_t piece = std::min<int64_t>(count - done, int64_t(1) << 30);
        if (!mZ->open)
            Pump(Z_NO_FLUSH);
        mZ->z.next_in = const_cast<uint8_t*>(in + done);
        mZ->z.avail_in = uInt(piece);
        Pump(Z_NO_FLUSH);
        done += piece;
    }
    if (written)
        *written = count;
}

void PDFFlateEncode::Flush()
{
    if (mFinished)
        return;
    mZ->z.avail_in = 0;
    Pump(Z_FINISH);
    mFinished = true;
}

// ---- LZW

void* PDFLZWDecode::Cast(const char* className)
{
    if (ClassNameEquals(className, kClassName))
        return static_cast<MvLZWDecodeModule*>(this);
    return MvFilter::Cast(className);
}

void PDFLZWDecode::SetStream(MvStream* stream, bool adopt)
{
    MvFilter::SetStream(stream, adopt);
    mBits = 0;
    mBitCount = 0;
    mEnded = false;
    mProduced = 0;
    mOut.clear();
    mOutPosition = 0;
    Reset();
}

void PDFLZWDecode::Reset()
{
    for (int c = 0; c < 256; ++c) {
        mPrefix[c] = 0;
        mLast[c] = uint8_t(c);
        mLength[c] = 1;
    }
    mWidth = 9;
    mNext = 258;
    mPrevious = -1;
}

int PDFLZWDecode::NextCode()
{
    while (mBitCount < mWidth) {
        const int b = SourceByte();
        if (b < 0)
            return -1;
        mBits = (mBits << 8) | uint32_t(b);
        mBitCount += 8;
    }
    const int code = int((mBits >> (mBitCount - mWidth)) & ((1u << mWidth) - 1));
    mBitCount -= mWidth;
    return code;
}

void PDFLZWDecode::Decode()
{
    mOut.clear();
    mOutPosition = 0;
    while (mOut.empty() && !mEnded) {
        const int code = NextCode();
        if (code < 0 || code == 257) {
            mEnded = true;
            break;
        }
        if (code == 256) {
            Reset();
            continue;
        }
        if (code > mNext || (code == mNext && mPrevious < 0))
            MV_RAISE(DecodeErr, "LZWDecode: bad code");
        // The string of the code, written back to front from its prefix chain; the code
        // just being defined is the previous string and its own first byte.
        const bool fresh = code == mNext;
        const int source = fresh ? mPrevious : code;
        const int length = mLength[source] + (fresh ? 1 : 0);
        mOut.resize(size_t(length));
        int c = source;
        for (int i = mLength[source] - 1; i >= 0; --i) {
            mOut[size_t(i)] = mLast[c];
            c = mPrefix[c];
        }
        if (fresh)
            mOut[size_t(length - 1)] = mOut[0];
        // Define the next code as the previous string plus the first byte of this one;
        // a full table of 4096 codes is kept until a clear code.
        if (mPrevious >= 0 && mNext < 4096) {
            mPrefix[mNext] = uint16_t(mPrevious);
            mLast[mNext] = mOut[0];
            mLength[mNext] = uint16_t(std::min(mLength[mPrevious] + 1, 4096));
            ++mNext;
            const int threshold = mNext + mEarlyChange;
            mWidth = threshold >= 2048 ? 12 : threshold >= 1024 ? 11 : threshold >= 512 ? 10 : 9;
        }
        mPrevious = code;
        mProduced += length;
        CheckCap(mProduced, kMaxOutput);
    }
}

void PDFLZWDecode::Read(void* dest, int64_t count, int64_t* got)
{
    if (!GetStream())
        MV_RAISE(ArgErr, "LZWDecode without source");
    auto* out = static_cast<uint8_t*>(dest);
    int64_t n = 0;
    while (n < count) {
        if (mOutPosition >= mOut.size()) {
            Decode();
            if (mOut.empty())
                break;
        }
        const int64_t k = std::min<int64_t>(count - n, int64_t(mOut.size() - mOutPosition));
        std::memcpy(out + n, mOut.data() + mOutPosition, size_t(k));
        mOutPosition += size_t(k);
        n += k;
    }
    if (got)
        *got = n;
}

// ---- Predictor

void* PDFPredictorDecode::Cast(const char* className)
{
    if (ClassNameEquals(className, kClassName))
        return static_cast<MvPredictorDecodeModule*>(this);
    return MvFilter::Cast(className);
}

void PDFPredictorDecode::Configure(int predictor, int colors, int columns, int bitsPerComponent)
{
    if (bitsPerComponent != 1 && bitsPerComponent != 2 && bitsPerComponent != 4 && bitsPerComponent != 8
        && bitsPerComponent != 16)
        MV_PDF_RAISE(pdfErrInvalidData, "Bad BitsPerComponent for a predictor");
    if (colors < 1 || columns < 1)
        MV_PDF_RAISE(pdfErrInvalidData, "Bad predictor size");
    const int64_t bitsPerPixel = int64_t(colors) * bitsPerComponent;
    const int64_t rowBits = bitsPerPixel * columns;  // both factors below 2^31: no overflow
    if (rowBits > kMaxRowBytes * 8)
        MV_PDF_RAISE(pdfErrInvalidData, "Bad predictor size");
    mPredictor = predictor;
    mColors = colors;
    mColumns = columns;
    mBits = bitsPerComponent;
    mRowBytes = (rowBits + 7) / 8;
    mPixelBytes = int(std::max<int64_t>(1, (bitsPerPixel + 7) / 8));
    mRow.assign(size_t(mRowBytes), 0);
    mPrevious.assign(size_t(mRowBytes), 0);
    // Whole rows as stored (with the PNG type byte), as many as fit in 64 KB: reads that
    // large go from the source straight into the block.
    const int64_t stored = mRowBytes + (predictor >= 10 ? 1 : 0);
    mStored.assign(size_t(stored * std::max<int64_t>(1, 65536 / stored)), 0);
    mStoredPosition = 0;
    mStoredValid = 0;
}

void PDFPredictorDecode::SetStream(MvStream* stream, bool adopt)
{
    MvFilter::SetStream(stream, adopt);
    std::fill(mPrevious.begin(), mPrevious.end(), 0);
    mStoredPosition = 0;
    mStoredValid = 0;
    mPosition = 0;
    mValid = 0;
    mProduced = 0;
    mEnded = false;
}

bool PDFPredictorDecode::NextRow()
{
    if (mEnded)
        return false;
    const bool png = mPredictor >= 10;
    const size_t stored = size_t(mRowBytes) + (png ? 1 : 0);
    if (mStoredPosition >= mStoredValid) {
        mStoredValid = size_t(SourceRead(mStored.data(), int64_t(mStored.size())));
        mStoredPosition = 0;
    }
    // The next row as stored; fewer bytes only at the end of the data.
    const uint8_t* in = mStored.data() + mStoredPosition;
    const size_t got = std::min(stored, mStoredValid - mStoredPosition);
    mStoredPosition += got;
    const int filter = png && got > 0 ? in[0] : 0;
    const size_t n = png && got > 0 ? got - 1 : got;
    if (n == 0) {
        mEnded = true;
        return false;
    }
    if (png)
        ++in;
    const size_t bpp = size_t(mPixelBytes);
    uint8_t* row = mRow.data();
    const uint8_t* up = mPrevious.data();
    if (png) {
        switch (filter) {
        case 0:
            std::memcpy(row, in, n);
            break;
        case 2:
            for (size_t i = 0; i < n; ++i)
                row[i] = uint8_t(in[i] + up[i]);
            break;
        case 1:
        case 3:
        case 4:
            switch (bpp) {
            case 1: PNGRow<1>(filter, in, row, up, n); break;
            case 2: PNGRow<2>(filter, in, row, up, n); break;
            case 3: PNGRow<3>(filter, in, row, up, n); break;
            case 4: PNGRow<4>(filter, in, row, up, n); break;
            case 6: PNGRow<6>(filter, in, row, up, n); break;
            case 8: PNGRow<8>(filter, in, row, up, n); break;
            default: PNGRowAnyWidth(filter, bpp, in, row, up, n); break;
            }
            break;
        default:
            MV_PDF_RAISE(pdfErrInvalidData, "Bad PNG predictor");
        }
    } else {
        std::memcpy(row, in, n);
    }
    if (mPredictor == 2) {
        // TIFF: each sample is the difference to the same sample of the pixel before.
        if (mBits == 8) {
            for (size_t i = bpp; i < n; ++i)
                row[i] = uint8_t(row[i] + row[i - bpp]);
        } else if (mBits == 16) {
            for (size_t i = bpp; i + 1 < n; i += 2) {
                const unsigned v = ((row[i] << 8) | row[i + 1]) + ((row[i - bpp] << 8) | row[i - bpp + 1]);
                row[i] = uint8_t(v >> 8);
                row[i + 1] = uint8_t(v);
            }
        } else {
            // The samples of the row's pixels; the padding bits at its end stay as stored.
            const int64_t samples = std::min(int64_t(mColors) * mColumns, int64_t(n) * 8 / mBits);
            const unsigned mask = (1u << mBits) - 1;
            auto get = [&](int64_t s) { return (row[s * mBits / 8] >> (8 - mBits - (s * mBits) % 8)) & mask; };
            auto set = [&](int64_t s, unsigned v) {
                const int shift = int(8 - mBits - (s * mBits) % 8);
                uint8_t& byte = row[s * mBits / 8];
                byte = uint8_t((byte & ~(mask << shift)) | ((v & mask) << shift));
            };
            for (int64_t s = mColors; s < samples; ++s)
                set(s, get(s) + get(s - mColors));
        }
    }
    // The decoded row becomes the one above the next; it is delivered from there.
    mRow.swap(mPrevious);
    mPosition = 0;
    mValid = n;
    mProduced += int64_t(n);
    CheckCap(mProduced, kMaxOutput);
    if (n < size_t(mRowBytes))
        mEnded = true;
    return true;
}

void PDFPredictorDecode::Read(void* dest, int64_t count, int64_t* got)
{
    if (!GetStream())
        MV_RAISE(ArgErr, "PredictorDecode without source");
    if (mRow.empty())
        Configure(1, 1, 1, 8);
    auto* out = static_cast<uint8_t*>(dest);
    int64_t n = 0;
    while (n < count) {
        if (mPosition >= mValid) {
            if (mPredictor < 2) {
                // No prediction: the bytes pass as they are.
                int64_t k = 0;
                GetStream()->Read(out + n, count - n, &k);
                n += std::max<int64_t>(k, 0);
                break;
            }
            if (!NextRow())
                break;
        }
        const int64_t k = std::min<int64_t>(count - n, int64_t(mValid - mPosition));
        std::memcpy(out + n, mPrevious.data() + mPosition, size_t(k));
        mPosition += size_t(k);
        n += k;
    }
    if (got)
        *got = n;
}
