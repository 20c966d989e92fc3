// Opening arbitrary bytes as a PDF document: the file structure, the security set-up,
// then every object of the table loaded, copied and, for streams, read.
#include <cstdint>
#include <cstdlib>

#include "../tests/support/PDFModuleDoubles.h"
#include "MvCore/MvError.h"
#include "MvPDF/PDFDoc.h"
#include "Mvio/MvBuffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    PDFModuleDoubles::gReal = true;  // the library's Flate, LZW and predictor modules
    PDFModuleDoubles::Install();
    MvObjectPtr<PDFDoc> doc;
    doc.Adopt(new PDFDoc);
    MvObjectPtr<MvStream> input;
    input.Adopt(new MvBuffer(reinterpret_cast<const char*>(data), size));
    try {
        doc->Open(input.Get(), false);
    } catch (const MvError&) {
    }
    const int32_t count = std::min<int32_t>(doc->GetObjectCount(), 5000);
    for (int32_t n = 0; n < count; ++n) {
        try {
            PDFObj v = doc->GetObject(n);
            if (v.GetRawKind() == pdfStream) {
                MvObjectPtr<MvStream> bytes;
                bytes.Adopt(v.OpenStreamData(1, 0));
                char sink[4096];
                int64_t got = 0;
                for (int k = 0; k < 256; ++k) {
                    bytes->Read(sink, sizeof sink, &got);
                    if (got <= 0)
                        break;
                }
            }
            v.Duplicate(false, true);
        } catch (const MvError&) {
        }
    }
    return 0;
}
