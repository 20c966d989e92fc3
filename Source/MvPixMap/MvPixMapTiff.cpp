// The TIFF writer of MvTiffPixMap over libtiff, encoding into memory.
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvPixMap/MvPixMapModules.h"

namespace {

// The growing file libtiff writes into. Its callbacks run inside libtiff: they report
// failure by their results and never throw.
struct TiffMemory {
    std::vector<uint8_t> bytes;
    uint64_t position = 0;
    std::string error;  // the first message of libtiff's error handler
};

tmsize_t MemRead(thandle_t handle, void* data, tmsize_t size)
{
    auto* m = static_cast<TiffMemory*>(handle);
    // The position is tested before the subtraction below, which is unsigned and would wrap around
    // for a position past the end.
    if (size < 0 || m->position >= m->bytes.size())
        return 0;
    const uint64_t count = std::min<uint64_t>(uint64_t(size), m->bytes.size() - m->position);
    std::memcpy(data, m->bytes.data() + m->position, size_t(count));
    m->position += count;
    return tmsize_t(count);
}

tmsize_t MemWrite(thandle_t handle, void* data, tmsize_t size)
{
    auto* m = static_cast<TiffMemory*>(handle);
    if (size < 0)
        return -1;
    const uint64_t end = m->position + uint64_t(size);
    // The cap is 2 * 2^30 = 2^31 bytes, twice the largest raster, since LZW can make data without
    // repeats larger than it was.
    if (end > uint64_t(MvRasterPixMap::kMaxBytes) * 2)
        return -1;
    try {
        // A write inside the file overwrites bytes and leaves the size alone. If MemSeek moved the
        // position past the end, resize fills the gap with zeros.
        if (end > m->bytes.size())
            m->bytes.resize(size_t(end));
    } catch (...) {
        return -1;
    }
    std::memcpy(m->bytes.data() + m->position, data, size_t(size));
    m->position = end;
    return size;
}

toff_t MemSeek(thandle_t handle, toff_t offset, int whence)
{
    auto* m = static_cast<TiffMemory*>(handle);
    uint64_t base = 0;
    if (whence == SEEK_CUR)
        base = m->position;
    else if (whence == SEEK_END)
        base = m->bytes.size();
    // toff_t is unsigned, so a step back arrives as a huge number and the sum wraps to the right
    // place: position 10 with an offset of -4, passed as 2^64 - 4, gives 6.
    m->position = base + offset;
    return m->position;
}

int MemClose(thandle_t) { return 0; }
toff_t MemSize(thandle_t handle) { return static_cast<TiffMemory*>(handle)->bytes.size(); }
// A result of 0 means that the file cannot be mapped, so libtiff has to go through MemRead.
int MemMap(thandle_t, void**, toff_t*) { return 0; }
void MemUnmap(thandle_t, void*, toff_t) {}

int OnError(TIFF*, void* user, const char* module, const char* format, va_list args)
{
    auto* m = static_cast<TiffMemory*>(user);
    // Later messages are dropped, so RaiseTiff reports where the trouble began. Text beyond 511
    // characters is cut off.
    if (m->error.empty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, args);
        m->error = std::string(module ? module : "libtiff") + ": " + text;
    }
    // A nonzero result tells libtiff that the message is dealt with, which keeps its global
    // handler from running as well.
    return 1;
}

int OnWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

[[noreturn]] void RaiseTiff(const TiffMemory& m, const char* what)
{
    MV_RAISE(IOErr, MvString::Format("TIFF %s failed: %s", what, m.error.empty() ? "no message" : m.error.c_str()));
}

}  // namespace

std::vector<uint8_t> MvTiffPixMap::Encode() const
{
    CheckSavable();
    // Declared before tiff and so destroyed after it: when an error is raised below, TIFFClose
    // runs during unwinding and can still call back into this object.
    TiffMemory memory;
    std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> options(TIFFOpenOptionsAlloc(), &TIFFOpenOptionsFree);
    if (!options)
        MV_RAISE(MemFullErr, "TIFF options");
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), &OnError, &memory);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), &OnWarning, &memory);
    std::unique_ptr<TIFF, void (*)(TIFF*)> tiff(TIFFClientOpenExt("memory", "w", &memory, &MemRead, &MemWrite,
                                                    &MemSeek, &MemClose, &MemSize, &MemMap, &MemUnmap, options.get()),
        &TIFFClose);
    if (!tiff)
        RaiseTiff(memory, "open");
    TIFF* t = tiff.get();
    const bool cmyk = GetStoredType() == MvColorType::CMYK;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(GetCols()));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(GetRows()));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, GetChannels());
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, cmyk ? PHOTOMETRIC_SEPARATED : PHOTOMETRIC_RGB);
    if (cmyk)
        TIFFSetField(t, TIFFTAG_INKSET, INKSET_CMYK);
    // Without a known resolution the three tags are left out.
    if (GetResolution() > 0) {
        TIFFSetField(t, TIFFTAG_XRESOLUTION, float(GetResolution()));
        TIFFSetField(t, TIFFTAG_YRESOLUTION, float(GetResolution()));
        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    }
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    // The default strip size is worked out from the length of a scanline, so width, sample size,
    // channel count and planar layout must be set before this call.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
    const int64_t rowBytes = int64_t(GetCols()) * GetChannels();
    std::vector<uint8_t> row(static_cast<size_t>(rowBytes));  // libtiff may change the buffer it is given
    for (int i = 0; i < GetRows(); ++i) {
        std::memcpy(row.data(), GetSamples().data() + i * rowBytes, size_t(rowBytes));
        if (TIFFWriteScanline(t, row.data(), uint32_t(i), 0) < 0)
            RaiseTiff(memory, "write");
    }
    // Writes out what is still buffered of the image data, then the directory with the tags.
    if (!TIFFWriteDirectory(t))
        RaiseTiff(memory, "write");
    // The file is closed before its bytes are taken, as closing may still write. TIFFClose returns
    // nothing, so a recorded message is the one sign of a failure there.
    tiff.reset();
    if (!memory.error.empty())
        RaiseTiff(memory, "close");
    // A member of a local object is not moved implicitly; without std::move the whole file would
    // be copied.
    return std::move(memory.bytes);
}

void MvTiffPixMap::Save(const MvFileSpec& file, const MvDataBase* /*options*/) { MvSavePixMapBytes(file, Encode()); }
