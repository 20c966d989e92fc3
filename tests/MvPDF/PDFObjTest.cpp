/*
 * Checks PDFObj, a small value made of a flags word and a 64-bit payload, first as a plain scalar
 * and then as a handle on a shared body such as an array, dictionary or string. Tests that need
 * references, parsing or interned names go through a PDFTestDoc, while the others build their
 * values directly in memory. Errors are compared by number and message, and in some places by the
 * file and line they carry. Entries can be set through const objects, because const covers the
 * handle and not the body behind it.
 */
#include "MvPDF/PDFObj.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "MvPDF/PDFComplexObject.h"
#include "MvPDF/PDFTools.h"
#include "PDFTestSupport.h"

namespace {

// The length comes from the string and not from a terminator, so zero bytes inside a test string
// are kept.
MvArray<char> Bytes(const std::string& s)
{
    MvArray<char> a(int(s.size()));
    for (size_t i = 0; i < s.size(); ++i)
        a[int(i)] = s[i];
    return a;
}

// Each call makes a new body, so two strings with equal text still differ for SamePayload.
PDFObj StringOf(const std::string& s) { return PDFObj::MakeString(Bytes(s)); }

}  // namespace

// The kind sits in the flags from bit 16 up, so true, of kind 3, gives 3 << 16 = 0x30000. Bit 21
// records that a name was made with its solidus, which separates /Type from a bare keyword.
TEST(PDFObj, LayoutOfScalars)
{
    const PDFObj t(true);
    EXPECT_EQ(t.GetFlags(), 0x30000u);
    EXPECT_EQ(t.GetPayload(), 1u);
    const PDFObj minus(-1);
    EXPECT_EQ(minus.GetPayload(), ~uint64_t(0));
    EXPECT_EQ(minus.GetInt64(), -1);
    EXPECT_EQ(PDFObj(int64_t(1) << 40).GetInt64(), int64_t(1) << 40);
    EXPECT_EQ(PDFObj(2.5).GetRawKind(), pdfReal);
    EXPECT_EQ(PDFObj().GetFlags(), 0u);
    EXPECT_EQ(PDFObj::GetNull().GetRawKind(), pdfNull);
    const PDFObj name = PDFObj::MakeName(pdfName_Type, true);
    EXPECT_EQ(name.GetFlags(), (4u << 16) | (1u << 21));
    EXPECT_EQ(PDFObj::MakeName(pdfName_obj, false).GetFlags(), 4u << 16);
    EXPECT_PDF_ERROR(PDFObj::MakeName(nullptr, true), "15 pdfErrBadParm");
    // The generation lives in the low 16 bits of the flags: 65537 wraps to 1, and with kind 15 the
    // word is 0xF0001. It is read back as a signed number, so 65535 comes out as -1.
    const PDFObj ref = PDFObj::MakeRef(nullptr, 12, 65537);
    EXPECT_EQ(ref.GetFlags(), 0xF0001u);
    EXPECT_EQ(ref.GetObjNum(), 12);
    EXPECT_EQ(ref.GetGenNum(), 1);
    EXPECT_EQ(PDFObj::MakeRef(nullptr, 1, 65535).GetGenNum(), -1);
    EXPECT_PDF_ERROR(PDFObj(3).GetObjNum(), "9 pdfErrInvalidObj");
    EXPECT_PDF_ERROR(PDFObj(3).GetGenNum(), "9 pdfErrInvalidObj");
}

// One half is added and the sum is cut toward zero, which is not symmetric for negative values:
// 2.5 gives 3, but -2.6 + 0.5 = -2.1 gives -2. A sum that does not fit the result type, or a NaN,
// gives the smallest value of that type, so 3e9 is INT32_MIN from GetInt and still exact from
// GetInt64.
TEST(PDFObj, IntegerGettersRoundRealsByAddingOneHalf)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double x;
        int32_t i32;
        int64_t i64;
    } cases[] = {
        {2.5, 3, 3},
        {2.49, 2, 2},
        {-0.4, 0, 0},
        {-2.5, -2, -2},
        {-2.6, -2, -2},
        {2147483646.6, 2147483647, 2147483647},
        {3e9, INT32_MIN, 3000000000},
        {-3e9, INT32_MIN, -2999999999},
        {1e300, INT32_MIN, INT64_MIN},
        {-1e300, INT32_MIN, INT64_MIN},
        {nan, INT32_MIN, INT64_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(PDFObj(c.x).GetInt(), c.i32);
        EXPECT_EQ(PDFObj(c.x).GetInt64(), c.i64);
    }
    EXPECT_EQ(PDFObj(7).GetReal(), 7.0);
    // A wide integer is cut here, while a real out of range gives INT32_MIN above.
    EXPECT_EQ(PDFObj(int64_t(1) << 33).GetInt(), 0);  // the low 32 bits
    EXPECT_PDF_ERROR(PDFObj::MakeName(pdfName_Type, true).GetInt(), "2 pdfErrExpectedNumber");
    EXPECT_PDF_ERROR(PDFObj(1).GetBool(), "1 pdfErrExpectedBoolean");
    EXPECT_PDF_ERROR(PDFObj(1).GetName(), "3 pdfErrExpectedName");
    EXPECT_PDF_ERROR(PDFObj(true).GetReal(), "2 pdfErrExpectedNumber");
}

TEST(PDFObj, SetRealKeepsPrecisionOnlyForTheSameValue)
{
    // The stored precision is the number of decimals plus one, so that 0 can mean that none is
    // recorded. Two decimals therefore read back as 3.
    PDFObj r = PDFObj::MakeReal(2.25, 2);
    EXPECT_EQ(r.GetPrecision(), 3);
    r.SetReal(2.25);
    EXPECT_EQ(r.GetPrecision(), 3);
    // A different value drops the precision, since the old count of decimals described the old
    // number.
    r.SetReal(2.0);
    EXPECT_EQ(r.GetPrecision(), 0);
    EXPECT_EQ(r.GetReal(), 2.0);
    PDFObj i(1);
    i.SetInt(int64_t(5) << 35);
    EXPECT_EQ(i.GetInt64(), int64_t(5) << 35);
    // The setters keep the kind of the object: an integer refuses SetReal and a real refuses
    // SetInt, although the getters convert between the two.
    EXPECT_PDF_ERROR(i.SetReal(1.0), "2 pdfErrExpectedNumber");
    EXPECT_PDF_ERROR(r.SetInt(1), "2 pdfErrExpectedNumber");
}

// Equality here is looser than identity of kind and bits. Integer 1 matches true, reals compare as
// numbers (so the two zeros match and NaN does not match itself), and a null argument matches the
// integer 5. References with the same object number match even when their generations differ.
TEST(PDFObj, SamePayloadComparesAsTheOtherKindReads)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(PDFObj(1).SamePayload(PDFObj(true)));
    EXPECT_TRUE(PDFObj(0.0).SamePayload(PDFObj(-0.0)));
    EXPECT_FALSE(PDFObj(nan).SamePayload(PDFObj(nan)));
    EXPECT_TRUE(PDFObj(5).SamePayload(PDFObj()));
    EXPECT_TRUE(PDFObj::MakeRef(nullptr, 4, 1).SamePayload(PDFObj::MakeRef(nullptr, 4, 2)));
    EXPECT_FALSE(PDFObj(4).SamePayload(PDFObj(5)));
    // Strings compare by body: a copy shares it and matches, while a second string with the same
    // text does not.
    const PDFObj s = StringOf("x");
    EXPECT_TRUE(PDFObj(s).SamePayload(s));
    EXPECT_FALSE(StringOf("x").SamePayload(s));
}

TEST(PDFObj, KindNamesAndErrorMessages)
{
    EXPECT_STREQ(PDFObj::KindName(9), "?");
    EXPECT_STREQ(PDFObj::KindName(15), "ref");
    EXPECT_STREQ(PDFObj::KindName(6), "dict");
    // With an empty message the text is the bare number, without a trailing space.
    EXPECT_PDF_ERROR(ThrowPDFError(11, "", nullptr, 0), "11");
    EXPECT_PDF_ERROR(ThrowPDFError(11, "Unexpected R", nullptr, 0), "11 Unexpected R");
    try {
        ThrowPDFError(2, "x", "Source/MvPDF/PDFObj", 7);
    } catch (const MvError& e) {
        EXPECT_EQ(e.GetFlags(), kMvErrNoStackTrace);
        EXPECT_EQ(e.GetLine(), 7);
    }
}

// The place an error reports is part of the expected result, so a case fails when its file or line
// changes even if the error itself stays the same. The parser cases expect the places of GetInt
// and GetName, because the checks on a reference's numbers and on a dictionary key are made by
// those getters.
TEST(PDFObj, ValueChecksReportTheirOwnPlaceWhereverTheyAreMade)
{
    PDFTestDoc doc;
    PDFObj text = StringOf("x");
    struct Case {
        const char* what;
        std::function<void()> body;
        const char* file;
        int line;
    } cases[] = {
        {"GetBool", [&] { text.GetBool(); }, "PDFObj", 248},
        {"GetInt", [&] { text.GetInt(); }, "PDFObj", 264},
        {"GetInt64", [&] { text.GetInt64(); }, "PDFObj", 279},
        {"GetReal", [&] { text.GetReal(); }, "PDFObj", 294},
        {"SetInt", [&] { PDFObj::MakeReal(1.0, 1).SetInt(2); }, "PDFObj", 301},
        {"SetReal", [&] { text.SetReal(2.0); }, "PDFObj", 317},
        {"GetName", [&] { text.GetName(); }, "PDFObj", 343},
        {"GetObjNum", [&] { text.GetObjNum(); }, "PDFObj", 351},
        {"GetGenNum", [&] { text.GetGenNum(); }, "PDFObj", 358},
        {"MakeName", [&] { PDFObj::MakeName(nullptr, false); }, "PDFObj", 1134},
        {"WriteStreamData", [&] { text.WriteStreamData(nullptr, false, 0); }, "PDFObj", 767},
        // The same checks made by the parser, the cross-reference reader and the tools.
        {"parser R", [&] { doc.Parse("[(a) 0 R]"); }, "PDFObj", 264},
        {"parser key", [&] { doc.Parse("<< (a) 1 >>"); }, "PDFObj", 343},
        {"colour space", [&] { PDFTools::GetComponentCount(doc.Parse("/Foo")); }, "PDFTools", 754},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.body();
            // Reached when the body did not throw; the failure is recorded and the remaining cases
            // still run.
            ADD_FAILURE() << "no error";
        } catch (const MvError& e) {
            EXPECT_EQ(e.GetCode(), MvErr::PDFError);
            EXPECT_STREQ(e.GetFile(), c.file);
            EXPECT_EQ(e.GetLine(), c.line);
        }
    }
}

TEST(PDFObj, CopiesShareTheBodyAndCountIt)
{
    PDFObj a = PDFObj::MakeArray(0);
    // GetBody lends the pointer without adding to the count, which stays at 1. The pointer is
    // valid while some PDFObj holds the body.
    PDFComplexObject* body = a.GetBody();
    EXPECT_EQ(body->GetRefCount(), 1);
    {
        PDFObj b = a;
        EXPECT_EQ(body->GetRefCount(), 2);
        b.AppendArrayItem(PDFObj(1));
        EXPECT_EQ(a.GetArraySize(), 1);  // shared, not copied on write
    }
    EXPECT_EQ(body->GetRefCount(), 1);
    // Assigning an object to itself must not give up the last count before taking the new one, or
    // the body would be gone.
    PDFObj& alias = a;
    a = alias;
    EXPECT_EQ(body->GetRefCount(), 1);
    PDFObj c(3);
    c = a;
    EXPECT_EQ(body->GetRefCount(), 2);
    // Overwriting a handle with a scalar gives its count back, just as leaving the scope did for
    // b.
    c = PDFObj(true);
    EXPECT_EQ(body->GetRefCount(), 1);
}

TEST(PDFObj, GetAsResolvesOneStepAndLendsStreamDictionaries)
{
    PDFTestDoc doc;
    const PDFObj dict = PDFObj::MakeDict(0, true);
    dict.SetDictEntry(pdfName_Length, PDFObj(3));
    MvObjectPtr<MvStream> data;
    data.Adopt(PDFMemory("abc"));
    const PDFObj stream = doc->NewStream(data.Get(), false, 0, false, dict, false);
    // The stream lends the very dictionary it was made with, so the bodies are identical and a
    // change through one is seen through the other. The reverse does not hold: a dictionary is no
    // stream.
    EXPECT_EQ(stream.GetAs(pdfDict).GetBody(), dict.GetBody());
    EXPECT_EQ(stream.GetDictEntry(pdfName_Length).GetInt(), 3);
    EXPECT_PDF_ERROR(dict.GetAs(pdfStream), "6 expected stream, not dict");
    EXPECT_PDF_ERROR(PDFObj(1).GetAs(pdfDict), "4 expected dict, not int");

    const PDFObj array = PDFObj::MakeArray(0);
    // Object number 0 asks for a fresh number, and the returned reference carries it.
    const PDFObj ref = doc->SetObject(array, 0, 0);
    EXPECT_EQ(ref.GetAs(pdfArray).GetBody(), array.GetBody());
    EXPECT_EQ(ref.GetKind(), pdfArray);

    // A reference to a reference to an integer: the getters follow, GetKind stops.
    const PDFObj toInt = doc->SetObject(PDFObj(42), 0, 0);
    const PDFObj toRef = doc->SetObject(toInt, 0, 0);
    EXPECT_EQ(toRef.GetInt(), 42);
    // GetKind looks one step ahead and finds the second reference there, while GetInt goes on to
    // the 42.
    EXPECT_EQ(toRef.GetKind(), pdfRef);
    EXPECT_FALSE(toRef.IsNull());
    // A number the document does not hold reads as null, but a reference without a document cannot
    // be looked up at all and is an error.
    EXPECT_TRUE(PDFObj::MakeRef(doc.Get(), 999, 0).IsNull());
    EXPECT_MV_ERROR(PDFObj::MakeRef(nullptr, 1, 0).GetInt(), MvErr::PtrInvalid);

    // A loop of references ends in an error, not a hang.
    const PDFObj selfRef = PDFObj::MakeRef(doc.Get(), doc->GetObjectCount(), 0);
    doc->SetObject(selfRef, selfRef.GetObjNum(), 0);
    EXPECT_PDF_ERROR(selfRef.GetInt(), "11 Reference chain too long");
}

// Names match by address and not by letters, so a local array spelling Type is a different name.
// Text has to be interned before such a comparison can succeed.
TEST(PDFObj, IsNameComparesPointers)
{
    const char text[] = "Type";
    EXPECT_FALSE(PDFObj::MakeName(text, true).IsName(pdfName_Type));
    EXPECT_TRUE(PDFObj::MakeName(pdfName_Type, true).IsName(pdfName_Type));
    EXPECT_TRUE(PDFObj(7).IsInt(7));
    // The kind must match too: 7.0 is not the integer 7, although GetInt would return 7 for it.
    EXPECT_FALSE(PDFObj(7.0).IsInt(7));
    EXPECT_TRUE(PDFObj(false).IsBool(false));
}

TEST(PDFAccessors, DictionaryEntriesAndTheirErrors)
{
    const PDFObj d = PDFObj::MakeDict(0, true);
    d.SetDictEntry(pdfName_Length, PDFObj(2.6));
    EXPECT_TRUE(d.GetDictEntry(pdfName_Type).IsNull());
    // An absent entry and one of the wrong kind share error number 10 and differ in the message.
    EXPECT_PDF_ERROR(d.GetDictEntryOfKind(pdfName_Type, pdfInt), "10 Entry \"Type\" not found or null - expected: int");
    EXPECT_PDF_ERROR(d.GetDictEntryOfKind(pdfName_Length, pdfInt), "10 Entry \"Length\" has type real - expected: int");
    // GetDictInt converts where GetDictEntryOfKind is strict: 2.6 + 0.5 = 3.1 is cut to 3. The
    // default is for a missing entry and does not hide one of the wrong kind, as GetDictBool shows
    // below.
    EXPECT_EQ(d.GetDictInt(pdfName_Length, 0), 3);
    EXPECT_EQ(d.GetDictInt(pdfName_Size, 9), 9);
    EXPECT_EQ(d.GetDictName(pdfName_Type, pdfName_XRef), pdfName_XRef);
    EXPECT_PDF_ERROR(d.GetDictBool(pdfName_Length, true), "1 pdfErrExpectedBoolean");
    EXPECT_PDF_ERROR(d.GetArraySize(), "5 expected array, not dict");
    EXPECT_PDF_ERROR(PDFObj(1).GetDictSize(), "4 expected dict, not int");
    EXPECT_MV_ERROR(d.GetDictKey(1), MvErr::IndexError);
    EXPECT_MV_ERROR(d.GetDictValue(-1), MvErr::IndexError);

    d.SetDictEntry(pdfName_Type, PDFObj());  // null on an absent key: nothing
    EXPECT_EQ(d.GetDictSize(), 1);
    // Setting null on a present key removes the entry, so the removal below finds nothing and is
    // harmless.
    d.SetDictEntry(pdfName_Length, PDFObj());
    EXPECT_FALSE(d.HasDictEntry(pdfName_Length));
    d.RemoveDictEntry(pdfName_Length);
    EXPECT_EQ(d.GetDictSize(), 0);
}

// SetDictEntry drops a direct null but stores a reference that leads to null, as it looks at the
// value without resolving it. HasDictEntry therefore says yes while the typed getter, which does
// resolve, falls back to its default. Both defaults are tried to show that the result comes from
// there.
TEST(PDFAccessors, ReferencesToNullInsideDictionaries)
{
    PDFTestDoc doc;
    PDFObj d = PDFObj::MakeDict(0, true);
    d.SetDocument(doc.Get());
    const PDFObj nullRef = PDFObj::MakeRef(doc.Get(), 77, 0);
    d.SetDictEntry(pdfName_Encrypt, nullRef);
    EXPECT_TRUE(d.HasDictEntry(pdfName_Encrypt));
    EXPECT_TRUE(d.GetDictBool(pdfName_Encrypt, true));
    EXPECT_FALSE(d.GetDictBool(pdfName_Encrypt, false));
}

TEST(PDFAccessors, KeysMustBelongToTheValuesDocument)
{
    PDFTestDoc a;
    PDFTestDoc b;
    const PDFObj d = a.Parse("<< /Foo 1 /Type /X >>");
    // Each document interns its own copy of a name, so these two are different pointers with equal
    // text. Predefined names such as pdfName_Type work with any document.
    const PDFName fooOfA = a->Intern("Foo", 3);
    const PDFName fooOfB = b->Intern("Foo", 3);
    EXPECT_EQ(d.GetDictInt(fooOfA, 0), 1);
    EXPECT_EQ(d.GetDictEntry(pdfName_Type).GetName(), a->Intern("X", 1));
    EXPECT_MV_ERROR_AT(d.GetDictEntry(fooOfB), MvErr::GeneralErr, "PDFDoc", 2984);
    EXPECT_MV_ERROR(d.SetDictEntry(fooOfB, PDFObj(2)), MvErr::GeneralErr);
    const PDFObj memory = PDFObj::MakeDict(0, true);  // no document: no check
    memory.SetDictEntry(fooOfB, PDFObj(1));
    EXPECT_TRUE(memory.HasDictEntry(fooOfB));
}

TEST(PDFAccessors, ArraysGrowWithNulls)
{
    const PDFObj a = PDFObj::MakeArray(0);
    // Writing past the end fills the gap with nulls: index 2 in an empty array makes three items.
    // Reads outside the array give null, but a negative index is an error when writing.
    a.SetArrayItem(2, PDFObj(5));
    EXPECT_EQ(a.GetArraySize(), 3);
    EXPECT_TRUE(a.GetArrayItem(0).IsNull());
    EXPECT_TRUE(a.GetArrayItem(-1).IsNull());
    EXPECT_TRUE(a.GetArrayItem(3).IsNull());
    EXPECT_EQ(a.GetArrayItem(2).GetInt(), 5);
    EXPECT_MV_ERROR(a.SetArrayItem(-1, PDFObj(1)), MvErr::IndexError);
}

TEST(PDFAccessors, StringBytesAreSharedCopyOnWrite)
{
    const PDFObj s = StringOf("abc");
    MvArray<char> bytes = s.GetStringBytes();
    // The write makes bytes separate from the string, which changes only when the array is handed
    // back through SetStringBytes.
    bytes[0] = 'X';
    EXPECT_EQ(s.GetStringBytes()[0], 'a');
    s.SetStringBytes(bytes);
    EXPECT_EQ(s.GetStringBytes()[0], 'X');
    EXPECT_EQ(s.GetStringLength(), 3);
    EXPECT_EQ(s.IsHexString(), 0);
    s.SetHexString(1);
    EXPECT_EQ(s.IsHexString(), 1);
    EXPECT_PDF_ERROR(PDFObj(1).GetStringLength(), "8 expected string, not int");
}

TEST(PDFAccessors, TextStringsDecodeDocEncodingAndUTF16)
{
    using namespace std::string_literals;
    // The s suffix on the literals matters, because a plain literal would end at its first zero
    // byte. A byte order mark counts only when bom is true and more than two bytes are present.
    // Bytes without a character become a question mark, and a zero character ends the text in
    // either encoding. The surrogate pair D83D DE00 combines as 0x10000 + 0x3D * 0x400 + 0x200 =
    // 0x1F600, and a half without its partner becomes U+FFFD.
    struct Case {
        std::string bytes;
        bool bom;
        std::string utf8;
    } cases[] = {
        {"\xFE\xFF\x00\x41"s, true, "A"},
        {"\xFF\xFE\x41\x00"s, true, "A"},
        {"\x80"s, true, "\xE2\x80\xA2"},          // U+2022
        {"\x80"s, false, "\xE2\x80\xA2"},
        {"\xAD"s, true, "?"},
        {"\x7F\x9F"s, true, "??"},
        {"\xA0"s, true, "\xE2\x82\xAC"},          // U+20AC
        {"\x18\x1F"s, true, "\xCB\x98\xCB\x9C"},  // U+02D8 U+02DC
        {"\x16"s, true, "\x17"},
        {"\xE9"s, true, "\xC3\xA9"},
        {"\xFE\x41\x42"s, true, "\xC3\xBE" "AB"},
        {"A\0B"s, true, "A"},
        {"\xFE\xFF\x00\x41"s, false, "\xC3\xBE\xC3\xBF"},
        {"\xFE\xFF\x00\x41\x00\x00\x00\x42"s, true, "A"},
        {"\xFE\xFF\xD8\x3D\xDE\x00"s, true, "\xF0\x9F\x98\x80"},        // a surrogate pair: U+1F600
        {"\xFE\xFF\xD8\x3D\x00\x41"s, true, "\xEF\xBF\xBD" "A"},       // lone high surrogate
        {"\xFE\xFF\xDE\x00"s, true, "\xEF\xBF\xBD"},                   // lone low surrogate
        {"\xFE\xFF\xD8\x3D"s, true, "\xEF\xBF\xBD"},                   // cut after the high half
        {"\xFE\xFF"s, true, "\xC3\xBE\xC3\xBF"},                       // two bytes: no mark
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        const MvString out = [&] {
            MvString text;
            StringOf(c.bytes).GetTextString(text, c.bom);
            return text;
        }();
        // The length is passed explicitly so that a stray zero byte in the output would show as a
        // difference.
        EXPECT_EQ(std::string(out.c_str(), size_t(out.GetLength())), c.utf8);
        EXPECT_EQ(out.CountInvalidUTF8(), 0);
    }
}
