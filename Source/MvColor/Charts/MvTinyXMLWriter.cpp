#include "MvColor/Charts/MvTinyXMLWriter.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>
#include <tinyxml.h>
#include <utility>
#include <vector>

#include "MvColor/Charts/MvIT8Format.h"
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

// The test hook of SetElementFailureHook.
bool (*gElementFailure)(const char* name) = nullptr;

enum class TextEncoding { Utf8, Latin1 };

// The encoding named by the declaration; UTF-8 when there is none.
TextEncoding DeclaredEncoding(const MvString& text)
{
    if (std::strncmp(text.c_str(), "<?xml", 5) != 0)
        return TextEncoding::Utf8;
    const int close = text.Find("?>");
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
    const MvString name = declaration.Mid(pos + 1, endQuote < 0 ? -1 : endQuote - pos - 1).ToLower();
    // UTF-16 was converted from its byte-order mark before the declaration is read.
    if (name == "utf-8" || name == "utf8" || name == "us-ascii" || name == "ascii" || name == "utf-16")
        return TextEncoding::Utf8;
    if (name == "iso-8859-1" || name == "iso8859-1" || name == "iso_8859-1" || name == "latin1" ||
        name == "latin-1" || name == "l1")
        return TextEncoding::Latin1;
    MV_RAISE(FormatErr, MvString::Format("unsupported XML encoding \"%s\"", name.c_str()));
}

int LineAt(const char* begin, const char* p) { return 1 + int(std::count(begin, p, '\n')); }

// An entity reference at p ('&'): the five predefined ones or a character reference of
// a code point TinyXML can encode. Returns the position after the ';'.
const char* CheckEntity(const char* begin, const char* p)
{
    static const char* const kNames[] = {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"};
    for (const char* name : kNames)
        if (std::strncmp(p, name, std::strlen(name)) == 0)
            return p + std::strlen(name);
    const char* q = p + 1;
    if (*q == '#') {
        ++q;
        const bool hex = *q == 'x';
        if (hex)
            ++q;
        uint32_t value = 0;
        int digits = 0;
        for (; *q && digits <= 8; ++q, ++digits) {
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
        if (digits > 0 && digits <= 8 && *q == ';' && value > 0 && value <= 0x10FFFF)
            return q + 1;
    }
    MV_RAISE(FormatErr, MvString::Format("XML entity not known or ill-formed at line %d", LineAt(begin, p)));
}

// TinyXML's character classes: bytes from 127 up count as letters.
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) || c == '\n' || c == '\r'; }
bool IsNameStart(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u >= 127 || std::isalpha(u) || c == '_';
}
bool IsNameChar(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u >= 127 || std::isalnum(u) || c == '_' || c == '-' || c == '.' || c == ':';
}

bool StartsWithNoCase(const char* p, const char* what)
{
    for (; *what; ++p, ++what)
        if (!*p || std::tolower(static_cast<unsigned char>(*p)) != *what)
            return false;
    return true;
}

// Walks the text the way TinyXML's parser does, without its recursion: the same rules end
// each kind of markup, and the scan stops wherever TinyXML stops with an error (which
// TinyXML then reports), so the depth counted is the depth TinyXML would recurse to.
// Positions are in a zero-terminated text; nullptr means TinyXML stops here.
class MarkupCheck {
public:
    explicit MarkupCheck(const MvString& text) : mBegin(text.c_str()) {}

    void Run()
    {
        // Open elements: where each name starts and its length.
        std::vector<std::pair<const char*, size_t>> open;
        const char* p = SkipSpace(mBegin);
        while (p && *p) {
            if (*p != '<') {
                if (open.empty())
                    return;  // text outside the root ends the document
                p = Text(p);
            } else if (!open.empty() && p[1] == '/') {
                p = EndTag(p, open.back());
                open.pop_back();
            } else if (IsNameStart(p[1])) {
                const char* name = nullptr;
                size_t length = 0;
                bool opened = false;
                p = StartTag(p, name, length, opened);
                if (opened) {
                    if (int(open.size()) >= kMvMaxXmlDepth)
                        MV_RAISE(FormatErr, MvString::Format("XML nesting too deep at line %d", LineAt(mBegin, name)));
                    open.emplace_back(name, length);
                }
            } else {
                p = OtherMarkup(p);
            }
            p = SkipSpace(p);
        }
    }

private:
    // White space and the UTF-8 marks EF BB BF, EF BF BE and EF BF BF.
    static const char* SkipSpace(const char* p)
    {
        if (!p)
            return nullptr;
        for (;;) {
            const auto* u = reinterpret_cast<const unsigned char*>(p);
            if (u[0] == 0xEF && ((u[1] == 0xBB && u[2] == 0xBF) || (u[1] == 0xBF && (u[2] == 0xBE || u[2] == 0xBF))))
                p += 3;
            else if (*p && IsSpace(*p))
                ++p;
            else
                return p;
        }
    }

    static const char* Name(const char* p)
    {
        if (!IsNameStart(*p))
            return nullptr;
        while (IsNameChar(*p))
            ++p;
        return p;
    }

    // Up to the next end, checking entities; after it, or nullptr at the end of the text.
    const char* Until(const char* p, char end) const
    {
        while (*p && *p != end)
            p = *p == '&' ? CheckEntity(mBegin, p) : p + 1;
        return *p && p[1] ? p + 1 : nullptr;
    }

    const char* Text(const char* p) const
    {
        const char* after = Until(p, '<');
        return after ? after - 1 : nullptr;
    }

    // name = value, the value quoted or up to white space, '/' or '>'.
    const char* Attribute(const char* p) const
    {
        p = Name(p);
        p = p && *p ? SkipSpace(p) : nullptr;
        if (!p || *p != '=')
            return nullptr;
        p = SkipSpace(p + 1);
        if (!p || !*p)
            return nullptr;
        if (*p == '"' || *p == '\'')
            return Until(p + 1, *p);
        for (; *p && !IsSpace(*p) && *p != '/' && *p != '>'; ++p)
            if (*p == '"' || *p == '\'')
                return nullptr;
        return p;
    }

    const char* StartTag(const char* p, const char*& name, size_t& length, bool& opened) const
    {
        p = SkipSpace(p + 1);
        name = p;
        p = Name(p);
        if (!p || !*p)
            return nullptr;
        length = size_t(p - name);
        for (int attributes = 0;; ++attributes) {
            p = SkipSpace(p);
            if (!p || !*p)
                return nullptr;
            if (*p == '/')
                return p[1] == '>' ? p + 2 : nullptr;
            if (*p == '>') {
                opened = true;
                return p + 1;
            }
            if (attributes == kMvMaxXmlAttributes)
                MV_RAISE(FormatErr, MvString::Format("XML element with more than %d attributes at line %d",
                                        kMvMaxXmlAttributes, LineAt(mBegin, name)));
            p = Attribute(p);
            if (!p || !*p)
                return nullptr;
        }
    }

    static const char* EndTag(const char* p, const std::pair<const char*, size_t>& name)
    {
        if (std::strncmp(p + 2, name.first, name.second) != 0)
            return nullptr;
        p = SkipSpace(p + 2 + name.second);
        return p && *p == '>' ? p + 1 : nullptr;
    }

    // The declaration: to the first '>' outside the quoted values of its three attributes.
    const char* Declaration(const char* p) const
    {
        for (p += 5; p && *p;) {
            if (*p == '>')
                return p + 1;
            p = SkipSpace(p);
            const bool known = StartsWithNoCase(p, "version") || StartsWithNoCase(p, "encoding") ||
                               StartsWithNoCase(p, "standalone");
            if (known) {
                p = Attribute(p);
            } else {
                while (*p && *p != '>' && !IsSpace(*p))
                    ++p;
            }
        }
        return nullptr;
    }

    // Markup that holds no elements; what TinyXML does not know ends at the first '>'.
    const char* OtherMarkup(const char* p) const
    {
        if (StartsWithNoCase(p, "<?xml"))
            return Declaration(p);
        const char* close = nullptr;
        size_t skip = 0;
        if (std::strncmp(p, "<!--", 4) == 0) {
            close = std::strstr(p + 4, "-->");
            skip = 3;
        } else if (std::strncmp(p, "<![CDATA[", 9) == 0) {
            close = std::strstr(p + 9, "]]>");
            skip = 3;
        } else {
            close = std::strchr(p + 1, '>');
            skip = 1;
        }
        return close ? close + skip : nullptr;
    }

    const char* mBegin;
};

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
    if (int(std::strlen(text.c_str())) != text.GetLength())
        MV_RAISE(FormatErr, "XML text holds a zero byte");
    if (!converted && DeclaredEncoding(text) == TextEncoding::Latin1)
        text = text.Latin1ToUTF8();
    else if (text.CountInvalidUTF8() > 0)
        MV_RAISE(FormatErr, "XML text is not valid UTF-8");
    if (text.GetLength() > kMvMaxXmlBytes)
        MV_RAISE(FormatErr, "XML document too large");
    MarkupCheck(text).Run();
    return text;
}

// Text as the document keeps it: bytes that are not UTF-8 are taken as Latin-1, as the
// readers take them, so that what is written can be parsed again.
MvString AsUTF8(const MvString& text) { return text.CountInvalidUTF8() > 0 ? text.Latin1ToUTF8() : text; }

// Blanks that the white-space condensing of the parser changes: at either end, or two in a
// row. Such a text is written as CDATA, which the parser keeps as it is, unless it holds
// "]]>" or a control character that XML cannot carry raw (a carriage return would not
// survive the line-end rule of LoadFile); tabs and line ends elsewhere are written as
// character references and survive plain text too.
bool NeedsCData(const MvString& text)
{
    const char* s = text.c_str();
    const int n = text.GetLength();
    if (n == 0 || !(s[0] == ' ' || s[n - 1] == ' ' || std::strstr(s, "  ")))
        return false;
    for (const char* p = s; *p; ++p)
        if (static_cast<unsigned char>(*p) < 0x20 && *p != '\t' && *p != '\n')
            return false;
    return !std::strstr(s, "]]>");
}

}  // namespace

MvTinyXMLWriter::MvTinyXMLWriter() { (void)gCondenseWhiteSpaceSet; }

MvTinyXMLWriter::~MvTinyXMLWriter() { delete mDocument; }

TiXmlDocument& MvTinyXMLWriter::Document()
{
    if (!mDocument)
        mDocument = new TiXmlDocument;
    return *mDocument;
}

void MvTinyXMLWriter::CopyDocument(const MvTinyXMLWriter& other)
{
    TiXmlDocument* copy = other.mDocument ? new TiXmlDocument(*other.mDocument) : nullptr;
    delete mDocument;
    mDocument = copy;
}

void MvTinyXMLWriter::ParseInto(const MvString& raw)
{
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
    document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (document.Error()) {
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

TiXmlElement* MvTinyXMLWriter::GetRootElement() { return Document().FirstChildElement(); }

TiXmlElement* MvTinyXMLWriter::FirstChildElement(TiXmlNode* node) { return node ? node->FirstChildElement() : nullptr; }

TiXmlElement* MvTinyXMLWriter::FindElement(TiXmlNode* node, const MvString& name, bool sibling)
{
    if (!node)
        node = GetRootElement();
    if (!node)
        return nullptr;
    return sibling ? node->NextSiblingElement() : node->FirstChildElement(name.c_str());
}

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

MvString MvTinyXMLWriter::GetAttribute(const TiXmlElement* element, const MvString& name)
{
    const char* value = element ? element->Attribute(name.c_str()) : nullptr;
    return value ? MvString(value) : MvString();
}

const char* MvTinyXMLWriter::LocalName(const char* name)
{
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

MvString MvTinyXMLWriter::GetText(const TiXmlElement* element)
{
    const char* text = element ? element->GetText() : nullptr;
    return text ? MvString(text) : MvString();
}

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

TiXmlNode* MvTinyXMLWriter::AddDeclaration(const MvString& version, const MvString& encoding, const MvString& standalone)
{
    return Document().LinkEndChild(new TiXmlDeclaration(version.c_str(), encoding.c_str(), standalone.c_str()));
}

TiXmlElement* MvTinyXMLWriter::CreateRootElement(const MvString& name)
{
    mRootName = name;
    return AddElement(name, &Document());
}

void MvTinyXMLWriter::SetElementFailureHook(bool (*fail)(const char* name)) { gElementFailure = fail; }

TiXmlElement* MvTinyXMLWriter::AddElement(const MvString& name, TiXmlNode* parent)
{
    const MvString valid = AsUTF8(name);
    TiXmlElement* element = nullptr;
    try {
        if (gElementFailure && gElementFailure(valid.c_str()))
            throw std::bad_alloc();
        element = new TiXmlElement(valid.c_str());
    } catch (const std::bad_alloc&) {
        MV_RAISE(MemFullErr, MvString("Could not create XML element ") + valid.Quote());
    }
    if (parent)
        parent->LinkEndChild(element);
    return element;
}

TiXmlElement* MvTinyXMLWriter::AddTextElement(const MvString& name, const MvString& text, TiXmlNode* parent)
{
    const MvString value = AsUTF8(text);
    TiXmlElement* element = AddElement(name, parent);
    try {
        auto* node = new TiXmlText(value.c_str());
        node->SetCDATA(NeedsCData(value));
        element->LinkEndChild(node);
    } catch (const std::bad_alloc&) {
        MV_RAISE(MemFullErr, MvString("Could not create XML element ") + AsUTF8(name).Quote());
    }
    return element;
}

void MvTinyXMLWriter::SetAttribute(const MvString& name, const MvString& value, TiXmlElement* element)
{
    if (element)
        element->SetAttribute(AsUTF8(name).c_str(), AsUTF8(value).c_str());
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
    const MvString text = ToString();
    MvFile out{MvFileSpec(path)};
    out.Open(MvFile::kModeWrite, MvFile::kOpenFailLoudly);
    out.Write(text.c_str(), text.GetLength());
    out.Close();
}

bool MvIsXmlText(const MvString& text)
{
    const char* p = text.c_str();
    const char* const end = p + text.GetLength();
    if (end - p >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0)
        p += 3;
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n'))
        ++p;
    return end - p >= 5 && std::memcmp(p, "<?xml", 5) == 0;
}
