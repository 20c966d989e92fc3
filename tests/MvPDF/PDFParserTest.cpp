/*
 * Checks how text becomes PDF objects, first token by token through ReadToken and then as whole
 * objects through ReadObject and Parse. Results are turned into short strings by Describe, so most
 * tests are tables of input and expected description. Malformed input has its own tables, which
 * compare the error number and message. Tokens come from in-memory streams, and the document
 * supplies both the reader and the table its names are interned in.
 */
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "MvPDF/PDFComplexObject.h"
#include "MvPDF/PDFParser.h"
#include "PDFTestSupport.h"

using namespace std::string_literals;

namespace {

// A token or object in a short text form: "int 5", "real 1.5/1" (value/decimals),
// "bool true", "name /Type", "key obj", "string (ab)", "hex <6162>", "null",
// "ref 1 2", "array [...]", "dict <<...>>".
std::string Describe(const PDFObj& v)
{
    // The raw kind is used so that a reference is printed as such and not followed to its target.
    switch (v.GetRawKind()) {
    case pdfNull:
        return "null";
    case pdfInt:
        return "int " + std::to_string(v.GetInt64());
    case pdfReal: {
        char buffer[64];
        // Precision holds the decimals plus one, hence the subtraction. Since %g keeps six digits,
        // 2147483648 appears as 2.14748e+09.
        std::snprintf(buffer, sizeof buffer, "real %g/%d", v.GetReal(), v.GetPrecision() - 1);
        return buffer;
    }
    case pdfBool:
        return v.GetBool() ? "bool true" : "bool false";
    case pdfName:
        // Keywords and names share one kind, and the solidus mark alone tells them apart.
        return (v.HasSolidus() ? "name /" : "key ") + std::string(v.GetName());
    case pdfString: {
        const MvArray<char> b = v.GetStringBytes();
        // An empty array may have no data pointer, and a std::string must not be built from null.
        std::string s(b.GetData() ? b.GetData() : "", size_t(b.GetSize()));
        return v.IsHexString() ? "hex (" + s + ")" : "string (" + s + ")";
    }
    case pdfRef:
        return "ref " + std::to_string(v.GetObjNum()) + " " + std::to_string(v.GetGenNum());
    case pdfArray: {
        std::string s = "[";
        for (int i = 0; i < v.GetArraySize(); ++i)
            s += (i ? ", " : "") + Describe(v.GetArrayItem(i));
        return s + "]";
    }
    case pdfDict: {
        std::string s = "<<";
        // Entries come in the dictionary's own order, which can differ from the order in the text:
        // /Type before /Parent prints Parent first.
        for (int i = v.FirstDictIndex(); v.IsDictIndex(i); i = v.NextDictIndex(i))
            s += std::string(" ") + v.GetDictKey(i) + "=" + Describe(v.GetDictValue(i));
        return s + " >>";
    }
    default:
        return "?";
    }
}

// All tokens of text, described, separated by " | ".
std::string Tokens(PDFTestDoc& doc, const std::string& text)
{
    MvObjectPtr<MvStream> in;
    in.Adopt(PDFMemory(text));
    std::string out;
    PDFObj token;
    // Kind 0 accepts any token. With the next argument false, the end of the data returns false
    // and ends the loop instead of throwing.
    while (doc->ReadToken(in.Get(), token, 0, false, false))
        out += (out.empty() ? "" : " | ") + Describe(token);
    return out;
}

}  // namespace

// Integers outside the 32-bit range turn into reals without decimals, and number-like text that
// does not parse, such as 1.5e3, stays a keyword. After # two characters are combined as high * 16
// + low, where one that is no hex digit enters with its character code: in /A#4 x the space gives
// 4 * 16 + 32 = 96, a backquote. A zero byte does not separate tokens but cuts the text of the one
// it is in, so the 2 after it is lost.
TEST(PDFLexer, TokensAndTheirKinds)
{
    PDFTestDoc doc;
    struct Case {
        std::string text;
        std::string tokens;
    } cases[] = {
        {"2147483647", "int 2147483647"},
        {"-2147483647", "int -2147483647"},
        {"2147483648", "real 2.14748e+09/0"},
        {"-2147483648", "real -2.14748e+09/0"},
        {"99999999999999999999", "real 1e+20/0"},
        {"-", "int 0"},
        {"007", "int 7"},
        {"+5", "key +5"},
        {"1.500", "real 1.5/1"},
        {"1.000", "real 1/0"},
        {"2.25", "real 2.25/2"},
        {".5 -.5 5. .", "real 0.5/1 | real -0.5/1 | real 5/0 | real 0/0"},
        {"1.5e3 1e5 1.2.3 --5", "key 1.5e3 | key 1e5 | key 1.2.3 | key --5"},
        {"true TRUE False fAlSe", "bool true | bool true | bool false | bool false"},
        {"null NULL Null", "null | key NULL | key Null"},
        {"/Type/Subtype", "name /Type | name /Subtype"},
        {"/A#42 /A#4 x", "name /AB | name /A`x"},
        {"/A#zz", "name /A\x1A"},  // (122 * 16 + 122) mod 256
        {"/Name%x 12%y", "name /Name%x | key 12%y"},
        {"1\f2", "key 1\f2"},
        {"1\0""2 /a\0b"s, "int 1 | name /a"},
        {"/a#00b", "name /a"},
        {"<< >> [ ] {", "key << | key >> | key [ | key ] | key {"},
        {"1>>", "int 1 | key >>"},
        {"% comment\n7 %x\r8", "int 7 | int 8"},
        {"/ x", "name / | key x"},
        {"/", ""},
        {"obj R", "key obj | key R"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Tokens(doc, c.text), c.tokens);
    }
}

// An octal escape takes at most three digits and keeps the low 8 bits, so \777, which is 511,
// becomes 255, and \0053 is byte 5 followed by the character 3. Line ends become a single newline,
// or vanish after a backslash. In hex strings other characters are skipped and a missing last
// digit counts as 0, so 414 gives 0x41 0x40. A string cut off by the end of the data keeps what
// was read.
TEST(PDFLexer, Strings)
{
    PDFTestDoc doc;
    struct Case {
        std::string text;
        std::string tokens;
    } cases[] = {
        {"(a(b)c)", "string (a(b)c)"},
        {"(a\\\\b)", "string (a\\b)"},
        {"(\\101\\61x)", "string (A1x)"},
        {"(\\777)", "string (\xFF)"},
        {"(\\0053)", "string (\x05" "3)"},
        {"(\\n\\r\\t\\b\\f\\(\\)\\q)", "string (\n\r\t\b\f()q)"},
        {"(a\r\nb)", "string (a\nb)"},
        {"(a\rb)", "string (a\nb)"},
        {"(a\\\r\nb)", "string (ab)"},
        {"(a\\\nb)", "string (ab)"},
        {"(ab\\", "string (ab)"},
        {"(ab", "string (ab)"},
        {"(\\1", "string (\x01)"},
        {"()", "string ()"},
        {"<41 42\n4a>", "hex (ABJ)"},
        {"<414>", "hex (A@)"},
        {"<4x1z>", "hex (A)"},
        {"<>", "hex ()"},
        {"<41", "hex (A)"},
        {"<<", "key <<"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Tokens(doc, c.text), c.tokens);
    }
}

// The kind argument demands a type: 1 integer, 3 boolean, 4 name or keyword, 5 string. The message
// names what was found and calls integers and reals alike a number. The end of the data is an
// error when the fourth argument is true, and otherwise a false result.
TEST(PDFLexer, ExpectedKindsAndEndOfData)
{
    PDFTestDoc doc;
    struct Case {
        std::string text;
        int kind;
        std::string error;
    } cases[] = {
        {"(a)", 1, "11 Unexpected string object"},
        {"/a", 5, "11 Unexpected name object"},
        {"obj", 1, "11 Unexpected name object"},
        {"5", 3, "11 Unexpected number object"},
        {"5.5", 1, "11 Unexpected number object"},
        {"true", 4, "11 Unexpected boolean object"},
        {"null", 4, "11 Unexpected null object"},
        {"  % only a comment", 0, "21 Unexpected EOF while reading object"},
        {"/a#4", 0, "20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        MvObjectPtr<MvStream> in;
        in.Adopt(PDFMemory(c.text));
        PDFObj out;
        EXPECT_PDF_ERROR(doc->ReadToken(in.Get(), out, c.kind, true, false), c.error.c_str());
    }
    MvObjectPtr<MvStream> in;
    in.Adopt(PDFMemory("5 /N"));
    PDFObj out;
    EXPECT_TRUE(doc->ReadToken(in.Get(), out, 1, false, false));
    EXPECT_TRUE(doc->ReadToken(in.Get(), out, 4, false, false));
    EXPECT_FALSE(doc->ReadToken(in.Get(), out, 0, false, false));
    MvObjectPtr<MvStream> rawIn;
    rawIn.Adopt(PDFMemory("/Name 123"));
    // The last argument asks for raw text: each token comes back as a string without its solidus,
    // whatever it looks like. This is why 123 satisfies a demand for kind 5 below.
    EXPECT_TRUE(doc->ReadToken(rawIn.Get(), out, 0, false, true));
    EXPECT_EQ(Describe(out), "string (Name)");
    EXPECT_TRUE(doc->ReadToken(rawIn.Get(), out, 5, false, true));
    EXPECT_EQ(Describe(out), "string (123)");
}

// Stream data begins where the reader stands after the keyword, so the position must be exact. The
// word takes 6 bytes and one following character is consumed with it, or two for a CR LF pair,
// giving 7 or 8.
TEST(PDFLexer, StreamKeywordConsumesItsLineEnd)
{
    PDFTestDoc doc;
    struct Case {
        std::string text;
        int64_t dataStart;
    } cases[] = {{"stream\r\nDATA", 8}, {"stream\nDATA", 7}, {"stream\rDATA", 7}, {"stream DATA", 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        MvObjectPtr<MvStream> in;
        in.Adopt(PDFMemory(c.text));
        PDFObj out;
        ASSERT_TRUE(doc->ReadToken(in.Get(), out, 4, false, false));
        EXPECT_TRUE(out.IsKeyword(pdfName_stream));
        EXPECT_EQ(in->Tell(), c.dataStart);
    }
}

TEST(PDFLexer, ParseRealText)
{
    struct Case {
        const char* text;
        bool ok;
        double value;
        int decimals;
    } cases[] = {{"1.500", true, 1.5, 1}, {"-.25", true, -0.25, 2}, {"", true, 0, 0}, {"12", true, 12, 0},
        {"1e5", false, 0, 0}, {"+1", false, 0, 0}, {"1..2", false, 0, 0}, {"1.2.3", false, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Both results start at -1 so that a zero in the table must really have been written.
        double v = -1;
        int d = -1;
        EXPECT_EQ(ParseRealText(MvString(c.text), v, d, true), c.ok);
        if (c.ok) {
            EXPECT_EQ(v, c.value);
            EXPECT_EQ(d, c.decimals);
        }
    }
    double v = 0;
    int d = 0;
    // With the last argument false, trailing zeros count: 1.500 has 3 decimals here and 1 in the
    // table above.
    ParseRealText(MvString("1.500"), v, d, false);
    EXPECT_EQ(d, 3);
    // This object lives to the end of the test, so the parse below runs under it and must still
    // take the point as the decimal sign.
    MvCommaLocale comma;
    ParseRealText(MvString("2.5"), v, d, true);
    EXPECT_EQ(v, 2.5);
}

// R replaces the two values before it, which needs an open collection to hold them; at the top
// level 1 2 R ends after the 1. The closing token decides what is built: a << closed by ] gives an
// array that starts with the name, and a [ closed by >> is treated as a dictionary. A repeated key
// keeps its last value, and a null value leaves no entry.
TEST(PDFParser, ObjectsReferencesAndCollections)
{
    PDFTestDoc doc;
    struct Case {
        std::string text;
        std::string object;
    } cases[] = {
        {"[1 2 R]", "[ref 1 2]"},
        {"1 2 R", "int 1"},
        {"[1 2 3 R 4]", "[int 1, ref 2 3, int 4]"},
        {"[1 0 65537 R]", "[int 1, ref 0 1]"},
        {"<</Length 5>>", "<< Length=int 5 >>"},
        {"<</Type/Page/Parent 3 0 R>>", "<< Parent=ref 3 0 Type=name /Page >>"},
        {"<</A 1 /A 2>>", "<< A=int 2 >>"},
        {"<</A null /B 1>>", "<< B=int 1 >>"},
        {"<</K obj>>", "<< K=key obj >>"},
        {"<<obj 1>>", "<< obj=int 1 >>"},
        {"[1 2>>", "<< 1=? >>"},
        {"<</A 1]", "[name /A, int 1]"},
        {"[[1] <</X [2]>>]", "[[int 1], << X=[int 2] >>]"},
        {"[(a)<62>]", "[string (a), hex (b)]"},
        {"endobj", "key endobj"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // This description is a marker for the row that must fail: its >> makes the integer 1 a
        // key, and a key has to be a name.
        if (c.object == "<< 1=? >>") {
            EXPECT_PDF_ERROR(doc.Parse(c.text), "3 pdfErrExpectedName");
            continue;
        }
        const PDFObj v = doc.Parse(c.text);
        EXPECT_EQ(Describe(v), c.object);
        if (v.GetRawKind() != pdfNull) {
            // Parsed values are tied to the document that read them.
            EXPECT_EQ(v.GetDocument(), doc.Get());
        }
    }
}

// R needs two integers before it, so a real 1.0 or a finished reference in the place of the object
// number is refused and not converted. A dictionary with a key but no value fails at its closing
// token. The last row opens 300 arrays, more than the 256 levels accepted below.
TEST(PDFParser, Errors)
{
    PDFTestDoc doc;
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {"[R]", "11 Unexpected R"},
        {"[1 R]", "11 Unexpected R"},
        {"[/N 0 R]", "2 pdfErrExpectedNumber"},
        {"[1.0 0 R]", "2 pdfErrExpectedNumber"},
        {"[1 0 R 0 R]", "2 pdfErrExpectedNumber"},
        {"<</Key>>", "11 Unexpected >>"},
        {"<<(k) 1>>", "3 pdfErrExpectedName"},
        {"<<1 0 R 1>>", "3 pdfErrExpectedName"},
        {"[1 2", "21 Unexpected EOF while trying to read an object"},
        {"<</A [1 (x)", "21 Unexpected EOF while trying to read an object"},
        {std::string(300, '['), "11 Objects nested too deeply"},
    };
    for (const Case& c : cases) {
        // Shortened so that the row of 300 brackets does not flood the trace.
        SCOPED_TRACE(c.text.substr(0, 20));
        EXPECT_PDF_ERROR(doc.Parse(c.text), c.error.c_str());
    }
    // 256 levels are accepted.
    EXPECT_EQ(doc.Parse(std::string(256, '[') + std::string(256, ']')).GetRawKind(), pdfArray);
}

TEST(PDFParser, EmptyInput)
{
    PDFTestDoc doc;
    MvObjectPtr<MvStream> in;
    in.Adopt(PDFMemory("  "));
    // The object and the flag start with values the call must overwrite, so null and false below
    // are its own results.
    PDFObj out(5);
    bool got = true;
    doc->ReadObject(out, in.Get(), false, &got);
    EXPECT_FALSE(got);
    EXPECT_EQ(out.GetRawKind(), pdfNull);
    EXPECT_PDF_ERROR(doc->ReadObject(out, in.Get(), true), "21 Unexpected EOF while trying to read an object");
}

// Equal spelling gives the same pointer across separate parses, which name comparison by address
// depends on. A predefined name resolves to its constant, so parsed keys can be looked up with
// pdfName_Length directly.
TEST(PDFParser, NamesOfTheFileAreInternedInItsDocument)
{
    PDFTestDoc doc;
    const PDFObj a = doc.Parse("/Custom");
    const PDFObj b = doc.Parse("/Custom");
    EXPECT_EQ(a.GetName(), b.GetName());
    EXPECT_EQ(a.GetName(), doc->Intern("Custom", 6));
    EXPECT_EQ(doc.Parse("/Length").GetName(), pdfName_Length);
}
