// The PDF document: its object table, loading of objects on demand, new streams and the
// deep copy of values.
#include "MvPDF/PDFDoc.h"

#include <cstring>

#include "MvCore/MvError.h"
#include "MvPDF/PDFComplexObject.h"
#include "MvPDF/PDFFilterModules.h"
#include "MvPDF/MvSubStream.h"
#include "MvSystem/MvSystem.h"
#include "Mvio/MvBuffer.h"
#include "Mvio/MvFile.h"
#include "Mvio/MvStream.h"

PDFDoc::PDFDoc()
{
    ResetTable();
    mNames.Adopt(new PDFNameContext);
    // Checked at construction, so that missing modules show up before the first stream is opened.
    if (!CheckFilterModules())
        MV_RAISE_AT(ObjectNotFound, "PDF stream filter modules not available", PDFErrorAt::kDocFile,
            PDFErrorAt::kFilterModules);
}

PDFDoc::~PDFDoc() { Close(); }

void PDFDoc::ResetTable()
{
    mTable.RemoveAll();
    // Entry 0 is the reserved free entry of the PDF format. Its presence also makes 1 the first
    // number that SetObject hands out.
    PDFObjEntry& zero = mTable.At(0);
    zero.flags = kPDFEntryFree;
    zero.generation = 65535;
    zero.offset = 0;
}

// Drops the values, the input and the table but keeps the name context, so the document can take a
// new input afterwards.
void PDFDoc::Close()
{
    mKeyAccepted = false;
    mEncrypt = PDFObj();
    mInfo = PDFObj();
    mRoot = 0;
    mInput = nullptr;
    ResetTable();
    mID = PDFObj();
}

void PDFDoc::SetInput(MvStream* stream, bool adopt)
{
    // An adopted stream comes with the caller's reference; otherwise the document takes one of its
    // own.
    if (adopt)
        mInput.Adopt(stream);
    else
        mInput = stream;
}

PDFObj PDFDoc::GetObject(int32_t n)
{
    const PDFObjEntry& entry = mTable.AtConst(n);
    // DeleteObject leaves the in-use flag set, so the free flag has to be tested as well.
    if (!(entry.flags & kPDFEntryInUse) || (entry.flags & kPDFEntryFree))
        return PDFObj();
    if (entry.flags & kPDFEntryLoaded)
        return entry.value;
    if (!(entry.flags & kPDFEntryInFile))
        return PDFObj();
    if (entry.objectStream > 0) {
        // Fills the table entries of the objects it holds, so the result is looked up again
        // afterwards.
        LoadObjectStream(entry.objectStream);
        return mTable.AtConst(n).value;  // null when the object stream did not hold it
    }
    if (!mInput)
        return PDFObj();
    // Happens, for example, when the Length of stream 5 is a reference to object 5: reading the
    // stream asks for the object that is still being read.
    if (entry.flags & kPDFEntryLoading)
        MV_PDF_RAISE(pdfErrSyntax, MvString::Format("Object %d needs itself while it is read", n));
    // Catches long chains of different objects, which the loading flag does not stop.
    if (mLoadDepth >= kMaxLoadDepth)
        MV_PDF_RAISE(pdfErrSyntax, "Objects nested too deeply while reading");
    PDFObjEntry& writable = mTable.At(n);  // entries never move
    writable.flags |= kPDFEntryLoading;
    ++mLoadDepth;
    PDFObj value;
    try {
        // Moves the shared input, so a caller in the middle of reading has to restore its own
        // position.
        mInput->Seek(writable.offset, MvStream::kFromStart);
        ReadIndirectObject(value, mInput.Get(), n);
    } catch (...) {
        // Flag and depth are both taken back, or a later attempt would be mistaken for an object
        // that needs itself.
        writable.flags &= ~kPDFEntryLoading;
        --mLoadDepth;
        throw;
    }
    // Reading from the file is no change, so the entry ends up unmodified.
    writable.flags &= ~(kPDFEntryLoading | kPDFEntryModified);
    --mLoadDepth;
    return value;
}

PDFObj PDFDoc::SetObject(const PDFObj& value, int32_t n, int generation)
{
    // Number 0 asks for a new object: a table of 12 entries, 0 to 11, gives it number 12, and the
    // generation passed in is replaced by that of the entry.
    if (n == 0) {
        n = mTable.GetCount();
        generation = mTable.AtConst(n).generation;
    }
    PDFObjEntry& entry = mTable.At(n);
    entry.value = value;
    // Marked as loaded, so GetObject returns this value without going to the file. The modified
    // flag is left as it was.
    entry.flags = (entry.flags & ~kPDFEntryFree) | kPDFEntryInUse | kPDFEntryLoaded;
    return PDFObj::MakeRef(this, n, generation);
}

void PDFDoc::DeleteObject(const PDFObj& reference)
{
    if (!reference.IsRef())
        return;
    const int32_t n = reference.GetObjNum();
    PDFObjEntry& entry = mTable.At(n);
    entry.value = PDFObj();
    // The entry stays in the table as a free one, so GetObject answers null for it from now on.
    entry.flags = (entry.flags | kPDFEntryFree | kPDFEntryModified) & ~kPDFEntryLoaded;
    ++entry.generation;
    // A deleted root is forgotten, and GetRoot then gives the null value.
    if (n == mRoot)
        mRoot = 0;
}

PDFObj PDFDoc::GetRoot() const
{
    if (mRoot == 0)
        return PDFObj();
    return PDFObj::MakeRef(const_cast<PDFDoc*>(this), mRoot, mTable.AtConst(mRoot).generation);
}

void PDFDoc::SetObjectModified(int32_t n, bool on)
{
    if (on) {
        mTable.At(n).flags |= kPDFEntryModified;
        // Stays set when single objects are cleared later.
        mModified = true;
    } else if (n >= 0 && n < mTable.GetCount()) {
        // Clearing never grows the table: parsed references may name any number.
        mTable.At(n).flags &= ~kPDFEntryModified;
    }
}

bool PDFDoc::CheckName(PDFName name, bool required)
{
    if (mNames->Owns(name))
        return true;
    if (required)
        MV_RAISE_AT(GeneralErr, MvString::Format("name \"%s\" is not a name of this document", name ? name : ""),
            PDFErrorAt::kDocFile, PDFErrorAt::kCheckName);
    return false;
}

PDFObj PDFDoc::NewStream(
    MvStream* source, bool takeOver, int64_t offset, bool encoded, const PDFObj& dict, bool copyToMemory)
{
    PDFObj stream = PDFObj::MakeStream(source, takeOver, offset, encoded, dict, copyToMemory);
    stream.SetDocument(this);
    // The length is not known yet, so it becomes an object of its own with the value -1. This
    // follows MakeStream, which therefore saw no Length and, when copying to memory, took all the
    // data. The dictionary body is shared, so the stream sees the new entry too.
    if (!dict.HasDictEntry(pdfName_Length))
        dict.SetDictEntry(pdfName_Length, SetObject(PDFObj(int64_t(-1)), 0, 0));
    return stream;
}

PDFObj PDFDoc::ReadStreamAfterDict(MvStream* input, const PDFObj& dict)
{
    PDFObj token;
    // Without the stream keyword the object is just the dictionary.
    if (!ReadToken(input, token, 4, false, false) || !token.IsKeyword(pdfName_stream))
        return dict;
    // Noted before Length is looked up, because loading it may move this same input.
    const int64_t dataStart = input->Tell();
    // The data is delimited by Length alone, so a stream without a usable one is refused
    // here rather than read to the end of the file later. A Length given by reference is
    // loaded now (its load positions the input itself).
    const PDFObj length = dict.GetDictEntry(pdfName_Length);
    const PDFObj value = length.IsRef() ? GetObject(length.GetObjNum()) : length;
    const PDFObjKind kind = value.GetRawKind();
    if ((kind != pdfInt && kind != pdfReal) || value.GetInt64() < 0)
        MV_PDF_RAISE(pdfErrExpectedNumber, "pdfErrExpectedNumber");
    // Data that would run past the end of the file would take in what follows it.
    if (input->IsSeekable()) {
        input->Seek(0, MvStream::kFromEnd);
        const int64_t end = input->Tell();
        // Undoes both the seek to the end and any seek made while loading Length.
        input->Seek(dataStart, MvStream::kFromStart);
        // With the data at 900 in a file of 1000 bytes, a Length of 100 passes and 101 is refused.
        // Subtracting on this side keeps a huge Length from overflowing a sum.
        if (value.GetInt64() > end - dataStart)
            MV_PDF_RAISE(pdfErrSyntax, MvString::Format("stream Length %lld runs past the end of the file",
                                           static_cast<long long>(value.GetInt64())));
    }
    // No data is read here; the stream only remembers the input and the offset.
    return NewStream(input, false, dataStart, true, dict, false);
}

PDFObj PDFDoc::CopyObject(const PDFObj& value, int /*options*/) { return CopyValue(value, 0); }

PDFObj PDFDoc::CopyValue(const PDFObj& value, int depth)
{
    const PDFObjKind kind = value.GetRawKind();
    if (kind == pdfArray || kind == pdfDict || kind == pdfStream) {
        // Bodies are shared, so an array can contain itself; the limit ends such a recursion.
        if (depth >= kMaxNesting)
            MV_PDF_RAISE(pdfErrSyntax, "Objects nested too deeply");
    }
    switch (kind) {
    case pdfArray: {
        const int n = value.GetArraySize();
        PDFObj copy = PDFObj::MakeArray(n);
        copy.SetDocument(this);
        for (int i = 0; i < n; ++i)
            copy.SetArrayItem(i, CopyValue(value.GetArrayItem(i), depth + 1));
        return copy;
    }
    case pdfDict: {
        // The copy is sorted, so its keys may come in another order than those of an unsorted
        // source.
        PDFObj copy = PDFObj::MakeDict(value.GetDictSize(), true);
        copy.SetDocument(this);
        for (int i = value.FirstDictIndex(); value.IsDictIndex(i); i = value.NextDictIndex(i))
            copy.SetDictEntry(value.GetDictKey(i), CopyValue(value.GetDictValue(i), depth + 1));
        return copy;
    }
    case pdfString: {
        PDFObj copy = PDFObj::MakeString(value.GetStringBytes());
        copy.SetDocument(this);
        // The hex flag is not part of the bytes and has to be carried over separately.
        copy.SetHexString(value.IsHexString());
        return copy;
    }
    case pdfStream:
        return CopyStream(value, depth);
    default:
        // References are returned as they are and not followed, so the copy ends at them and loops
        // between objects do no harm.
        return value;
    }
}

PDFObj PDFDoc::CopyStream(const PDFObj& value, int depth)
{
    const bool encoded = value.IsStreamEncoded();
    MvObjectPtr<MvStream> data;
    // Encoded data is taken in the form its Filter entry describes, so that entry stays true for
    // the copy. The opened stream comes with a reference, which is adopted here.
    data.Adopt(value.OpenStreamData(encoded ? 0 : 1, 0));
    const PDFObj dict = CopyValue(value.GetStreamDict(), depth + 1);
    const PDFObj length = dict.GetDictEntry(pdfName_Length);
    // With Length gone, NewStream copies everything up to the end of the data instead of trusting
    // the stored count. It then adds a placeholder, which is replaced below.
    dict.RemoveDictEntry(pdfName_Length);
    PDFObj copy = NewStream(data.Get(), false, -1, encoded, dict, true);
    if (!length.IsNull()) {
        // A known length becomes the count of bytes copied, which is less than the stored
        // one when decryption dropped an AES vector and padding; -1 stays unknown.
        auto* buffer = MvCast<MvBuffer>(static_cast<PDFStream*>(copy.GetBody())->GetSource());
        const bool known = length.GetKind() == pdfInt && length.GetInt64() >= 0;
        // For example, 20 bytes under AES are stored as 48, a vector of 16 and 32 padded bytes;
        // the copy holds 20, and that is what Length becomes.
        dict.SetDictEntry(pdfName_Length, known && buffer ? PDFObj(int64_t(buffer->GetSize())) : length);
    }
    const PDFObj stored = dict.GetDictEntry(pdfName_Length);
    // Leaves the copy with a direct Length, including the -1 placeholder when the source had none.
    if (stored.IsRef())
        dict.SetDictEntry(pdfName_Length, stored.Resolve());
    return copy;
}

namespace {

// "scheme:" with a scheme of two or more letters, digits, '+', '-' or '.' (RFC 3986):
// a URL, never a path of this system.
bool LooksLikeURL(const MvString& path)
{
    const char* p = path.c_str();
    if (!((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')))
        return false;
    int i = 1;
    while ((p[i] >= 'A' && p[i] <= 'Z') || (p[i] >= 'a' && p[i] <= 'z') || (p[i] >= '0' && p[i] <= '9') || p[i] == '+'
        || p[i] == '-' || p[i] == '.')
        ++i;
    // "ab:c" stops at the colon with i = 2 and counts as a URL; "a:b" stops with i = 1 and does
    // not.
    return p[i] == ':' && i >= 2;
}

}  // namespace

MvStream* PDFDoc::OpenExternalFile(const MvString& path)
{
    // The lengths differ when the path contains a zero byte, after which the system would ignore
    // the rest of the name.
    if (path.GetLength() == 0 || int64_t(std::strlen(path.c_str())) != path.GetLength())
        MV_PDF_RAISE(pdfErrBadEntry, "External stream file: bad path");
    if (LooksLikeURL(path))
        MV_PDF_RAISE(pdfErrBadEntry, "External stream file: URLs are not read: " + path);
    MvString full = path;
    if (path.c_str()[0] != '/') {
        if (!mFolderKnown)
            MV_PDF_RAISE(pdfErrBadEntry, "External stream file: relative path without a document folder: " + path);
        // Joined without a separator, so the folder has to end in a slash.
        full = mFolder + path;
    }
    const MvFileSpec fileSpec(full);
    const int64_t size = GetRegularFileSize(fileSpec);
    // A negative size stands for anything that is not a regular file.
    if (size < 0)
        MV_PDF_RAISE(pdfErrBadEntry, "External stream file: no regular file: " + full);
    if (size > kMaxExternalFile)
        MV_PDF_RAISE(pdfErrBadEntry, "External stream file too large: " + full);
    MvObjectPtr<MvFile> file;
    // The pointer holds the file from here on, so it is released if a later step raises an error.
    file.Adopt(new MvFile(fileSpec, MvFile::kModeRead));
    file->Open(MvFile::kModeRead, 0);
    if (!file->IsOpen())
        MV_PDF_RAISE(pdfErrBadEntry, "External stream file cannot be opened: " + full);
    // The range fixes the size read, whatever the file grows to meanwhile.
    return new MvSubStream(file.Get(), false, 0, size, 0);
}
