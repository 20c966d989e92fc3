// Arbitrary bytes as a PDF document inspected: Collect with its page walk, inventory,
// printing order and spectral data, then the colour of every spot colour. Errors are
// fine; crashes, hangs and unbounded recursion are not.
#include <cstdint>
#include <cstdlib>

#include "../tests/support/PDFModuleDoubles.h"
#include "MvCore/MvError.h"
#include "MvPDF/PDFDoc.h"
#include "MvPDF/PDFInfo.h"
#include "Mvio/MvBuffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    PDFModuleDoubles::gReal = true;
    PDFModuleDoubles::Install();
    MvObjectPtr<PDFDoc> doc;
    doc.Adopt(new PDFDoc);
    MvObjectPtr<MvStream> input;
    input.Adopt(new MvBuffer(reinterpret_cast<const char*>(data), size));
    PDFInfo info;
    try {
        doc->Open(input.Get(), false);
        info.Collect(doc.Get(), false);
    } catch (const MvError&) {
    }
    const MvChannelNames names = info.GetSpotColorNames();
    for (int i = 0; i < names.GetCount() && i < 64; ++i) {
        try {
            info.GetColorantValue(names.GetName(i), MV_FOURCC('L', 'a', 'b', ' '), 7, false);
        } catch (const MvError&) {
        }
    }
    return 0;
}
