// Arbitrary bytes as the program of a calculator function with two inputs and four
// outputs, evaluated at a few points; then the same bytes as the samples of a sampled
// function whose parameters come from the first bytes. Errors are fine; crashes, hangs,
// unbounded recursion and reads outside buffers are not.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "../tests/support/PDFModuleDoubles.h"
#include "MvCore/MvError.h"
#include "MvPDF/PDFDoc.h"
#include "MvPDF/PDFFunctionTrafo.h"
#include "Mvio/MvBuffer.h"

namespace {

PDFObj Stream(PDFDoc* doc, const std::string& dictText, const uint8_t* data, size_t size)
{
    MvObjectPtr<MvStream> text;
    text.Adopt(new MvBuffer(dictText.data(), dictText.size()));
    PDFObj dict;
    doc->ReadObject(dict, text.Get(), true);
    MvObjectPtr<MvStream> bytes;
    bytes.Adopt(new MvBuffer(reinterpret_cast<const char*>(data), size));
    return doc->NewStream(bytes.Get(), false, 0, false, dict, false);
}

void Evaluate(const PDFObj& function, int inputs)
{
    try {
        MvObjectPtr<PDFFunctionTrafo> f;
        f.Adopt(function.CreateFunction(nullptr, false));
        if (!f)
            return;
        for (double x : {0.0, 0.25, 0.5, 1.0}) {
            try {
                MvVector in(inputs);
                for (int i = 0; i < inputs; ++i)
                    in[i] = x * (i + 1) / inputs;
                f->Apply(in);
            } catch (const MvError&) {
            }
        }
    } catch (const MvError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    PDFModuleDoubles::Install();
    MvObjectPtr<PDFDoc> doc;
    doc.Adopt(new PDFDoc);
    Evaluate(Stream(doc.Get(), "<< /FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1 0 1] >>", data, size), 2);
    if (size >= 3) {
        static const int kBits[] = {1, 2, 4, 8, 12, 16, 24, 32};
        const int inputs = 1 + data[0] % 4;
        std::string sizes;
        for (int i = 0; i < inputs; ++i)
            sizes += " " + std::to_string(1 + data[1] % 9);
        std::string domain;
        for (int i = 0; i < inputs; ++i)
            domain += " 0 1";
        const std::string dict = "<< /FunctionType 0 /Domain [" + domain + "] /Range [0 1 0 1 0 1] /Size [" + sizes
            + "] /BitsPerSample " + std::to_string(kBits[data[2] % 8]) + " >>";
        Evaluate(Stream(doc.Get(), dict, data + 3, size - 3), inputs);
    }
    return 0;
}
