#pragma once

#include <cstdint>

#include "MvCore/MvDefs.h"
#include "MvCore/MvObject.h"
#include "MvCore/MvString.h"
#include "MvData/MvArray.h"

class TiXmlDocument;
class TiXmlElement;
class TiXmlNode;

// Limits on XML from other programs, checked before TinyXML's recursive parser runs.
constexpr int64_t kMvMaxXmlBytes = int64_t(256) << 20;  // document text, after conversion to UTF-8
constexpr int kMvMaxXmlDepth = 256;                     // element nesting levels
constexpr int kMvMaxXmlAttributes = 256;                // attributes of one element (TinyXML looks
                                                        // each new one up among the earlier ones)

// One TinyXML document for every reader and writer of XML: created on first use, loaded
// from a file or text, built element by element, printed with four-space indentation and
// "\n" line ends. Element pointers handed out point into the document and stay valid
// until it is cleared, replaced or destroyed; the holder never gives a node away.
//
// Input is untrusted: text beyond kMvMaxXmlBytes, nesting beyond kMvMaxXmlDepth, an
// element with more than kMvMaxXmlAttributes attributes, text
// that is not valid in its encoding, an unsupported declared encoding or an entity other
// than the five predefined ones and character references raises MvErr::FormatErr before parsing.
// A TinyXML parse error is recorded (GetParseError) and leaves the document empty, so a
// truncated file never reads as a partial document.
class MV_EXPORT MvTinyXMLWriter : public MvObject {
public:
    MvTinyXMLWriter();
    ~MvTinyXMLWriter() override;
    MvTinyXMLWriter(const MvTinyXMLWriter&) = delete;
    MvTinyXMLWriter& operator=(const MvTinyXMLWriter&) = delete;

    // A deep copy of other's document, or none when other has none; the texts stay.
    void CopyDocument(const MvTinyXMLWriter& other);

    // Reads the whole file, makes its line ends "\n" and parses it; filePath becomes path
    // whether or not a root element came out. Errors of the file are MvFile's.
    void LoadFile(const MvString& path);
    // Empties filePath and parses the text into the document.
    void Parse(const MvString& text);
    // Removes every node and empties rootName and filePath.
    void Clear();

    // The last parse's TinyXML error: its text ("" when the parse succeeded), row, column.
    const MvString& GetParseError() const { return mParseError; }
    int GetParseErrorRow() const { return mParseErrorRow; }
    int GetParseErrorColumn() const { return mParseErrorColumn; }
    const MvString& GetRootName() const { return mRootName; }
    const MvString& GetFilePath() const { return mFilePath; }

    // Navigation: null arguments give null results.
    TiXmlElement* GetRootElement();
    static TiXmlElement* FirstChildElement(TiXmlNode* node);
    // node null means the root element. With sibling: the next sibling element of node
    // (name unused); otherwise node's first child element named exactly name.
    TiXmlElement* FindElement(TiXmlNode* node, const MvString& name, bool sibling);
    // node and its following sibling elements into out (resized to the count); a null
    // node returns 0 and leaves out as it was.
    static int CollectSiblingElements(TiXmlElement* node, MvArray<void*>& out);
    // The attribute's value; "" when absent or empty.
    static MvString GetAttribute(const TiXmlElement* element, const MvString& name);
    // Along the path's "/"-separated parts from start: at each level the first child
    // element whose local name (prefix stripped) equals the part's local name.
    static TiXmlElement* FindElementByPath(TiXmlElement* start, const MvString& path);
    // The name after the last ':' of an element or attribute name.
    static const char* LocalName(const char* name);
    // The element's text, "" when it has none.
    static MvString GetText(const TiXmlElement* element);

    // Building. Names, texts and values that are not UTF-8 are written as Latin-1 converted
    // to UTF-8; a text with blanks at its ends or two in a row becomes CDATA, so that the
    // parser, which condenses white space, reads every text back as it was.
    TiXmlNode* AddDeclaration(const MvString& version, const MvString& encoding, const MvString& standalone);
    TiXmlElement* CreateRootElement(const MvString& name);
    // Appended as last child of parent; with a null parent the caller owns the element. An
    // element that cannot be made (memory exhausted) is MvErr::MemFullErr "Could not create
    // XML element" with the quoted name.
    static TiXmlElement* AddElement(const MvString& name, TiXmlNode* parent);
    // For tests: while set, making an element of a name for which fail answers true fails
    // as an exhausted memory would (null restores normal making).
    static void SetElementFailureHook(bool (*fail)(const char* name));
    static TiXmlElement* AddTextElement(const MvString& name, const MvString& text, TiXmlNode* parent);
    static void SetAttribute(const MvString& name, const MvString& value, TiXmlElement* element);

    // Writing.
    MvString ToString();
    // The text of ToString, as it is (no byte-order mark), into a new or replaced file.
    void SaveFile(const MvString& path);

private:
    TiXmlDocument& Document();
    void ParseInto(const MvString& text);

    MvString mRootName;
    MvString mFilePath;
    TiXmlDocument* mDocument = nullptr;
    MvString mParseError;
    int mParseErrorRow = 0;
    int mParseErrorColumn = 0;
};

// True when the text opens as an XML document does: an XML declaration after an optional
// UTF-8 byte-order mark and white space. Text that only mentions one further on (a CGATS
// keyword value, say) is no XML.
MV_EXPORT bool MvIsXmlText(const MvString& text);
