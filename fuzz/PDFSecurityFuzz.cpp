// Password and key handling of the standard security handler over arbitrary input. The
// first line is a password list; with a first byte 'D' the rest is a whole document that
// opens with those passwords and decrypts its objects, otherwise it is an encryption
// dictionary and an ID array that the handler takes keys and user entries from.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "../tests/support/PDFModuleDoubles.h"
#include "MvCore/MvError.h"
#include "MvPDF/PDFDoc.h"
#include "MvPDF/PDFEncryption.h"
#include "Mvio/MvBuffer.h"

namespace {

void Document(PDFDoc& doc, const MvString& passwords, const char* bytes, size_t size)
{
    MvObjectPtr<MvStream> input;
    input.Adopt(new MvBuffer(bytes, size));
    doc.SetPasswordList(passwords);
    try {
        doc.Open(input.Get(), false);
    } catch (const MvError&) {
        return;
    }
    if (doc.IsEncrypted() && doc.IsKeyAccepted() && doc.GetFileKey().IsEmpty())
        std::abort();
    // Strings decrypt as their objects load, stream data as it is read.
    const int32_t count = std::min<int32_t>(doc.GetObjectCount(), 1000);
    for (int32_t n = 0; n < count; ++n) {
        try {
            const PDFObj value = doc.GetObject(n);
            if (value.GetRawKind() != pdfStream)
                continue;
            MvObjectPtr<MvStream> data;
            data.Adopt(value.OpenStreamData(1, 0));
            char head[4096];
            data->Read(head, sizeof head);
        } catch (const MvError&) {
        }
    }
}

void Handler(PDFDoc& doc, const MvString& password, const char* bytes, size_t size)
{
    MvObjectPtr<MvStream> input;
    input.Adopt(new MvBuffer(bytes, size));
    PDFObj encrypt;
    PDFObj id;
    try {
        doc.ReadObject(encrypt, input.Get(), false);
        doc.ReadObject(id, input.Get(), false);
    } catch (const MvError&) {
        return;
    }
    PDFStandardSecurityHandler handler;
    try {
        handler.Init(encrypt, id);
        handler.CheckUserPassword(password);
        uint8_t entry[32];
        handler.ComputeUserEntryR2(password, entry);
        handler.ComputeUserEntryR3(password, entry);
        const MvArray<uint8_t> key = handler.ComputeFileKey(password);
        if (key.GetSize() > 16)
            std::abort();
        for (bool aes : {false, true})
            if (PDFStandardSecurityHandler::ComputeObjectKey(key, 7, 0, aes).GetSize() > 16)
                std::abort();
    } catch (const MvError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    const char* text = reinterpret_cast<const char*>(data);
    const auto* newline = static_cast<const char*>(std::memchr(text, '\n', size));
    const size_t line = newline ? size_t(newline - text) : size;
    const size_t rest = newline ? line + 1 : size;
    PDFModuleDoubles::gReal = true;  // the library's Flate, LZW and predictor modules
    PDFModuleDoubles::Install();
    MvObjectPtr<PDFDoc> doc;
    doc.Adopt(new PDFDoc);
    if (size > 0 && data[0] == 'D')
        Document(*doc, MvString(text + 1, int(line - 1)), text + rest, size - rest);
    else
        Handler(*doc, MvString(text, int(line)), text + rest, size - rest);
    return 0;
}
