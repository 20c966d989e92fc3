/*
 * Reads and writes XML through one TinyXML document that each holder creates on demand. Text
 * coming in from a file or a string takes one path: it is brought to UTF-8, checked for size,
 * entities and nesting, and only then parsed by TinyXML. A breach of those checks is raised as an
 * exception, while a syntax error found by TinyXML is kept in the mParseError members; in both
 * cases the document ends up empty. For output, callers append a declaration, a root and its
 * elements in document order, and the tree is then rendered to a string or a file.
 */
#include "MvColor/MvTinyXMLWriter.h"

#include <cstring>
#include <tinyxml.h>

#include "MvColor/MvIT8Format.h"
#include "MvCore/MvError.h"
#include "Mvio/MvFile.h"

namespace {

// TinyXML's white-space flag is process-wide: it is set once, before the first holder
// parses, and never per call. Runs of white space in text collapse to one blank, which
// the number lists of the readers do not mind.
const bool gCondenseWhiteSpaceSet = [] {
    TiXmlBase::SetCondenseWhiteSpace(true);
    return true;
}();

enum class TextEncoding { Utf8, Latin1 };

bool StartsWith(const char* p, const char* end, const char* what)
{
    const size_t n = std::strlen(what);
    // The length is compared first, so memcmp does not read past end when fewer than n bytes are
    // left.
    return size_t(end - p) >= n && std::memcmp(p, what, n) == 0;
}

// The position of what at or after p, or end.
const char* Seek(const char* p, const char* end, const char* what)
{
    const size_t n = std::strlen(what);
    // p must not lie beyond end: the negative difference would wrap to a huge size_t.
    for (; size_t(end - p) >= n; ++p)
        if (*p == what[0] && std::memcmp(p, what, n) == 0)
            return p;
    return end;
}

// The encoding named by the declaration; UTF-8 when there is none.
TextEncoding DeclaredEncoding(const MvString& text)
{
    if (std::strncmp(text.c_str(), "<?xml", 5) != 0)
        return TextEncoding::Utf8;
    const int close = text.Find("?>");
    // Cutting at the "?>" keeps an attribute called encoding in the body from being taken for the
    // declared one.
    const MvString declaration = text.Mid(0, close < 0 ? text.GetLength() : close);
    const int at = declaration.Find("encoding");
    if (at < 0)
        return TextEncoding::Utf8;
    int pos = at;
    while (pos < declaration.GetLength() && declaration[pos] != '"' && declaration[pos] != '\'')
        ++pos;
    if (pos >= declaration.GetLength())
        return TextEncoding::Utf8;  // ill-formed: TinyXML reports it
    const char quote = declaration[pos];
    const int endQuote = declaration.Find(quote, pos + 1);
    // For encoding="ISO-8859-1" the name becomes iso-8859-1, so the comparisons need only
    // lower-case spellings.
    const MvString name = declaration.Mid(pos + 1, endQuote < 0 ? -1 : endQuote - pos - 1).ToLower();
    // UTF-16 was converted from its byte-order mark before the declaration is read.
    if (name == "utf-8" || name == "utf8" || name == "us-ascii" || name == "ascii" || name == "utf-16")
        return TextEncoding::Utf8;
    if (name == "iso-8859-1" || name == "iso8859-1" || name == "iso_8859-1" || name == "latin1" ||
        name == "latin-1" || name == "l1")
        return TextEncoding::Latin1;
    MV_RAISE(FormatErr, MvString::Format("unsupported XML encoding \"%s\"", name.c_str()));
}

// An entity reference at p ('&'): the five predefined ones or a character reference of
// a code point TinyXML can encode. Returns the position after the ';'.
const char* CheckEntity(const char* p, const char* end, int line)
{
    static const char* const kNames[] = {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"};
    for (const char* name : kNames)
        if (StartsWith(p, end, name))
            return p + std::strlen(name);
    const char* q = p + 1;
    if (q < end && *q == '#') {
        ++q;
        const bool hex = q < end && *q == 'x';
        if (hex)
            ++q;
        uint32_t value = 0;
        int digits = 0;
        // The loop may take a ninth digit, which makes the test below refuse the reference. Eight
        // hex digits just fill 32 bits, so an accepted value has not wrapped: "&#x41;" gives 4 *
        // 16 + 1 = 65.
        for (; q < end && digits <= 8; ++q, ++digits) {
            const char c = *q;
            int d = -1;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            if (d < 0)
                break;
            value = value * (hex ? 16 : 10) + uint32_t(d);
        }
        // Code points from U+0001 to U+10FFFF, at most 8 digits.
        if (digits > 0 && digits <= 8 && q < end && *q == ';' && value > 0 && value <= 0x10FFFF)
            return q + 1;
    }
    MV_RAISE(FormatErr, MvString::Format("XML entity not known or ill-formed at line %d", line));
}

// One linear pass over UTF-8 text: element nesting depth and entity references. Markup
// that does not close ends the pass; TinyXML then reports the error.
void CheckMarkup(const MvString& text)
{
    const char* p = text.c_str();
    const char* const end = p + text.GetLength();
    int depth = 0;
    int line = 1;
    // A Seek that finds nothing returns end, and the length added to it carries p beyond, so the
    // loop has to test p < end and not p != end.
    while (p < end) {
        const char c = *p;
        if (c == '\n') {
            ++line;
            ++p;
        } else if (c == '&') {
            p = CheckEntity(p, end, line);
        } else if (c != '<') {
            ++p;
        } else if (StartsWith(p, end, "<?")) {
            p = Seek(p + 2, end, "?>") + 2;
        } else if (StartsWith(p, end, "<!--")) {
            // Comments, and CDATA sections below, are skipped whole because '&' and '<' are plain
            // characters there.
            p = Seek(p + 4, end, "-->") + 3;
        } else if (StartsWith(p, end, "<![CDATA[")) {
            p = Seek(p + 9, end, "]]>") + 3;
        } else if (StartsWith(p, end, "<!")) {
            // A DOCTYPE with its internal subset: to the '>' outside brackets and quotes.
            int brackets = 0;
            char quote = 0;
            // In DOCTYPE a [ENTITY b "x>y">]> the first '>' is quoted, the second stands at
            // bracket depth 1, and the third ends the loop.
            for (p += 2; p < end; ++p) {
                if (quote) {
                    if (*p == quote)
                        quote = 0;
                } else if (*p == '"' || *p == '\'') {
                    quote = *p;
                } else if (*p == '[') {
                    ++brackets;
                } else if (*p == ']') {
                    --brackets;
                } else if (*p == '>' && brackets <= 0) {
                    break;
                }
            }
            ++p;
        } else if (StartsWith(p, end, "</")) {
            --depth;
            p = Seek(p + 2, end, ">") + 1;
        } else {
            // A start tag; entities in attribute values are checked as in text.
            char quote = 0;
            // Quotes are tracked because a '>' inside an attribute value does not end the tag.
            for (++p; p < end; ) {
                if (*p == '\n')
                    ++line;
                if (quote) {
                    if (*p == quote)
                        quote = 0;
                    else if (*p == '&') {
                        p = CheckEntity(p, end, line);
                        // CheckEntity has already moved p behind the ';'. One more step could skip
                        // the closing quote and leave the scan inside the value.
                        continue;
                    }
                } else if (*p == '"' || *p == '\'') {
                    quote = *p;
                } else if (*p == '>') {
                    break;
                }
                ++p;
            }
            // A slash just before the '>' marks an empty element, which opens no level. A depth
            // equal to kMvMaxXmlDepth still passes.
            if (p < end && p[-1] != '/' && ++depth > kMvMaxXmlDepth)
                MV_RAISE(FormatErr, MvString::Format("XML nesting too deep at line %d", line));
            ++p;
        }
    }
}

// The text as UTF-8 without byte-order mark, checked for the limits and its encoding.
MvString PrepareText(const MvString& raw)
{
    if (raw.GetLength() > kMvMaxXmlBytes)
        MV_RAISE(FormatErr, "XML document too large");
    const auto* b = reinterpret_cast<const unsigned char*>(raw.c_str());
    const int n = raw.GetLength();
    MvString text = raw;
    bool converted = false;
    if (n >= 2 && ((b[0] == 0xFE && b[1] == 0xFF) || (b[0] == 0xFF && b[1] == 0xFE))) {
        if (n % 2 != 0)
            MV_RAISE(FormatErr, "UTF-16 XML text of an odd byte count");
        text.SetUnicode(b, n, 0, 0);
        converted = true;
    } else if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        text = raw.Mid(3);
    }
    // TinyXML reads a C string and would stop at an embedded zero byte, silently dropping the
    // rest.
    if (int(std::strlen(text.c_str())) != text.GetLength())
        MV_RAISE(FormatErr, "XML text holds a zero byte");
    // Text that came from UTF-16 is already converted, so the encoding its declaration names must
    // not trigger a second conversion. It still has to pass the UTF-8 test.
    if (!converted && DeclaredEncoding(text) == TextEncoding::Latin1)
        text = text.Latin1ToUTF8();
    else if (text.CountInvalidUTF8() > 0)
        MV_RAISE(FormatErr, "XML text is not valid UTF-8");
    // Checked again because Latin-1 bytes from 0x80 up take two bytes in UTF-8, so the text can
    // have grown to twice its size.
    if (text.GetLength() > kMvMaxXmlBytes)
        MV_RAISE(FormatErr, "XML document too large");
    CheckMarkup(text);
    return text;
}

}  // namespace

MvTinyXMLWriter::MvTinyXMLWriter() { (void)gCondenseWhiteSpaceSet; }

MvTinyXMLWriter::~MvTinyXMLWriter() { delete mDocument; }

// Methods that need a tree go through here and so need no null test; mDocument itself stays null
// until the first call.
TiXmlDocument& MvTinyXMLWriter::Document()
{
    if (!mDocument)
        mDocument = new TiXmlDocument;
    return *mDocument;
}

void MvTinyXMLWriter::CopyDocument(const MvTinyXMLWriter& other)
{
    // The copy is made before the old tree is deleted, so copying a holder onto itself works and a
    // copy that throws leaves the old tree in place.
    TiXmlDocument* copy = other.mDocument ? new TiXmlDocument(*other.mDocument) : nullptr;
    delete mDocument;
    mDocument = copy;
}

void MvTinyXMLWriter::ParseInto(const MvString& raw)
{
    // Reset before anything can throw, so a refused input does not show the error of an earlier
    // parse.
    mParseError = MvString();
    mParseErrorRow = 0;
    mParseErrorColumn = 0;
    TiXmlDocument& document = Document();
    MvString text;
    try {
        text = PrepareText(raw);
    } catch (const MvError&) {
        document.Clear();  // refused input leaves no document behind either
        throw;
    }
    // UTF-8 is passed explicitly because the declaration may still name Latin-1 after the
    // conversion, and TinyXML would otherwise go by it.
    document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (document.Error()) {
        // Description and position are copied out first, since ClearError wipes them.
        mParseError = document.ErrorDesc();
        mParseErrorRow = document.ErrorRow();
        mParseErrorColumn = document.ErrorCol();
        // A document with an error is not loaded: no partial tree is handed out.
        document.Clear();
        document.ClearError();
    }
}

void MvTinyXMLWriter::LoadFile(const MvString& path)
{
    // When the read throws, neither mFilePath nor the document has been touched.
    const MvString text = MvReadTextFile(MvFileSpec(path), kMvMaxXmlBytes).ReplaceLineEnds("\n");
    // The path stands also when the text is no XML or fails a limit.
    mFilePath = path;
    ParseInto(text);
}

void MvTinyXMLWriter::Parse(const MvString& text)
{
    mFilePath = MvString();
    ParseInto(text);
}

void MvTinyXMLWriter::Clear()
{
    Document().Clear();
    mRootName = MvString();
    mFilePath = MvString();
}

// Passes over a declaration or comments before the root; null when the document has no element.
TiXmlElement* MvTinyXMLWriter::GetRootElement() { return Document().FirstChildElement(); }

TiXmlElement* MvTinyXMLWriter::FirstChildElement(TiXmlNode* node) { return node ? node->FirstChildElement() : nullptr; }

// A null node stands for the root element. The name selects among children only; with sibling set,
// the next element is returned whatever it is called.
TiXmlElement* MvTinyXMLWriter::FindElement(TiXmlNode* node, const MvString& name, bool sibling)
{
    if (!node)
        node = GetRootElement();
    if (!node)
        return nullptr;
    return sibling ? node->NextSiblingElement() : node->FirstChildElement(name.c_str());
}

// Collects node itself and the elements after it, not those before. A null node returns 0 and
// leaves out as it was, so callers must go by the returned count. The pointers stay owned by the
// tree.
int MvTinyXMLWriter::CollectSiblingElements(TiXmlElement* node, MvArray<void*>& out)
{
    if (!node)
        return 0;
    int count = 0;
    for (TiXmlElement* e = node; e; e = e->NextSiblingElement())
        ++count;
    out.SetSize(count);
    int i = 0;
    for (TiXmlElement* e = node; e; e = e->NextSiblingElement())
        out[i++] = e;
    return count;
}

// A null element, a missing attribute and an empty one all give the same empty string.
MvString MvTinyXMLWriter::GetAttribute(const TiXmlElement* element, const MvString& name)
{
    const char* value = element ? element->Attribute(name.c_str()) : nullptr;
    return value ? MvString(value) : MvString();
}

// "cc:Data" gives "Data". The result points into name and is valid only as long as name is.
const char* MvTinyXMLWriter::LocalName(const char* name)
{
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

// TinyXML yields text only when the first child is a text node, so an element that starts with a
// child element gives an empty string.
MvString MvTinyXMLWriter::GetText(const TiXmlElement* element)
{
    const char* text = element ? element->GetText() : nullptr;
    return text ? MvString(text) : MvString();
}

// The path starts below start and does not name it; prefixes are ignored on both sides. Each step
// takes the first matching child without going back: for "a/b", a first a without b gives null
// even if a second a has one.
TiXmlElement* MvTinyXMLWriter::FindElementByPath(TiXmlElement* start, const MvString& path)
{
    MvArray<MvString> parts;
    path.Split(parts, '/');
    TiXmlElement* node = start;
    for (int i = 0; i < parts.GetSize() && node; ++i) {
        const char* want = LocalName(parts[i].c_str());
        TiXmlElement* child = node->FirstChildElement();
        while (child && std::strcmp(LocalName(child->Value()), want) != 0)
            child = child->NextSiblingElement();
        node = child;
    }
    return node;
}

// Nodes are appended at the end, so this must run before CreateRootElement for the declaration to
// come first.
TiXmlNode* MvTinyXMLWriter::AddDeclaration(const MvString& version, const MvString& encoding, const MvString& standalone)
{
    return Document().LinkEndChild(new TiXmlDeclaration(version.c_str(), encoding.c_str(), standalone.c_str()));
}

TiXmlElement* MvTinyXMLWriter::CreateRootElement(const MvString& name)
{
    mRootName = name;
    return AddElement(name, &Document());
}

// A linked element belongs to its parent. With a null parent the caller owns it and must link or
// delete it.
TiXmlElement* MvTinyXMLWriter::AddElement(const MvString& name, TiXmlNode* parent)
{
    auto* element = new TiXmlElement(name.c_str());
    if (parent)
        parent->LinkEndChild(element);
    return element;
}

// Pass the text unescaped: the printer writes the entities, and "&amp;" handed in here would come
// out as "&amp;amp;".
TiXmlElement* MvTinyXMLWriter::AddTextElement(const MvString& name, const MvString& text, TiXmlNode* parent)
{
    TiXmlElement* element = AddElement(name, parent);
    element->LinkEndChild(new TiXmlText(text.c_str()));
    return element;
}

void MvTinyXMLWriter::SetAttribute(const MvString& name, const MvString& value, TiXmlElement* element)
{
    if (element)
        element->SetAttribute(name.c_str(), value.c_str());
}

MvString MvTinyXMLWriter::ToString()
{
    TiXmlPrinter printer;
    printer.SetIndent("    ");
    printer.SetLineBreak("\n");
    Document().Accept(&printer);
    return MvString(printer.CStr(), int(printer.Size()));
}

void MvTinyXMLWriter::SaveFile(const MvString& path)
{
    // Rendered before the file is opened for writing, so an exception here leaves an existing file
    // untouched.
    const MvString text = ToString();
    MvFile out{MvFileSpec(path)};
    out.Open(MvFile::kModeWrite, MvFile::kOpenFailLoudly);
    out.Write(text.c_str(), text.GetLength());
    out.Close();
}
