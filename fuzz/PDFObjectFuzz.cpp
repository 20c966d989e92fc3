// The PDF object parser over arbitrary bytes: every object of the data is read until the
// end or the first error, each is copied, and the document is loaded as objects of a
// hand-made table pointing into the same bytes.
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
    PDFModuleDoubles::Install();
    MvObjectPtr<PDFDoc> doc;
    doc.Adopt(new PDFDoc);
    MvObjectPtr<MvStream> input;
    input.Adopt(new MvBuffer(reinterpret_cast<const char*>(data), size));
    try {
        for (int i = 0; i < 10000; ++i) {
            PDFObj value;
            bool got = false;
            doc->ReadObject(value, input.Get(), false, &got);
            if (!got)
                break;
            value.Duplicate(false, true);
        }
    } catch (const MvError&) {
    }
    // Every object header in the data as an object of the table, loaded through GetObject.
    doc->SetInput(input.Get(), false);
    int32_t n = 1;
    for (size_t at = 0; at + 3 <= size && n < 200; ++at) {
        if (data[at] == 'o' && data[at + 1] == 'b' && data[at + 2] == 'j') {
            size_t start = at;
            for (int fields = 0; fields < 2 && start > 0; ++fields) {
                while (start > 0 && data[start - 1] == ' ')
                    --start;
                while (start > 0 && data[start - 1] >= '0' && data[start - 1] <= '9')
                    --start;
            }
            PDFObjEntry& e = doc->EntryAt(n++);
            e.flags = kPDFEntryInUse | kPDFEntryInFile;
            e.offset = int64_t(start);
        }
    }
    for (int32_t k = 1; k < n; ++k) {
        try {
            PDFObj v = doc->GetObject(k);
            v.Duplicate(false, true);
        } catch (const MvError&) {
        }
    }
    return 0;
}
