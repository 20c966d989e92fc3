/*
 * Builds small PDF files in memory, opens them and checks the entry table and the objects reached
 * through it. XRefFile lays out the objects and records their offsets, a test may then change the
 * entries or the dictionary, and Build encodes the result into the final stream. Objects in an
 * object stream load on demand, so several checks depend on which object was asked for before.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MvPDF/PDFComplexObject.h"
#include "PDFTestSupport.h"

namespace {

struct Entry {
    int type;
    int field2;
    int field3;
};

// Each field is written high byte first in w[k] bytes, and a width of 0 writes nothing. With
// widths 1 2 1 the entry {1, 300, 0} becomes 01 01 2C 00. Widths above 4 would shift an int too
// far.
std::string Bytes(const std::vector<Entry>& entries, const int w[3])
{
    std::string out;
    for (const Entry& e : entries) {
        const int fields[3] = {e.type, e.field2, e.field3};
        for (int k = 0; k < 3; ++k)
            for (int b = w[k] - 1; b >= 0; --b)
                out += char((fields[k] >> (8 * b)) & 0xFF);
    }
    return out;
}

// Catalog 1, object stream 3 holding 2 (pages) and 4 (a string), cross-reference stream 5.
// tweak may change the entries and the dictionary of the cross-reference stream.
struct XRefFile {
    std::string text;
    std::vector<Entry> entries;
    std::string xrefDict;
    size_t xrefOffset = 0;

    explicit XRefFile(int objects = 2)
    {
        text = "%PDF-1.5\n";
        // Offsets are taken just before their object is appended; here it is 9, the length of the
        // header line.
        const size_t o1 = text.size();
        text += "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n";
        const std::string second = "<< /Type /Pages /Count 0 >>";
        // Pairs of object number and offset, counted from First. The pages dictionary has 27 bytes
        // and a blank follows, so object 4 starts at 28 and the header reads "2 0 4 28 ".
        const std::string header = objects == 2 ? "2 0 4 " + std::to_string(second.size() + 1) + " " : "2 0 ";
        const std::string body = objects == 2 ? second + " (four)" : second;
        const std::string data = header + body;
        const size_t o3 = text.size();
        text += "3 0 obj << /Type /ObjStm /N " + std::to_string(objects) + " /First " + std::to_string(header.size())
            + " /Length " + std::to_string(data.size()) + " >> stream\n" + data + "\nendstream endobj\n";
        xrefOffset = text.size();
        // The position in the list is the object number. Type 1 holds a file offset and
        // generation, type 2 the object stream's number and the index inside it. Object 4 keeps
        // its entry even when the stream holds only one object.
        entries = {{0, 0, 255}, {1, int(o1), 0}, {2, 3, 0}, {1, int(o3), 0}, {2, 3, 1}, {1, int(xrefOffset), 0}};
        xrefDict = "/Type /XRef /Size 6 /W [1 2 1] /Root 1 0 R";
    }
    // Encodes the entries at call time, so changes made after construction count. The widths in w
    // must match /W in xrefDict unless a mismatch is wanted.
    std::string Build(const int w[3] = nullptr) const
    {
        static const int standard[3] = {1, 2, 1};
        const std::string data = Bytes(entries, w ? w : standard);
        return text + "5 0 obj << " + xrefDict + " /Length " + std::to_string(data.size()) + " >> stream\n" + data
            + "\nendstream endobj\nstartxref\n" + std::to_string(xrefOffset) + "\n%%EOF\n";
    }
};

void OpenText(PDFDoc* doc, const std::string& text)
{
    MvObjectPtr<MvStream> in;
    in.Adopt(PDFMemory(text));
    doc->Open(in.Get(), false);
}

std::string StringOf(const PDFObj& s)
{
    const MvArray<char> b = s.GetStringBytes();
    // An empty string may have no data pointer, so "" stands in; passing the size keeps zero bytes
    // inside the text.
    return std::string(b.GetData() ? b.GetData() : "", size_t(b.GetSize()));
}

}  // namespace

TEST(PDFXRefStream, EntriesAndObjectStreams)
{
    XRefFile file;
    PDFTestDoc doc;
    OpenText(doc.Get(), file.Build());
    EXPECT_EQ(doc->GetRootNumber(), 1);
    EXPECT_TRUE(doc->GetEntry(0).flags & kPDFEntryFree);
    EXPECT_EQ(doc->GetEntry(0).generation, 255);
    EXPECT_EQ(doc->GetEntry(2).objectStream, 3);
    // For an object in an object stream, offset holds the index within it, here 1 for the second
    // object.
    EXPECT_EQ(doc->GetEntry(4).offset, 1);
    // Following /Pages loads object 2 and with it object stream 3, which the flag check below
    // relies on.
    EXPECT_EQ(doc->GetRoot().GetDictEntry(pdfName_Pages).GetDictName(pdfName_Type, nullptr), pdfName_Pages);
    EXPECT_TRUE(doc->GetEntry(3).flags & kPDFEntryStreamLoaded);
    EXPECT_EQ(StringOf(doc->GetObject(4)), "four");
    EXPECT_TRUE(doc->GetEntry(4).flags & kPDFEntryLoaded);
}

TEST(PDFXRefStream, WidthsIndexAndAbsentFields)
{
    XRefFile file;
    // W [0 3 0]: every entry type 1, generation 0; Index picks the numbers.
    file.entries = {{1, int(file.text.find("1 0 obj")), 0}, {1, int(file.xrefOffset), 0}};
    // Index holds pairs of first number and count: one entry from 1 and one from 5. The data is
    // two entries of 3 bytes, and object 2 is left without flags.
    file.xrefDict = "/Type /XRef /Size 6 /W [0 3 0] /Index [1 1 5 1] /Root 1 0 R";
    const int w[3] = {0, 3, 0};
    PDFTestDoc doc;
    OpenText(doc.Get(), file.Build(w));
    EXPECT_TRUE(doc->GetEntry(1).flags & kPDFEntryInFile);
    EXPECT_EQ(doc->GetEntry(2).flags, 0u);
    EXPECT_TRUE(doc->GetEntry(5).flags & kPDFEntryInFile);
    EXPECT_EQ(doc->GetObject(1).GetDictName(pdfName_Type, nullptr), pdfName_Catalog);
}

// Size 60 asks for 240 bytes where the six entries give 24. Prev 0 lands on the header comment,
// after which the catalog is read instead of a cross-reference stream. Prev 12 falls inside "1 0
// obj", which starts at 9, so no object number is found there.
TEST(PDFXRefStream, HostileStreamsFail)
{
    struct Case {
        std::string dict;
        std::string error;
    } cases[] = {
        {"/Type /XRef /Size 60 /W [1 2 1] /Root 1 0 R", "11 XRef stream data too short"},
        {"/Type /XRef /Size 6 /W [1 9 1] /Root 1 0 R", "11 Bad W in XRef stream"},
        {"/Type /XRef /Size 6 /W [1 2] /Root 1 0 R", "11 Bad W in XRef stream"},
        {"/Type /XRef /Size 6 /W [1 2 1] /Index [0 6 7] /Root 1 0 R", "11 Bad Index in XRef stream"},
        {"/Type /XRef /Size 6 /W [1 2 1] /Index [-1 6] /Root 1 0 R", "11 Bad Index in XRef stream"},
        {"/Type /XRef /Size 6 /Root 1 0 R", "10 Entry \"W\" not found or null - expected: array"},
        {"/Type /ObjStm /Size 6 /W [1 2 1] /Root 1 0 R", "11 XRef stream expected"},
        {"/Type /XRef /Size 6 /W [1 2 1] /Root 1 0 R /Filter /JBIG2Decode", "17 Filter not available: JBIG2Decode"},
        {"/Type /XRef /Size 6 /W [1 2 1] /Root 1 0 R /Prev 0", "11 XRef stream expected"},
        {"/Type /XRef /Size 6 /W [1 2 1] /Root 1 0 R /Prev 12", "11 Indirect object expected at position pointed to by Prev"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dict);
        XRefFile file;
        // Only the dictionary changes; the data keeps widths 1 2 1, so what is declared and what
        // is stored can disagree.
        file.xrefDict = c.dict;
        PDFTestDoc doc;
        EXPECT_PDF_ERROR(OpenText(doc.Get(), file.Build()), c.error.c_str());
    }
    XRefFile loop;
    // Prev names the section's own offset. That offset stays right because the dictionary comes
    // after it in the file.
    loop.xrefDict = "/Type /XRef /Size 6 /W [1 2 1] /Root 1 0 R /Prev " + std::to_string(loop.xrefOffset);
    PDFTestDoc doc;
    EXPECT_PDF_ERROR(OpenText(doc.Get(), loop.Build()), "11 Loop in the cross-reference sections");
}

TEST(PDFXRefStream, ObjectStreamEdges)
{
    // An entry the object stream does not hold reads as null, without loading it again.
    XRefFile one(1);
    PDFTestDoc doc;
    OpenText(doc.Get(), one.Build());
    // Entry 4 points to index 1 of a stream whose N is 1, so the value is null and not an error.
    EXPECT_EQ(doc->GetObject(4).GetRawKind(), pdfNull);
    EXPECT_TRUE(doc->GetEntry(3).flags & kPDFEntryStreamLoaded);
    EXPECT_EQ(doc->GetObject(2).GetDictName(pdfName_Type, nullptr), pdfName_Pages);

    // An object stream inside an object stream, or naming itself.
    XRefFile nested;
    // Object 3 is now said to lie inside object stream 3, so loading it would need itself.
    nested.entries[3] = {2, 3, 0};
    OpenText(doc.Get(), nested.Build());
    EXPECT_PDF_ERROR(doc->GetObject(2), "11 Invalid ObjStm");
    // Asked again to show that the first failure leaves no state that would change the answer.
    EXPECT_PDF_ERROR(doc->GetObject(2), "11 Invalid ObjStm");

    // A value handed out is never replaced by a later load.
    XRefFile kept;
    OpenText(doc.Get(), kept.Build());
    const PDFObj mine = PDFObj::MakeString({'x'});
    doc->SetObject(mine, 4, 0);
    // Loading object 2 reads the stream that also holds "(four)" for object 4, which is already
    // set.
    doc->GetObject(2);
    // Comparing bodies tests that it is the same object, not just an equal string.
    EXPECT_EQ(doc->GetObject(4).GetBody(), mine.GetBody());
}

TEST(PDFXRefStream, HybridFilesFillWhatTheTableLeaves)
{
    XRefFile file;
    std::string text = file.text;
    // A table naming only objects 0, 1 and 3, and a stream for the rest (with a Prev
    // that a hybrid supplement ignores).
    const std::string data = Bytes({{0, 0, 255}, {1, 0, 0}, {2, 3, 0}, {1, 0, 0}, {2, 3, 1}}, std::vector<int>{1, 2, 1}.data());
    // The stream gives offset 0 for objects 1 and 3, which is wrong on purpose: the file reads
    // properly only if the table's entries win.
    const size_t xs = text.size();
    text += "5 0 obj << /Type /XRef /Size 5 /W [1 2 1] /Prev 999999 /Length " + std::to_string(data.size())
        + " >> stream\n" + data + "\nendstream endobj\n";
    const size_t table = text.size();
    char line[64];
    // The first section covers objects 0 and 1. Each entry must be exactly 20 bytes, which is why
    // a blank stands before the newline.
    text += "xref\n0 2\n0000000000 65535 f \n";
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", text.find("1 0 obj"));
    text += line;
    // A new section starting at 3 leaves object 2 out, so its entry has to come from the stream.
    text += "3 1\n";
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", text.find("3 0 obj"));
    text += line;
    // startxref leads to the table, and only XRefStm leads on to the stream.
    text += "trailer << /Size 6 /Root 1 0 R /XRefStm " + std::to_string(xs) + " >>\nstartxref\n" + std::to_string(table)
        + "\n%%EOF\n";
    PDFTestDoc doc;
    OpenText(doc.Get(), text);
    EXPECT_EQ(doc->GetEntry(2).objectStream, 3);
    EXPECT_EQ(doc->GetEntry(1).offset, int64_t(text.find("1 0 obj")));  // the table's entry holds
    // Needs both sources: the stream places object 4 in object 3, and the table gives the offset
    // of object 3.
    EXPECT_EQ(StringOf(doc->GetObject(4)), "four");
}
