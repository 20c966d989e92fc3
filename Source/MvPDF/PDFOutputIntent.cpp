// The ICC profile of a PDF/X output intent: embedded, named by its file entry (/F), or
// found among the installed profiles by its condition identifier.
#include "MvColor/ICC/MvICCProfile.h"
#include "MvColor/ICC/MvICCProfileList.h"
#include "MvCore/MvError.h"
#include "MvPDF/PDFComplexObject.h"
#include "MvPDF/PDFDoc.h"
#include "MvPDF/PDFTools.h"
#include "MvSystem/MvSystem.h"
#include "Mvio/MvBuffer.h"
#include "Mvio/MvFile.h"

namespace {

// A profile, spectral data or embedded file read into memory: bytes at most.
constexpr int64_t kMaxEmbeddedBytes = int64_t(64) << 20;

// Leaves the reference with neither a file nor a profile. Both loaders call it before anything
// else, so on their early returns the caller finds an empty reference, not the one from an earlier
// call.
void ResetProfileRef(MvICCProfileRef& profileRef)
{
    profileRef.SetFileSpec(MvFileSpec());
    profileRef.SetProfile(nullptr, false);
}

}  // namespace

// Copies the stream in chunks until a read yields nothing, then rewinds, so the caller reads from
// byte 0. The caller owns the returned buffer; if an error is raised on the way, the smart pointer
// releases it.
MvBuffer* PDFTools::ReadCapped(MvStream* data, int64_t cap)
{
    MvObjectPtr<MvBuffer> buffer;
    buffer.Adopt(new MvBuffer());
    buffer->SetMode(3);
    char chunk[16384];
    int64_t total = 0;
    for (;;) {
        int64_t got = 0;
        data->Read(chunk, sizeof chunk, &got);
        if (got <= 0)
            break;
        total += got;
        // Checked before the write, so the buffer never holds more than cap bytes. Exactly cap
        // bytes pass: with a cap of 67108864, 4096 full chunks are accepted and one further byte
        // raises.
        if (total > cap)
            MV_PDF_RAISE(pdfErrInvalidData, "Decoded stream too long");
        buffer->Write(chunk, got);
    }
    buffer->Seek(0, MvStream::kFromStart);
    return buffer.Detach();
}

// The first entry that matches both names wins; a null value means that there is none.
PDFObj PDFTools::FindPDFXOutputIntent(const PDFObj& catalog)
{
    const PDFObj intents = catalog.GetDictEntry(pdfName_OutputIntents);
    if (intents.GetKind() != pdfArray)
        return PDFObj();
    const int count = intents.GetArraySize();
    for (int i = 0; i < count; ++i) {
        const PDFObj intent = intents.GetArrayItem(i);
        if (intent.GetKind() != pdfDict)
            continue;
        if (intent.GetDictEntry(pdfName_Type).IsName(pdfName_OutputIntent)
            && intent.GetDictEntry(pdfName_S).IsName(pdfName_GTS_PDFX))
            return intent;
    }
    return PDFObj();
}

// Tries embedded data first, then files on disk. The caller owns the returned stream; null means
// that nothing could be opened.
MvStream* PDFTools::OpenFileSpecification(const PDFObj& fs)
{
    if (fs.GetKind() == pdfDict) {
        const PDFObj ef = fs.GetDictEntry(pdfName_EF);
        if (ef.GetKind() == pdfDict) {
            PDFObj e = ef.GetDictEntry(pdfName_F);
            // The test is for a stream, not for presence, so an entry of another kind also falls
            // through to the next key.
            if (e.GetKind() != pdfStream)
                e = ef.GetDictEntry(pdfName_DOS);
            if (e.GetKind() != pdfStream)
                e = ef.GetDictEntry(pdfName_Unix);
            if (e.GetKind() == pdfStream)
                return e.OpenStreamData(1, 0);
        }
    }
    // A file of the file system: relative to the document's folder, regular files of a
    // bounded size only, never a URL.
    PDFDoc* doc = fs.GetDocument();
    // Turns a failed open into null, so that the loop below can go on to the next key.
    auto open = [&](const MvString& path) -> MvStream* {
        if (!doc || path.GetLength() == 0)
            return nullptr;
        try {
            return doc->OpenExternalFile(path);
        } catch (const MvError&) {
            return nullptr;
        }
    };
    for (PDFName key : {pdfName_F, pdfName_DOS, pdfName_Unix}) {
        const PDFObj name = fs.GetDictEntry(key);
        if (name.GetKind() != pdfString)
            continue;
        MvString text;
        // With false, a leading byte-order mark is not honoured and the bytes are read as
        // PDFDocEncoding.
        name.GetTextString(text, false);
        MvFileSpec fileSpec;
        fileSpec.SetPath(text);  // backslashes become '/'
        if (MvStream* file = open(fileSpec.GetPath()))
            return file;
    }
    return nullptr;
}

// Sources are tried in order: the embedded profile, the referenced files, then the installed
// profiles. Finding none is no error and leaves the reference empty.
void PDFTools::LoadOutputIntentProfile(const PDFObj& intent, MvICCProfileRef& profileRef)
{
    ResetProfileRef(profileRef);
    if (intent.IsNull())
        return;
    MvString id;
    const PDFObj condition = intent.GetDictEntry(pdfName_OutputConditionIdentifier);
    if (condition.GetKind() == pdfString)
        condition.GetTextString(id, false);
    MvObjectPtr<MvStream> data;
    PDFObj source = intent.GetDictEntry(pdfName_DestOutputProfile);
    if (!source.IsNull()) {
        data.Adopt(source.OpenStreamData(1, 0));
    } else {
        source = intent.GetDictEntry(pdfName_DestOutputProfileRef);
        if (!source.IsNull()) {
            const PDFObj urls = source.GetDictEntry(pdfName_URLs);
            if (urls.GetKind() == pdfArray) {
                // Stops at the first file that opens. Its content is parsed only later, so a bad
                // profile there does not lead to the next entry.
                for (int i = 0; i < urls.GetArraySize() && !data; ++i)
                    data.Adopt(OpenFileSpecification(urls.GetArrayItem(i)));
            }
        }
    }
    // Here source is null only when both profile entries are; a reference whose files all fail to
    // open does not fall back to the installed profiles.
    if (source.IsNull() && id.GetLength() > 0) {
        MvProfileListMgr* list = MvProfileListMgr::GetInstance();
        for (int i = 0; i < list->GetProfileCount(); ++i) {
            if (list->GetHeader(i).colorSpace != MV_FOURCC('C', 'M', 'Y', 'K'))
                continue;
            if (!(list->GetCharacterizationId(i) == id))
                continue;
            // Only an installed profile records its file; for the other sources the file
            // specification stays empty.
            profileRef.SetFileSpec(list->GetFileSpec(i));
            data.Adopt(new MvFile(list->GetFileSpec(i), MvFile::kModeRead));
            break;
        }
    }
    if (!data)
        return;
    MvObjectPtr<MvBuffer> buffer;
    buffer.Adopt(ReadCapped(data.Get(), kMaxEmbeddedBytes));
    MvObjectPtr<MvICCProfile> profile;
    profile.Adopt(new MvICCProfile);
    profile->Read(*buffer, 2);
    profileRef.SetProfile(profile.Detach(), true);
}

void PDFTools::GetOutputIntentProfile(PDFDoc* document, MvICCProfileRef& profileRef)
{
    // Done before the argument check, so the reference is empty even when the error is raised.
    ResetProfileRef(profileRef);
    if (!document)
        MV_RAISE(ArgErr, "GetOutputIntentProfile without document");
    const PDFObj catalog = document->GetRoot();
    if (catalog.GetKind() != pdfDict)
        return;
    const PDFObj intent = FindPDFXOutputIntent(catalog);
    if (!intent.IsNull())
        LoadOutputIntentProfile(intent, profileRef);
}
