// The JPEG writer of MvJpegPixMap over libjpeg, encoding into memory.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "MvCore/MvError.h"
#include "MvPixMap/MvPixMapModules.h"

namespace {

// Everything the compression reads and writes, in plain storage: libjpeg reports a
// fatal error by a longjmp back into RunCompress, so no frame between the two may hold
// an object with a destructor.
struct JpegJob {
    const uint8_t* samples;
    int rows;
    int cols;
    int quality;
    unsigned char* out;  // malloc'ed by libjpeg's memory destination; the caller frees it
    unsigned long outSize;
    char message[JMSG_LENGTH_MAX];
};

struct JpegErrorManager {
    jpeg_error_mgr base;  // first, so libjpeg's pointer to it is a pointer to the whole
    std::jmp_buf jump;
    char* message;
};

void OnJpegError(j_common_ptr info)
{
    auto* manager = reinterpret_cast<JpegErrorManager*>(info->err);
    (*info->err->format_message)(info, manager->message);
    std::longjmp(manager->jump, 1);
}

// Warnings and trace messages are not printed.
void OnJpegMessage(j_common_ptr, int) {}

bool RunCompress(JpegJob* job)
{
    jpeg_compress_struct info;
    JpegErrorManager manager;
    info.err = jpeg_std_error(&manager.base);
    manager.base.error_exit = &OnJpegError;
    manager.base.emit_message = &OnJpegMessage;
    manager.message = job->message;
    if (setjmp(manager.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &job->out, &job->outSize);
    info.image_width = JDIMENSION(job->cols);
    info.image_height = JDIMENSION(job->rows);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, job->quality, TRUE);
    // Full-resolution chroma (4:4:4): a chart image holds one patch per pixel, and
    // subsampled colour would blend neighbouring patches.
    for (int c = 0; c < info.num_components; ++c) {
        info.comp_info[c].h_samp_factor = 1;
        info.comp_info[c].v_samp_factor = 1;
    }
    jpeg_start_compress(&info, TRUE);
    const size_t rowBytes = size_t(job->cols) * 3;
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPLE*>(job->samples + size_t(info.next_scanline) * rowBytes);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

}  // namespace

std::vector<uint8_t> MvJpegPixMap::Encode() const
{
    CheckSavable();
    if (GetRows() > kMaxSide || GetCols() > kMaxSide)
        MV_RAISE(ArgErr, MvString::Format("a JPEG image of %d x %d pixels", GetRows(), GetCols()));
    JpegJob job{};
    job.samples = GetSamples().data();
    job.rows = GetRows();
    job.cols = GetCols();
    job.quality = kQuality;
    const bool done = RunCompress(&job);
    std::vector<uint8_t> bytes;
    try {
        if (done)
            bytes.assign(job.out, job.out + job.outSize);
    } catch (...) {
        std::free(job.out);
        throw;
    }
    std::free(job.out);
    if (!done)
        MV_RAISE(IOErr, MvString::Format("JPEG compression failed: %s", job.message));
    return bytes;
}

void MvJpegPixMap::Save(const MvFileSpec& file, const MvDataBase* /*options*/) { MvSavePixMapBytes(file, Encode()); }
