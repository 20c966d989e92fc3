// The image modules the host registers: binary PPM/PGM written here, TIFF over libtiff,
// JPEG through the DCT encoder of the PDF reader. Each writes 8-bit samples.
#include <cstdio>
#include <vector>

#include "MvCore/MvError.h"
#include "MvPDF/PDFDCTModules.h"
#include "MvPixMap/MvPixMap.h"
#include "MvTools/MvModuleMgr.h"
#include "Mvio/MvFile.h"

#include <tiffio.h>

namespace {

constexpr int kGray = MV_FOURCC('G', 'R', 'A', 'Y');
constexpr int kRGB = MV_FOURCC('R', 'G', 'B', ' ');
constexpr int kCMYK = MV_FOURCC('C', 'M', 'Y', 'K');

void CheckSize(const MvPixMap& map)
{
    if (map.GetRows() < 1 || map.GetColumns() < 1)
        MV_RAISE(ArgErr, "an image without pixels cannot be saved");
}

// Gray stays gray, everything else becomes RGB.
class PixMapPPM : public MvPixMap {
public:
    void Save(const MvFileSpec& file, void*) override
    {
        CheckSize(*this);
        const int type = GetColorType() == kGray ? kGray : kRGB;
        const std::vector<uint8_t> samples = Samples8(type);
        const MvString header =
            MvString::Format("%s\n%d %d\n255\n", type == kGray ? "P5" : "P6", GetColumns(), GetRows());
        MvObjectPtr<MvFile> out;
        out.Adopt(new MvFile(file, MvFile::kModeWrite));
        out->Open(MvFile::kModeWrite, MvFile::kOpenFailLoudly);
        out->Write(header.c_str(), header.GetLength());
        out->Write(samples.data(), int64_t(samples.size()));
        out->Close();
    }
};

// Gray, RGB and CMYK as they are, other types as RGB.
class PixMapTiff : public MvPixMap {
public:
    void Save(const MvFileSpec& file, void*) override
    {
        CheckSize(*this);
        const int t = GetColorType();
        const int type = t == kGray || t == kCMYK ? t : kRGB;
        const int channels = type == kGray ? 1 : type == kCMYK ? 4 : 3;
        const std::vector<uint8_t> samples = Samples8(type);
        TIFF* tiff = TIFFOpen(file.GetSystemPath().c_str(), "w");
        if (!tiff)
            MV_RAISE(FileNotOpen, "TIFF file not opened for writing: " + file.GetPath());
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(GetColumns()));
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(GetRows()));
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(channels));
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC,
            uint16_t(type == kGray ? PHOTOMETRIC_MINISBLACK : type == kCMYK ? PHOTOMETRIC_SEPARATED : PHOTOMETRIC_RGB));
        if (type == kCMYK)
            TIFFSetField(tiff, TIFFTAG_INKSET, uint16_t(INKSET_CMYK));
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(GetRows()));
        const size_t row = size_t(GetColumns()) * size_t(channels);
        bool ok = true;
        for (int y = 0; y < GetRows() && ok; ++y)
            ok = TIFFWriteScanline(tiff, const_cast<uint8_t*>(samples.data() + row * size_t(y)), uint32_t(y), 0) == 1;
        TIFFClose(tiff);
        if (!ok)
            MV_RAISE(FileWriteFailed, "TIFF file not written: " + file.GetPath());
    }
};

// Gray, RGB and CMYK as they are, other types as RGB; quality 90.
class PixMapJpeg : public MvPixMap {
public:
    void Save(const MvFileSpec& file, void*) override
    {
        CheckSize(*this);
        const int t = GetColorType();
        const int type = t == kGray || t == kCMYK ? t : kRGB;
        const std::vector<uint8_t> samples = Samples8(type);
        MvObjectPtr<MvFile> out;
        out.Adopt(new MvFile(file, MvFile::kModeWrite));
        out->Open(MvFile::kModeWrite, MvFile::kOpenFailLoudly);
        PDFDCTEncode encoder;
        encoder.Configure(GetColumns(), GetRows(), type == kGray ? 1 : type == kCMYK ? 4 : 3, type, 90);
        encoder.SetStream(out.Get(), false);
        encoder.Write(samples.data(), int64_t(samples.size()));
        encoder.Flush();
        encoder.ReleaseStream();
        out->Close();
    }
};

MvObject* CreatePixMapModule(const MvString& name)
{
    if (name == "PixMapPPM")
        return new PixMapPPM;
    if (name == "PixMapTiff")
        return new PixMapTiff;
    if (name == "PixMapJpeg")
        return new PixMapJpeg;
    return nullptr;
}

}  // namespace

void RegisterPixMapModules()
{
    // "PixMapPSD" and "PixMapJpeg2000" stay unregistered: those exports fail.
    MvModuleMgr* manager = MvModuleMgr::Get();
    for (const char* name : {"PixMapPPM", "PixMapTiff", "PixMapJpeg"})
        manager->RegisterObjectModule(&CreatePixMapModule, name, MvPixMap::kClassName);
}
