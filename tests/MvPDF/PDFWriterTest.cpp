/*
 * Compares the text written for PDF values with exact expected strings, including blanks, tabs and
 * line ends. Most values are parsed from source first, so the cases show what a read and write
 * changes; others are built directly to reach numbers and streams the table leaves out.
 */
#include <string>

#include <gtest/gtest.h>

#include "MvPDF/PDFComplexObject.h"
#include "PDFTestSupport.h"

namespace {

std::string Text(PDFDoc* doc, const PDFObj& v)
{
    const MvString text = doc->ObjectToText(v);
    return std::string(text.c_str(), size_t(text.GetLength()));
}

}  // namespace

// Trailing zeros go, so 1.50 becomes 1.5. A raw newline in a string is written as an escape, while
// form feed and backspace come out as raw bytes. The last case shows keys starting with _Mv_ or
// Mv_ being left out.
TEST(PDFWriter, ScalarsNamesAndStrings)
{
    PDFTestDoc doc;
    struct Case {
        std::string source;  // parsed, then written
        std::string text;
    } cases[] = {
        {"1.50", "1.5"},
        {"3.", "3"},
        {"0.10", "0.1"},
        {"5.000", "5"},
        {"-.5", "-0.5"},
        {"2.125", "2.125"},
        {"-17", "-17"},
        {"true", "true"},
        {"null", "null"},
        {"/A#20B", "/A#20B"},
        {"/a#23b", "/a#23b"},
        {"/x#28y#29#2f", "/x#28y#29#2f"},
        {"/#c3#a4", "/#c3#a4"},
        {"obj", "obj"},
        {"(a\\000\\(\n)", "(a\\000\\(\\n)"},
        {"(tab\\there\\\\ \\r\\f\\b)", "(tab\\there\\\\ \\r\f\b)"},
        {"<ab01>", "<ab01>"},
        {"[1 2 3]", "[ 1 2 3]"},
        {"[]", "[]"},
        {"[5 0 R]", "[ 5 0 R]"},
        {"<< /A 1 /B [2] >>", "<<\n\t/A 1\n\t/B [ 2]\n>>"},
        {"<< /D << /E 1 >> >>", "<<\n\t/D <<\n\t\t/E 1\n\t>>\n>>"},
        {"<< /_Mv_VALUES 1 /Mv_SKIP 2 /_Mv_PIXMAP 3 >>", "<<\n>>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(Text(doc.Get(), doc.Parse(c.source)), c.text);
    }
    EXPECT_EQ(Text(doc.Get(), PDFObj(0.25)), "0.25");
    EXPECT_EQ(Text(doc.Get(), PDFObj(2.0)), "2");
    EXPECT_EQ(Text(doc.Get(), PDFObj(1234.5)), "1234.5");
    // This is 2 to the power 40, too large for 32 bits, so a narrowed integer would show.
    EXPECT_EQ(Text(doc.Get(), PDFObj(int64_t(1) << 40)), "1099511627776");
    // Given directly, the object is written as its value 7, unlike the reference inside an array
    // above.
    const PDFObj ref = doc->SetObject(PDFObj(7), 5, 0);
    EXPECT_EQ(Text(doc.Get(), ref), "7");
}

TEST(PDFWriter, StreamsFillTheLengthPlaceholder)
{
    PDFTestDoc doc;
    MvObjectPtr<MvStream> data;
    data.Adopt(PDFMemory("twelve bytes"));
    PDFObj dict = PDFObj::MakeDict(0, true);
    dict.SetDocument(doc.Get());
    const PDFObj stream = doc->NewStream(data.Get(), false, 0, false, dict, false);
    const PDFObj copy = stream.Duplicate(false, true);  // Length -1, data in memory
    // The blanks after 12 are left over from the wider space kept for the length.
    EXPECT_EQ(Text(doc.Get(), copy), "<<\n\t/Length 12           \n>>\nstream\r\ntwelve bytes\r\nendstream");

    // The stream shares this dictionary, so the entry set here appears in its text, now without
    // padding.
    dict.SetDictEntry(pdfName_Length, PDFObj(12));
    EXPECT_EQ(Text(doc.Get(), stream), "<<\n\t/Length 12\n>>\nstream\r\ntwelve bytes\r\nendstream");
}
