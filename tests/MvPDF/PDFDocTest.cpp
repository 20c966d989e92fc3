/*
 * Tests how a document keeps its object table, loads objects from its input on demand, and copies
 * or opens their stream data. FileDoc turns a piece of PDF text into a document by registering the
 * offsets of the headers it finds; an object is read when it is first asked for, and from then on
 * its body is shared. The tests follow that path through good input, misplaced headers, bad Length
 * values and excessive nesting, and check the entry flags that tell whether a read is tried again.
 * The last ones cover stream data in outside files and the document's folder.
 */
#include "MvPDF/PDFDoc.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "../Mvio/MvioTestStreams.h"
#include "MvPDF/PDFComplexObject.h"
#include "Mvio/MvFile.h"
#include "PDFTestSupport.h"

namespace {

// Registers object n as stored in the file at offset.
void DefineInFile(PDFDoc* doc, int32_t n, int64_t offset)
{
    // Loaded is left out of the flags, so the next GetObject has to read at the offset. The flags
    // are assigned, not added, which also clears whatever state the entry had.
    PDFObjEntry& e = doc->EntryAt(n);
    e.flags = kPDFEntryInUse | kPDFEntryInFile;
    e.offset = offset;
}

// Mode 0 yields the bytes as stored and mode 1 the decoded ones, as the external file test shows
// with "48656c6c6f>" against "Hello". Adopt takes over the reference that OpenStreamData returns.
std::string StreamBytes(const PDFObj& stream, int mode)
{
    MvObjectPtr<MvStream> data;
    data.Adopt(stream.OpenStreamData(mode, 0));
    return ReadAll(data.Get());
}

// A document whose input is text, with objects registered at the offsets of their
// "n 0 obj" headers.
struct FileDoc : PDFTestDoc {
    explicit FileDoc(const std::string& text)
    {
        MvObjectPtr<MvStream> input;
        input.Adopt(PDFMemory(text));
        doc->SetInput(input.Get(), false);
        // Only headers with generation 0 are found, and a reference such as "3 0 R" does not
        // match. For "12 0 obj" at the start, at is 2, start walks back to 0 and object 12 is
        // registered there.
        for (size_t at = text.find(" 0 obj"); at != std::string::npos; at = text.find(" 0 obj", at + 1)) {
            size_t start = at;
            while (start > 0 && text[start - 1] >= '0' && text[start - 1] <= '9')
                --start;
            DefineInFile(doc.Get(), std::stoi(text.substr(start, at - start)), int64_t(start));
        }
    }
};

}  // namespace

TEST(PDFDoc, FreshDocument)
{
    PDFTestDoc doc;
    // The one entry is number 0, free with generation 65535, as at the head of a cross-reference
    // table; looking up 5000 must not make the table grow.
    EXPECT_EQ(doc->GetObjectCount(), 1);
    const PDFObjEntry& zero = doc->GetEntry(0);
    EXPECT_EQ(zero.flags, kPDFEntryFree);
    EXPECT_EQ(zero.generation, 65535);
    EXPECT_STREQ(doc->GetVersion(), "1.4");
    EXPECT_EQ(doc->GetRootNumber(), 0);
    EXPECT_EQ(doc->GetRoot().GetRawKind(), pdfNull);
    EXPECT_EQ(doc->GetObject(0).GetRawKind(), pdfNull);
    EXPECT_EQ(doc->GetObject(5000).GetRawKind(), pdfNull);
    EXPECT_EQ(doc->GetObjectCount(), 1);
    EXPECT_MV_ERROR_AT(doc->GetObject(-1), MvErr::IndexError, "BlockArray", 171);
    EXPECT_MV_ERROR_AT(doc->SetObject(PDFObj(7), -1, 0), MvErr::IndexError, "BlockArray", 160);
}

TEST(PDFDoc, SetAndDeleteObjects)
{
    PDFTestDoc doc;
    // Number 0 asks for a new object: it gets the first number after the zero entry, and the
    // generation 9 passed along is not used.
    const PDFObj ref = doc->SetObject(PDFObj(7), 0, 9);
    EXPECT_EQ(ref.GetObjNum(), 1);
    EXPECT_EQ(ref.GetGenNum(), 0);
    EXPECT_EQ(doc->GetObjectCount(), 2);
    EXPECT_EQ(ref.GetInt(), 7);

    const PDFObj far = doc->SetObject(PDFObj(8), 3000, 2);
    EXPECT_EQ(far.GetGenNum(), 2);
    EXPECT_EQ(doc->GetObjectCount(), 3001);
    EXPECT_EQ(doc->GetObject(1500).GetRawKind(), pdfNull);
    EXPECT_EQ(doc->GetEntry(1500).flags, 0u);

    doc->SetRootNumber(3000);
    EXPECT_EQ(doc->GetRoot().GetObjNum(), 3000);
    doc->DeleteObject(far);
    EXPECT_EQ(doc->GetRootNumber(), 0);
    EXPECT_EQ(doc->GetRoot().GetRawKind(), pdfNull);
    EXPECT_EQ(doc->GetObject(3000).GetRawKind(), pdfNull);
    const PDFObjEntry& e = doc->GetEntry(3000);
    EXPECT_TRUE(e.flags & kPDFEntryInUse);
    EXPECT_TRUE(e.flags & kPDFEntryFree);
    EXPECT_FALSE(e.flags & kPDFEntryLoaded);
    EXPECT_EQ(e.generation, 1);
    doc->DeleteObject(PDFObj(5));  // not a reference: nothing
    ref.SetModified(true);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(doc->GetEntry(1).flags & kPDFEntryModified);
}

TEST(PDFDoc, ObjectsLoadOnceFromTheInput)
{
    FileDoc doc("1 0 obj << /A [1 2] >> endobj\n2 0 obj 42 endobj\n");
    const PDFObj first = doc->GetObject(1);
    ASSERT_EQ(first.GetRawKind(), pdfDict);
    EXPECT_TRUE(doc->GetEntry(1).flags & kPDFEntryLoaded);
    doc->GetInput()->Seek(0, MvStream::kFromEnd);
    const PDFObj again = doc->GetObject(1);
    // Equal bodies show that the second call did not parse again; both handles share one
    // dictionary, so the entry set through again is seen through first.
    EXPECT_EQ(again.GetBody(), first.GetBody());
    again.SetDictEntry(pdfName_B, PDFObj(1));
    EXPECT_TRUE(first.HasDictEntry(pdfName_B));
    EXPECT_EQ(PDFObj::MakeRef(doc.Get(), 2, 0).GetInt(), 42);
    EXPECT_EQ(first.GetDocument(), doc.Get());
}

TEST(PDFDoc, ObjectsAtWrongPlacesFailOrReadAsNull)
{
    FileDoc doc("5 0 obj 1 endobj\n9 0 xyz\n");
    DefineInFile(doc.Get(), 6, 0);  // the header there names object 5
    // A header with another number counts as a missing object, not as an error: 6 is marked loaded
    // and stays null, and entry 5 is left for its own read.
    EXPECT_EQ(doc->GetObject(6).GetRawKind(), pdfNull);
    EXPECT_TRUE(doc->GetEntry(6).flags & kPDFEntryLoaded);
    EXPECT_FALSE(doc->GetEntry(5).flags & kPDFEntryLoaded);
    DefineInFile(doc.Get(), 7, 17);  // "9 0 xyz": no "obj" in the third place
    EXPECT_PDF_ERROR(doc->GetObject(7), "11 Expected obj keyword");
    EXPECT_FALSE(doc->GetEntry(7).flags & kPDFEntryLoaded);
    EXPECT_PDF_ERROR(doc->GetObject(7), "11 Expected obj keyword");  // tried again
    DefineInFile(doc.Get(), 8, 100);
    EXPECT_PDF_ERROR(doc->GetObject(8), "21 Unexpected EOF while trying to read an object");
}

TEST(PDFDoc, StreamsNeedAUsableLength)
{
    // Object 1 ends its stream keyword with CR LF and 2 with LF alone; 2 also needs 3 loaded while
    // its own read is under way. In 4 to 6 the Length is missing, negative or refers to the stream
    // itself, and 7 has a Length but no stream keyword, so it stays a dictionary.
    FileDoc doc(
        "1 0 obj << /Length 3 >> stream\r\nabc\nendstream endobj\n"
        "2 0 obj << /Length 3 0 R >> stream\nxyz\nendstream endobj\n"
        "3 0 obj 3 endobj\n"
        "4 0 obj << >> stream\nxyz endstream endobj\n"
        "5 0 obj << /Length -2 >> stream\nxyz endstream endobj\n"
        "6 0 obj << /Length 6 0 R >> stream\nxyz endstream endobj\n"
        "7 0 obj << /Length 1 >> endobj\n");
    const PDFObj one = doc->GetObject(1);
    ASSERT_EQ(one.GetRawKind(), pdfStream);
    EXPECT_EQ(StreamBytes(one, 0), "abc");
    EXPECT_TRUE(one.IsStreamEncoded());
    const PDFObj two = doc->GetObject(2);
    EXPECT_EQ(StreamBytes(two, 1), "xyz");
    EXPECT_PDF_ERROR(doc->GetObject(4), "2 pdfErrExpectedNumber");
    EXPECT_PDF_ERROR(doc->GetObject(5), "2 pdfErrExpectedNumber");
    EXPECT_PDF_ERROR(doc->GetObject(6), "11 Object 6 needs itself while it is read");
    EXPECT_EQ(doc->GetObject(7).GetRawKind(), pdfDict);
}

// A Length past the end of the file would take in what follows the data.
TEST(PDFDoc, StreamLengthPastTheEndIsAnError)
{
    const std::string tail = "xref\n0 1\n0000000000 65535 f \ntrailer << /Size 3 >>\nstartxref\n0\n%%EOF\n";
    FileDoc doc("1 0 obj << /Length 4 >> stream\nabcd\nendstream endobj\n"
                "2 0 obj << /Length 4000 >> stream\nabcd\nendstream endobj\n" + tail);
    EXPECT_EQ(StreamBytes(doc->GetObject(1), 0), "abcd");
    EXPECT_PDF_ERROR(doc->GetObject(2), "11 stream Length 4000 runs past the end of the file");
    // To the last byte exactly is in the file.
    const std::string last = "1 0 obj << /Length 4 >> stream\nabcd";
    FileDoc exact(last);
    EXPECT_EQ(StreamBytes(exact->GetObject(1), 0), "abcd");
    // One byte less leaves 3 bytes for a Length of 4. In the text before, the data ends with the
    // file, which shows that a missing endstream is no error here.
    FileDoc over(last.substr(0, last.size() - 1));
    EXPECT_PDF_ERROR(over->GetObject(1), "11 stream Length 4 runs past the end of the file");
}

TEST(PDFDoc, ChainsOfLengthReferencesAreBounded)
{
    std::string text;
    // Object n can only be finished once n + 1 is read, so asking for object 1 nests one read
    // inside another. The limit is met before the chain ends at object 60, whose Length names an
    // object 61 that is not registered.
    for (int n = 1; n <= 60; ++n)
        text += std::to_string(n) + " 0 obj << /Length " + std::to_string(n + 1) + " 0 R >> stream\nx endstream endobj\n";
    FileDoc doc(text);
    EXPECT_PDF_ERROR(doc->GetObject(1), "11 Objects nested too deeply while reading");
}

TEST(PDFDoc, ReadIndirectObjectWithAnyNumber)
{
    PDFTestDoc doc;
    MvObjectPtr<MvStream> in;
    in.Adopt(PDFMemory("12 3 obj (text) endobj"));
    PDFObj out;
    // With -1 the number comes from the header, and the object is also entered in the table under
    // it, here as 12.
    doc->ReadIndirectObject(out, in.Get(), -1);
    EXPECT_EQ(out.GetStringLength(), 4);
    EXPECT_TRUE(doc->GetEntry(12).flags & kPDFEntryLoaded);
    in.Adopt(PDFMemory("0 0 obj 1 endobj"));
    EXPECT_PDF_ERROR(doc->ReadIndirectObject(out, in.Get(), -1), "11 Bad object number");
    in.Adopt(PDFMemory("1.5 0 obj 1 endobj"));
    EXPECT_PDF_ERROR(doc->ReadIndirectObject(out, in.Get(), -1), "2 pdfErrExpectedNumber");
}

TEST(PDFDoc, DictionaryFollowedByOtherTokenStaysADictionary)
{
    PDFTestDoc doc;
    MvObjectPtr<MvStream> in;
    in.Adopt(PDFMemory("endobj 5"));
    const PDFObj dict = PDFObj::MakeDict(0, true);
    EXPECT_EQ(doc->ReadStreamAfterDict(in.Get(), dict).GetBody(), dict.GetBody());
    EXPECT_EQ(in->Tell(), 7);
    in.Adopt(PDFMemory("5"));
    EXPECT_PDF_ERROR(doc->ReadStreamAfterDict(in.Get(), dict), "11 Unexpected number object");
}

TEST(PDFDoc, NewStreamWithoutLengthGetsTheUnknownMarker)
{
    PDFTestDoc doc;
    MvObjectPtr<MvStream> data;
    data.Adopt(PDFMemory("plain bytes"));
    data->Seek(4, MvStream::kFromStart);
    const PDFObj dict = PDFObj::MakeDict(0, true);
    // Numbers are handed out from the end of the table here, so the count now is the number the
    // new Length object will get.
    const int32_t count = doc->GetObjectCount();
    const PDFObj stream = doc->NewStream(data.Get(), false, 0, false, dict, false);
    EXPECT_EQ(stream.GetDocument(), doc.Get());
    const PDFObj length = dict.GetDictEntry(pdfName_Length);
    ASSERT_TRUE(length.IsRef());
    EXPECT_EQ(length.GetObjNum(), count);
    EXPECT_EQ(length.GetInt(), -1);
    EXPECT_EQ(StreamBytes(stream, 1), "plain bytes");  // the whole source from 0
    EXPECT_EQ(StreamBytes(stream, 0), "plain bytes");
    // Filters are looked up when the data is opened. Adding one to the shared dictionary after the
    // stream was made turns the mode 0 read that just worked into UndefProc.
    dict.SetDictEntry(pdfName_Filter, PDFObj::MakeName(pdfName_FlateDecode, true));
    EXPECT_MV_ERROR(stream.OpenStreamData(0, 0), MvErr::UndefProc);
}

TEST(PDFDoc, CopiesAreDeepForDirectStructure)
{
    PDFTestDoc doc;
    const PDFObj target = doc->SetObject(PDFObj(1), 0, 0);
    PDFObj outer = doc.Parse("<< /C [ << /B 1 >> (s) <6869> ] /R 1 0 R /N /X /P 1.50 >>");
    const PDFObj copy = outer.Duplicate(false, true);
    // Bodies must differ at each level, dictionary, array and inner dictionary, or a change to the
    // copy would reach the original.
    ASSERT_NE(copy.GetBody(), outer.GetBody());
    const PDFObj array = copy.GetDictEntry(pdfName_C);
    ASSERT_NE(array.GetBody(), outer.GetDictEntry(pdfName_C).GetBody());
    const PDFObj inner = array.GetArrayItem(0);
    ASSERT_NE(inner.GetBody(), outer.GetDictEntry(pdfName_C).GetArrayItem(0).GetBody());
    inner.SetDictEntry(pdfName_B, PDFObj(2));
    EXPECT_EQ(outer.GetDictEntry(pdfName_C).GetArrayItem(0).GetDictInt(pdfName_B, 0), 1);
    EXPECT_EQ(array.GetArrayItem(1).IsHexString(), 0);
    EXPECT_EQ(array.GetArrayItem(2).IsHexString(), 1);
    EXPECT_EQ(copy.GetDictEntry(pdfName_P).GetPrecision(), 2);
    // References are not followed: the copy still names object 1, so replacing that object with 5
    // shows through the copy.
    const PDFObj ref = copy.GetDictEntry(pdfName_R);
    EXPECT_EQ(ref.GetObjNum(), target.GetObjNum());
    doc->SetObject(PDFObj(5), target.GetObjNum(), 0);
    EXPECT_EQ(ref.GetInt(), 5);
    EXPECT_EQ(PDFObj(3).Duplicate(false, false).GetInt(), 3);
    EXPECT_MV_ERROR(PDFObj::MakeArray(0).Duplicate(false, true), MvErr::PtrInvalid);
}

TEST(PDFDoc, CopyingIsBoundedInDepth)
{
    PDFTestDoc doc;
    PDFObj deep = doc.Parse(std::string(200, '[') + std::string(200, ']'));
    PDFObj top = PDFObj::MakeArray(0);
    // Without a document Duplicate would fail with PtrInvalid, as in the test before, and the
    // depth check would not be reached.
    top.SetDocument(doc.Get());
    PDFObj cursor = top;
    for (int i = 0; i < 100; ++i) {  // 300 levels in all, built in memory
        PDFObj next = PDFObj::MakeArray(0);
        next.SetDocument(doc.Get());
        cursor.AppendArrayItem(next);
        cursor = next;
    }
    cursor.AppendArrayItem(deep);
    EXPECT_PDF_ERROR(top.Duplicate(false, true), "11 Objects nested too deeply");
    // The 200 parsed levels alone can still be copied, so it is the arrays wrapped around them
    // that pass the limit.
    EXPECT_EQ(deep.Duplicate(false, true).GetRawKind(), pdfArray);
}

TEST(PDFDoc, CopiedStreamsHoldTheirBytesInMemory)
{
    FileDoc doc(
        "1 0 obj << /Length 4 /Filter /FlateDecode >> stream\nWXYZ endstream endobj\n"
        "2 0 obj << /Length 3 0 R >> stream\nabcdef endstream endobj\n"
        "3 0 obj 3 endobj\n");
    const PDFObj one = doc->GetObject(1);
    const int32_t count = doc->GetObjectCount();
    const PDFObj copy = one.Duplicate(false, true);
    EXPECT_EQ(doc->GetObjectCount(), count + 1);  // the -1 marker nothing refers to now
    EXPECT_EQ(copy.GetDictEntry(pdfName_Length).GetRawKind(), pdfInt);
    EXPECT_EQ(copy.GetDictEntry(pdfName_Length).GetInt(), 4);
    EXPECT_TRUE(copy.IsStreamEncoded());
    EXPECT_EQ(StreamBytes(copy, 0), "WXYZ");
    EXPECT_NE(copy.GetStreamDict().GetBody(), one.GetStreamDict().GetBody());

    // Length was the reference 3 0 R in the source; the copy gets a plain integer, so it no longer
    // depends on object 3. Three of the six letters are data.
    const PDFObj copy2 = doc->GetObject(2).Duplicate(false, true);
    EXPECT_EQ(copy2.GetDictEntry(pdfName_Length).GetRawKind(), pdfInt);
    EXPECT_EQ(StreamBytes(copy2, 1), "abc");

    // A stream built in memory without Length: the copy takes every byte.
    MvObjectPtr<MvStream> data;
    data.Adopt(PDFMemory("all of it"));
    PDFObj dict = PDFObj::MakeDict(0, true);
    dict.SetDocument(doc.Get());
    const PDFObj plain = doc->NewStream(data.Get(), false, 0, false, dict, false);
    const PDFObj copy3 = plain.Duplicate(false, true);
    EXPECT_EQ(copy3.GetDictEntry(pdfName_Length).GetRawKind(), pdfInt);
    EXPECT_EQ(copy3.GetDictEntry(pdfName_Length).GetInt(), -1);
    EXPECT_EQ(StreamBytes(copy3, 1), "all of it");
}

TEST(PDFDoc, CloseForgetsTheInputAndTheTable)
{
    FileDoc doc("1 0 obj 1 endobj");
    MvStream* input = doc->GetInput();
    // The extra reference keeps the pointer valid after Close, so that the drop from 2 to 1 can be
    // observed.
    input->AddRef();
    EXPECT_EQ(input->GetRefCount(), 2);
    doc->GetObject(1);
    doc->Close();
    EXPECT_EQ(input->GetRefCount(), 1);
    input->Release();
    EXPECT_EQ(doc->GetObjectCount(), 1);
    EXPECT_EQ(doc->GetObject(1).GetRawKind(), pdfNull);
    EXPECT_EQ(doc->GetEntry(0).generation, 65535);
}

TEST(PDFDoc, ExternalStreamDataOnlyWhenAllowedAndOnlyFromRegularFiles)
{
    MvTempDir dir;
    MvWriteWholeFile(dir.Path() / "ext.hex", "48656c6c6f>");  // "Hello" in ASCIIHex
    std::filesystem::create_directory(dir.Path() / "folder");
    // Following the link leads to an endless device, so a check that accepts anything which opens
    // would never finish reading.
    std::filesystem::create_symlink("/dev/zero", dir.Path() / "zero");
    // The stream carries both forms: three bytes of its own under Filter, and a file name in F
    // with FFilter for the file's content. The result therefore tells which pair was used.
    auto streamText = [](const std::string& path) {
        return "4 0 obj\n<< /Length 3 /F (" + path + ") /FFilter /AHx /Filter /FlateDecode >>\nstream\nown\nendstream\n";
    };
    {
        FileDoc doc(streamText("ext.hex"));
        doc->SetFolder((dir.Path().string() + "/").c_str());
        const PDFObj stream = doc->GetObject(4);
        // Off by default: the stream's own bytes, under its own Filter.
        EXPECT_FALSE(doc->GetExternalStreamsAllowed());
        EXPECT_EQ(StreamBytes(stream, 0), "own");
        doc->SetExternalStreamsAllowed(true);
        EXPECT_EQ(StreamBytes(stream, 1), "Hello");  // FFilter, not Filter
        EXPECT_EQ(StreamBytes(stream, 0), "48656c6c6f>");
    }
    {
        const std::string absolute = dir.File("ext.hex");
        FileDoc doc(streamText(absolute));  // no folder needed for an absolute path
        doc->SetExternalStreamsAllowed(true);
        EXPECT_EQ(StreamBytes(doc->GetObject(4), 1), "Hello");
    }
    struct Refused {
        std::string path;
        bool folder;
        std::string message;
    } refused[] = {
        {"http://example.invalid/ext.hex", true, "10 External stream file: URLs are not read: http://example.invalid/ext.hex"},
        {"file:ext.hex", true, "10 External stream file: URLs are not read: file:ext.hex"},
        {"ext.hex", false, "10 External stream file: relative path without a document folder: ext.hex"},
        {"folder", true, "10 External stream file: no regular file: " + dir.File("folder")},
        {"zero", true, "10 External stream file: no regular file: " + dir.File("zero")},
        {"missing", true, "10 External stream file: no regular file: " + dir.File("missing")},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.path);
        FileDoc doc(streamText(r.path));
        if (r.folder)
            doc->SetFolder((dir.Path().string() + "/").c_str());
        doc->SetExternalStreamsAllowed(true);
        EXPECT_PDF_ERROR(StreamBytes(doc->GetObject(4), 1), r.message.c_str());
    }
}

TEST(PDFDoc, OpeningAFileKnowsItsFolder)
{
    PDFTestModules modules;
    MvObjectPtr<PDFDoc> doc;
    doc.Adopt(new PDFDoc);
    MvString folder;
    // A document made in memory has no folder; Open derives it from the file path and keeps the
    // trailing slash.
    EXPECT_FALSE(doc->GetFolder(folder));
    const std::string path = std::string(MV_PDF_TEST_DATA) + "/plain.pdf";
    doc->Open(new MvFile(MvFileSpec(path.c_str()), MvFile::kModeRead), true);
    ASSERT_TRUE(doc->GetFolder(folder));
    EXPECT_STREQ(folder, (std::string(MV_PDF_TEST_DATA) + "/").c_str());
}
