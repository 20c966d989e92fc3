/*
 * Tests a holder that owns a TinyXML document and is filled in three ways: built element by
 * element, parsed from text or loaded from a file. Most tests then look at the root element, walk
 * on from it through the lookup functions, or print the document and compare or parse the result
 * again. Bad input ends in one of two ways, and both leave no root: truncated markup is recorded
 * as a parse error without an exception, while bad characters, unsupported encodings and exceeded
 * limits throw MvError with FormatErr. Limits are tested at the largest accepted value and beyond
 * it.
 */
#include "MvColor/Charts/MvTinyXMLWriter.h"

#include <string>
#include <tinyxml.h>

#include "../MvXmlTestSupport.h"
#include "MvCore/MvError.h"
#include "MvTestSupport.h"

namespace {

// Copies by length and not up to the first zero byte, and gives gtest a type it can compare and
// print.
std::string Std(const MvString& s) { return std::string(s.c_str(), size_t(s.GetLength())); }

// Builds a chain of elements, each inside the one before: depth 2 gives the declaration and then
// <a><a></a></a>.
MvString Nested(int depth)
{
    std::string text = "<?xml version=\"1.0\"?>";
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    return MvString(text.c_str(), int(text.size()));
}

}  // namespace

TEST(MvTinyXMLWriter, FreshHolderHasNoRoot)
{
    MvTinyXMLWriter holder;
    // With no document each lookup gives null or an empty string, and a null element is accepted,
    // so callers need not test for a root first.
    EXPECT_EQ(holder.GetRootElement(), nullptr);
    EXPECT_EQ(holder.FirstChildElement(nullptr), nullptr);
    EXPECT_EQ(holder.FindElement(nullptr, "x", false), nullptr);
    EXPECT_EQ(Std(holder.GetAttribute(nullptr, "a")), "");
    holder.SetAttribute("a", "b", nullptr);  // no effect, no crash
}

TEST(MvTinyXMLWriter, PrintsDeclarationRootAndChildIndented)
{
    MvTinyXMLWriter holder;
    holder.AddDeclaration("1.0", "UTF-8", MvString());
    TiXmlElement* root = holder.CreateRootElement("root");
    holder.SetAttribute("k", "a<b&\"c\"", root);
    holder.AddTextElement("child", "x & y", root);
    // An element without text prints in the short form with a blank before the slash, as the
    // expected text shows.
    MvTinyXMLWriter::AddElement("empty", root);
    EXPECT_EQ(Std(holder.GetRootName()), "root");
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
        // TinyXML quotes a value holding '"' with apostrophes.
        "<root k='a&lt;b&amp;&quot;c&quot;'>\n"
        "    <child>x &amp; y</child>\n"
        "    <empty />\n"
        "</root>\n";
    EXPECT_EQ(Std(holder.ToString()), expected);
    EXPECT_TRUE(MvXmlLintAccepts(holder.ToString()));

    MvTempDir dir;
    // The file must hold the same bytes as ToString returns.
    holder.SaveFile(dir.File("out.xml").c_str());
    EXPECT_EQ(MvReadWholeFile(dir.File("out.xml")), expected);
}

TEST(MvTinyXMLWriter, NavigatesElementsPastDeclarationAndComments)
{
    MvTinyXMLWriter holder;
    // The root's element children are x, y, z and w, mixed with text and a comment; a second z
    // sits inside y.
    holder.Parse("<?xml version=\"1.0\"?><!-- c --><r a=\"1\" e=\"\">text<x/><y><z/></y><z/><!--n--><w/></r>");
    TiXmlElement* root = holder.GetRootElement();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->Value(), "r");
    EXPECT_EQ(Std(holder.GetAttribute(root, "a")), "1");
    EXPECT_EQ(Std(holder.GetAttribute(root, "e")), "");
    EXPECT_EQ(Std(holder.GetAttribute(root, "none")), "");
    EXPECT_EQ(holder.FindElement(nullptr, "", true), nullptr);  // nothing after the root
    TiXmlElement* x = holder.FindElement(root, "x", false);
    ASSERT_NE(x, nullptr);
    // With true as the last argument the search moves to the next sibling element and the name
    // plays no part: x leads to y although "ignored" was asked for.
    EXPECT_STREQ(holder.FindElement(x, "ignored", true)->Value(), "y");
    // Only direct children: the z inside y is not found first.
    TiXmlElement* z = holder.FindElement(root, "z", false);
    ASSERT_NE(z, nullptr);
    // The parent tells the two z elements apart.
    EXPECT_EQ(z->Parent(), root);

    MvArray<void*> out(5);
    // Text and the comment before w are skipped, so the count is 4 and w lands at index 3. The
    // array ends up with exactly that size although it was made with 5.
    EXPECT_EQ(MvTinyXMLWriter::CollectSiblingElements(MvTinyXMLWriter::FirstChildElement(root), out), 4);
    EXPECT_EQ(out.GetSize(), 4);
    EXPECT_STREQ(static_cast<TiXmlElement*>(out[3])->Value(), "w");
    MvArray<void*> keep(2);
    // The starting element counts itself: z and w make 2.
    EXPECT_EQ(MvTinyXMLWriter::CollectSiblingElements(z, keep), 2);
    EXPECT_EQ(keep.GetSize(), 2);
    // A null start returns 0 but leaves the array as it was, so the return value is the one to
    // rely on, not the array's size.
    EXPECT_EQ(MvTinyXMLWriter::CollectSiblingElements(nullptr, keep), 0);
    EXPECT_EQ(keep.GetSize(), 2);
}

TEST(MvTinyXMLWriter, LoadFileNormalisesLineEndsAndKeepsPath)
{
    MvTempDir dir;
    // Both files hold the same document and differ only in their line ends, so they must print
    // alike.
    MvWriteWholeFile(dir.File("crlf.xml"), "<?xml version=\"1.0\"?>\r\n<r>\r\n<a>1</a>\r\n</r>\r\n");
    MvWriteWholeFile(dir.File("lf.xml"), "<?xml version=\"1.0\"?>\n<r>\n<a>1</a>\n</r>\n");
    MvWriteWholeFile(dir.File("text.xml"), "no xml here");
    MvTinyXMLWriter a;
    MvTinyXMLWriter b;
    a.LoadFile(dir.File("crlf.xml").c_str());
    b.LoadFile(dir.File("lf.xml").c_str());
    EXPECT_EQ(Std(a.ToString()), Std(b.ToString()));
    EXPECT_EQ(Std(a.GetFilePath()), dir.File("crlf.xml"));

    MvTinyXMLWriter c;
    // A file without markup loads without an exception: there is no root, but the path is kept.
    c.LoadFile(dir.File("text.xml").c_str());
    EXPECT_EQ(c.GetRootElement(), nullptr);
    EXPECT_EQ(Std(c.GetFilePath()), dir.File("text.xml"));
    // Parsing from memory clears the path, since the content no longer belongs to that file.
    c.Parse("<r/>");
    EXPECT_EQ(Std(c.GetFilePath()), "");
    // A file that cannot be opened throws, unlike one that merely holds no XML.
    EXPECT_THROW(c.LoadFile(dir.File("missing.xml").c_str()), MvError);
}

TEST(MvTinyXMLWriter, ClearAndCopyDocument)
{
    MvTinyXMLWriter a;
    a.CreateRootElement("r");
    MvTinyXMLWriter b;
    b.CopyDocument(a);
    // Clearing the source after the copy shows that the copy has its own elements.
    a.Clear();
    EXPECT_EQ(a.GetRootElement(), nullptr);
    EXPECT_EQ(Std(a.GetRootName()), "");
    ASSERT_NE(b.GetRootElement(), nullptr);
    EXPECT_STREQ(b.GetRootElement()->Value(), "r");
    MvTinyXMLWriter none;
    // Copying from an empty holder empties the target; its old root does not stay behind.
    b.CopyDocument(none);
    EXPECT_EQ(b.GetRootElement(), nullptr);
}

TEST(MvTinyXMLWriter, ParseErrorLeavesNoDocumentAndIsRecorded)
{
    MvTinyXMLWriter holder;
    holder.Parse("<?xml version=\"1.0\"?>\n<r>\n<a>1</a>\n<b>2");  // truncated
    EXPECT_EQ(holder.GetRootElement(), nullptr);
    EXPECT_FALSE(holder.GetParseError().IsEmpty());
    // Only a row that is not negative is required, so the exact position may change.
    EXPECT_GE(holder.GetParseErrorRow(), 0);
    // A later good parse must wipe the recorded error, or the holder would still report the old
    // one.
    holder.Parse("<r/>");
    EXPECT_TRUE(holder.GetParseError().IsEmpty());
    EXPECT_NE(holder.GetRootElement(), nullptr);
}

TEST(MvTinyXMLWriter, HostileInputIsFormatError)
{
    struct Case {
        const char* what;
        std::string text;
    };
    // Some entries depend on exact bytes. 110000 is one past the last code point, 10FFFF. C3 opens
    // a two-byte UTF-8 sequence that 28 cannot continue. The zero byte entry needs its length of
    // 10, or the string would end after the a. The last entry is cut at its zero, leaving FF FE
    // 3C: three bytes, which cannot be whole UTF-16 units.
    const Case cases[] = {
        {"unknown entity", "<r>&foo;</r>"},
        {"unknown entity in an attribute", "<r a=\"&foo;\"/>"},
        {"character reference 0", "<r>&#0;</r>"},
        {"character reference beyond Unicode", "<r>&#x110000;</r>"},
        {"bad UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r>\xC3\x28</r>"},
        {"zero byte", std::string("<r>a\0b</r>", 10)},
        {"unsupported encoding", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><r/>"},
        {"odd UTF-16", "\xFF\xFE<\0r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MvTinyXMLWriter holder;
        try {
            // Passing the length keeps the embedded zero byte in the text that is parsed.
            holder.Parse(MvString(c.text.data(), int(c.text.size())));
            ADD_FAILURE() << "no error";
        } catch (const MvError& e) {
            EXPECT_EQ(e.GetCode(), MvErr::FormatErr);
        }
        EXPECT_EQ(holder.GetRootElement(), nullptr);
    }
}

TEST(MvTinyXMLWriter, NestingIsLimited)
{
    MvTinyXMLWriter holder;
    // The limit itself is still allowed. Printing is tried too, because TinyXML goes through
    // nested elements by recursion there as it does in parsing.
    holder.Parse(Nested(kMvMaxXmlDepth));
    EXPECT_NE(holder.GetRootElement(), nullptr);
    EXPECT_FALSE(holder.ToString().IsEmpty());
    MvTinyXMLWriter deep;
    try {
        deep.Parse(Nested(100000));
        ADD_FAILURE() << "no error";
    } catch (const MvError& e) {
        EXPECT_EQ(e.GetCode(), MvErr::FormatErr);
        EXPECT_NE(Std(e.GetMessage()).find("nesting too deep"), std::string::npos);
    }
    // Self-closing elements, comments and CDATA do not count as levels.
    MvTinyXMLWriter flat;
    // The b and c tags are never closed, so a check that counted them would climb by two levels
    // per repeat, to 2000.
    flat.Parse(MvString(("<r>" + MvRepeatText("<a/><!--<b>--><![CDATA[<c>]]>", 1000) + "</r>").c_str()));
    EXPECT_NE(flat.GetRootElement(), nullptr);
}

// Markup that TinyXML ends at its first '>' hides no nesting from the depth check, and
// markup it parses without nesting is no level.
TEST(MvTinyXMLWriter, NestingIsCountedAsTinyXMLParses)
{
    // These elements are never closed, so the depth check has to see them whatever prefix stands
    // in front.
    const std::string deep = MvRepeatText("<a>", 100000);
    // Each prefix could lead a simpler scan astray. One that waits for ?> after <?x> or for ]
    // after the open DOCTYPE, or that takes the lone apostrophe in <!x '> as the start of a quoted
    // value, would run past the elements that follow and count no depth.
    const char* const hiding[] = {
        "<?x>",
        "<?xml version=\"1.0\">",
        "<!DOCTYPE r [>",
        "<!x '>",
        "<r><1 '>",
        "<r><!DOCTYPE [ <!ENTITY e \"]\"> ]>",
        "<?XML version='1.0' encoding='UTF-8'?>",
        "<r b=\">\">",
    };
    for (const char* prefix : hiding) {
        SCOPED_TRACE(prefix);
        MvTinyXMLWriter holder;
        try {
            holder.Parse(MvString((prefix + deep).c_str()));
            ADD_FAILURE() << "no error";
        } catch (const MvError& e) {
            EXPECT_EQ(e.GetCode(), MvErr::FormatErr);
            EXPECT_NE(Std(e.GetMessage()).find("nesting too deep"), std::string::npos);
        }
        EXPECT_EQ(holder.GetRootElement(), nullptr);
    }
    // The opposite case: 1000 repeats that must not add up to levels. In <?p <a> the inner tag
    // belongs to the markup that the first '>' ends, in the a element the <b> is part of an
    // attribute value, and the last text is a row of siblings with no common parent.
    const std::string flat[] = {
        "<r>" + MvRepeatText("<1>", 1000) + "</r>",
        "<r>" + MvRepeatText("< a>", 1000) + "</r>",
        "<r>" + MvRepeatText("<!x>", 1000) + "</r>",
        "<r>" + MvRepeatText("<?p <a>", 1000) + "</r>",
        "<r>" + MvRepeatText("<a x=\"<b>\"/>", 1000) + "</r>",
        MvRepeatText("<r/>", 1000),
    };
    for (const std::string& text : flat) {
        // The trace shows only the first 12 characters, as the texts run to thousands.
        SCOPED_TRACE(text.substr(0, 12));
        MvTinyXMLWriter holder;
        holder.Parse(MvString(text.c_str()));
        EXPECT_NE(holder.GetRootElement(), nullptr);
    }
}

// TinyXML looks each attribute up among the earlier ones of its element: 40,000 of them
// took seconds, so an element holds a bounded number.
TEST(MvTinyXMLWriter, AttributesPerElementAreLimited)
{
    const auto element = [](int attributes) {
        std::string text = "<r>\n<e";
        for (int i = 0; i < attributes; ++i)
            text += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
        return MvString((text + "/></r>").c_str());
    };
    MvTinyXMLWriter holder;
    holder.Parse(element(kMvMaxXmlAttributes));
    ASSERT_NE(holder.GetRootElement(), nullptr);
    // With 256 attributes allowed the last one is a255, so finding it shows that none was dropped.
    EXPECT_EQ(Std(holder.GetAttribute(holder.GetRootElement()->FirstChildElement(), "a255")), "255");
    // One past the limit and far past it must give the same error. Comparing each of a million
    // attributes with the earlier ones would take about 5 * 10^11 steps, so the check has to stop
    // before that.
    for (int count : {kMvMaxXmlAttributes + 1, 1000000}) {
        SCOPED_TRACE(count);
        MvTinyXMLWriter many;
        try {
            many.Parse(element(count));
            ADD_FAILURE() << "no error";
        } catch (const MvError& e) {
            EXPECT_EQ(e.GetCode(), MvErr::FormatErr);
            EXPECT_EQ(Std(e.GetMessage()), "XML element with more than 256 attributes at line 2");
        }
    }
}

TEST(MvTinyXMLWriter, EncodingsBecomeUTF8)
{
    // Declared Latin-1: e-acute is one byte E9.
    MvTinyXMLWriter latin;
    latin.Parse("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r a=\"\xE9\">\xE9</r>");
    ASSERT_NE(latin.GetRootElement(), nullptr);
    // E9 becomes two bytes in UTF-8: C3 carries its upper two bits and A9 the lower six.
    EXPECT_STREQ(latin.GetRootElement()->GetText(), "\xC3\xA9");
    EXPECT_EQ(Std(latin.GetAttribute(latin.GetRootElement(), "a")), "\xC3\xA9");
    // UTF-16 little endian with its mark.
    const std::u16string units = u"\uFEFF<r>\u00E9&#x263A;</r>";
    MvTinyXMLWriter utf16;
    // The length is given in bytes, two per unit; plain characters have a zero byte in UTF-16, so
    // the text cannot be passed as a C string.
    utf16.Parse(MvString(reinterpret_cast<const char*>(units.data()), int(units.size() * 2)));
    ASSERT_NE(utf16.GetRootElement(), nullptr);
    // The character reference 263A is resolved as well and takes three bytes, E2 98 BA.
    EXPECT_STREQ(utf16.GetRootElement()->GetText(), "\xC3\xA9\xE2\x98\xBA");
    // UTF-8 mark, predefined entities.
    MvTinyXMLWriter utf8;
    utf8.Parse("\xEF\xBB\xBF<r>&lt;&amp;&gt;&quot;&apos;&#65;</r>");
    ASSERT_NE(utf8.GetRootElement(), nullptr);
    // The mark is not part of the text, and &#65; gives the letter A.
    EXPECT_STREQ(utf8.GetRootElement()->GetText(), "<&>\"'A");
}

TEST(MvTinyXMLWriter, TextsAreWrittenAsTheyReadBack)
{
    // What a text element, an attribute or a name holds comes back from parsing the saved
    // text: blanks that white-space condensing would drop, and bytes that are no UTF-8,
    // taken as Latin-1 (E9 is e-acute) as the readers take them.
    const struct {
        const char* what;
        std::string text;
        std::string back;
    } cases[] = {
        {"plain", "a b", "a b"},
        {"leading and trailing blanks", "  created by me ", "  created by me "},
        {"two blanks in a row", "Mon Sep  7 08:33:21 2009", "Mon Sep  7 08:33:21 2009"},
        {"only blanks", "   ", "   "},
        {"tabs and line ends", "a\tb\nc", "a\tb\nc"},
        {"markup characters with blanks", " <&> ", " <&> "},
        {"Latin-1", "caf\xE9", "caf\xC3\xA9"},
        {"Latin-1 with blanks", " caf\xE9  ", " caf\xC3\xA9  "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MvTinyXMLWriter holder;
        holder.AddDeclaration("1.0", "UTF-8", MvString());
        TiXmlElement* root = holder.CreateRootElement("r");
        // The same text goes in as element content and as an attribute value, since a parser
        // treats white space differently in the two.
        holder.AddTextElement("t", c.text.c_str(), root);
        holder.SetAttribute("a", c.text.c_str(), root);
        const MvString text = holder.ToString();
        // Parsing back alone would also pass for output that only TinyXML understands, so the text
        // is checked separately too.
        EXPECT_TRUE(MvXmlLintAccepts(text));
        MvTinyXMLWriter back;
        back.Parse(text);
        ASSERT_NE(back.GetRootElement(), nullptr);
        EXPECT_EQ(Std(MvTinyXMLWriter::GetText(back.GetRootElement()->FirstChildElement("t"))), c.back);
        EXPECT_EQ(Std(back.GetAttribute(back.GetRootElement(), "a")), c.back);
    }
    // A name that is no UTF-8 is converted alike.
    MvTinyXMLWriter named;
    // No declaration is added here, so the name has to be converted without a stated encoding.
    named.CreateRootElement("caf\xE9");
    MvTinyXMLWriter again;
    again.Parse(named.ToString());
    ASSERT_NE(again.GetRootElement(), nullptr);
    EXPECT_STREQ(again.GetRootElement()->Value(), "caf\xC3\xA9");
}

TEST(MvTinyXMLWriter, FindElementByPathMatchesLocalNames)
{
    MvTinyXMLWriter holder;
    // CustomResources stands first and ends in Resources, so a match on part of a name would stop
    // at the wrong element.
    holder.Parse(
        "<cc:CxF xmlns:cc=\"u\"><cc:CustomResources><x/></cc:CustomResources>"
        "<cc:Resources><cc:ObjectCollection/></cc:Resources></cc:CxF>");
    TiXmlElement* root = holder.GetRootElement();
    // Each step of the path goes down one level from the given element, whose own name is not in
    // the path. The cc: prefix is ignored in matching but stays in Value().
    TiXmlElement* oc = MvTinyXMLWriter::FindElementByPath(root, "Resources/ObjectCollection");
    ASSERT_NE(oc, nullptr);
    EXPECT_STREQ(oc->Value(), "cc:ObjectCollection");
    EXPECT_STREQ(MvTinyXMLWriter::FindElementByPath(root, "Resources")->Value(), "cc:Resources");
    EXPECT_STREQ(MvTinyXMLWriter::FindElementByPath(root, "CustomResources")->Value(), "cc:CustomResources");
    // A missing last step gives null and not the part of the path that was found.
    EXPECT_EQ(MvTinyXMLWriter::FindElementByPath(root, "Resources/Missing"), nullptr);
    EXPECT_EQ(MvTinyXMLWriter::FindElementByPath(nullptr, "Resources"), nullptr);
    EXPECT_EQ(MvTinyXMLWriter::FindElementByPath(root, "Object"), nullptr);  // no substring match

    // The same path must work without prefixes and with a different prefix on each level; the
    // namespace addresses u and v do not matter.
    const char* const docs[] = {"<CxF><Resources><ObjectCollection/></Resources></CxF>",
        "<a:CxF xmlns:a=\"u\"><a:Resources><b:ObjectCollection xmlns:b=\"v\"/></a:Resources></a:CxF>"};
    for (const char* doc : docs) {
        SCOPED_TRACE(doc);
        MvTinyXMLWriter h;
        h.Parse(doc);
        EXPECT_NE(MvTinyXMLWriter::FindElementByPath(h.GetRootElement(), "Resources/ObjectCollection"), nullptr);
    }
}
