// The PDF lexer and object parser of PDFDoc. Its rules are the reader's own: white space
// is exactly tab, LF, CR and blank; integers carry no plus sign and no exponent; true and
// false are booleans in any case.
#include "MvPDF/PDFParser.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <typeinfo>
#include <vector>

#include "MvCore/MvError.h"
#include "MvPDF/PDFComplexObject.h"
#include "MvPDF/PDFDoc.h"
#include "Mvio/MvBuffer.h"
#include "Mvio/MvFilter.h"

namespace {

// One byte at a time from a stream that can step back one byte; memory buffers and block
// buffers are read inline.
class ByteReader {
public:
    // The exact type is compared, so an object of a class derived from MvBuffer or MvBufferFilter
    // takes the general path through the virtual Read. The stream must not be null, since it is
    // dereferenced here; ReadToken checks that first.
    explicit ByteReader(MvStream* stream) : mStream(stream)
    {
        if (typeid(*stream) == typeid(MvBuffer))
            mBuffer = static_cast<MvBuffer*>(stream);
        else if (typeid(*stream) == typeid(MvBufferFilter))
            mBlock = static_cast<MvBufferFilter*>(stream);
    }
    int Next()
    {
        if (mBuffer)
            return mBuffer->ReadByte();
        if (mBlock)
            return mBlock->ReadByte();
        // On the general path a byte comes back as 0 to 255 and a read that delivers nothing as
        // -1, so callers test for c < 0.
        uint8_t b = 0;
        int64_t got = 0;
        mStream->Read(&b, 1, &got);
        return got == 1 ? b : -1;
    }
    // The step back moves the stream itself, and this class holds no bytes of its own. The
    // ByteReader made by the next ReadToken therefore begins exactly at the byte given back.
    void Back() { mStream->Seek(-1, MvStream::kFromCurrent); }

private:
    MvStream* mStream;
    // At most one of these two is set; with both null, Next goes through mStream.
    MvBuffer* mBuffer = nullptr;
    MvBufferFilter* mBlock = nullptr;
};

constexpr bool IsWhite(int c) { return c == 9 || c == 10 || c == 13 || c == 32; }

constexpr int HexValue(int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Literal and Hex tokens become strings whatever their bytes say, so (12) stays a string. A Word
// is examined further and may become a name, number, boolean, null or keyword; "<<" counts as a
// Word although it is found while looking for hex digits.
enum class TokenType { Word, Literal, Hex };

// An optional '-' and decimal digits only (none too), within -2147483647 .. 2147483647.
bool ParseInteger(const char* text, int length, int32_t& value)
{
    int i = 0;
    const bool negative = length > 0 && text[0] == '-';
    if (negative)
        i = 1;
    int64_t v = 0;
    for (; i < length; ++i) {
        const int digit = text[i] - '0';
        if (digit < 0 || digit > 9)
            return false;
        // Both tests come before the arithmetic they protect. For 2147483647, v reaches 214748364,
        // passes, becomes 2147483640 and still has room for the 7; a last digit of 8 is refused.
        // ReadToken then offers the refused text to ParseRealText, so 2147483648 becomes a real
        // instead of an error.
        if (v > 214748364)
            return false;
        v *= 10;
        if (v > 2147483647 - digit)
            return false;
        v += digit;
    }
    value = int32_t(negative ? -v : v);
    return true;
}

// The word must be given in lower case, because capitals are folded in the text alone.
bool EqualsNoCase(const char* text, int length, const char* word)
{
    const int n = int(std::strlen(word));
    if (length != n)
        return false;
    for (int i = 0; i < n; ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != word[i])
            return false;
    }
    return true;
}

MvArray<char> BytesOf(const std::string& token)
{
    MvArray<char> bytes(int(NarrowToInt(int64_t(token.size()))));
    if (!token.empty())
        std::memcpy(bytes.GetData(), token.data(), token.size());
    return bytes;
}

[[noreturn]] void RaiseUnexpectedEOF() { MV_PDF_RAISE(pdfErrUnexpectedEOF, "Unexpected EOF while trying to read an object"); }

}  // namespace

bool ParseRealText(const char* text, int length, double& value, int& decimals, bool trimZeros)
{
    // The form is checked by hand before the conversion, since std::from_chars stops at the first
    // character it cannot use and would take "12abc" as 12. On a false return, value and decimals
    // are left as they were.
    int i = 0;
    if (i < length && text[i] == '-')
        ++i;
    while (i < length && text[i] >= '0' && text[i] <= '9')
        ++i;
    int count = 0;
    if (i < length) {
        if (text[i] != '.')
            return false;
        const int first = ++i;
        while (i < length && text[i] >= '0' && text[i] <= '9')
            ++i;
        if (i < length)
            return false;
        // For "1.500" first is 2 and last moves from 5 down to 3, which gives one decimal; without
        // trimZeros it would be three. Stopping at first keeps "1.000" at zero decimals.
        int last = length;
        if (trimZeros)
            while (last > first && text[last - 1] == '0')
                --last;
        count = last - first;
    }
    double v = 0.0;
    const char* begin = text;
    const char* end = text + length;
    const bool negative = length > 0 && text[0] == '-';
    if (negative)
        ++begin;
    const auto result = std::from_chars(begin, end, v, std::chars_format::fixed);
    if (result.ec == std::errc::result_out_of_range)
        v = HUGE_VAL;
    else if (result.ec != std::errc())
        v = 0.0;  // no digits at all: "", "-", ".", "-."
    value = negative ? -v : v;
    decimals = count;
    return true;
}

bool ParseRealText(const MvString& text, double& value, int& decimals, bool trimZeros)
{
    return ParseRealText(text.c_str(), text.GetLength(), value, decimals, trimZeros);
}

// Reads one token in three steps: skip white space and comments, collect the bytes into mToken
// according to the first byte, then turn them into an object. expectedKind 0 accepts any kind,
// while the other values raise a syntax error on a mismatch. The result is false only at the end
// of data, and then out is untouched.
bool PDFDoc::ReadToken(MvStream* stream, PDFObj& out, int expectedKind, bool eofIsError, bool raw)
{
    if (!stream)
        MV_RAISE(PtrInvalid, "ReadToken: no stream");
    ByteReader in(stream);
    // The buffer is a member, so its memory serves one token after another. The next call clears
    // it, which is why strings are copied out with BytesOf.
    std::string& token = mToken;
    token.clear();
    bool solidus = false;
    bool eof = false;
    int terminator = -1;
    TokenType type = TokenType::Word;

    int c;
    for (;;) {
        c = in.Next();
        if (c < 0)
            break;
        if (IsWhite(c))
            continue;
        if (c != '%')
            break;
        // The line end that closes a comment is consumed here; the LF of a CR LF pair is then
        // skipped as white space by the outer loop.
        do
            c = in.Next();
        while (c >= 0 && c != '\n' && c != '\r');
        if (c < 0)
            break;
    }
    if (c < 0) {
        eof = true;
    } else if (c == '(') {
        type = TokenType::Literal;
        int depth = 0;
        c = in.Next();
        // At the top of this loop c is a byte already read but not yet handled. Branches that
        // looked one byte ahead use continue to handle it; the others fall through to the read at
        // the bottom. Mixing the two up would lose or repeat a byte.
        for (;;) {
            if (c < 0) {
                eof = true;
                break;
            }
            if (c == '(') {
                token.push_back('(');
                ++depth;
            } else if (c == ')') {
                // Balanced parentheses belong to the string: (a(b)c) gives a(b)c, and the
                // parenthesis met at depth 0 ends it without being stored.
                if (depth == 0)
                    break;
                token.push_back(')');
                --depth;
            } else if (c == '\r') {
                token.push_back('\n');
                c = in.Next();
                if (c != '\n')
                    continue;  // handled in this state (or the end of data)
            } else if (c == '\\') {
                c = in.Next();
                if (c < 0) {
                    eof = true;
                    break;
                }
                switch (c) {
                case 'n': token.push_back('\n'); break;
                case 'r': token.push_back('\r'); break;
                case 't': token.push_back('\t'); break;
                case 'b': token.push_back('\b'); break;
                case 'f': token.push_back('\f'); break;
                // A backslash before a line end joins the lines: neither is stored, and CR LF
                // counts as one line end.
                case '\n': break;
                case '\r':
                    c = in.Next();
                    if (c != '\n')
                        continue;
                    break;
                default:
                    if (c >= '0' && c <= '7') {
                        // One to three octal digits; the byte after them is handled
                        // in this state.
                        int v = c - '0';
                        int digits = 1;
                        c = in.Next();
                        // Stopping at three digits makes \0053 the byte 5 followed by the
                        // character 3. Values above 255 keep their low eight bits, so \400 gives
                        // 0.
                        while (digits < 3 && c >= '0' && c <= '7') {
                            v = v * 8 + (c - '0');
                            ++digits;
                            c = in.Next();
                        }
                        token.push_back(char(v & 0xFF));
                        continue;
                    }
                    token.push_back(char(c));
                    break;
                }
            } else {
                token.push_back(char(c));
            }
            c = in.Next();
        }
    } else if (c == '<') {
        // pending holds the first digit of a pair, or -1 between pairs. Bytes that are neither
        // digits nor angle brackets are skipped, so white space may stand anywhere among the
        // digits.
        int pending = -1;
        bool keyword = false;
        for (;;) {
            c = in.Next();
            if (c < 0) {
                eof = true;
                break;
            }
            const int v = HexValue(c);
            if (v >= 0) {
                if (pending < 0) {
                    pending = v;
                } else {
                    token.push_back(char(pending * 16 + v));
                    pending = -1;
                }
            } else if (c == '<') {
                if (token.empty() && pending < 0) {
                    keyword = true;
                    break;
                }
            } else if (c == '>') {
                // An odd last digit is taken as the high half of its byte: <901FA> gives 90 1F A0.
                if (pending >= 0)
                    token.push_back(char(pending * 16));
                break;
            }
        }
        if (keyword)
            token = "<<";
        else
            type = TokenType::Hex;
    } else if (c == '[' || c == ']') {
        token.push_back(char(c));
    } else {
        if (c == '/')
            solidus = true;
        else
            token.push_back(char(c));
        for (;;) {
            c = in.Next();
            if (c < 0) {
                eof = true;
                break;
            }
            if (IsWhite(c)) {
                // The white byte is consumed and remembered, because the keyword stream needs to
                // know which one it was. The delimiters below are given back instead, as they
                // begin the next token.
                terminator = c;
                break;
            }
            if (c == '(' || c == '/' || c == '[' || c == ']') {
                in.Back();
                break;
            }
            if (c == '<' || c == '>') {
                // A word that began with '>' is completed to ">>" here. After anything longer the
                // bracket goes back, so /A>> reads as the name A and then ">>".
                if (token.size() == 1 && token[0] == char(c)) {
                    token.push_back(char(c));
                } else {
                    in.Back();
                }
                break;
            }
            // In names, # and two hex digits stand for one byte: /A#20B is "A B". The byte is
            // stored without a look at its meaning, so an escaped delimiter does not end the name.
            // Words without a solidus keep the # as it is.
            if (c == '#' && solidus) {
                const int a = in.Next();
                const int b = a < 0 ? -1 : in.Next();
                if (b < 0)
                    MV_PDF_RAISE(pdfErrReadFailed, "");
                const int ha = HexValue(a);
                const int hb = HexValue(b);
                token.push_back(char(((ha >= 0 ? ha : a) * 16 + (hb >= 0 ? hb : b)) & 0xFF));
                continue;
            }
            token.push_back(char(c));
        }
    }

    // Emptiness alone does not mean the end: () and <> are valid empty strings with eof unset.
    // Conversely, bytes collected before the data ran out still make a token, so a final 12
    // without white space after it is read as 12.
    if (eof && token.empty()) {
        if (eofIsError)
            MV_PDF_RAISE(pdfErrUnexpectedEOF, "Unexpected EOF while reading object");
        return false;
    }

    auto expectString = [&] {
        if (expectedKind != 0 && expectedKind != 5)
            MV_PDF_RAISE(pdfErrSyntax, "Unexpected string object");
    };
    // With raw, every token comes back as a string of its collected bytes. The solidus was not
    // collected, so it is missing from a raw name, and a raw hex string is not marked as hex.
    if (raw || type != TokenType::Word) {
        expectString();
        out = PDFObj::MakeString(BytesOf(token));
        out.SetDocument(this);
        if (type == TokenType::Hex && !raw)
            out.SetHexString(1);
        return true;
    }

    // A word counts up to its first zero byte, so /A#00B becomes the name A.
    const int length = int(strnlen(token.c_str(), token.size()));
    const char* text = token.c_str();
    if (solidus) {
        if (expectedKind != 0 && expectedKind != 4)
            MV_PDF_RAISE(pdfErrSyntax, "Unexpected name object");
        out = PDFObj::MakeName(Intern(text, length), true);
        out.SetDocument(this);
        return true;
    }
    int32_t integer = 0;
    int decimals = 0;
    // Integers are tried before reals because ParseRealText accepts plain digits too. An integer
    // satisfies expectedKind 0, 1 and 2; a real satisfies 0 and 2.
    if (ParseInteger(text, length, integer)) {
        if (expectedKind > 2)
            MV_PDF_RAISE(pdfErrSyntax, "Unexpected number object");
        out = PDFObj(int(integer));
    } else if (EqualsNoCase(text, length, "true") || EqualsNoCase(text, length, "false")) {
        if (expectedKind != 0 && expectedKind != 3)
            MV_PDF_RAISE(pdfErrSyntax, "Unexpected boolean object");
        out = PDFObj(text[0] == 't' || text[0] == 'T');
    } else if (double real = 0; ParseRealText(text, length, real, decimals, true)) {
        if (expectedKind != 0 && expectedKind != 2)
            MV_PDF_RAISE(pdfErrSyntax, "Unexpected number object");
        out = PDFObj::MakeReal(real, decimals);
    } else if (length == 4 && std::memcmp(text, "null", 4) == 0) {
        if (expectedKind != 0)
            MV_PDF_RAISE(pdfErrSyntax, "Unexpected null object");
        out = PDFObj();
    } else {
        if (expectedKind != 0 && expectedKind != 4)
            MV_PDF_RAISE(pdfErrSyntax, "Unexpected name object");
        const PDFName name = Intern(text, length);
        out = PDFObj::MakeName(name, false);
        // The white byte after the word is already consumed, so after LF the stream stands at the
        // data. After CR one more byte must be looked at, and it goes back unless it is the LF of
        // the pair.
        if (name == pdfName_stream && terminator == '\r') {
            // Stream data starts after CR LF, LF or a lone CR.
            const int next = in.Next();
            if (next >= 0 && next != '\n')
                in.Back();
        }
    }
    out.SetDocument(this);
    return true;
}

// A token that opens no collection is returned at once, keywords included, which is how
// ReadIndirectObject gets its obj. References are formed only inside collections: at the top
// level, 5 0 R yields just the integer 5.
PDFObj& PDFDoc::ReadObject(PDFObj& out, MvStream* stream, bool eofIsError, bool* gotObject)
{
    PDFObj token;
    if (!ReadToken(stream, token, 0, false, false)) {
        if (eofIsError)
            RaiseUnexpectedEOF();
        if (gotObject)
            *gotObject = false;
        out = PDFObj();
        return out;
    }
    if (!token.IsKeyword(pdfName_DictOpen) && !token.IsKeyword(pdfName_ArrayOpen)) {
        out = std::move(token);
        if (gotObject)
            *gotObject = true;
        return out;
    }
    // Open collections, innermost last: nesting costs heap, not stack.
    std::vector<std::vector<PDFObj>> open(1);
    for (;;) {
        if (!ReadToken(stream, token, 0, false, false))
            RaiseUnexpectedEOF();
        if (token.IsKeyword(pdfName_DictOpen) || token.IsKeyword(pdfName_ArrayOpen)) {
            if (int(open.size()) >= kMaxNesting)
                MV_PDF_RAISE(pdfErrSyntax, "Objects nested too deeply");
            open.emplace_back();
            continue;
        }
        // The reference is taken anew in each round, since adding to open may move its lists. It
        // is dead after open.pop_back below, so done must be complete by then.
        std::vector<PDFObj>& items = open.back();
        PDFObj done;
        if (token.IsKeyword(pdfName_R)) {
            const size_t n = items.size();
            if (n < 2)
                MV_PDF_RAISE(pdfErrSyntax, "Unexpected R");
            // Only direct integers: resolving here would move the shared input.
            if (items[n - 2].GetRawKind() != pdfInt || items[n - 1].GetRawKind() != pdfInt)
                MV_PDF_RAISE_OBJ(pdfErrExpectedNumber, "pdfErrExpectedNumber", PDFErrorAt::kGetInt);
            // The reference takes the place of both integers: 7 12 0 R leaves 7 and the reference
            // to object 12. Counting as one item, it keeps the pairs of names and values in a
            // dictionary even.
            PDFObj ref = PDFObj::MakeRef(this, items[n - 2].GetInt(), items[n - 1].GetInt());
            items.pop_back();
            items.back() = std::move(ref);
            continue;
        }
        if (token.IsKeyword(pdfName_DictClose)) {
            if (items.size() % 2 != 0)
                MV_PDF_RAISE(pdfErrSyntax, "Unexpected >>");
            done = PDFObj::MakeDict(int(items.size() / 2), true);
            std::vector<std::pair<PDFName, PDFObj>> entries;
            entries.reserve(items.size() / 2);
            for (size_t i = 0; i < items.size(); i += 2) {
                if (items[i].GetRawKind() != pdfName)
                    MV_PDF_RAISE_OBJ(pdfErrExpectedName, "pdfErrExpectedName", PDFErrorAt::kGetName);
                entries.emplace_back(items[i].GetName(), std::move(items[i + 1]));
            }
            static_cast<PDFDict*>(done.GetBody())->SetAll(entries);
        } else if (token.IsKeyword(pdfName_ArrayClose)) {
            done = PDFObj::MakeArray(int(items.size()));
            MvArray<PDFObj>& array = static_cast<PDFArray*>(done.GetBody())->Items();
            array.SetSize(int(items.size()));
            for (size_t i = 0; i < items.size(); ++i)
                array[int(i)] = std::move(items[i]);
        } else {
            items.push_back(std::move(token));
            continue;
        }
        done.SetDocument(this);
        open.pop_back();
        if (open.empty()) {
            out = std::move(done);
            break;
        }
        open.back().push_back(std::move(done));
    }
    if (gotObject)
        *gotObject = true;
    return out;
}

// Reads "number generation obj" and the value, then stores it in the document. An expected below 1
// accepts whatever number is found, and -1 also stores the value under that number.
PDFObj& PDFDoc::ReadIndirectObject(PDFObj& out, MvStream* stream, int32_t expected)
{
    PDFObj number;
    PDFObj generation;
    PDFObj keyword;
    ReadObject(number, stream, true);
    ReadObject(generation, stream, true);
    if (number.GetRawKind() != pdfInt || generation.GetRawKind() != pdfInt)
        MV_PDF_RAISE(pdfErrExpectedNumber, "pdfErrExpectedNumber");
    ReadObject(keyword, stream, true);
    if (!keyword.IsKeyword(pdfName_obj))
        MV_PDF_RAISE(pdfErrSyntax, "Expected obj keyword");
    const int32_t found = number.GetInt();
    const int gen = generation.GetInt();
    PDFObj value;
    // When another number than the expected one is found, the body is not read: value stays null
    // and is stored as such under the expected number.
    if (expected < 1 || expected == found) {
        ReadObject(value, stream, true);
        if (value.GetRawKind() == pdfDict)
            value = ReadStreamAfterDict(stream, value);
    }
    if (expected == -1) {
        if (found < 1 || found >= kMaxObjects)
            MV_PDF_RAISE(pdfErrSyntax, "Bad object number");
        expected = found;
    }
    // This must follow the choice of the number above, as decryption is given the object number
    // and generation. It comes before SetObject, so the document stores the value already
    // processed.
    DecryptObject(value, expected, gen);
    SetObject(value, expected, gen);
    out = std::move(value);
    return out;
}
