/*
 * Decodes and encodes JPEG images behind the stream filter interface, one row of samples at a
 * time. The first Read or Write starts the codec; callbacks then fetch compressed bytes from the
 * source stream, or collect them in a vector that is passed to the target between codec calls. A
 * codec error jumps back to the small guard that made the call, the guard answers false, and the
 * filter method raises the exception from there. Each filter keeps its codec in a heap state that
 * libjpeg points into, so that state must stay in place until the codec is destroyed. An encoder
 * needs Configure before its first data and Flush after its last row.
 */
#include "MvPDF/PDFDCTModules.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <exception>

#include "MvCore/MvError.h"
#include "MvPDF/PDFObj.h"

#include <jpeglib.h>

namespace {

// Size of the buffers through which compressed data passes in both directions.
constexpr size_t kChunk = 65536;
// Working memory the codec may take for one image (progressive coefficient buffers);
// beyond it the codec fails instead of growing without bound.
constexpr long kMaxCodecMemory = 768L << 20;

// The codec's error manager with the jump back to the guard that called it. The error
// exit formats the message and jumps; nothing between the guard and the codec's frames
// has a destructor to skip.
struct JpegError {
    // Must stay the first member: the codec knows only this part, and JpegErrorExit casts its
    // address back to the whole struct.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    // Set before the jump when the scan limit is hit, so that the failure is reported as such and
    // not with the codec's message.
    bool tooManyScans;
};

extern "C" void JpegErrorExit(j_common_ptr codec)
{
    auto* e = reinterpret_cast<JpegError*>(codec->err);
    (*codec->err->format_message)(codec, e->message);
    // setjmp returns a second time with this 1, which sends the guard into its failure branch.
    std::longjmp(e->jump, 1);
}

// Warnings (corrupt segments the codec steps over) are not logged per image.
extern "C" void JpegEmitMessage(j_common_ptr codec, int level)
{
    // libjpeg passes -1 for a warning and 0 or more for trace output; a warning is only counted
    // and the codec goes on.
    if (level < 0)
        ++codec->err->num_warnings;
}

void InitError(JpegError& e)
{
    // Fills in the whole table of handlers, so it has to run before the two overrides.
    jpeg_std_error(&e.pub);
    e.pub.error_exit = JpegErrorExit;
    e.pub.emit_message = JpegEmitMessage;
    e.message[0] = 0;
    e.tooManyScans = false;
}

}  // namespace

// ---- Decoding

struct PDFJpegDecodeState {
    jpeg_decompress_struct codec{};
    JpegError error{};
    jpeg_source_mgr source{};
    jpeg_progress_mgr progress{};
    MvStream* input = nullptr;
    uint8_t buffer[kChunk];
    std::exception_ptr failure;  // an error of the input stream, raised after the codec returns
    bool inputEnded = false;     // the codec was given a made-up end marker
    bool created = false;
};

namespace {

PDFJpegDecodeState* StateOf(j_decompress_ptr codec)
{
    return reinterpret_cast<PDFJpegDecodeState*>(codec->client_data);
}

// Nothing to prepare: the source starts with zero buffered bytes, so the codec asks JpegFillInput
// for the first ones.
extern "C" void JpegInitSource(j_decompress_ptr) {}

// At the end of the data (or on an error of the input, kept for later) the codec gets
// an end-of-image marker, the way libjpeg's own sources end.
extern "C" boolean JpegFillInput(j_decompress_ptr codec)
{
    PDFJpegDecodeState* s = StateOf(codec);
    int64_t got = 0;
    // Once the input has ended it is not read again; every further call hands out the end marker.
    if (!s->inputEnded) {
        try {
            s->input->Read(s->buffer, int64_t(kChunk), &got);
        } catch (...) {
            // An exception must not unwind through the codec's C frames, so it is stored here and
            // treated as the end of the data.
            s->failure = std::current_exception();
            got = 0;
        }
    }
    if (got <= 0) {
        s->inputEnded = true;
        s->buffer[0] = 0xFF;
        s->buffer[1] = JPEG_EOI;
        got = 2;
    }
    s->source.next_input_byte = s->buffer;
    s->source.bytes_in_buffer = size_t(got);
    return TRUE;
}

// The count may be larger than what is buffered. With 1000 bytes left and a count of 70000, the
// first pass drops 1000, the next refills and drops up to 65536, and 3464 remain for a third.
extern "C" void JpegSkipInput(j_decompress_ptr codec, long count)
{
    PDFJpegDecodeState* s = StateOf(codec);
    while (count > 0) {
        if (s->source.bytes_in_buffer == 0)
            JpegFillInput(codec);
        const size_t step = std::min(size_t(count), s->source.bytes_in_buffer);
        s->source.next_input_byte += step;
        s->source.bytes_in_buffer -= step;
        count -= long(step);
        // Past the end each refill yields just the two marker bytes, so a large count would
        // otherwise be worn down two at a time.
        if (s->inputEnded && s->source.bytes_in_buffer == 0)
            break;
    }
}

extern "C" void JpegTermSource(j_decompress_ptr) {}

// The codec calls this while it works through its passes. A small file can hold a great many scans
// that each cost work over the whole image; scan 1000 is still accepted, scan 1001 stops the
// decoding.
extern "C" void JpegProgress(j_common_ptr common)
{
    auto* codec = reinterpret_cast<j_decompress_ptr>(common);
    if (codec->input_scan_number > PDFDCTDecode::kMaxScans) {
        reinterpret_cast<JpegError*>(common->err)->tooManyScans = true;
        JpegErrorExit(common);
    }
}

// The guards: each runs one step of the codec and answers false when it failed.
bool GuardCreate(PDFJpegDecodeState* s)
{
    // Each guard sets its own jump target because longjmp may only return to a function that is
    // still active.
    if (setjmp(s->error.jump))
        return false;
    jpeg_create_decompress(&s->codec);
    return true;
}

bool GuardReadHeader(PDFJpegDecodeState* s)
{
    if (setjmp(s->error.jump))
        return false;
    // With TRUE a file that holds only tables is an error, so success means that the image size is
    // known.
    jpeg_read_header(&s->codec, TRUE);
    return true;
}

bool GuardStart(PDFJpegDecodeState* s)
{
    if (setjmp(s->error.jump))
        return false;
    jpeg_start_decompress(&s->codec);
    return true;
}

bool GuardReadRow(PDFJpegDecodeState* s, uint8_t* row)
{
    if (setjmp(s->error.jump))
        return false;
    // The row must have room for output_width * output_components bytes; a successful call moves
    // output_scanline on.
    JSAMPROW rows[1] = {row};
    jpeg_read_scanlines(&s->codec, rows, 1);
    return true;
}

}  // namespace

PDFDCTDecode::PDFDCTDecode() = default;

PDFDCTDecode::~PDFDCTDecode()
{
    // The codec's own memory is not freed by the state's destructor, and destroying is valid only
    // after a successful create.
    if (mState && mState->created)
        jpeg_destroy_decompress(&mState->codec);
}

void* PDFDCTDecode::Cast(const char* className)
{
    return ClassNameEquals(className, "DCTDecode") ? static_cast<void*>(this) : MvFilter::Cast(className);
}

void PDFDCTDecode::SetStream(MvStream* stream, bool adopt)
{
    // A new source drops all progress, so the next Read begins with a new header.
    MvFilter::SetStream(stream, adopt);
    if (mState && mState->created)
        jpeg_destroy_decompress(&mState->codec);
    mState.reset();
    mRow.clear();
    mPosition = 0;
    mStarted = false;
    mEnded = false;
}

// The codec fills in the output size when decompression starts; until then the zeroed state gives
// 0.
int PDFDCTDecode::GetWidth() const { return mStarted && mState ? int(mState->codec.output_width) : 0; }
int PDFDCTDecode::GetHeight() const { return mStarted && mState ? int(mState->codec.output_height) : 0; }
int PDFDCTDecode::GetComponents() const { return mStarted && mState ? mState->codec.output_components : 0; }

namespace {

// Raises the kept input error, else the codec's message.
[[noreturn]] void RaiseDecodeFailure(PDFJpegDecodeState& s, const char* what)
{
    // A failed read reaches the codec as an end of data, so its own message would describe only
    // the consequence.
    if (s.failure)
        std::rethrow_exception(s.failure);
    if (s.error.tooManyScans)
        MV_PDF_RAISE(pdfErrInvalidData, "DCTDecode: too many scans");
    MV_RAISE(DecodeErr, MvString::Format("DCTDecode: %s: %s", what, s.error.message));
}

}  // namespace

void PDFDCTDecode::Start()
{
    mStarted = true;
    mState = std::make_unique<PDFJpegDecodeState>();
    PDFJpegDecodeState& s = *mState;
    s.input = GetStream();
    InitError(s.error);
    // Has to be set before the codec is created, since creation itself can already report an
    // error.
    s.codec.err = &s.error.pub;
    if (!GuardCreate(&s))
        MV_RAISE(MemFullErr, MvString::Format("DCTDecode: %s", s.error.message));
    s.created = true;
    // The callbacks find their state through this pointer, so it must be in place before the
    // header is read.
    s.codec.client_data = &s;
    // The memory manager exists only once the codec has been created.
    s.codec.mem->max_memory_to_use = kMaxCodecMemory;
    s.source.init_source = JpegInitSource;
    s.source.fill_input_buffer = JpegFillInput;
    s.source.skip_input_data = JpegSkipInput;
    s.source.resync_to_restart = jpeg_resync_to_restart;
    s.source.term_source = JpegTermSource;
    s.codec.src = &s.source;
    s.progress.progress_monitor = JpegProgress;
    s.codec.progress = &s.progress;
    // The failure is tested even when the guard succeeded, because the codec may get by with the
    // end marker that replaced the unread data.
    if (!GuardReadHeader(&s) || s.failure)
        RaiseDecodeFailure(s, "bad header");
    // The size of the output is known now: refuse what exceeds the cap before the codec
    // allocates for it.
    const int64_t rowBytes = int64_t(s.codec.image_width) * s.codec.num_components;
    // At 3 components, 10000 x 5000 gives 150,000,000 bytes and passes; 20000 x 5000 gives
    // 300,000,000 and exceeds the cap of 268,435,456.
    if (rowBytes <= 0 || rowBytes * int64_t(s.codec.image_height) > kMaxOutput)
        MV_PDF_RAISE(pdfErrInvalidData, "Decoded stream too long");
    // For an image of several scans this call takes in all of them, so the scan and memory limits
    // matter mostly here.
    if (!GuardStart(&s) || s.failure)
        RaiseDecodeFailure(s, "cannot start");
    mRow.assign(size_t(s.codec.output_width) * size_t(s.codec.output_components), 0);
    // A position at the end of the row means that nothing is left to hand out, so the first Read
    // decodes a row.
    mPosition = mRow.size();
}

bool PDFDCTDecode::NextRow()
{
    PDFJpegDecodeState& s = *mState;
    // Asked before reading, as libjpeg answers a read past the last row with a mere warning.
    if (s.codec.output_scanline >= s.codec.output_height) {
        mEnded = true;
        return false;
    }
    if (!GuardReadRow(&s, mRow.data()) || s.failure)
        RaiseDecodeFailure(s, "corrupt data");
    // libjpeg would fill the missing rows with made-up samples. If the data ends while the last
    // row is decoded, the image is complete and is accepted.
    if (s.inputEnded && s.codec.output_scanline < s.codec.output_height)
        MV_RAISE(DecodeErr, "DCTDecode: the data ends inside the image");
    mPosition = 0;
    return true;
}

void PDFDCTDecode::Read(void* dest, int64_t count, int64_t* got)
{
    if (!GetStream())
        MV_RAISE(ArgErr, "DCTDecode without source");
    if (!mStarted)
        Start();
    auto* out = static_cast<uint8_t*>(dest);
    int64_t n = 0;
    // Gives fewer bytes than asked only at the end of the image. With rows of 300 bytes, a Read of
    // 500 copies 300 and then 200, and the next Read goes on at position 200 of the second row.
    while (n < count && !mEnded) {
        if (mPosition >= mRow.size() && !NextRow())
            break;
        const int64_t k = std::min<int64_t>(count - n, int64_t(mRow.size() - mPosition));
        std::memcpy(out + n, mRow.data() + mPosition, size_t(k));
        mPosition += size_t(k);
        n += k;
    }
    if (got)
        *got = n;
}

// ---- Encoding

struct PDFJpegEncodeState {
    jpeg_compress_struct codec{};
    JpegError error{};
    jpeg_destination_mgr destination{};
    uint8_t buffer[kChunk];
    std::vector<uint8_t> pending;  // compressed bytes not yet written to the target
    // Set inside a codec callback, where nothing may be thrown, and raised later by Drain.
    bool outOfMemory = false;
    bool created = false;
};

namespace {

PDFJpegEncodeState* StateOf(j_compress_ptr codec)
{
    return reinterpret_cast<PDFJpegEncodeState*>(codec->client_data);
}

// Compressed bytes go to a vector; the filter passes them to its target outside the
// codec, so no stream error has to cross the codec's frames.
void Keep(PDFJpegEncodeState* s, size_t count)
{
    try {
        s->pending.insert(s->pending.end(), s->buffer, s->buffer + count);
    } catch (...) {
        s->outOfMemory = true;
    }
    // The buffer is offered again even when its bytes could not be kept, so that the codec can
    // return normally.
    s->destination.next_output_byte = s->buffer;
    s->destination.free_in_buffer = kChunk;
}

extern "C" void JpegInitDestination(j_compress_ptr codec)
{
    PDFJpegEncodeState* s = StateOf(codec);
    s->destination.next_output_byte = s->buffer;
    s->destination.free_in_buffer = kChunk;
}

extern "C" boolean JpegEmptyOutput(j_compress_ptr codec)
{
    // The codec calls this with the buffer full, so the whole chunk counts whatever free_in_buffer
    // says.
    Keep(StateOf(codec), kChunk);
    return TRUE;
}

extern "C" void JpegTermDestination(j_compress_ptr codec)
{
    PDFJpegEncodeState* s = StateOf(codec);
    // Called when the image is finished: with 65000 bytes free, the last 536 are kept.
    Keep(s, kChunk - s->destination.free_in_buffer);
}

bool GuardCreate(PDFJpegEncodeState* s)
{
    if (setjmp(s->error.jump))
        return false;
    jpeg_create_compress(&s->codec);
    return true;
}

bool GuardStart(PDFJpegEncodeState* s, int quality)
{
    if (setjmp(s->error.jump))
        return false;
    // Derives its settings from in_color_space, which Start has set by now; it also resets what
    // the lines below change.
    jpeg_set_defaults(&s->codec);
    if (s->codec.in_color_space == JCS_UNKNOWN) {
        // Stored as given; the Adobe marker (transform 0) keeps readers from taking three
        // components for YCbCr.
        jpeg_set_colorspace(&s->codec, JCS_UNKNOWN);
        // Must follow jpeg_set_colorspace, which clears this flag.
        s->codec.write_Adobe_marker = TRUE;
    }
    // TRUE limits the quantization values to 255, as baseline JPEG requires.
    jpeg_set_quality(&s->codec, quality, TRUE);
    jpeg_start_compress(&s->codec, TRUE);
    return true;
}

bool GuardWriteRow(PDFJpegEncodeState* s, uint8_t* row)
{
    if (setjmp(s->error.jump))
        return false;
    JSAMPROW rows[1] = {row};
    jpeg_write_scanlines(&s->codec, rows, 1);
    return true;
}

bool GuardFinish(PDFJpegEncodeState* s)
{
    if (setjmp(s->error.jump))
        return false;
    jpeg_finish_compress(&s->codec);
    return true;
}

// Code and component count must agree: 'RGB ' with 4 components falls through to JCS_UNKNOWN and
// is stored unconverted.
J_COLOR_SPACE ColorSpaceOf(int colorType, int components)
{
    if (colorType == MV_FOURCC('G', 'R', 'A', 'Y') && components == 1)
        return JCS_GRAYSCALE;
    if (colorType == MV_FOURCC('R', 'G', 'B', ' ') && components == 3)
        return JCS_RGB;
    if (colorType == MV_FOURCC('C', 'M', 'Y', 'K') && components == 4)
        return JCS_CMYK;
    return JCS_UNKNOWN;
}

}  // namespace

PDFDCTEncode::PDFDCTEncode() = default;

PDFDCTEncode::~PDFDCTEncode()
{
    if (mState && mState->created)
        jpeg_destroy_compress(&mState->codec);
}

void* PDFDCTEncode::Cast(const char* className)
{
    if (ClassNameEquals(className, kClassName))
        return static_cast<MvDCTEncodeModule*>(this);
    return MvFilter::Cast(className);
}

void PDFDCTEncode::Configure(int width, int height, int components, int colorType, int quality)
{
    // JPEG frames hold at most 65535 lines and columns; libjpeg takes up to 10 components.
    if (width < 1 || height < 1 || width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION || components < 1
        || components > MAX_COMPONENTS)
        MV_RAISE(ArgErr, "DCTEncode: bad image size");
    if (mStarted)
        MV_RAISE(ArgErr, "DCTEncode: configured after data was written");
    // Start copies these values into the codec, which is why they cannot change once it runs. A
    // row of 640 pixels with 3 components takes 1920 bytes.
    mWidth = width;
    mHeight = height;
    mComponents = components;
    mColorType = colorType;
    mQuality = std::clamp(quality, 1, 100);
    mRow.assign(size_t(width) * size_t(components), 0);
}

void PDFDCTEncode::SetStream(MvStream* stream, bool adopt)
{
    // The configured size and quality stay and serve the next image; an image not yet flushed is
    // dropped.
    MvFilter::SetStream(stream, adopt);
    if (mState && mState->created)
        jpeg_destroy_compress(&mState->codec);
    mState.reset();
    mFill = 0;
    mRows = 0;
    mStarted = false;
    mFinished = false;
}

void PDFDCTEncode::Start()
{
    // Configure refuses widths below 1, so 0 means that it was not called.
    if (!mWidth)
        MV_RAISE(ArgErr, "DCTEncode: image size not configured");
    if (!GetStream())
        MV_RAISE(ArgErr, "DCTEncode without target");
    mState = std::make_unique<PDFJpegEncodeState>();
    PDFJpegEncodeState& s = *mState;
    InitError(s.error);
    s.codec.err = &s.error.pub;
    if (!GuardCreate(&s))
        MV_RAISE(MemFullErr, MvString::Format("DCTEncode: %s", s.error.message));
    s.created = true;
    s.codec.client_data = &s;
    s.destination.init_destination = JpegInitDestination;
    s.destination.empty_output_buffer = JpegEmptyOutput;
    s.destination.term_destination = JpegTermDestination;
    s.codec.dest = &s.destination;
    s.codec.image_width = JDIMENSION(mWidth);
    s.codec.image_height = JDIMENSION(mHeight);
    s.codec.input_components = mComponents;
    s.codec.in_color_space = ColorSpaceOf(mColorType, mComponents);
    mStarted = true;
    if (!GuardStart(&s, mQuality))
        MV_RAISE(ArgErr, MvString::Format("DCTEncode: %s", s.error.message));
    Drain();
}

void PDFDCTEncode::Drain()
{
    PDFJpegEncodeState& s = *mState;
    // Checked first, because the lost bytes leave a gap in the output.
    if (s.outOfMemory)
        MV_RAISE(MemFullErr, "DCTEncode: no memory for the compressed data");
    // Often empty: bytes arrive here only when the codec's 64 KB buffer fills up or the image is
    // finished.
    if (!s.pending.empty()) {
        GetStream()->Write(s.pending.data(), int64_t(s.pending.size()));
        s.pending.clear();
    }
}

void PDFDCTEncode::WriteRow()
{
    if (!GuardWriteRow(mState.get(), mRow.data()))
        MV_RAISE(DecodeErr, MvString::Format("DCTEncode: %s", mState->error.message));
    // The counters move before Drain, so they match what the codec has taken even if the target
    // raises an error.
    ++mRows;
    mFill = 0;
    Drain();
}

void PDFDCTEncode::Write(const void* src, int64_t count, int64_t* written)
{
    if (mFinished)
        MV_RAISE(ArgErr, "DCTEncode: written after Flush");
    if (!mStarted)
        Start();
    const auto* in = static_cast<const uint8_t*>(src);
    int64_t done = 0;
    while (done < count) {
        // Tested only while bytes remain, so an empty write after the last row is accepted.
        if (mRows >= mHeight)
            MV_RAISE(ArgErr, "DCTEncode: more data than the image holds");
        // Rows need not match the calls: with rows of 1920 bytes, a write of 3000 compresses one
        // row and leaves 1080 bytes waiting for the next call.
        const size_t k = std::min(size_t(count - done), mRow.size() - mFill);
        std::memcpy(mRow.data() + mFill, in + done, k);
        mFill += k;
        done += int64_t(k);
        if (mFill == mRow.size())
            WriteRow();
    }
    if (written)
        *written = count;
}

void PDFDCTEncode::Flush()
{
    if (mFinished)
        return;
    if (!mStarted)
        Start();
    // A last row that is only partly filled counts as missing. Without any data Start has run just
    // above, and this check fails because the height is at least 1.
    if (mRows < mHeight)
        MV_RAISE(ArgErr, MvString::Format("DCTEncode: %d of %d rows written", mRows, mHeight));
    // Set before the codec finishes, so that a failed end is not tried a second time.
    mFinished = true;
    if (!GuardFinish(mState.get()))
        MV_RAISE(DecodeErr, MvString::Format("DCTEncode: %s", mState->error.message));
    // The codec's last bytes must reach the target before the flush is passed on.
    Drain();
    MvFilter::Flush();
}
