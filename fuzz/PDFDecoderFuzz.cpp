// The stream decoders of the PDF reader over arbitrary bytes: LZW with both early-change
// settings, the predictor stage with parameters taken from the first bytes, Flate, JPEG,
// the ASCII85 and RunLength decoders of the filter chain, and AES-CBC decryption. Errors are fine; crashes, hangs and reads outside buffers are not.
#include <cstdint>
#include <cstdlib>

#include "MvCore/MvError.h"
#include "MvPDF/PDFDCTModules.h"
#include "MvPDF/PDFEncryption.h"
#include "MvPDF/PDFNames.h"
#include "MvPDF/PDFStreamModules.h"
#include "MvPDF/PDFTools.h"
#include "Mvio/MvBuffer.h"

namespace {

void Drain(MvFilter& filter, const uint8_t* data, size_t size)
{
    MvObjectPtr<MvStream> in;
    in.Adopt(new MvBuffer(reinterpret_cast<const char*>(data), size));
    filter.SetStream(in.Get(), false);
    try {
        char out[4096];
        int64_t got = 0;
        do
            filter.Read(out, sizeof out, &got);
        while (got > 0);
    } catch (const MvError&) {
    }
    filter.ReleaseStream();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16 || size < 4)
        return 0;
    for (int early : {0, 1}) {
        PDFLZWDecode lzw;
        lzw.Configure(early);
        Drain(lzw, data, size);
    }
    PDFPredictorDecode predictor;
    try {
        static const int kBits[] = {1, 2, 4, 8, 16};
        predictor.Configure(data[0] % 2 ? 2 : 10 + data[0] % 6, 1 + data[1] % 4, 1 + data[2] * 3, kBits[data[3] % 5]);
        Drain(predictor, data + 4, size - 4);
    } catch (const MvError&) {
    }
    PDFFlateDecode flate;
    Drain(flate, data, size);
    PDFDCTDecode dct;
    Drain(dct, data, size);
    for (PDFName name : {pdfName_ASCII85Decode, pdfName_RunLengthDecode, pdfName_ASCIIHexDecode}) {
        MvObjectPtr<MvFilter> filter;
        filter.Adopt(PDFTools::CreateDecodeFilter(name));
        Drain(*filter, data, size);
    }
    MvArray<uint8_t> key(16);
    for (int i = 0; i < 16; ++i)
        key[i] = uint8_t(i);
    AESDecode aes(key);
    Drain(aes, data, size);
    return 0;
}
