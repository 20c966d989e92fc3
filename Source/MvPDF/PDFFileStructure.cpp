// The file structure of a PDF document: header and version, the "startxref" near the end,
// classic cross-reference tables with their trailers and the chain of older sections.
#include <cmath>
#include <cstring>
#include <set>
#include <typeinfo>
#include <vector>

#include "MvCore/MvError.h"
#include "MvPDF/MvSubStream.h"
#include "MvPDF/PDFComplexObject.h"
#include "MvPDF/PDFDoc.h"
#include "Mvio/MvBuffer.h"
#include "Mvio/MvFile.h"
#include "Mvio/MvFilter.h"

namespace {

// Where the header may stand, how much of the end holds "startxref", and how long a
// version text may run.
constexpr int64_t kHeaderWindow = 1024;
constexpr int64_t kStartXRefWindow = 1232;
constexpr int kMaxVersionBytes = 100;
// Block size of the read buffer put in front of inputs that are not in memory.
constexpr int64_t kInputBlock = 65536;

// A file offset: decimal digits only, within 63 bits; otherwise pdfErrSyntax.
int64_t ParseOffset(const PDFObj& rawToken, const char* what)
{
    // The token's own characters are parsed rather than a number object, so an offset too big for
    // 32 bits keeps every digit. Leading zeros are harmless: "0000000123" gives 123. An empty
    // token, a sign, a decimal point or an overflow raises the error with the caller's text.
    const MvArray<char> bytes = rawToken.GetStringBytes();
    const int n = bytes.GetSize();
    if (n == 0)
        MV_PDF_RAISE(pdfErrSyntax, what);
    int64_t value = 0;
    for (int i = 0; i < n; ++i) {
        const int digit = bytes[i] - '0';
        if (digit < 0 || digit > 9 || __builtin_mul_overflow(value, 10, &value)
            || __builtin_add_overflow(value, digit, &value))
            MV_PDF_RAISE(pdfErrSyntax, what);
    }
    return value;
}

// The length of the data; the position is kept.
int64_t LengthOf(MvStream* stream)
{
    const int64_t here = stream->Tell();
    stream->Seek(0, MvStream::kFromEnd);
    const int64_t length = stream->Tell();
    stream->Seek(here, MvStream::kFromStart);
    return length;
}

// A count or number of a table: a direct non-negative number (a real is rounded).
int32_t TableNumber(const PDFObj& value)
{
    // The raw kind is tested, so an indirect reference in a table raises an error instead of being
    // resolved while the table is still being built.
    const PDFObjKind kind = value.GetRawKind();
    if (kind != pdfInt && kind != pdfReal)
        MV_PDF_RAISE_OBJ(pdfErrExpectedNumber, "pdfErrExpectedNumber", PDFErrorAt::kGetInt);
    // Digits beyond the integers lex as a real: a subsection that no table can hold.
    if (kind == pdfReal && !(std::fabs(value.GetReal()) < 2147483647.0))
        MV_PDF_RAISE(pdfErrSyntax, "Bad xref subsection");
    // The range test has to come before this conversion, which yields 32 bits. Written as a
    // negated comparison, it also turns away a NaN.
    const int32_t n = value.GetInt();
    if (n < 0)
        MV_PDF_RAISE(pdfErrSyntax, "Bad entry in xref table");
    return n;
}

bool IsNumber(const PDFObj& v)
{
    // An indirect reference is not a number here. ReadXRefTable therefore ends its chain when Prev
    // is a reference, and passes over such an XRefStm.
    const PDFObjKind k = v.GetRawKind();
    return k == pdfInt || k == pdfReal;
}

}  // namespace

// Replaces the current document: the old state is closed first, then the input is attached and the
// file structure read. An error raised while reading passes to the caller, with the new input
// already attached.
void PDFDoc::Open(MvStream* stream, bool adopt)
{
    Close();
    if (auto* file = MvCast<MvFile>(stream))
        SetFolder(file->GetFileSpec().GetFolder());
    // The exact type is compared below, so a class derived from one of the two buffer types still
    // gets a block buffer in front.
    SetInput(stream, adopt);
    // Every token byte is one read: inputs outside memory get a block buffer in front.
    if (mInput && typeid(*mInput.Get()) != typeid(MvBuffer) && typeid(*mInput.Get()) != typeid(MvBufferFilter)) {
        auto* buffered = new MvBufferFilter(kInputBlock);
        buffered->SetStream(mInput.Get(), false);
        mInput.Adopt(buffered);
    }
    mRoot = 0;
    ReadFileStructure();
    mModified = false;
}

// Works from both ends of the input: the version from the head, then the offset after "startxref"
// from the tail, then the newest cross-reference section, which leads on to the older ones.
// Decryption is set up last because it depends on the trailer values and the table that those
// sections supply.
void PDFDoc::ReadFileStructure()
{
    if (!mInput)
        MV_RAISE(PtrInvalid, "PDF document without input");
    MvStream* in = mInput.Get();
    char head[kHeaderWindow];
    in->Seek(0, MvStream::kFromStart);
    int64_t got = 0;
    in->Read(head, 5, &got);
    if (got < 5)
        MV_PDF_RAISE(pdfErrReadFailed, "Read error while trying to read %PDF");
    if (std::memcmp(head, "%PDF-", 5) != 0) {
        // The header is not at the very start, so the first 1024 bytes are searched. A shorter
        // file gives a smaller count, and the loop bound keeps each five-byte comparison within
        // the bytes read; in a full window the last possible start is 1019.
        in->Seek(0, MvStream::kFromStart);
        in->Read(head, kHeaderWindow, &got);
        int64_t at = -1;
        for (int64_t k = 0; k + 5 <= got; ++k)
            if (std::memcmp(head + k, "%PDF-", 5) == 0) {
                at = k;
                break;
            }
        if (at < 0)
            MV_PDF_RAISE(pdfErrNoHeader, "No %PDF");
        // Offsets of the file count from its header.
        const int64_t length = LengthOf(in);
        // With the header at byte 20, position 0 of the substream is byte 20 of the file, so a
        // stored offset of 100 reaches byte 120. All later seeks and lengths go through this
        // substream.
        mInput.Adopt(new MvSubStream(in, false, at, length - at, 0));
        in = mInput.Get();
        // Puts the position just after "%PDF-", where the direct path already stands after its
        // five-byte read.
        in->Seek(5, MvStream::kFromStart);
    }
    std::string version;
    for (;;) {
        uint8_t c = 0;
        int64_t n = 0;
        // Tested before the read, so an overlong version is cut at 100 bytes without taking
        // another byte. The end of the data ends the version too and is no error.
        if (int(version.size()) >= kMaxVersionBytes)
            break;
        in->Read(&c, 1, &n);
        if (n < 1 || c == 9 || c == 10 || c == 13 || c == 32)
            break;
        version.push_back(char(c));
    }
    mVersion = MvString(version.data(), int(version.size()));
    mRoot = 0;

    // The last "startxref" that starts 10 to 1232 bytes before the end, within the data.
    const int64_t length = LengthOf(in);
    // For a length of 5000 the window starts at 3768 and the scan runs from 4990 down to 3768. For
    // a length below 10 the scan has no start to try, and the search ends in pdfErrNoStartXRef.
    const int64_t windowStart = std::max<int64_t>(0, length - kStartXRefWindow);
    char tail[kStartXRefWindow];
    in->Seek(windowStart, MvStream::kFromStart);
    int64_t tailCount = 0;
    in->Read(tail, length - windowStart, &tailCount);
    if (tailCount < length - windowStart)
        MV_PDF_RAISE(pdfErrReadFailed, "Read error while searching startxref");
    int64_t found = -1;
    // Scanning backwards finds the last occurrence first. That matters after incremental updates,
    // where each update appends its own "startxref" and the last one leads to the newest section.
    for (int64_t start = length - 10; start >= windowStart; --start)
        if (std::memcmp(tail + (start - windowStart), "startxref", 9) == 0) {
            found = start;
            break;
        }
    if (found < 0)
        MV_PDF_RAISE(pdfErrNoStartXRef, "startxref not found");
    in->Seek(found + 9, MvStream::kFromStart);
    PDFObj token;
    ReadToken(in, token, 0, true, true);
    mStartXRef = ParseOffset(token, "Bad startxref offset");

    // Level 0 is the newest section, the only one whose trailer values are taken. The set of
    // visited offsets starts with this section, so a Prev that leads back to it is caught as a
    // loop.
    mXRefNesting = 0;
    mSections = {mStartXRef};
    in->Seek(mStartXRef, MvStream::kFromStart);
    ReadXRefSection(in);
    SetUpDecryption();
}

// Tells the two forms of section apart by their first object. For a stream the "n g obj" header is
// consumed here, so ReadXRefStream starts at the dictionary. The form found here also settles the
// form of the older sections, since each reader follows Prev only to its own kind.
void PDFDoc::ReadXRefSection(MvStream* stream)
{
    PDFObj first;
    ReadObject(first, stream, true);
    if (first.IsKeyword(pdfName_xref)) {
        ReadXRefTable(stream);
        return;
    }
    if (first.GetRawKind() == pdfInt) {
        PDFObj generation;
        PDFObj keyword;
        ReadObject(generation, stream, true);
        ReadObject(keyword, stream, true);
        if (generation.GetRawKind() == pdfInt && keyword.IsKeyword(pdfName_obj)) {
            ReadXRefStream(stream, false);
            return;
        }
    }
    MV_PDF_RAISE(pdfErrSyntax, "Expected either xref keyword or XRef stream object");
}

// Reads the subsections of one table up to "trailer" and returns the trailer dictionary. Sections
// are read from newest to oldest and a filled slot is never overwritten, so the newest entry for
// an object wins.
PDFObj PDFDoc::ReadXRefSubsections(MvStream* stream)
{
    const int64_t length = LengthOf(stream);
    for (;;) {
        // This object is either the keyword "trailer" or the first number of the next subsection,
        // so a table with no subsections is accepted.
        PDFObj value;
        ReadObject(value, stream, true);
        if (value.IsKeyword(pdfName_trailer))
            break;
        const int32_t start = TableNumber(value);
        ReadObject(value, stream, true);
        const int32_t count = TableNumber(value);
        // Each entry takes at least three bytes, and the table has a size limit.
        const int64_t remaining = length - stream->Tell();
        // Checked before the table grows, so a false count cannot cause a huge allocation: with
        // 300 bytes left, at most 100 entries are accepted. The sum is formed in 64 bits because
        // two large 32-bit numbers could overflow.
        if (int64_t(count) > remaining / 3 || int64_t(start) + count > kMaxObjects)
            MV_PDF_RAISE(pdfErrSyntax, "Bad xref subsection");
        if (mTable.GetCount() < start + count)
            mTable.SetCount(start + count);
        for (int32_t m = start; m < start + count; ++m) {
            PDFObj token;
            ReadToken(stream, token, 0, true, true);
            const int64_t offset = ParseOffset(token, "Bad entry in xref table");
            PDFObj generation;
            ReadObject(generation, stream, true);
            if (generation.GetRawKind() != pdfInt)
                MV_PDF_RAISE_OBJ(pdfErrExpectedNumber, "pdfErrExpectedNumber", PDFErrorAt::kGetInt);
            PDFObj keyword;
            ReadObject(keyword, stream, true);
            PDFObjEntry& entry = mTable.At(m);
            // The whole entry has been read by now, so skipping it leaves the stream at the next
            // one. The flag is set for free entries as well and means that the slot is filled: an
            // object freed by a newer section is not brought back by an older one.
            if (entry.flags & kPDFEntryInUse)
                continue;
            uint32_t kind;
            // Object 0 heads the free list, so it is stored as free with generation 65535 whatever
            // its line says.
            if (m == 0 || keyword.IsKeyword(pdfName_f))
                kind = kPDFEntryFree;
            else if (keyword.IsKeyword(pdfName_n))
                kind = kPDFEntryInFile;
            else
                MV_PDF_RAISE(pdfErrSyntax, "Bad entry in xref table");
            entry.offset = offset;
            entry.generation = m == 0 ? 65535 : generation.GetInt();
            entry.flags = kPDFEntryInUse | kind;
        }
    }
    PDFObj trailer;
    ReadObject(trailer, stream, true);
    trailer.GetAs(pdfDict);
    return trailer;
}

void PDFDoc::TakeTrailerValues(const PDFObj& trailer)
{
    // Only the number of the root object is kept, so the catalog is not loaded at this point. Info
    // and Encrypt stay references when the trailer gives them as such; only direct values are
    // copied below.
    mRoot = trailer.GetDictEntry(pdfName_Root).GetObjNum();
    mInfo = trailer.GetDictEntry(pdfName_Info);
    mEncrypt = trailer.GetDictEntry(pdfName_Encrypt);
    mID = trailer.GetDictEntry(pdfName_ID).Duplicate(false, true);
    // Raw kinds only: resolving now would load objects before decryption is set up.
    if (mInfo.IsComposite())
        mInfo = mInfo.Duplicate(false, false);
    if (mEncrypt.IsComposite())
        mEncrypt = mEncrypt.Duplicate(false, false);
}

namespace {
// Marks a section offset as read; a second visit is a loop.
void Visit(std::set<int64_t>& sections, int64_t offset)
{
    // The insertion fails for an offset already in the set. With sections at 5000 and 3000, a Prev
    // of 5000 in the second raises the error instead of reading in circles. A negative offset ends
    // the same way, before any seek.
    if (offset < 0 || !sections.insert(offset).second)
        MV_PDF_RAISE(pdfErrSyntax, "Loop in the cross-reference sections");
}

// Reads "n g obj" at the stream's position; false when something else stands there.
bool ReadObjectHeader(PDFDoc* doc, MvStream* stream)
{
    PDFObj number;
    PDFObj generation;
    PDFObj keyword;
    // All three objects are read before the test, so on success the stream stands at the value of
    // the object, where ReadXRefStream expects it.
    doc->ReadObject(number, stream, true);
    doc->ReadObject(generation, stream, true);
    doc->ReadObject(keyword, stream, true);
    return number.GetRawKind() == pdfInt && generation.GetRawKind() == pdfInt && keyword.IsKeyword(pdfName_obj);
}
}  // namespace

// Follows a chain of classic tables from newest to oldest until a trailer has no numeric Prev. The
// order within a round matters because the first entry for an object wins: the table, then the
// stream named by XRefStm, then the older section.
void PDFDoc::ReadXRefTable(MvStream* stream)
{
    for (;;) {
        const PDFObj trailer = ReadXRefSubsections(stream);
        if (mXRefNesting == 0) {
            TakeTrailerValues(trailer);
            const PDFObj xrefStm = trailer.GetDictEntry(Intern("XRefStm", 7));
            if (IsNumber(xrefStm)) {
                const int64_t offset = xrefStm.GetInt64();
                // The stream's offset joins the same set as the tables, so a Prev that points to
                // it counts as a loop too.
                Visit(mSections, offset);
                stream->Seek(offset, MvStream::kFromStart);
                if (!ReadObjectHeader(this, stream))
                    MV_PDF_RAISE(pdfErrSyntax, "Indirect object expected at position pointed to by XRefStm");
                ReadXRefStream(stream, true);
            }
        }
        // The trailer is already in memory, so it does not matter that reading an XRefStm has
        // moved the stream.
        const PDFObj prev = trailer.GetDictEntry(pdfName_Prev);
        if (!IsNumber(prev))
            return;
        const int64_t offset = prev.GetInt64();
        Visit(mSections, offset);
        stream->Seek(offset, MvStream::kFromStart);
        PDFObj keyword;
        ReadObject(keyword, stream, true);
        if (!keyword.IsKeyword(pdfName_xref))
            MV_PDF_RAISE(pdfErrSyntax, "Expected xref keyword position pointed to by Prev");
        // From here on the sections are older ones: their entries only fill empty slots, and their
        // Root, Info, Encrypt, ID and XRefStm are not used.
        ++mXRefNesting;
    }
}

namespace {
// Decoded cross-reference data held in memory at most.
constexpr int64_t kMaxXRefData = int64_t(64) << 20;
}  // namespace

// Reads cross-reference streams, starting just after "n g obj". In hybrid mode it adds the entries
// of one stream for ReadXRefTable and returns, leaving the trailer values and the Prev chain to
// the table. Otherwise it follows Prev itself, from newest to oldest.
void PDFDoc::ReadXRefStream(MvStream* stream, bool hybrid)
{
    for (;;) {
        PDFObj value;
        ReadObject(value, stream, true);
        if (value.GetRawKind() == pdfDict)
            value = ReadStreamAfterDict(stream, value);
        if (value.GetRawKind() != pdfStream || !value.GetStreamDict().GetDictEntry(pdfName_Type).IsName(pdfName_XRef))
            MV_PDF_RAISE(pdfErrSyntax, "XRef stream expected");
        const PDFObj dict = value.GetStreamDict();

        const PDFObj w = dict.GetDictEntryOfKind(pdfName_W, pdfArray);
        if (w.GetArraySize() < 3)
            MV_PDF_RAISE(pdfErrSyntax, "Bad W in XRef stream");
        int widths[3];
        int entrySize = 0;
        for (int k = 0; k < 3; ++k) {
            widths[k] = w.GetArrayItem(k).GetInt();
            // Each field is gathered in 64 bits, hence at most 8 bytes. Widths of 1, 2 and 1 make
            // an entry of 4 bytes.
            if (widths[k] < 0 || widths[k] > 8)
                MV_PDF_RAISE(pdfErrSyntax, "Bad W in XRef stream");
            entrySize += widths[k];
        }

        // The whole decoded data, so the Index counts can be checked against it before the
        // table grows.
        std::string data;
        {
            MvObjectPtr<MvStream> in;
            in.Adopt(value.OpenStreamData(1, 0));
            char chunk[16384];
            for (;;) {
                int64_t got = 0;
                in->Read(chunk, sizeof chunk, &got);
                if (got <= 0)
                    break;
                data.append(chunk, size_t(got));
                // Tested after each chunk, so the data in memory can pass the limit by no more
                // than one chunk before the error is raised.
                if (int64_t(data.size()) > kMaxXRefData)
                    MV_PDF_RAISE(pdfErrSyntax, "XRef stream too long");
            }
        }
        std::vector<std::pair<int32_t, int32_t>> sections;
        const PDFObj index = dict.GetDictEntry(pdfName_Index);
        // Without an Index the stream describes one run of objects, from 0 up to Size.
        if (index.IsNull()) {
            sections.emplace_back(0, dict.GetDictEntry(pdfName_Size).GetInt());
        } else {
            const int n = index.GetArraySize();
            if (n % 2 != 0)
                MV_PDF_RAISE(pdfErrSyntax, "Bad Index in XRef stream");
            for (int k = 0; k < n; k += 2)
                sections.emplace_back(index.GetArrayItem(k).GetInt(), index.GetArrayItem(k + 1).GetInt());
        }
        int64_t entries = 0;
        for (const auto& [first, count] : sections) {
            if (first < 0 || count < 0 || int64_t(first) + count > kMaxObjects)
                MV_PDF_RAISE(pdfErrSyntax, "Bad Index in XRef stream");
            entries += count;
        }
        // Every section is counted before any entry is stored, so the loop below cannot run past
        // the data. An Index of 0 5 20 3 with 4-byte entries needs 32 bytes; surplus data is
        // ignored.
        if (entries * entrySize > int64_t(data.size()))
            MV_PDF_RAISE(pdfErrSyntax, "XRef stream data too short");

        const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
        for (const auto& [first, count] : sections) {
            if (mTable.GetCount() < first + count)
                mTable.SetCount(first + count);
            // The data pointer advances in the loop header, so an entry skipped with continue is
            // still stepped over.
            for (int32_t i = 0; i < count; ++i, bytes += entrySize) {
                uint64_t field[3] = {1, 0, 0};  // an absent type field means type 1
                const uint8_t* p = bytes;
                for (int k = 0; k < 3; ++k) {
                    if (widths[k] == 0)
                        continue;
                    // Fields are stored with the high byte first: the bytes 1 and 44 give 1 * 256
                    // + 44 = 300.
                    uint64_t v = 0;
                    for (int b = 0; b < widths[k]; ++b)
                        v = (v << 8) | *p++;
                    field[k] = v;
                }
                PDFObjEntry& entry = mTable.At(first + i);
                // An entry of unknown type leaves its slot empty, so an older section may still
                // fill it.
                if (entry.flags & kPDFEntryInUse || field[0] > 2)
                    continue;
                if (field[0] == 2) {
                    // For a compressed object the first value is the number of the object stream
                    // that holds it, and offset takes the index within that stream, not a file
                    // position. The mask clears the top bit so that the signed value cannot be
                    // negative.
                    entry.objectStream = int32_t(field[1]);
                    entry.offset = int64_t(field[2] & 0x7FFFFFFFFFFFFFFFull);
                    entry.generation = 0;
                    entry.flags = kPDFEntryInUse | kPDFEntryInFile;
                } else {
                    entry.offset = int64_t(field[1] & 0x7FFFFFFFFFFFFFFFull);
                    entry.generation = int32_t(field[2]);
                    entry.flags = kPDFEntryInUse | (field[0] == 0 ? kPDFEntryFree : kPDFEntryInFile);
                }
            }
        }
        if (hybrid)
            return;
        // The stream's dictionary doubles as the trailer, so the document values come from it in
        // the newest section.
        if (mXRefNesting == 0)
            TakeTrailerValues(dict);
        const PDFObj prev = dict.GetDictEntry(pdfName_Prev);
        if (prev.GetRawKind() != pdfInt)
            return;
        const int64_t offset = prev.GetInt64();
        Visit(mSections, offset);
        stream->Seek(offset, MvStream::kFromStart);
        if (!ReadObjectHeader(this, stream))
            MV_PDF_RAISE(pdfErrSyntax, "Indirect object expected at position pointed to by Prev");
        ++mXRefNesting;
    }
}

// Parses object stream n as a whole and stores those of its objects that the table places there.
// Once this succeeds, a flag makes later calls return at once. Encountering the stream again while
// it is still being read is an error.
void PDFDoc::LoadObjectStream(int32_t n)
{
    const PDFObjEntry& entry = mTable.AtConst(n);
    if (entry.flags & kPDFEntryStreamLoaded)
        return;
    // An object stream is an object of its own in the file, never inside another one.
    if (entry.objectStream > 0 || !(entry.flags & kPDFEntryInFile) || (entry.flags & kPDFEntryFree))
        MV_PDF_RAISE(pdfErrSyntax, "Invalid ObjStm");
    if (entry.flags & kPDFEntryLoading)
        MV_PDF_RAISE(pdfErrSyntax, MvString::Format("Object stream %d needs itself while it is read", n));
    PDFObjEntry& writable = mTable.At(n);
    const PDFObj stream = GetObject(n);
    // From here on, a request for the same stream, for instance through a reference to an object
    // inside it, stops at the loading test above instead of recursing without end.
    writable.flags |= kPDFEntryLoading;
    try {
        if (stream.GetRawKind() != pdfStream || !stream.GetStreamDict().GetDictEntry(pdfName_Type).IsName(pdfName_ObjStm))
            MV_PDF_RAISE(pdfErrSyntax, "Type is not ObjStm");
        const int32_t count = stream.GetDictEntryOfKind(pdfName_N, pdfInt).GetInt();
        const int32_t first = stream.GetDictEntryOfKind(pdfName_First, pdfInt).GetInt();
        if (count < 0 || first < 0 || count > kMaxObjects)
            MV_PDF_RAISE(pdfErrSyntax, "Invalid ObjStm");
        MvObjectPtr<MvSeekableStream> data;
        data.Adopt(new MvSeekableStream);
        data->SetStream(stream.OpenStreamData(1, 0), true);
        // The stream opens with pairs of object number and offset, and the values follow. All
        // pairs are read first, because the values can be reached only after the last of them.
        std::vector<std::pair<int32_t, int64_t>> pairs;
        for (int32_t j = 0; j < count; ++j) {
            PDFObj number;
            PDFObj offset;
            ReadObject(number, data.Get(), true);
            ReadObject(offset, data.Get(), true);
            if (number.GetRawKind() != pdfInt || offset.GetRawKind() != pdfInt)
                MV_PDF_RAISE(pdfErrExpectedNumber, "pdfErrExpectedNumber");
            pairs.emplace_back(number.GetInt(), offset.GetInt64());
        }
        for (const auto& [number, offset] : pairs) {
            // Offsets count from First, and the stream is only moved forward. With First 20 and
            // offsets 0 and 15, the second value starts at 35; if the first one ended at 33, two
            // bytes are skipped. Data that ends before the value is an error.
            while (data->Tell() < first + offset) {
                char skip = 0;
                int64_t got = 0;
                data->Read(&skip, 1, &got);
                if (got < 1)
                    MV_PDF_RAISE(pdfErrSyntax, "Invalid ObjStm");
            }
            PDFObj value;
            ReadObject(value, data.Get(), true);
            // Only objects the table places here, and never over a value handed out.
            if (number <= 0 || number >= mTable.GetCount())
                continue;
            // The stream may hold an outdated copy of an object that a newer section places
            // elsewhere; comparing the stream number keeps that copy out.
            const PDFObjEntry& target = mTable.AtConst(number);
            if ((target.flags & kPDFEntryInFile) && target.objectStream == n && !(target.flags & kPDFEntryLoaded)
                && !(target.flags & kPDFEntryFree))
                SetObject(value, number, 0);
        }
    } catch (...) {
        // Without this reset, a later attempt would report that the stream needs itself instead of
        // the real error. Objects stored before the failure stay in the table.
        writable.flags &= ~kPDFEntryLoading;
        throw;
    }
    writable.flags = (writable.flags & ~kPDFEntryLoading) | kPDFEntryStreamLoaded;
}
