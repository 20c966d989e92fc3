// The object writer of PDFDoc: one value with everything it holds directly, as PDF text.
#include <cstring>

#include "MvCore/MvError.h"
#include "MvPDF/PDFComplexObject.h"
#include "MvPDF/PDFDoc.h"
#include "Mvio/MvBuffer.h"

namespace {

// Private keys of this program: they carry its own data and never reach a written file.
constexpr PDFName kPrivateKeys[] = {pdfName__Mv_VALUES, pdfName__Mv_MAP, pdfName__Mv_DCTQUALITY, pdfName__Mv_PROCESSED,
    pdfName_Mv_SKIP, pdfName__Mv_PIXMAP, pdfName__Mv_PROCESSCOLORSPACE, pdfName__Mv_INLINECOLORSPACE};

// Blanks written for a stream's Length before its data is written and counted.
constexpr int kLengthPlaceholder = 13;

// Names are compared by their handle, not letter by letter, so a key counts as private when it is
// the very constant of the list, not a text that happens to look alike.
bool IsPrivateKey(PDFName key)
{
    for (PDFName k : kPrivateKeys)
        if (k == key)
            return true;
    return false;
}

void Put(MvStream* target, const char* text) { target->Write(text, int64_t(std::strlen(text))); }

// Writes in blocks of up to 16 tabs, the length of the constant: 20 levels give 16 and then 4,
// zero or less gives nothing.
void PutTabs(MvStream* target, int n)
{
    static const char tabs[] = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
    for (; n > 0; n -= 16)
        target->Write(tabs, n < 16 ? n : 16);
}

void WriteReal(MvStream* target, const PDFObj& v)
{
    double x = v.GetReal();
    if (x < 0) {
        Put(target, "-");
        x = -x;
    }
    // A precision of 1 to 15 fixes the decimals at one less, so 1.5 with precision 3 becomes 1.50.
    // Any other value prints six decimals and strips the zeros, taking 0.250000 to 0.25. Both use
    // %f because PDF numbers have no exponent form.
    const int p = v.GetPrecision();
    MvString text;
    if (p >= 1 && p <= 15)
        text = MvString::Format(MvString::Format("%%.%df", p - 1).c_str(), x);
    else
        text = MvString::Format("%f", x).StripTrailingZeros();
    target->Write(text.c_str(), text.GetLength());
}

void WriteName(MvStream* target, PDFName name, bool solidus)
{
    std::string out = solidus ? "/" : "";
    static const char* digits = "0123456789abcdef";
    // Blanks, control bytes, bytes above 126, delimiters and # itself become # with two hex
    // digits, so "A B" is written /A#20B. The zero byte ends the loop and never reaches strchr,
    // which would otherwise match its own terminator.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
        const unsigned c = *p;
        if (c < 33 || c > 126 || std::strchr("#%()/<>[]{}", int(c))) {
            out += '#';
            out += digits[c >> 4];
            out += digits[c & 15];
        } else {
            out += char(c);
        }
    }
    target->Write(out.data(), int64_t(out.size()));
}

void WriteString(MvStream* target, const PDFObj& v)
{
    const MvArray<char> bytes = v.GetStringBytes();
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.GetData());
    const int n = bytes.GetSize();
    std::string out;
    if (v.IsHexString()) {
        static const char* digits = "0123456789abcdef";
        out += '<';
        for (int i = 0; i < n; ++i) {
            out += digits[b[i] >> 4];
            out += digits[b[i] & 15];
        }
        out += '>';
    } else {
        out += '(';
        for (int i = 0; i < n; ++i) {
            // Parentheses are escaped even when balanced, so no count of them is needed to find
            // the string's end. A raw carriage return would be read back as a line feed, hence its
            // escape. Bytes from 128 up pass unchanged.
            switch (b[i]) {
            case '(':
            case ')':
            case '\\':
                out += '\\';
                out += char(b[i]);
                break;
            // Three octal digits, since a shorter escape would swallow a digit that follows it in
            // the string.
            case 0:
                out += "\\000";
                break;
            case 10:
                out += "\\n";
                break;
            case 13:
                out += "\\r";
                break;
            case 9:
                out += "\\t";
                break;
            default:
                out += char(b[i]);
                break;
            }
        }
        out += ')';
    }
    target->Write(out.data(), int64_t(out.size()));
}

}  // namespace

MvString PDFDoc::ObjectToText(const PDFObj& value)
{
    MvObjectPtr<MvBuffer> buffer;
    buffer.Adopt(new MvBuffer());
    buffer->SetMode(2);
    // A reference is resolved here at the top, otherwise the text would be just its number pair;
    // references inside the value stay references.
    WriteObject(buffer.Get(), value.IsRef() ? value.Resolve() : value, 0);
    return buffer->GetString();
}

// Besides bounding the recursion, depth is the number of tabs before a dictionary's closing
// brackets; its entries get one more. The opening brackets get none, because the caller has
// already placed them behind a key or a blank.
void PDFDoc::WriteObject(MvStream* target, const PDFObj& v, int depth)
{
    if (!target)
        MV_RAISE(PtrInvalid, "WriteObject: no target");
    if (depth > kMaxNesting)
        MV_PDF_RAISE(pdfErrSyntax, "Objects nested too deeply");
    // The raw kind leaves references unfollowed, so the recursion ends at an indirect object and a
    // cycle that runs through references cannot loop.
    switch (v.GetRawKind()) {
    case pdfNull:
        Put(target, "null");
        break;
    case pdfBool:
        Put(target, v.GetBool() ? "true" : "false");
        break;
    case pdfInt: {
        const MvString text = MvString::Format("%lld", static_cast<long long>(v.GetInt64()));
        target->Write(text.c_str(), text.GetLength());
        break;
    }
    case pdfReal:
        WriteReal(target, v);
        break;
    case pdfName:
        WriteName(target, v.GetName(), v.HasSolidus());
        break;
    case pdfString:
        WriteString(target, v);
        break;
    case pdfArray: {
        Put(target, "[");
        const int n = v.GetArraySize();
        for (int i = 0; i < n; ++i) {
            Put(target, " ");
            // Arrays nest without indentation; the level still counts against the bound.
            WriteObject(target, v.GetArrayItem(i), depth);
        }
        Put(target, "]");
        break;
    }
    case pdfRef: {
        const MvString text = MvString::Format("%d %d R", v.GetObjNum(), v.GetGenNum());
        target->Write(text.c_str(), text.GetLength());
        break;
    }
    case pdfDict:
    case pdfStream: {
        const bool stream = v.GetRawKind() == pdfStream;
        const PDFObj dict = v.GetAs(pdfDict);
        int64_t placeholder = -1;
        Put(target, "<<\n");
        for (int i = dict.FirstDictIndex(); dict.IsDictIndex(i); i = dict.NextDictIndex(i)) {
            const PDFName key = dict.GetDictKey(i);
            if (IsPrivateKey(key))
                continue;
            PutTabs(target, depth + 1);
            WriteName(target, key, true);
            Put(target, " ");
            const PDFObj value = dict.GetDictValue(i);
            // The dictionary goes out before the data, so a direct Length of -1 marks a size not
            // yet known. When the document encrypts on writing, the stored Length is replaced too,
            // even a reference, because encryption can change the byte count.
            if (stream && key == pdfName_Length
                && ((!value.IsRef() && value.IsInt64(-1)) || (v.GetDocument() && v.GetDocument()->GetEncryptOnWrite()))) {
                placeholder = target->Tell();
                target->Write("             ", kLengthPlaceholder);
            } else {
                WriteObject(target, value, depth + 1);
            }
            Put(target, "\n");
        }
        PutTabs(target, depth);
        Put(target, ">>");
        if (!stream)
            break;
        Put(target, "\nstream\r\n");
        // Both positions are taken inside the line ends that frame the data, so these do not count
        // towards Length.
        const int64_t start = target->Tell();
        v.WriteStreamData(target, true, 0);
        const int64_t end = target->Tell();
        Put(target, "\r\nendstream");
        if (placeholder >= 0) {
            // The count overwrites the blanks from the left: 1234 leaves nine of the 13, which a
            // reader skips as white space. The target must allow seeking back, and its position
            // returns to the end so that later output is appended. Without a blank field
            // placeholder is still -1 and the Length already written stands.
            const int64_t back = target->Tell();
            target->Seek(placeholder, MvStream::kFromStart);
            const MvString count = MvString::Format("%lld", static_cast<long long>(end - start));
            target->Write(count.c_str(), count.GetLength());
            target->Seek(back, MvStream::kFromStart);
        }
        break;
    }
    default:
        break;
    }
}
