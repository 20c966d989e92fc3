/*
 * Reads written images back into one common form, MvDecodedImage, so that tests can check size and
 * samples whatever the format. Each reader fills in the dimensions first and sets ok as its last
 * step, so dimensions may be present in an image that failed. The PPM and JPEG readers take the
 * file's bytes, the TIFF reader a path. MvHostModulesScope stands apart from them: it keeps the
 * module manager's registrations to the lifetime of one object.
 */
#pragma once

// Independent readers of the image files the pixel-map modules write: Netpbm parsed by
// hand, TIFF through libtiff, JPEG through libjpeg. A file that does not decode gives
// ok false and the reason.
#include <tiffio.h>

#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstdio>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "MvPDF/MvHostModules.h"
#include "MvTools/MvModuleMgr.h"

// Registers the host modules for one test and removes again those it added.
class MvHostModulesScope {
public:
    MvHostModulesScope()
    {
        // The names present beforehand are kept so that the destructor leaves modules registered
        // by others in place.
        const std::vector<std::string> before = Names();
        MvRegisterHostModules();
        for (const std::string& name : Names())
            if (std::find(before.begin(), before.end(), name) == before.end())
                mAdded.push_back(name);
    }
    ~MvHostModulesScope()
    {
        for (const std::string& name : mAdded)
            MvModuleMgr::Get()->UnregisterModule(name.c_str());
    }
    MvHostModulesScope(const MvHostModulesScope&) = delete;
    MvHostModulesScope& operator=(const MvHostModulesScope&) = delete;

private:
    static std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        MvModuleMgr* manager = MvModuleMgr::Get();
        for (int i = 0; i < manager->GetModuleCount(); ++i) {
            MvString name, type;
            manager->GetModuleInfo(i, name, type);
            names.emplace_back(name.c_str());
        }
        return names;
    }
    std::vector<std::string> mAdded;
};

struct MvDecodedImage {
    bool ok = false;
    std::string error;
    int rows = 0;
    int cols = 0;
    int channels = 0;
    int photometric = -1;  // TIFF only
    std::vector<uint8_t> samples;  // row by row, interleaved

    // Row 1, column 2 of an RGB image 4 wide starts at sample (1 * 4 + 2) * 3 = 18. Neither index
    // is checked, so both must lie inside the image.
    const uint8_t* Pixel(int row, int col) const { return samples.data() + (size_t(row) * cols + col) * channels; }
};

// Binary P6 or P5 with maxval 255, header comments allowed.
inline MvDecodedImage MvReadPPM(const std::string& bytes)
{
    MvDecodedImage image;
    size_t pos = 0;
    // Returns the next header word and leaves pos on the white space that ended it; at the end of
    // the input the word is empty.
    auto token = [&]() {
        for (;;) {
            while (pos < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[pos])))
                ++pos;
            if (pos < bytes.size() && bytes[pos] == '#') {
                while (pos < bytes.size() && bytes[pos] != '\n')
                    ++pos;
                // Goes round again because a comment can be followed by more white space or
                // another comment.
                continue;
            }
            break;
        }
        std::string t;
        while (pos < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[pos])))
            t += bytes[pos++];
        return t;
    };
    const std::string magic = token();
    if (magic != "P6" && magic != "P5") {
        image.error = "magic " + magic;
        return image;
    }
    image.channels = magic == "P6" ? 3 : 1;
    image.cols = std::stoi(token());
    image.rows = std::stoi(token());
    if (token() != "255") {
        image.error = "maxval";
        return image;
    }
    // Just one byte is skipped, since a first sample of 10 or 32 would itself pass for white
    // space.
    ++pos;  // the single white space before the raster
    const size_t size = size_t(image.rows) * image.cols * image.channels;
    // The match is exact, so trailing bytes are refused as well as a short raster. A P6 image of 2
    // rows and 3 columns needs 2 * 3 * 3 = 18 bytes.
    if (bytes.size() - pos != size) {
        image.error = "raster of " + std::to_string(bytes.size() - pos) + " bytes, expected " + std::to_string(size);
        return image;
    }
    image.samples.assign(bytes.begin() + std::ptrdiff_t(pos), bytes.end());
    image.ok = true;
    return image;
}

inline MvDecodedImage MvReadTiff(const std::string& path)
{
    MvDecodedImage image;
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    if (!tiff) {
        image.error = "TIFFOpen";
        return image;
    }
    // TIFFGetField leaves its target alone when the tag is absent, so a missing tag reads as zero
    // here.
    uint32_t width = 0, height = 0;
    uint16_t spp = 0, bits = 0, photometric = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
    image.rows = int(height);
    image.cols = int(width);
    image.channels = spp;
    image.photometric = photometric;
    // The buffer size and row offsets below count one byte per sample, which holds for 8 bits
    // only.
    if (bits != 8) {
        image.error = "bits " + std::to_string(bits);
        TIFFClose(tiff);
        return image;
    }
    image.samples.resize(size_t(width) * height * spp);
    for (uint32_t row = 0; row < height; ++row) {
        // Each row lands at row * width * spp, so the samples must be interleaved in the file too.
        if (TIFFReadScanline(tiff, image.samples.data() + size_t(row) * width * spp, row, 0) < 0) {
            image.error = "scanline " + std::to_string(row);
            TIFFClose(tiff);
            return image;
        }
    }
    TIFFClose(tiff);
    image.ok = true;
    return image;
}

namespace MvImageFilesDetail {
// base has to stay the first member: libjpeg knows only its address, and OnError casts that back
// to the whole struct.
struct JpegError {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};
// Replaces libjpeg's default handler, which ends the process. An error_exit handler must not
// return to the library, hence the jump back into Decode.
inline void OnError(j_common_ptr info)
{
    auto* error = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, error->message);
    std::longjmp(error->jump, 1);
}
// Plain storage only between setjmp and the decoder's longjmp.
inline bool Decode(const unsigned char* data, unsigned long size, int* dims, unsigned char* out, unsigned long outSize,
    char* message)
{
    jpeg_decompress_struct info;
    JpegError error;
    // jpeg_std_error fills in all the default handlers, so error_exit has to be replaced after it.
    info.err = jpeg_std_error(&error.base);
    error.base.error_exit = &OnError;
    // Set before the first decoder call, so that an error in any of them has a place to land. It
    // yields 0 at first and 1 when OnError jumps.
    if (setjmp(error.jump)) {
        // error goes away with this call, so its text is copied to the caller's buffer, which must
        // hold JMSG_LENGTH_MAX characters.
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", error.message);
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, size);
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    dims[0] = int(info.output_height);
    dims[1] = int(info.output_width);
    dims[2] = info.output_components;
    const unsigned long rowBytes = info.output_width * unsigned(info.output_components);
    // With a null out only dims is filled in and the result is still true; a buffer too small for
    // the image is treated the same way.
    if (out && rowBytes * info.output_height <= outSize) {
        while (info.output_scanline < info.output_height) {
            // jpeg_read_scanlines advances output_scanline, which both ends the loop and places
            // the next row.
            JSAMPROW row = out + info.output_scanline * rowBytes;
            jpeg_read_scanlines(&info, &row, 1);
        }
        // Called only once all rows are read, as libjpeg reports an error otherwise; destroying
        // the decoder needs no such condition.
        jpeg_finish_decompress(&info);
    }
    jpeg_destroy_decompress(&info);
    return true;
}
}  // namespace MvImageFilesDetail

// Decodes in two passes: the first gets the dimensions, the second fills a vector sized from them.
// The vector lives here rather than in Decode, because a longjmp past its destructor would be
// undefined behaviour.
inline MvDecodedImage MvReadJpeg(const std::string& bytes)
{
    MvDecodedImage image;
    char message[JMSG_LENGTH_MAX] = {};
    int dims[3] = {};
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (!MvImageFilesDetail::Decode(data, bytes.size(), dims, nullptr, 0, message)) {
        image.error = message;
        return image;
    }
    image.rows = dims[0];
    image.cols = dims[1];
    image.channels = dims[2];
    image.samples.resize(size_t(dims[0]) * dims[1] * dims[2]);
    // Can fail although the first pass succeeded, since only this one reads the scanlines.
    if (!MvImageFilesDetail::Decode(data, bytes.size(), dims, image.samples.data(), image.samples.size(), message)) {
        image.error = message;
        return image;
    }
    image.ok = true;
    return image;
}
