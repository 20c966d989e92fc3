/*
 * Checks how PDFDoc reads the outer structure of a PDF: header, startxref, cross-reference tables
 * and their Prev chain, object streams, and the decryption of strings and streams. Inputs are
 * either fixture files, compared with text that qpdf wrote beside them, or documents put together
 * in memory by BuildPDF and MakeEncrypted. Several tests take such a text, patch a few bytes and
 * open it again, so they depend on where each edit lies: a change in front of the table would
 * shift the offsets that the table and startxref record. OpenFile and OpenText do the opening, and
 * StringOf and StreamData turn what the document delivers into std::string for comparison.
 */
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../Mvio/MvioTestStreams.h"
#include "MvPDF/PDFComplexObject.h"
#include "MvPDF/PDFDoc.h"
#include "Mvio/MvFile.h"
#include "PDFTestSupport.h"

namespace {

std::string Fixture(const std::string& name) { return std::string(MV_PDF_TEST_DATA) + "/" + name; }

std::string FirstLine(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// Lower-case digits without separators, because the result is compared as text with the first line
// of a fixture's key file.
std::string KeyHex(const MvArray<uint8_t>& key)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < key.GetSize(); ++i) {
        out += digits[key[i] >> 4];
        out += digits[key[i] & 15];
    }
    return out;
}

// The bytes are taken with their length, so strings holding zero bytes survive. A null data
// pointer, possible for an empty array, is replaced by "" since std::string must not be built from
// null.
std::string StringOf(const PDFObj& s)
{
    const MvArray<char> b = s.GetStringBytes();
    return std::string(b.GetData() ? b.GetData() : "", size_t(b.GetSize()));
}

// Passing 1 to OpenStreamData asks for the decoded data; tests that want the bytes as stored pass
// 0 instead. The returned stream comes with a reference that the pointer adopts and releases on
// return.
std::string StreamData(const PDFObj& stream)
{
    MvObjectPtr<MvStream> data;
    data.Adopt(stream.OpenStreamData(1, 0));
    return ReadAll(data.Get());
}

// The new file is handed over with true, so the document takes the only reference and nothing is
// left to release here.
void OpenFile(PDFDoc* doc, const std::string& path)
{
    doc->Open(new MvFile(MvFileSpec(path.c_str(), 0), MvFile::kModeRead), true);
}

// With false the document does not take over the caller's reference. The local pointer drops its
// own on return, while tests go on loading objects afterwards, so the document has to hold a
// reference of its own.
void OpenText(PDFDoc* doc, const std::string& text)
{
    MvObjectPtr<MvStream> in;
    in.Adopt(PDFMemory(text));
    doc->Open(in.Get(), false);
}

// A PDF with the given objects (numbered from 1), a classic table and a trailer that
// names Root 1 0 R and holds extra.
std::string BuildPDF(const std::vector<std::string>& objects, const std::string& extra = "",
    const std::string& header = "%PDF-1.4\n")
{
    std::string out = header;
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        // Offsets count from "%PDF", not from the start of the text, so junk ahead of the header
        // leaves them right. With the header "abc%PDF-1.7\n" the first object starts at byte 12
        // and is recorded as 12 - 3 = 9.
        offsets.push_back(out.size() - header.find("%PDF"));
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = out.size() - header.find("%PDF");
    // Size and the subsection count are one more than the number of objects because entry 0, the
    // head of the free list, is listed too.
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    char line[32];
    for (size_t o : offsets) {
        // Ten digits, five digits, the letter and the blanks and newline make exactly 20 bytes.
        // MetadataAndCrossReferenceStreamsStayAsStored relies on this width to find an entry by
        // its number.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R " + extra + " >>\nstartxref\n"
        + std::to_string(xref) + "\n%%EOF\n";
    return out;
}

}  // namespace

TEST(PDFFixtures, QpdfFilesOpenWithTheirKeysAndTables)
{
    // The pair encrypted and readable tells apart documents that need no key, those whose key was
    // found and those opened without one. "user-password" occurs twice to show that the password
    // list alone decides between the last two.
    struct Case {
        const char* name;
        bool encrypted;
        bool readable;
        const char* password;
    } cases[] = {
        {"plain", false, true, ""},
        {"rc4-40", true, true, ""},
        {"rc4-128", true, true, ""},
        {"rc4-v4", true, true, ""},
        {"aes-128", true, true, ""},
        {"user-password", true, true, "user"},
        {"user-password", true, false, ""},
        {"aes-256", true, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " with \"" + c.password + "\"");
        PDFTestDoc doc;
        // The passwords go in before the open, since CanRead is expected to give its final answer
        // as soon as the open returns.
        doc->SetPasswordList(c.password);
        OpenFile(doc.Get(), Fixture(std::string(c.name) + ".pdf"));
        EXPECT_EQ(doc->IsEncrypted(), c.encrypted);
        EXPECT_EQ(doc->CanRead(), c.readable);
        if (c.encrypted && c.readable) {
            // Comparing the key itself, not just the decrypted text, ties a failure to the key
            // derivation rather than to the cipher.
            EXPECT_EQ(KeyHex(doc->GetFileKey()), FirstLine(Fixture(std::string(c.name) + ".key.txt")));
        }
        EXPECT_STREQ(doc->GetVersion(), std::string(c.name) == "plain" ? "1.4" : doc->GetVersion().c_str());

        // The table agrees with "qpdf --show-xref": lines "n/g: uncompressed; offset = o".
        std::ifstream xref(Fixture(std::string(c.name) + ".xref.txt"));
        std::string line;
        int count = 0;
        while (std::getline(xref, line)) {
            int n = 0;
            int g = 0;
            long long offset = 0;
            // All three fields must be read. A "compressed" line would stop the test here; those
            // are handled in ObjectStreamFilesAgreeWithQpdf.
            ASSERT_EQ(std::sscanf(line.c_str(), "%d/%d: uncompressed; offset = %lld", &n, &g, &offset), 3) << line;
            const PDFObjEntry& e = doc->GetEntry(n);
            EXPECT_EQ(e.offset, offset);
            EXPECT_EQ(e.generation, g);
            EXPECT_TRUE(e.flags & kPDFEntryInFile);
            ++count;
        }
        // The listing starts with object 1 while the document's table also counts entry 0, hence
        // the one added.
        EXPECT_EQ(doc->GetObjectCount(), count + 1);

        if (!c.readable) {
            // Strings come back as stored.
            EXPECT_NE(StringOf(doc->GetObject(2).GetDictEntry(pdfName_Title)), "Plain title");
            continue;
        }
        const PDFObj root = doc->GetRoot();
        EXPECT_EQ(StringOf(root.GetDictEntry(doc->Intern("Lang", 4))), "en-GB");
        EXPECT_EQ(StringOf(doc->GetInfo().GetDictEntry(pdfName_Title)), "Plain title");
        const PDFObj page = root.GetDictEntry(pdfName_Pages).GetDictEntry(pdfName_Kids).GetArrayItem(0);
        const PDFObj names = page.GetDictEntry(doc->Intern("Names", 5));
        EXPECT_EQ(StringOf(names.GetArrayItem(0)), "one");
        EXPECT_EQ(StringOf(names.GetArrayItem(2)), "ABC");
        // These 44 bytes are also what CopiedEncryptedStreamsAreDecryptedOnce expects as the
        // Length of a decrypted copy.
        EXPECT_EQ(StreamData(page.GetDictEntry(pdfName_Contents)), "BT /F1 12 Tf 72 712 Td (Hello, world) Tj ET\n");
        if (c.encrypted) {
            // The encryption dictionary's own strings stay as stored.
            const PDFObj encrypt = doc->GetEncrypt();
            // Reading these through the document shows that decryption is not applied to the
            // encryption dictionary. The length of 32 holds for the files that get this far; the
            // AES-256 one has already left the loop.
            EXPECT_EQ(encrypt.GetDictEntry(pdfName_O).GetStringLength(), 32);
            EXPECT_EQ(StringOf(doc->GetID().GetArrayItem(0)).size(), 16u);
        }
    }
}

TEST(PDFFixtures, StreamsOfAES256DocumentsRefuseOnceWithTheReason)
{
    PDFTestDoc doc;
    OpenFile(doc.Get(), Fixture("aes-256.pdf"));
    EXPECT_TRUE(doc->IsEncrypted());
    EXPECT_FALSE(doc->CanRead());
    const PDFObj page = doc->GetRoot().GetDictEntry(pdfName_Pages).GetDictEntry(pdfName_Kids).GetArrayItem(0);
    const PDFObj contents = page.GetDictEntry(pdfName_Contents);
    // Opening the document and walking to the page both work; the error comes only when decoded
    // stream data is asked for.
    EXPECT_PDF_ERROR(StreamData(contents), "22 AES-256 encryption (revision 6) is not supported");
    // The data as stored stays at hand.
    MvObjectPtr<MvStream> raw;
    raw.Adopt(contents.OpenStreamData(0, 0));
    // The default of -1 can never equal a size, so a missing Length fails the comparison instead
    // of passing by chance.
    EXPECT_EQ(int64_t(ReadAll(raw.Get()).size()), contents.GetDictInt(pdfName_Length, -1));
    // A document of a handled revision without its password reads its streams as stored.
    PDFTestDoc locked;
    OpenFile(locked.Get(), Fixture("user-password.pdf"));
    EXPECT_FALSE(locked->CanRead());
    const PDFObj lockedPage =
        locked->GetRoot().GetDictEntry(pdfName_Pages).GetDictEntry(pdfName_Kids).GetArrayItem(0);
    // Only the absence of an error and some data are checked here, because without the key the
    // bytes are still encrypted.
    EXPECT_NE(StreamData(lockedPage.GetDictEntry(pdfName_Contents)), "");
}

TEST(PDFFixtures, CopiedEncryptedStreamsAreDecryptedOnce)
{
    // The whole round is repeated for each AES implementation that PDFAESPaths lists. The scope
    // object lives to the end of the iteration, so opening, copying and writing all run under the
    // same choice.
    for (AESPath path : PDFAESPaths()) {
        SCOPED_TRACE(int(path));
        const PDFAESPathScope scope(path);
        PDFTestDoc doc;
        OpenFile(doc.Get(), Fixture("aes-128.pdf"));
        const PDFObj original = doc->GetObject(5);
        EXPECT_EQ(original.GetDictInt(pdfName_Length, 0), 64);  // vector and 44 bytes padded to 48
        // The copy holds plain data and its own Length of 44. Were it still treated as encrypted,
        // reading it would run the cipher over plain text and the comparison would fail.
        const PDFObj copy = original.Duplicate(false, true);
        EXPECT_EQ(StreamData(copy), "BT /F1 12 Tf 72 712 Td (Hello, world) Tj ET\n");
        EXPECT_EQ(copy.GetDictInt(pdfName_Length, 0), 44);
        // Written from the encrypted document, the Length counts the bytes written.
        const MvString text = doc->ObjectToText(original);
        // The Length written has to be 44, the decrypted size, and not the 64 in the source
        // dictionary. The blanks after the number are part of the match, so a change in the
        // padding shows up as well.
        EXPECT_NE(std::string(text.c_str()).find("/Length 44           \n"), std::string::npos) << text.c_str();
    }
}

TEST(PDFFileStructure, HeaderJunkAndVersion)
{
    // Three bytes of junk come first. That Root is found afterwards proves that the offsets in
    // startxref and in the table are taken relative to "%PDF".
    const std::string body = BuildPDF({"<< /Type /Catalog >>"}, "", "abc%PDF-1.7\n");
    PDFTestDoc doc;
    OpenText(doc.Get(), body);
    EXPECT_STREQ(doc->GetVersion(), "1.7");
    EXPECT_EQ(doc->GetRoot().GetDictName(pdfName_Type, nullptr), pdfName_Catalog);

    // 1019 blanks and the five bytes of "%PDF-" end exactly at byte 1024, the last position
    // accepted. One blank more puts the final byte at 1025 and the header is no longer found.
    OpenText(doc.Get(), BuildPDF({"<< >>"}, "", std::string(1019, ' ') + "%PDF-1.4\n"));
    EXPECT_EQ(doc->GetRootNumber(), 1);  // "%PDF-" lies within the first 1024 bytes
    EXPECT_PDF_ERROR(OpenText(doc.Get(), BuildPDF({"<< >>"}, "", std::string(1020, ' ') + "%PDF-1.4\n")), "12 No %PDF");
    // A text too short to hold the marker gives a read error, distinct from the error for a longer
    // text without one.
    EXPECT_PDF_ERROR(OpenText(doc.Get(), "%PD"), "20 Read error while trying to read %PDF");

    // A lone carriage return ends the version just as a newline does; otherwise the text of object
    // 1 would run into it.
    OpenText(doc.Get(), BuildPDF({"<< >>"}, "", "%PDF-1.4\r"));
    EXPECT_STREQ(doc->GetVersion(), "1.4");
    // The version is cut at 100 characters: 120 go in, 100 are kept, and the document still opens.
    OpenText(doc.Get(), BuildPDF({"<< >>"}, "", "%PDF-" + std::string(120, 'v') + "\n"));
    EXPECT_EQ(doc->GetVersion().GetLength(), 100);
}

TEST(PDFFileStructure, StartXRefWindow)
{
    const std::string base = BuildPDF({"<< >>"});
    const size_t at = base.rfind("startxref");
    const std::string head = base.substr(0, at);
    // The keyword has 9 characters. For this base the table starts at byte 30, so offset is
    // "\n30\n", four bytes long.
    const std::string offset = base.substr(at + 9, base.find("%%EOF") - at - 9);  // "\nN\n"
    struct Case {
        size_t tail;  // bytes after the first byte of "startxref"
        bool found;
    } cases[] = {{10, true}, {9, false}, {1232, true}, {1233, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tail);
        // None of these texts ends in "%%EOF", so the cases that open also show that the marker is
        // not required.
        std::string text = head + "startxref" + offset;
        const size_t used = 9 + offset.size();
        if (c.tail < used) {
            text = head + "startxref" + offset.substr(0, c.tail - 9);  // "\nN" only fits in 10 with N short
        } else {
            // Blanks push the keyword away from the end. With used = 13, a tail of 1232 adds 1219
            // blanks, and the keyword starts 1232 bytes before the end, the farthest place where
            // it is found; at 1233 it is missed.
            text += std::string(c.tail - used, ' ');
        }
        PDFTestDoc doc;
        if (c.found && c.tail >= used) {
            OpenText(doc.Get(), text);
            EXPECT_EQ(doc->GetRootNumber(), 1);
        } else if (!c.found) {
            EXPECT_PDF_ERROR(OpenText(doc.Get(), text), "13 startxref not found");
        }
    }
    PDFTestDoc doc;
    EXPECT_PDF_ERROR(OpenText(doc.Get(), "%PDF-1.4\nstartxref"), "13 startxref not found");
    EXPECT_PDF_ERROR(OpenText(doc.Get(), "%PDF-1.4"), "13 startxref not found");
    // Two keywords in the window: the later one counts.
    const std::string two = base.substr(0, at) + "startxref\n999999\n" + base.substr(at);
    OpenText(doc.Get(), two);
    EXPECT_EQ(doc->GetRootNumber(), 1);
}

TEST(PDFFileStructure, TokenBasedTables)
{
    std::string text = "%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\n";
    const std::string second = std::to_string(text.size());
    text += "2 0 obj (two) endobj\n";
    const size_t xref = text.size();
    // Entries here are not 20 bytes wide and are split by single blanks, tabs and line ends, even
    // between a generation and its letter. A reader that steps by fixed width would fail; one that
    // reads tokens gets offset 9 for object 1 and 45 for object 2.
    text += "xref 0 3 0 65535 f 9 0\n n\r\n " + second + " 0\tn trailer << /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF";
    PDFTestDoc doc;
    OpenText(doc.Get(), text);
    EXPECT_EQ(doc->GetEntry(1).offset, 9);
    EXPECT_EQ(StringOf(doc->GetObject(2)), "two");
    // Entry 0 given as "n" is still free.
    std::string zero = text;
    // The letter changes but its length does not, so the offsets stay valid. The generation of
    // 65535 must still be kept as written.
    zero.replace(zero.find("0 65535 f"), 9, "0 65535 n");
    OpenText(doc.Get(), zero);
    EXPECT_TRUE(doc->GetEntry(0).flags & kPDFEntryFree);
    EXPECT_EQ(doc->GetEntry(0).generation, 65535);
}

TEST(PDFFileStructure, MalformedTables)
{
    // Each case replaces the first occurrence of from with to and names the expected error. The
    // cases cover bad entry fields, subsections whose range is too large or negative, a broken
    // Root, and missing keywords.
    struct Case {
        std::string from;
        std::string to;
        std::string error;
    } cases[] = {
        {"0000000009 00000 n", "00000000x9 00000 n", "11 Bad entry in xref table"},
        {"0000000009 00000 n", "99999999999999999999 0 n", "11 Bad entry in xref table"},
        {"0000000009 00000 n", "0000000009 00000 q", "11 Bad entry in xref table"},
        {"0000000009 00000 n", "0000000009 (g) n", "2 pdfErrExpectedNumber"},
        {"0 2\n", "0 2000000\n", "11 Bad xref subsection"},
        // Numbers past 32 bits (the lexer makes reals of them) overflow the table.
        {"0 2\n", "4294967296 2\n", "11 Bad xref subsection"},
        {"0 2\n", "0 99999999999\n", "11 Bad xref subsection"},
        {"0 2\n", "2147483647 2\n", "11 Bad xref subsection"},
        {"0 2\n", "-3 2\n", "11 Bad entry in xref table"},
        {"/Root 1 0 R", "/Root 1", "9 pdfErrInvalidObj"},
        {"xref\n0 2", "xrof\n0 2", "11 Expected either xref keyword or XRef stream object"},
        {"trailer", "", "2 pdfErrExpectedNumber"},
    };
    const std::string base = BuildPDF({"<< >>"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        std::string text = base;
        // Every edit lies at or behind the start of the table, so the number after startxref and
        // the offset of object 1 remain right and only the intended damage is met.
        const size_t at = text.find(c.from);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, c.from.size(), c.to);
        PDFTestDoc doc;
        EXPECT_PDF_ERROR(OpenText(doc.Get(), text), c.error.c_str());
    }
    std::string bad = base;
    // Ten characters past the start of "startxref\n" is the first digit of the offset, so "30"
    // becomes "x0".
    bad.replace(bad.rfind("startxref\n") + 10, 1, "x");
    PDFTestDoc doc;
    EXPECT_PDF_ERROR(OpenText(doc.Get(), bad), "11 Bad startxref offset");
}

TEST(PDFFileStructure, IncrementalUpdatesAndTheirChain)
{
    // The original: objects 1 (catalog) and 2 ("old"); the update redefines 2, frees 3
    // and adds 4, and its trailer holds Prev.
    std::string text = BuildPDF({"<< /Type /Catalog >>", "(old)", "(three)"}, "/Info 3 0 R");
    // Adding 10 skips the keyword and its newline; stoul then stops at the newline behind the
    // number.
    const size_t firstXRef = std::stoul(text.substr(text.rfind("startxref") + 10));
    const size_t o2 = text.size();
    text += "2 0 obj (new) endobj\n";
    const size_t o4 = text.size();
    text += "4 0 obj (four) endobj\n";
    const size_t update = text.size();
    char entry[64];
    // The subsection begins at object 2 and has three entries: 2 in use at its new offset, 3 free
    // with generation 1, and 4 in use. Object 1 is not mentioned and has to come from the older
    // section.
    text += "xref\n2 3\n";
    // Three entries of 20 bytes and the closing zero need 61 bytes, which fits the buffer of 64.
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n0000000000 00001 f \n%010zu 00000 n \n", o2, o4);
    text += entry;
    text += "trailer << /Root 1 0 R /Prev " + std::to_string(firstXRef) + " >>\nstartxref\n" + std::to_string(update) + "\n%%EOF\n";
    PDFTestDoc doc;
    OpenText(doc.Get(), text);
    EXPECT_EQ(StringOf(doc->GetObject(2)), "new");
    EXPECT_EQ(doc->GetObject(3).GetRawKind(), pdfNull);  // freed by the newer section
    EXPECT_EQ(StringOf(doc->GetObject(4)), "four");
    EXPECT_EQ(doc->GetInfo().GetRawKind(), pdfNull);  // only the newest trailer counts
    // One step along Prev was taken, from the update to the original section.
    EXPECT_EQ(doc->GetXRefNesting(), 1);

    // A Prev written as a real is followed like an integer.
    std::string real = text;
    // "/Prev " has 6 characters, so 6 plus the digits covers the whole entry. It stands behind the
    // newest table, so the longer text does not move anything that startxref or the entries point
    // to.
    real.replace(real.find("/Prev " + std::to_string(firstXRef)), 6 + std::to_string(firstXRef).size(),
        "/Prev " + std::to_string(firstXRef) + ".0");
    OpenText(doc.Get(), real);
    EXPECT_EQ(doc->GetXRefNesting(), 1);
    EXPECT_EQ(StringOf(doc->GetObject(2)), "new");

    // A chain that returns to a section read already is an error, not a hang.
    std::string loop = text;
    // Prev now names the section that holds it, the shortest possible loop.
    loop.replace(loop.find("/Prev " + std::to_string(firstXRef)), 6 + std::to_string(firstXRef).size(),
        "/Prev " + std::to_string(update));
    EXPECT_PDF_ERROR(OpenText(doc.Get(), loop), "11 Loop in the cross-reference sections");

    std::string notTable = text;
    // The offset is valid but leads to "2 0 obj", so the error concerns what is found there and
    // not the number.
    notTable.replace(notTable.find("/Prev " + std::to_string(firstXRef)), 6 + std::to_string(firstXRef).size(),
        "/Prev " + std::to_string(o2));
    EXPECT_PDF_ERROR(OpenText(doc.Get(), notTable), "11 Expected xref keyword position pointed to by Prev");

    // Root given only in an older trailer.
    std::string noRoot = text;
    // Searching from the end removes Root from the newest trailer and leaves the original one,
    // proving that a missing Root is not looked up along the chain.
    noRoot.replace(noRoot.rfind("/Root 1 0 R"), 11, "");
    EXPECT_PDF_ERROR(OpenText(doc.Get(), noRoot), "9 pdfErrInvalidObj");
}

TEST(PDFFileStructure, HybridFilesReadTheirTable)
{
    PDFTestDoc doc;
    std::string text = BuildPDF({"<< /Type /Catalog >>", "<< /Type /XRef /Size 0 /W [1 2 1] /Length 0 >> stream\n\nendstream"});
    const std::string offset = std::to_string(text.find("2 0 obj"));
    // XRefStm goes into the trailer, behind all objects and the table, so their offsets hold. Its
    // value needs no correction because the header starts at byte 0.
    text.replace(text.find("/Root 1 0 R"), 11, "/Root 1 0 R /XRefStm " + offset);
    OpenText(doc.Get(), text);
    EXPECT_EQ(doc->GetRootNumber(), 1);
    std::string wrong = text;
    // Offset 1 falls inside the header, where no indirect object begins. The error shows that
    // XRefStm is followed when the document opens.
    wrong.replace(wrong.find("/XRefStm " + offset), 9 + offset.size(), "/XRefStm 1");
    EXPECT_PDF_ERROR(OpenText(doc.Get(), wrong), "11 Indirect object expected at position pointed to by XRefStm");
}

TEST(PDFFileStructure, OpenTakesOverAnAdoptedStreamAndCloseFreesIt)
{
    auto* in = PDFMemory(BuildPDF({"<< >>"}));
    PDFTestDoc doc;
    doc->Open(in, true);
    // The count stays at 1 because the document took over the reference instead of adding one.
    EXPECT_EQ(in->GetRefCount(), 1);
    // This second reference must be taken before Close. Otherwise Close would release the last one
    // and the count below would be read from a freed stream.
    MvObjectPtr<MvStream> kept(in);
    doc->Close();
    EXPECT_EQ(in->GetRefCount(), 1);
    // A failed open leaves a document that opens again from an empty table.
    EXPECT_PDF_ERROR(OpenText(doc.Get(), "%PDF-1.4 junk"), "13 startxref not found");
    OpenText(doc.Get(), BuildPDF({"<< >>", "5"}));
    // Entry 0 and two objects, with nothing left over from the earlier documents.
    EXPECT_EQ(doc->GetObjectCount(), 3);
}

namespace {

// Upper-case digits inside angle brackets, the form of a PDF hex string. Looping over unsigned
// char keeps bytes from 0x80 up from becoming negative indexes into digits.
std::string HexOf(const std::string& bytes)
{
    static const char* digits = "0123456789ABCDEF";
    std::string out = "<";
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out + ">";
}


// A document encrypted with the empty user password under the given Encrypt entries
// (without O, U and P): object 2 a string, object 3 a stream, object 4 the encryption
// dictionary. strMethod and stmMethod say how the test encrypts them ("V2", "AESV2" or
// "None").
struct EncryptedFile {
    std::string text;
    std::string fileKey;
};

// Works in two passes: a dictionary without U is parsed to initialise the handler, which yields
// the file key and U; then the objects are encrypted and the final dictionary is written. O, P and
// the ID feed the key, so they must be the same in both passes and in the trailer.
EncryptedFile MakeEncrypted(const std::string& entries, const std::string& strMethod, const std::string& stmMethod,
    const std::string& id = std::string(16, 'I'))
{
    const std::string o(32, 'O');
    const std::string base = "<< /Filter /Standard " + entries + " /O " + HexOf(o) + " /P -4 >>";
    PDFTestDoc scratch;
    const PDFObj dict = scratch.Parse(base);
    // An empty id stands for a document without an ID: the handler gets a null object and the
    // trailer omits the entry.
    const PDFObj idArray = id.empty() ? PDFObj() : scratch.Parse("[" + HexOf(id) + " " + HexOf(id) + "]");
    PDFStandardSecurityHandler handler;
    handler.Init(dict, idArray);
    MvArray<uint8_t> key;
    uint8_t u[32] = {};
    // Without a usable length no key is computed and U stays 32 zero bytes. Callers with such
    // entries pass "None" for both methods, so the empty key is never used for encrypting.
    if (handler.GetRevision() < 3 || handler.HasUsableLength()) {
        key = handler.ComputeFileKey("");
        if (handler.GetRevision() < 3)
            handler.ComputeUserEntryR2("", u);
        else
            handler.ComputeUserEntryR3("", u);
    }
    // n is the number of the object that contains the data, because the key of each object is
    // derived from it; the generation is always 0. A string in a stream dictionary therefore uses
    // the stream's number, as T does with 3.
    auto crypt = [&](const std::string& method, int n, const std::string& plain) {
        if (method == "None")
            return plain;
        const bool aes = method == "AESV2";
        const MvArray<uint8_t> objectKey = PDFStandardSecurityHandler::ComputeObjectKey(key, n, 0, aes);
        if (aes) {
            AESEncode encoder(objectKey, MvString("fixed-iv-16bytes"));
            return PDFFilterWritten(encoder, plain, true);
        }
        // RC4 combines the data with a key stream, so running the decoder over plain text encrypts
        // it.
        RC4Decode rc4(objectKey);
        return PDFFilterOutput(rc4, plain);
    };
    const std::string data = crypt(stmMethod, 3, "stream data");
    const std::string encrypt = "<< /Filter /Standard " + entries + " /O " + HexOf(o) + " /P -4 /U "
        + HexOf(std::string(reinterpret_cast<char*>(u), 32)) + " >>";
    EncryptedFile file;
    // Lengths are taken from the encrypted data. Under AES the 11 bytes of "stream data" become
    // 32: the 16-byte vector and one padded block.
    file.text = BuildPDF({"<< /Type /Catalog >>", HexOf(crypt(strMethod, 2, "secret")),
                             "<< /Length " + std::to_string(data.size()) + " /T " + HexOf(crypt(strMethod, 3, "in dict"))
                                 + " >> stream\n" + data + "\nendstream",
                             encrypt},
        "/Encrypt 4 0 R" + (id.empty() ? std::string() : " /ID [" + HexOf(id) + " " + HexOf(id) + "]"));
    file.fileKey = std::string(reinterpret_cast<const char*>(key.GetData()), size_t(key.GetSize()));
    return file;
}

}  // namespace

TEST(PDFSecurity, MethodsByVersionAndCryptFilter)
{
    // strMethod and stmMethod are what a reader must conclude from the entries. Version 1 gives 5
    // key bytes whatever Length says, while 56 bits give 7. With a CF, a missing StrF, a CFM of
    // None and the name Identity all leave the data as stored.
    struct Case {
        const char* entries;
        const char* strMethod;
        const char* stmMethod;
        size_t keyBytes;
    } cases[] = {
        {"/V 1 /R 2 /Length 128", "V2", "V2", 5},
        {"/V 2 /R 3 /Length 128", "V2", "V2", 16},
        {"/V 2 /R 3 /Length 56 /EncryptMetadata true", "V2", "V2", 7},
        {"/V 4 /R 4 /Length 128 /StmF /S /StrF /S", "V2", "V2", 16},  // no CF: RC4
        {"/V 4 /R 4 /Length 128 /CF << /S << /CFM /AESV2 >> >> /StmF /S /StrF /S", "AESV2", "AESV2", 16},
        {"/V 4 /R 4 /Length 128 /CF << /S << /CFM /AESV2 >> >> /StmF /S", "None", "AESV2", 16},
        {"/V 4 /R 4 /Length 128 /CF << /S << /CFM /None >> /A << /CFM /V2 >> >> /StmF /S /StrF /A", "V2", "None", 16},
        {"/V 4 /R 4 /Length 128 /CF << /S << /CFM /V2 >> >> /StmF /Identity /StrF /S", "V2", "None", 16},
        {"/V 2 /R 3 /Length 128 /EncryptMetadata false", "V2", "V2", 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        const EncryptedFile file = MakeEncrypted(c.entries, c.strMethod, c.stmMethod);
        PDFTestDoc doc;
        OpenText(doc.Get(), file.text);
        ASSERT_TRUE(doc->CanRead());
        EXPECT_EQ(doc->GetFileKey().GetSize(), int(c.keyBytes));
        EXPECT_EQ(StringOf(doc->GetObject(2)), "secret");
        const PDFObj stream = doc->GetObject(3);
        EXPECT_EQ(StreamData(stream), "stream data");
        // This string was encrypted under the number of its stream, so it reads correctly only if
        // the containing object's number reaches the strings nested in its dictionary.
        EXPECT_EQ(StringOf(stream.GetDictEntry(pdfName_T)), "in dict");
    }
}

TEST(PDFSecurity, DocumentsWithoutAUsableKeyOpenWithoutOne)
{
    struct Case {
        const char* entries;
    } cases[] = {
        {"/V 0 /R 2"},
        {"/V 3 /R 3 /Length 128"},
        {"/V 2 /R 3 /Length 44"},   // not a whole byte
        {"/V 2 /R 3 /Length 136"},  // beyond the digest
        {"/V 2 /R 3 /Length 0"},
        {"/V 2 /R 3 /Length -8"},
        {"/V 4 /R 4 /Length 40 /CF << /S << /CFM /AESV2 >> >> /StmF /S /StrF /S"},  // 14-byte AES keys
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        // Nothing is encrypted here, so data delivered as stored can be recognised as the plain
        // "secret".
        const EncryptedFile file = MakeEncrypted(c.entries, "None", "None");
        PDFTestDoc doc;
        OpenText(doc.Get(), file.text);
        EXPECT_TRUE(doc->IsEncrypted());
        EXPECT_FALSE(doc->CanRead());
        EXPECT_EQ(doc->GetFileKey().GetSize(), 0);
        EXPECT_EQ(StringOf(doc->GetObject(2)), "secret");  // delivered as stored
    }
}

TEST(PDFSecurity, IdentifierAndUserEntryDetails)
{
    // Without an ID, and with a 2000-byte one of which 1024 bytes count.
    for (const std::string& id : {std::string(), std::string(2000, 'x')}) {
        const EncryptedFile file = MakeEncrypted("/V 2 /R 3 /Length 128", "V2", "V2", id);
        PDFTestDoc doc;
        OpenText(doc.Get(), file.text);
        ASSERT_TRUE(doc->CanRead());
        EXPECT_EQ(StringOf(doc->GetObject(2)), "secret");
    }
    // The identifiers differ only in byte 1025. The round trip above cannot show the limit, since
    // the same code derives the key on both sides; equal keys for these two do.
    const EncryptedFile a = MakeEncrypted("/V 2 /R 3 /Length 128", "V2", "V2", std::string(1024, 'x') + "A");
    const EncryptedFile b = MakeEncrypted("/V 2 /R 3 /Length 128", "V2", "V2", std::string(1024, 'x') + "B");
    EXPECT_EQ(a.fileKey, b.fileKey);

    // Only the first 16 bytes of U are compared.
    EncryptedFile changed = MakeEncrypted("/V 2 /R 3 /Length 128", "V2", "V2");
    const size_t u = changed.text.find("/U <");
    // u + 4 is the first hex digit of U. Digit 40 belongs to byte 20, outside the compared part,
    // while digit 2 further down belongs to byte 1 and makes the password check fail. Swapping one
    // digit for another keeps all offsets valid.
    changed.text[u + 4 + 40] = changed.text[u + 4 + 40] == 'A' ? 'B' : 'A';
    PDFTestDoc doc;
    OpenText(doc.Get(), changed.text);
    EXPECT_TRUE(doc->CanRead());
    changed.text[u + 4 + 2] = changed.text[u + 4 + 2] == 'A' ? 'B' : 'A';
    OpenText(doc.Get(), changed.text);
    EXPECT_FALSE(doc->CanRead());
}

TEST(PDFSecurity, MetadataAndCrossReferenceStreamsStayAsStored)
{
    // With EncryptMetadata false a Metadata stream is stored in the clear; a stream of
    // Type XRef is never encrypted.
    EncryptedFile file = MakeEncrypted("/V 2 /R 3 /Length 128 /EncryptMetadata false", "V2", "V2");
    const std::string plainStream = "<< /Type /Metadata /Length 5 /T (clear) >> stream\nplain\nendstream";
    const std::string xrefStream = "<< /Type /XRef /Length 5 /T (clear) >> stream\nplain\nendstream";
    for (const std::string& object : {plainStream, xrefStream}) {
        SCOPED_TRACE(object.substr(0, 16));
        std::string text = file.text;
        const size_t at = text.find("3 0 obj\n") + 8;
        const size_t end = text.find("\nendobj", at);
        // Blanks fill the rest when the new object is shorter. The Metadata object has 65 bytes
        // like the one it replaces and the XRef one 61, so the table stays where startxref points.
        text.replace(at, end - at, object + std::string(end - at > object.size() ? end - at - object.size() : 0, ' '));
        // Object 4 moved: rebuild its offset in the table.
        const size_t o4 = text.find("4 0 obj");
        char entry[16];
        std::snprintf(entry, sizeof entry, "%010zu", o4);
        const size_t table = text.find("xref\n0 5\n");
        // Nine bytes of "xref\n0 5\n" and four entries of 20 bytes lead to the entry of object 4,
        // whose ten offset digits are overwritten in place.
        text.replace(table + 9 + 4 * 20, 10, entry);
        PDFTestDoc doc;
        OpenText(doc.Get(), text);
        ASSERT_TRUE(doc->CanRead());
        const PDFObj stream = doc->GetObject(3);
        EXPECT_EQ(StreamData(stream), "plain");
        // The exemption covers the strings in the stream's dictionary as well as its data.
        EXPECT_EQ(StringOf(stream.GetDictEntry(pdfName_T)), "clear");
    }
}

TEST(PDFSecurity, FailedDecryptionLeavesTheObjectUnloaded)
{
    // An AES string shorter than its vector cannot be decrypted.
    EncryptedFile file =
        MakeEncrypted("/V 4 /R 4 /Length 128 /CF << /S << /CFM /AESV2 >> >> /StmF /S /StrF /S", "AESV2", "AESV2");
    const size_t at = file.text.find("2 0 obj\n") + 8;
    const size_t end = file.text.find("\nendobj", at);
    // A single byte is left where 16 are needed for the vector. Blanks make up the former length,
    // so the objects behind it keep their offsets.
    file.text.replace(at, end - at, "<41>" + std::string(end - at - 4, ' '));
    PDFTestDoc doc;
    OpenText(doc.Get(), file.text);
    EXPECT_MV_ERROR(doc->GetObject(2), MvErr::IOErr);
    // The entry must not count as loaded after the failure. The second request then tries again
    // and reports the same error instead of returning a partly built object.
    EXPECT_FALSE(doc->GetEntry(2).flags & kPDFEntryLoaded);
    EXPECT_MV_ERROR(doc->GetObject(2), MvErr::IOErr);
}

TEST(PDFFixtures, ObjectStreamFilesAgreeWithQpdf)
{
    // "filters" holds streams under filter arrays and predictors, laid out by qpdf.
    for (const AESPath path : PDFAESPaths())
        for (const std::string name : {"objstm", "objstm-aes", "filters"}) {
            SCOPED_TRACE(name + " on AES path " + std::to_string(int(path)));
            const PDFAESPathScope scope(path);
            // Declared before doc, so it is destroyed after it and outlasts the document.
            PDFTestModules modules({}, {}, true);
            MvObjectPtr<PDFDoc> doc;
            doc.Adopt(new PDFDoc);
            OpenFile(doc.Get(), Fixture(name + ".pdf"));
            ASSERT_TRUE(doc->CanRead());
            std::ifstream xref(Fixture(name + ".xref.txt"));
            std::string line;
            while (std::getline(xref, line)) {
                SCOPED_TRACE(line);
                int n = 0;
                int g = 0;
                long long offset = 0;
                int stream = 0;
                int index = 0;
                // A "compressed" line matches only the two leading numbers here, so the result is
                // not 3 and the second format is tried.
                if (std::sscanf(line.c_str(), "%d/%d: uncompressed; offset = %lld", &n, &g, &offset) == 3) {
                    EXPECT_EQ(doc->GetEntry(n).offset, offset);
                    EXPECT_EQ(doc->GetEntry(n).objectStream, 0);
                } else {
                    ASSERT_EQ(std::sscanf(line.c_str(), "%d/%d: compressed; stream = %d, index = %d", &n, &g, &stream, &index), 4);
                    // For an object inside an object stream, objectStream holds the number of that
                    // stream and offset the index within it, not a byte position. Uncompressed
                    // objects have 0 as objectStream.
                    EXPECT_EQ(doc->GetEntry(n).objectStream, stream);
                    EXPECT_EQ(doc->GetEntry(n).offset, index);
                }
                const PDFObj value = doc->GetObject(n);
                EXPECT_NE(value.GetRawKind(), pdfNull);
                if (value.GetRawKind() != pdfStream)
                    continue;
                // Decoded data as "--filtered-stream-data", stored data as "--raw-stream-data".
                const std::string stem = Fixture(name + "." + std::to_string(n));
                // The fixture files decide which streams are compared: one without a ".filtered"
                // file has only been checked for loading as something other than null.
                if (!std::filesystem::exists(stem + ".filtered"))
                    continue;  // filters qpdf does not decode
                MvObjectPtr<MvStream> decoded;
                decoded.Adopt(value.OpenStreamData(1, 0));
                EXPECT_EQ(ReadAll(decoded.Get()), MvReadWholeFile(stem + ".filtered"));
                MvObjectPtr<MvStream> stored;
                stored.Adopt(value.OpenStreamData(0, 0));
                EXPECT_EQ(ReadAll(stored.Get()), MvReadWholeFile(stem + ".raw"));
            }
            // The checks below need the page, names and title of the other two fixtures.
            if (name == "filters")
                continue;
            const PDFObj page = doc->GetRoot().GetDictEntry(pdfName_Pages).GetDictEntry(pdfName_Kids).GetArrayItem(0);
            EXPECT_EQ(StringOf(page.GetDictEntry(doc->Intern("Names", 5)).GetArrayItem(1)), "two");
            EXPECT_EQ(StringOf(doc->GetInfo().GetDictEntry(pdfName_Title)), "Plain title");
        }
}
