#include "MvColor/Charts/MvIT8Format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "MvColor/Charts/MvColorCharts.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvSystem/MvFileSystem.h"
#include "MvSystem/MvSystem.h"
#include "MvTools/MvGlobalSettings.h"
#include "MvTools/MvProgress.h"
#include "Mvio/MvBuffer.h"
#include "Mvio/MvFile.h"

namespace {

using std::string_view;

constexpr int kReflectanceBands = 36;  // 380 to 730 nm in 10 nm steps
constexpr int64_t kMaxReservedRows = 1 << 20;
constexpr int64_t kMaxReservedFields = 1 << 16;
// A stream is read whole before parsing; beyond this it is no CGATS text.
constexpr int64_t kMaxStreamBytes = int64_t(1) << 30;
// Values of one matrix at most (2 GB of doubles), and those reserved before reading.
constexpr size_t kMaxMatrixValues = size_t(1) << 28;
constexpr size_t kMaxReservedValues = size_t(1) << 24;
constexpr int kWavelengthStart = 380;
constexpr int kWavelengthStep = 10;

[[noreturn]] void RaiseFormat(int line, const char* what)
{
    throw MvError(MvErr::FormatErr, MvString::Format("line %d: %s", line, what), MV_SOURCE_FILE, __LINE__, 0);
}

// ASCII letters upper-cased, as EqualsNoCase compares them.
std::string UpperCase(string_view text)
{
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
    return upper;
}

bool EqualsNoCase(string_view a, string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'a' && x <= 'z')
            x = char(x - 32);
        if (y >= 'a' && y <= 'z')
            y = char(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

bool StartsWith(string_view s, string_view prefix) { return s.substr(0, prefix.size()) == prefix; }
bool StartsWithNoCase(string_view s, string_view prefix)
{
    return s.size() >= prefix.size() && EqualsNoCase(s.substr(0, prefix.size()), prefix);
}
bool EndsWith(string_view s, string_view suffix)
{
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}
bool Contains(string_view s, string_view part)
{
    return s.size() >= part.size() && s.find(part) != string_view::npos;
}
bool AllDigits(string_view s)
{
    if (s.empty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}
int ToInt(string_view s) { return MvString(s.data(), int(s.size())).ToInt(); }

string_view TrimView(string_view s, const char* set = " \t\r\n")
{
    const size_t first = s.find_first_not_of(set);
    if (first == string_view::npos)
        return {};
    const size_t last = s.find_last_not_of(set);
    return s.substr(first, last - first + 1);
}

// A text in double quotes without them, backslash escapes resolved; other text as it is.
std::string UnquoteView(string_view s)
{
    if (s.size() < 2 || s.front() != '"' || s.back() != '"')
        return std::string(s);
    std::string out;
    out.reserve(s.size());
    for (size_t i = 1; i + 1 < s.size(); ++i) {
        if (s[i] == '\\' && i + 2 < s.size())
            ++i;
        out += s[i];
    }
    return out;
}

// True when every byte is below 0x80 (eight at a time).
bool IsAscii(string_view s)
{
    const char* p = s.data();
    size_t n = s.size();
    uint64_t high = 0;
    for (; n >= 8; p += 8, n -= 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        high |= word;
    }
    for (; n > 0; ++p, --n)
        high |= uint64_t((unsigned char)*p);
    return (high & 0x8080808080808080u) == 0;
}

// Text that is not well-formed UTF-8 is taken as Latin-1, so only UTF-8 leaves the reader.
// ASCII, the usual text, is made once without a test of the string.
void SetUTF8Text(MvString& out, string_view s)
{
    out.Allocate(s.data(), int(s.size()));
    if (!IsAscii(s) && out.CountInvalidUTF8() > 0)
        out = out.Latin1ToUTF8();
}

MvString ToUTF8Text(string_view s)
{
    MvString text;
    SetUTF8Text(text, s);
    return text;  // moved, not shared and released
}

// Strings of recent short ASCII texts by their bytes, one pool per thread: a text met
// again (a keyword name, a count, a flag, a zero) shares the string made for it before
// instead of being made anew; strings count their holders, so every holder stays
// independent. Direct-mapped: a miss replaces the entry.
class ShortTexts {
public:
    // The text of bytes, as ToUTF8Text gives it.
    MvString Get(string_view bytes)
    {
        if (bytes.empty() || bytes.size() > kMaxBytes)
            return ToUTF8Text(bytes);
        for (const char c : bytes)
            if ((unsigned char)c >= 0x80)
                return ToUTF8Text(bytes);
        if (mEntries.empty())
            mEntries.resize(kEntries);
        Entry& e = mEntries[std::hash<string_view>()(bytes) & (kEntries - 1)];
        if (e.size == bytes.size() && std::memcmp(e.bytes, bytes.data(), bytes.size()) == 0)
            return e.text;
        e.text = MvString(bytes.data(), int(bytes.size()));
        e.size = bytes.size();
        std::memcpy(e.bytes, bytes.data(), bytes.size());
        return e.text;
    }

private:
    static constexpr size_t kMaxBytes = 16;
    static constexpr size_t kEntries = 256;
    struct Entry {
        size_t size = 0;  // 0: empty
        char bytes[kMaxBytes];
        MvString text;
    };
    std::vector<Entry> mEntries;
};

// ToUTF8Text through this thread's pool of short texts.
MvString SharedText(string_view bytes)
{
    thread_local ShortTexts pool;
    return pool.Get(bytes);
}

// The 36 colour types recognised by the field name of their channel 0, in table order.
constexpr int kFieldTypes[] = {
    MvColorType::Reflectance, MvColorType::Emission, MvColorType::Transmission, MvColorType::Kelvin,
    MvColorType::XYZ, MvColorType::Lab, MvColorType::LCh, MvColorType::Luv, MvColorType::Yxy, MvColorType::JCh,
    MvColorType::Jab, MvColorType::RGB, MvColorType::HSV, MvColorType::HLS, MvColorType::CMY, MvColorType::CMYK,
    MvColorType::Gray, MV_FOURCC('1', 'C', 'L', 'R'), MV_FOURCC('2', 'C', 'L', 'R'), MV_FOURCC('3', 'C', 'L', 'R'),
    MV_FOURCC('4', 'C', 'L', 'R'), MV_FOURCC('5', 'C', 'L', 'R'), MV_FOURCC('6', 'C', 'L', 'R'),
    MV_FOURCC('7', 'C', 'L', 'R'), MV_FOURCC('8', 'C', 'L', 'R'), MV_FOURCC('9', 'C', 'L', 'R'),
    MV_FOURCC('A', 'C', 'L', 'R'), MV_FOURCC('B', 'C', 'L', 'R'), MV_FOURCC('C', 'C', 'L', 'R'),
    MV_FOURCC('D', 'C', 'L', 'R'), MV_FOURCC('E', 'C', 'L', 'R'), MV_FOURCC('F', 'C', 'L', 'R'), MvColorType::Lcs,
    MvColorType::Lcsh, MvColorType::Density, MvColorType::LabX,
};
constexpr int kFieldTypeCount = int(sizeof(kFieldTypes) / sizeof(kFieldTypes[0]));

// The pairs of upper-cased first letter and length (up to kLengths - 1, longer ones
// counted as that) of a set of names: most other names are turned away by one look
// before they are upper-cased and hashed.
class NameShapes {
public:
    void Add(string_view name) { mShapes[Shape(name)] = true; }
    void Add(const NameShapes& other)
    {
        for (size_t i = 0; i < mShapes.size(); ++i)
            mShapes[i] = mShapes[i] || other.mShapes[i];
    }
    bool MayHold(string_view name) const { return !name.empty() && mShapes[Shape(name)]; }

private:
    static constexpr size_t kLengths = 64;
    static size_t Shape(string_view name)
    {
        const char first = name.empty() ? '\0' : name.front();
        const unsigned char c = (unsigned char)(first >= 'a' && first <= 'z' ? first - 32 : first);
        return size_t(c) * kLengths + std::min(name.size(), kLengths - 1);
    }
    std::vector<bool> mShapes = std::vector<bool>(256 * kLengths, false);
};

// The type each channel-0 field name (upper-cased) stands for; where two types share a
// name, the later one of kFieldTypes.
struct FieldNameTable {
    std::unordered_map<std::string, int> channel0;
    NameShapes shapes;
    FieldNameTable()
    {
        MvString name;
        for (int i = 0; i < kFieldTypeCount; ++i) {
            std::string upper = UpperCase(IT8FieldName(name, kFieldTypes[i], 0, 0).c_str());
            shapes.Add(upper);
            channel0[std::move(upper)] = kFieldTypes[i];
        }
    }
    // The type whose channel 0 the field names, or 0.
    int TypeOf(string_view field) const
    {
        if (!shapes.MayHold(field))
            return 0;
        const auto found = channel0.find(UpperCase(field));
        return found == channel0.end() ? 0 : found->second;
    }
};
const FieldNameTable& FieldNames()
{
    static const FieldNameTable table;
    return table;
}

// The band of a wavelength in nanometres, or -1 off the 10 nm grid from 380 to 730 nm.
int BandOfNanometres(uint64_t nm)
{
    const uint64_t last = kWavelengthStart + kWavelengthStep * (kReflectanceBands - 1);
    if (nm < uint64_t(kWavelengthStart) || nm > last || (nm - kWavelengthStart) % kWavelengthStep != 0)
        return -1;
    return int((nm - kWavelengthStart) / kWavelengthStep);
}

// False for every name WavelengthIndex finds no band in, one look per byte: a band needs
// a run of digits whose value without leading zeros has three digits (380 to 730) or six
// ending in 000 (380000 to 730000). Most names of a long field list end here.
// The run of digits from field[i] on (a digit): its end in *end, and whether its value
// without leading zeros has the form of a band.
bool DigitsMayNameBand(string_view field, size_t i, size_t* end)
{
    const size_t size = field.size();
    size_t first = i;
    while (first < size && field[first] == '0')
        ++first;
    size_t stop = first;
    while (stop < size && field[stop] >= '0' && field[stop] <= '9')
        ++stop;
    *end = stop;
    const size_t digits = stop - first;
    return digits == 3 || (digits == 6 && field[stop - 1] == '0' && field[stop - 2] == '0' && field[stop - 3] == '0');
}

bool MayNameWavelength(string_view field)
{
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] < '0' || field[i] > '9')
            continue;
        if (DigitsMayNameBand(field, i, &i))
            return true;
    }
    return false;
}

// The band a field name gives, or -1. Every number in the name is read whole
// (SPECTRAL_NM_380, E_380, nm380), so SPEC_4000 and SPEC_640000 name no 400 nm band; a
// multiple of 1000 above the grid is nanometres times 1000 (SPEC_380000 of 1 nm spectra).
// A fraction (380.5) gives no band.
int WavelengthIndex(string_view field)
{
    if (!MayNameWavelength(field))
        return -1;
    constexpr uint64_t kPerNanometre = 1000;
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    for (size_t i = 0; i < field.size();) {
        if (!isDigit(field[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < field.size() && isDigit(field[end]))
            ++end;
        // No number from ten million on names a band (the largest that does is 730000,
        // 730 nm in thousandths): the value saturates there however long the digits run.
        constexpr uint64_t kBeyond = uint64_t(10) * kPerNanometre * 1000;
        uint64_t n = 0;
        for (size_t d = i; d < end; ++d)
            n = n >= kBeyond ? kBeyond : n * 10 + uint64_t(field[d] - '0');
        bool whole = true;
        if (end + 1 < field.size() && field[end] == '.' && isDigit(field[end + 1])) {
            for (++end; end < field.size() && isDigit(field[end]); ++end)
                whole = whole && field[end] == '0';
        }
        if (whole) {
            int band = BandOfNanometres(n);
            if (band < 0 && n % kPerNanometre == 0)
                band = BandOfNanometres(n / kPerNanometre);
            if (band >= 0)
                return band;
        }
        i = end;
    }
    return -1;
}

// The spectral type a wavelength field without an exact name belongs to, by its prefix.
int SpectralTypeByPrefix(string_view field)
{
    if (StartsWithNoCase(field, "E_"))
        return MvColorType::Emission;
    if (StartsWithNoCase(field, "T_"))
        return MvColorType::Transmission;
    if (StartsWithNoCase(field, "Density_"))
        return MvColorType::SpectralDensity;
    return MvColorType::Reflectance;
}

// Blank, tab, CR and LF as bits of a mask over the bytes up to 32 (with NUL: the tokenizer's
// delimiters): one compare answers for every byte of a name or a number.
constexpr uint64_t kLineBlanks = (uint64_t(1) << ' ') | (uint64_t(1) << '\t') | (uint64_t(1) << '\r') | (uint64_t(1) << '\n');
constexpr uint64_t kTokenBlanks = kLineBlanks | 1;
inline bool IsBlankByte(char c, uint64_t blanks)
{
    const unsigned char u = (unsigned char)c;
    return u <= ' ' && ((blanks >> u) & 1) != 0;
}

// The first byte from p on (before end) that is one of blanks (kLineBlanks or
// kTokenBlanks), or end: sixteen bytes at a look where the text holds them.
template <uint64_t blanks>
const char* FindBlank(const char* p, const char* end)
{
#if defined(__SSE2__)
    const __m128i blank = _mm_set1_epi8(' ');
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, blank), _mm_cmpeq_epi8(v, tab)),
            _mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)));
        if constexpr ((blanks & 1) != 0)
            hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, _mm_setzero_si128()));
        if (const int bits = _mm_movemask_epi8(hit))
            return p + std::countr_zero(unsigned(bits));
    }
#endif
    while (p < end && !IsBlankByte(*p, blanks))
        ++p;
    return p;
}

#if defined(__SSE2__)
// Bit i set where p[i] (i < 64) is a blank, tab, CR or LF.
inline uint64_t LineBlankMask64(const char* p)
{
    const __m128i blank = _mm_set1_epi8(' ');
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    uint64_t mask = 0;
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, blank), _mm_cmpeq_epi8(v, tab)),
            _mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)));
        mask |= uint64_t(uint32_t(_mm_movemask_epi8(hit))) << (16 * k);
    }
    return mask;
}
#endif

// The bounded tokenizer over the whole text: no allocation per token except quoted
// tokens with escapes, which reuse one scratch buffer.
class Tokenizer {
public:
    Tokenizer(const char* text, int64_t size) : mPos(text), mEnd(text + size) {}

    int Line() const { return mLine; }
    // True when token (from Next) lies in the scratch buffer, which the next token reuses.
    bool InScratch(string_view token) const { return !mScratch.empty() && token.data() == mScratch.data(); }
    int TokenLine() const { return mTokenLine; }  // the line the last token began on
    bool NulPending() const { return mEndedByNul; }  // the last token ended at a NUL
    bool AtEnd() const { return mPos >= mEnd; }
    const char* Position() const { return mPos; }
    void SetPosition(const char* pos, int line)
    {
        mPos = pos;
        mLine = line;
    }

    // One token. Leading blank, tab, CR, LF and NUL are skipped. false at the end of the
    // text. *text is the token (quoted ones without quotes, escapes resolved), *quoted
    // tells whether it was in quotes, *endedLine whether a line end ended it.
    bool Next(string_view* text, bool* quoted, bool* endedLine)
    {
        if (mEndedByNul)
            RaiseFormat(mLine, "NUL character in the text");
        while (mPos < mEnd && IsBlank(*mPos))
            Advance();
        if (mPos >= mEnd)
            return false;
        mTokenLine = mLine;
        *endedLine = false;
        if (*mPos == '"') {
            *quoted = true;
            ++mPos;
            mScratch.clear();
            bool escapes = false;
            const char* start = mPos;
            while (mPos < mEnd && *mPos != '"') {
                if (*mPos == '\\' && mPos + 1 < mEnd) {
                    if (!escapes) {
                        mScratch.assign(start, size_t(mPos - start));
                        escapes = true;
                    }
                    ++mPos;
                }
                if (*mPos == '\n')
                    ++mLine;
                if (escapes)
                    mScratch += *mPos;
                ++mPos;
                CheckLength(mPos - start);
            }
            *text = escapes ? string_view(mScratch) : string_view(start, size_t(mPos - start));
            if (mPos < mEnd)
                ++mPos;  // the closing quote; no delimiter is read after it
            return true;
        }
        *quoted = false;
        const char* start = mPos;
        mPos = FindBlank<kTokenBlanks>(mPos, mEnd);
        CheckLength(mPos - start);
        *text = string_view(start, size_t(mPos - start));
        if (mPos < mEnd) {
            const char delimiter = *mPos;
            *endedLine = delimiter == '\n' || delimiter == '\r';
            mEndedByNul = delimiter == '\0';
            Advance();
        }
        return true;
    }

    // The rest of the line, without its line end, which is consumed.
    string_view RestOfLine()
    {
        const char* start = mPos;
        while (mPos < mEnd && *mPos != '\n' && *mPos != '\r')
            ++mPos;
        CheckLength(mPos - start);
        const string_view line(start, size_t(mPos - start));
        SkipLineEnd();
        return line;
    }

private:
    static bool IsBlank(char c) { return IsBlankByte(c, kTokenBlanks); }
    void CheckLength(int64_t n) const
    {
        if (n >= kMvIT8MaxToken)
            throw MvError(MvErr::BufferTooSmall, MvString::Format("line %d: token or line beyond 16 MB", mLine),
                MV_SOURCE_FILE, __LINE__, 0);
    }
    // Steps over one byte, counting CR LF, LF CR, CR and LF as one line end each.
    void Advance()
    {
        const char c = *mPos++;
        if (c == '\n' || c == '\r') {
            ++mLine;
            if (mPos < mEnd && (*mPos == '\n' || *mPos == '\r') && *mPos != c)
                ++mPos;
        }
    }
    void SkipLineEnd()
    {
        if (mPos < mEnd && (*mPos == '\n' || *mPos == '\r'))
            Advance();
    }

    const char* mPos;
    const char* mEnd;
    int mLine = 1;
    int mTokenLine = 1;
    bool mEndedByNul = false;
    std::string mScratch;
};

// Where the text fields of a row go: patch-field codes by field position.
constexpr int kTextFieldCodes[] = {MvPatchField::SampleId, MvPatchField::SampleName, MvPatchField::SampleLoc,
    MvPatchField::SpotInkName, MvPatchField::SpotInkTintLevel, MvPatchField::SpotInkBackground};

int TextFieldCode(string_view field)
{
    if (EqualsNoCase(field, "SAMPLE_ID") || EqualsNoCase(field, "SampleID"))
        return MvPatchField::SampleId;
    if (EqualsNoCase(field, "SAMPLE_NAME") || EqualsNoCase(field, "SampleName"))
        return MvPatchField::SampleName;
    if (EqualsNoCase(field, "SAMPLE_LOC"))
        return MvPatchField::SampleLoc;
    if (field == "SpotInkName")
        return MvPatchField::SpotInkName;
    if (field == "SpotInkTintLevel")
        return MvPatchField::SpotInkTintLevel;
    if (field == "SpotInkBackground")
        return MvPatchField::SpotInkBackground;
    return -1;
}

bool IsPlainFieldName(string_view f);

// The state of one Read.
class Parser {
public:
    Parser(int requested, bool exactOnly, MvColorChartInfo* info, MvArray<int>& colorTypes) :
        mRequested(requested), mExactOnly(exactOnly), mInfo(info), mColorTypes(colorTypes)
    {
    }

    int currentType = -1;
    std::vector<int> channelMap = std::vector<int>(kReflectanceBands, -1);
    // The field names in order: views into the text, or into ownedFields for quoted
    // names with escapes, whose text the tokenizer's scratch buffer held.
    std::vector<string_view> fields;
    std::vector<std::unique_ptr<std::string>> ownedFields;  // rare: nothing is allocated for none
    std::vector<char> plainFields;  // per field: a name no colour recognition takes
    std::unordered_map<std::string, int> firstField;  // upper-case name to its first position
    std::vector<int> fieldCodes;      // patch-field code per field, -1 for none
    MvArray<MvString> channelNames;
    int maxSpectralId = 0;
    // Counts the header declares, with their lines; -1 when not declared.
    int64_t declaredSets = -1;
    int declaredSetsLine = 0;
    int64_t declaredFields = -1;
    int declaredFieldsLine = 0;

    // Keywords are collected and stored in the header record at once: one by one, each
    // would search all stored before it.
    void StoreKeyword(const MvString& key, const MvString& value);
    // False for a reader without header: StoreKeyword then does nothing.
    bool StoresKeywords() const { return mInfo != nullptr; }
    // into, when given, keeps the batch stored (shared copies) and whether its names may repeat.
    struct KeywordBatch {
        MvArray<MvString> names;
        MvArray<MvString> values;
        bool mayRepeat = false;
    };
    void FlushKeywords(KeywordBatch* into = nullptr);
    // The names of fields as the values of the other-field keys 0, 1 ... (no merging with
    // earlier values, stored without looking for them among the pending ones: the header
    // record keeps the last value of a name given twice, as StoreKeyword does).
    void AppendOtherFields(std::vector<string_view> names);
    void Keyword(Tokenizer& tokens, string_view key, bool endedLine);
    // field views the tokenizer's scratch buffer when scratch is true; plain tells that an
    // earlier read of the same list found the name plain (a pure test of the name).
    void Field(string_view field, bool scratch, bool plain = false)
    {
        // Most names of a long list take none of the ways of AddField: they are no text
        // field (those begin with S), no channel name, hold no '_' (which every counted,
        // variable-spectrum, n-colour, spot and extra-channel form has) and name no
        // wavelength.
        if (!scratch && (plain || IsPlainFieldName(field))) {
            fields.push_back(field);
            fieldCodes.push_back(-1);
            plainFields.push_back(1);
            return;
        }
        AddField(field, scratch, plain);
    }
    void AddField(string_view field, bool scratch, bool plain);
    // Room for the declared fields, up to a bound (the count comes from the file).
    void ReserveFields()
    {
        const size_t n = size_t(std::clamp<int64_t>(declaredFields, 8, kMaxReservedFields));
        fields.reserve(n);
        fieldCodes.reserve(n);
        plainFields.reserve(n);
    }

private:
    void AddColorType(int t)
    {
        if (mColorTypes.Find(t) < 0)
            mColorTypes.Append(t);
    }
    void SetChannelName(int index, const MvString& name, string_view key);
    void ProcessColorId(string_view line, string_view key);
    void SpotId(string_view key, string_view line);
    bool Prefers(int t) const;
    void ChangeType(int t, int fieldPos, int spectralId, int wavelength);
    int FindFieldByName(int type, int channel) const;
    // The upper-case field names of each channel of a type, plain and as a spot field.
    const std::vector<std::array<std::string, 2>>& ChannelFieldNames(int type) const;
    int MapByName(int type, int channel, int fallback) const
    {
        const int pos = FindFieldByName(type, channel);
        return pos >= 0 ? pos : fallback;
    }

    int mRequested;
    bool mExactOnly;
    MvColorChartInfo* mInfo;
    MvArray<int>& mColorTypes;
    int mDecCounter = 0;
    int mPctCounter = 0;
    bool mCmykNamesAdded = false;
    int mKeywordCount = 0;
    // Set when a pending name may repeat or be empty: one stored that is empty or has the
    // form of the other-field keys, or a second batch of AppendOtherFields.
    bool mMayRepeat = false;
    // The names of the other fields appended, keyed 0, 1 ... when flushed: views into the
    // text or the parser's own names, alive until the flush.
    std::vector<string_view> mOtherNames;
    std::vector<size_t> mOtherBatches;  // where each batch begins in mOtherNames
    std::vector<MvString> mPendingNames;
    std::vector<MvString> mPendingValues;
    std::unordered_map<string_view, size_t> mPendingAt;  // empty while few are pending
    static constexpr size_t kLinearPending = 16;
    static constexpr size_t kNoPending = ~size_t(0);
    // The index of a pending keyword, or kNoPending.
    size_t FindPending(const MvString& name);
    mutable std::unordered_map<int, std::vector<std::array<std::string, 2>>> mChannelFieldNames;
};

// A batch of keywords into the header: names that may repeat one by one, distinct names
// shared as they are.
void StoreBatch(MvColorChartInfo* info, const MvArray<MvString>& names, const MvArray<MvString>& values, bool mayRepeat)
{
    if (mayRepeat)
        info->SetValues(names, values);
    else
        info->SetDistinctValues(names, values);
}

// The form of MvColorChartInfo::OtherFieldKey.
bool IsOtherFieldKey(const MvString& name)
{
    return StartsWith(string_view(name.c_str(), size_t(name.GetLength())), ".OtherField/");
}

void Parser::StoreKeyword(const MvString& key, const MvString& value)
{
    if (!mInfo)
        return;
    MvString name = key;
    MvString text = value;
    if (key == "MvORIENTATION") {
        // The orientation is held as the sign of the row length.
        name = MvColorChartInfo::KeywordName(MvChartKey::RowLength);
    } else {
        // Names and values that are not UTF-8 are taken as Latin-1.
        if (name.CountInvalidUTF8() > 0)
            name = name.Latin1ToUTF8();
        if (text.CountInvalidUTF8() > 0)
            text = text.Latin1ToUTF8();
        if (key == "WEIGHTING_FUNCTION") {
            const size_t pending = FindPending(key);
            if (pending != kNoPending)
                text = mPendingValues[pending] + "; " + text;
            else if (mInfo->HasValue(key))
                text = mInfo->GetValue(key) + "; " + text;
        }
    }
    const size_t pending = FindPending(name);
    if (pending != kNoPending) {
        mPendingValues[pending] = std::move(text);
        return;
    }
    if (name.IsEmpty() || IsOtherFieldKey(name))
        mMayRepeat = true;
    if (!mPendingAt.empty())
        mPendingAt.emplace(string_view(name.c_str(), size_t(name.GetLength())), mPendingNames.size());
    mPendingNames.push_back(std::move(name));
    mPendingValues.push_back(std::move(text));
}

size_t Parser::FindPending(const MvString& name)
{
    const string_view wanted(name.c_str(), size_t(name.GetLength()));
    const auto view = [](const MvString& t) { return string_view(t.c_str(), size_t(t.GetLength())); };
    // A few keywords are compared one by one; beyond, they are looked up in a map whose
    // views point into the texts of mPendingNames, which moving them keeps.
    if (mPendingAt.empty() && mPendingNames.size() < kLinearPending) {
        // The last one of a name appended twice, as the map holds it.
        for (size_t i = mPendingNames.size(); i-- > 0;)
            if (view(mPendingNames[i]) == wanted)
                return i;
        return kNoPending;
    }
    if (mPendingAt.empty())
        for (size_t i = 0; i < mPendingNames.size(); ++i)
            mPendingAt.insert_or_assign(view(mPendingNames[i]), i);
    const auto found = mPendingAt.find(wanted);
    return found == mPendingAt.end() ? kNoPending : found->second;
}

void Parser::AppendOtherFields(std::vector<string_view> names)
{
    if (!mInfo || names.empty())
        return;
    // Keys of one batch are distinct; a second batch keys its names from 0 again.
    mMayRepeat = mMayRepeat || !mOtherNames.empty();
    mOtherBatches.push_back(mOtherNames.size());
    if (mOtherNames.empty())
        mOtherNames = std::move(names);
    else
        mOtherNames.insert(mOtherNames.end(), names.begin(), names.end());
}

void Parser::FlushKeywords(KeywordBatch* into)
{
    if (!mInfo || (mPendingNames.empty() && mOtherNames.empty()))
        return;
    // The pending keywords, then the other fields' keys and names, written straight into
    // fresh unshared arrays.
    const size_t pending = mPendingNames.size();
    const size_t total = pending + mOtherNames.size();
    MvArray<MvString> names;
    MvArray<MvString> values;
    names.SetSize(int(total));
    values.SetSize(int(total));
    mPendingAt.clear();
    MvString* const nameAt = names.GetData();
    MvString* const valueAt = values.GetData();
    for (size_t i = 0; i < pending; ++i) {
        nameAt[i] = std::move(mPendingNames[i]);
        valueAt[i] = std::move(mPendingValues[i]);
    }
    for (size_t b = 0; b < mOtherBatches.size(); ++b) {
        const size_t first = mOtherBatches[b];
        const size_t end = b + 1 < mOtherBatches.size() ? mOtherBatches[b + 1] : mOtherNames.size();
        for (size_t k = first; k < end; ++k) {
            nameAt[pending + k] = MvColorChartInfo::OtherFieldKey(int(k - first));
            SetUTF8Text(valueAt[pending + k], mOtherNames[k]);
        }
    }
    mPendingNames.clear();
    mPendingValues.clear();
    mOtherNames.clear();
    mOtherBatches.clear();
    // Names stored through StoreKeyword are distinct (a repeated one replaces the value),
    // and so are those of one batch of AppendOtherFields.
    StoreBatch(mInfo, names, values, mMayRepeat);
    if (into) {
        into->names = names;
        into->values = values;
        into->mayRepeat = mMayRepeat;
    }
    mMayRepeat = false;
}

void Parser::SetChannelName(int index, const MvString& name, string_view key)
{
    if (index >= kMvIT8MaxChannels)
        MV_RAISE(FormatErr, MvString::Format("channel index %d of %.*s beyond %d", index + 1, int(key.size()), key.data(),
                                kMvIT8MaxChannels));
    if (index >= 0)
        channelNames.SetAtGrow(index, name);
    else if (channelNames.GetSize() < kMvIT8MaxChannels)
        channelNames.Append(name);
}

void Parser::ProcessColorId(string_view line, string_view key)
{
    const std::string v = UnquoteView(TrimView(line, " \t"));
    std::vector<string_view> words;
    for (size_t i = 0; i < v.size();) {
        while (i < v.size() && (v[i] == ' ' || v[i] == '\t'))
            ++i;
        const size_t start = i;
        while (i < v.size() && v[i] != ' ' && v[i] != '\t')
            ++i;
        if (i > start)
            words.push_back(string_view(v).substr(start, i - start));
    }
    if (words.empty())
        return;
    const auto after = [&](string_view word) { return TrimView(string_view(v).substr(size_t(word.data() + word.size() - v.data())), " \t"); };
    MvString name;
    int index = -1;
    if (words.size() < 3) {
        if (AllDigits(words[0]))
            name = UnquoteView(after(words[0])).c_str();
    } else if (AllDigits(words[0])) {
        string_view taken = after(words[0]);
        if (AllDigits(words[1])) {
            index = ToInt(words[1]) - 1;
            taken = after(words[1]);
        }
        name = UnquoteView(taken).c_str();
        name = name.Trim(" \t");
    } else {
        name = v.c_str();
    }
    if (channelNames.Find(name) >= 0)
        return;
    SetChannelName(index, name, key);
}

void Parser::SpotId(string_view keyText, string_view line)
{
    const string_view key = keyText;
    const std::string k = UnquoteView(TrimView(keyText, " \t"));
    std::string v = UnquoteView(TrimView(line, " \t"));
    MvString name;
    int index = -1;
    const size_t blank = k.find(' ');
    if (blank == std::string::npos) {
        const size_t split = v.find_first_of(" \t");
        if (split == std::string::npos) {
            name = v.c_str();
        } else {
            const std::string word = v.substr(0, split);
            const MvString rest = UnquoteView(TrimView(string_view(v).substr(split), " \t")).c_str();
            if (channelNames.Find(rest) >= 0)
                return;
            if (AllDigits(word)) {
                index = ToInt(word) - 1;
                name = rest;
            } else {
                name = v.c_str();
            }
        }
    } else {
        std::string tail = k.substr(blank + 1);
        std::string word = tail;
        const size_t second = tail.find(' ');
        if (second != std::string::npos && second > 0) {
            word = tail.substr(0, second);
            const std::string rest = tail.substr(second + 1);
            v = v.empty() ? rest : rest + " " + v;
        }
        if (AllDigits(word)) {
            index = ToInt(word) - 1;
            name = v.c_str();
        } else {
            name = (word + " " + v).c_str();
        }
    }
    if (index < 0 && channelNames.Find(name) >= 0)
        return;
    SetChannelName(index, name, key);
}

void Parser::Keyword(Tokenizer& tokens, string_view keyView, bool endedLine)
{
    const string_view key = keyView;
    // Texts are made only for a header that stores them, as read (StoreKeyword converts
    // them): the pool's strings stand only for ASCII texts, which conversion keeps.
    const auto text = [](string_view t) {
        for (const char c : t)
            if ((unsigned char)c >= 0x80)
                return MvString(t.data(), int(t.size()));
        return SharedText(t);
    };
    // A key that ends its line has no value (the next line is a keyword of its own).
    const char* noted = tokens.Position();
    const int notedLine = tokens.Line();
    string_view line = endedLine ? string_view() : tokens.RestOfLine();
    std::string value;
    const string_view trimmed = TrimView(line);
    if (!trimmed.empty() && trimmed.front() == '"' && (trimmed.size() < 2 || trimmed.back() != '"')) {
        // A quoted value that runs over several lines: read it again as one token.
        tokens.SetPosition(noted, notedLine);
        string_view token;
        bool quoted = false;
        bool ended = false;
        if (tokens.Next(&token, &quoted, &ended))
            value.assign(token);
        if (!ended && !tokens.AtEnd())
            tokens.RestOfLine();
        line = value;
    } else {
        // The first token of the line; one in quotes loses them and its escapes.
        size_t i = 0;
        while (i < trimmed.size() && (trimmed[i] == ' ' || trimmed[i] == '\t'))
            ++i;
        size_t end = i;
        if (end < trimmed.size() && trimmed[end] == '"') {
            ++end;
            while (end < trimmed.size() && trimmed[end] != '"') {
                if (trimmed[end] == '\\')
                    ++end;
                ++end;
            }
            end = end < trimmed.size() ? end + 1 : trimmed.size();
        } else {
            while (end < trimmed.size() && trimmed[end] != ' ' && trimmed[end] != '\t')
                ++end;
        }
        value = UnquoteView(trimmed.substr(i, end - i));
    }
    if (key == "NUMBER_OF_SETS" || key == "NUMBER_OF_FIELDS") {
        int64_t n = -1;
        const auto result = std::from_chars(value.data(), value.data() + value.size(), n);
        if (result.ec != std::errc() || result.ptr != value.data() + value.size() || n < 0)
            RaiseFormat(notedLine, MvString::Format("%.*s is not a count: %s", int(key.size()), key.data(),
                                       text(value).c_str()));
        (key == "NUMBER_OF_SETS" ? declaredSets : declaredFields) = n;
        (key == "NUMBER_OF_SETS" ? declaredSetsLine : declaredFieldsLine) = notedLine;
    }
    if (key == "KEYWORD") {
        const int index = mKeywordCount++;
        if (mInfo)
            StoreKeyword(MvString::Format("KEYWORD/%d", index), text(value));
    } else if (key == "PROCESSCOLOR_ID") {
        ProcessColorId(line, key);
    } else if (StartsWith(keyView, "SPOT_ID")) {
        SpotId(keyView, line);
    } else if (StartsWith(keyView, "INKNAME_")) {
        const MvString name = UnquoteView(TrimView(line, " \t")).c_str();
        if (channelNames.Find(name) >= 0)
            return;
        const int n = ToInt(keyView.substr(keyView.rfind('_') + 1));
        if (n < 1)
            MV_RAISE(IndexError, MvString::Format("line %d: ink number below 1 in %.*s", notedLine, int(key.size()),
                                     key.data()));
        SetChannelName(n - 1, name, key);
    } else if (!mInfo) {
        return;
    } else if (StartsWith(keyView, "TABLE_DESCRIPTOR") || StartsWith(keyView, "LGOMCCHANNEL")) {
        StoreKeyword(text(key), UnquoteView(TrimView(line)).c_str());
    } else {
        StoreKeyword(text(key), text(value));
    }
}

bool Parser::Prefers(int t) const
{
    const int r = mRequested;
    if (t == r)
        return true;
    if (MvColors::IsColorClass(r)) {
        if (currentType == r || !MvColors::IsSameColorClass(t, r))
            return false;
        const bool currentSpectral = currentType == MvColorType::Reflectance || currentType == MvColorType::Emission ||
                                     currentType == MvColorType::Transmission;
        if (t == MvColorType::Reflectance || t == MvColorType::Emission || t == MvColorType::Transmission)
            return true;
        if (t == MvColorType::Lab)
            return !currentSpectral;
        return currentType == 0;
    }
    if (r == 0 && currentType == 0)
        return true;
    return !mExactOnly && MvColors::IsDeviceColorType(t) && MvColors::IsSameColorType(t, r);
}

// The upper-case field names of each channel of a type, plain and as a spot field.
std::vector<std::array<std::string, 2>> MakeChannelFieldNames(int type)
{
    const int n = MvColors::GetDimension(type);
    const int spot = n == 1 ? kMvIT8FieldSpot | kMvIT8FieldSpotNumber : kMvIT8FieldSpot | kMvIT8FieldProcessColor;
    std::vector<std::array<std::string, 2>> names(size_t(std::max(n, 0)));
    MvString name;
    for (int c = 0; c < n; ++c) {
        names[size_t(c)][0] = UpperCase(IT8FieldName(name, type, c, 0).c_str());
        names[size_t(c)][1] = UpperCase(IT8FieldName(name, type, c, spot).c_str());
    }
    return names;
}

// The upper-case names FindFieldByName can look for: every channel, plain and as a spot
// field, of the recognised types and of the n-colour types the field list can give; and
// the pairs of first letter and length among them, which turn most other names away
// before they are upper-cased and hashed.
using ChannelFieldNameList = std::vector<std::array<std::string, 2>>;

struct ChannelNames {
    std::unordered_set<std::string> names;
    std::unordered_map<int, ChannelFieldNameList> byType;
    NameShapes shapes;
    bool MayHold(string_view f) const { return shapes.MayHold(f); }
};

const ChannelNames& ChannelNameSet()
{
    static const ChannelNames kNames = [] {
        ChannelNames table;
        std::unordered_set<std::string>& names = table.names;
        std::vector<int> types(std::begin(kFieldTypes), std::end(kFieldTypes));
        for (int n = 1; n <= kMvIT8MaxChannels; ++n)
            types.push_back(MvColors::NColorType(n));
        for (int type : types) {
            if (MvColors::IsSpectralColorType(type))
                continue;
            const ChannelFieldNameList& list = table.byType[type] = MakeChannelFieldNames(type);
            for (const auto& pair : list)
                names.insert(pair.begin(), pair.end());
        }
        for (const std::string& n : names)
            table.shapes.Add(n);
        return table;
    }();
    return kNames;
}

// The shapes of the names of ChannelNameSet and FieldNames together: one look for both.
const NameShapes& RecognisedShapes()
{
    static const NameShapes kShapes = [] {
        NameShapes shapes = ChannelNameSet().shapes;
        shapes.Add(FieldNames().shapes);
        return shapes;
    }();
    return kShapes;
}

// True for a name Parser::Field takes no way for (see there); depends on the name alone.
bool IsPlainFieldName(string_view f)
{
    if (f.empty())
        return true;
    if (f.front() == 'S' || f.front() == 's' || RecognisedShapes().MayHold(f))
        return false;
    // No '_' and no band, in one look per byte; a number that may name a band is read.
    bool mayBand = false;
    for (size_t i = 0; i < f.size();) {
        const char c = f[i];
        if (c == '_')
            return false;
        if (c >= '0' && c <= '9')
            mayBand = DigitsMayNameBand(f, i, &i) || mayBand;  // i: behind the digits
        else
            ++i;
    }
    return !mayBand || WavelengthIndex(f) < 0;
}

const std::vector<std::array<std::string, 2>>& Parser::ChannelFieldNames(int type) const
{
    // Built once for the types a field list can give; names are formatted slowly.
    const ChannelNames& known = ChannelNameSet();
    const auto found = known.byType.find(type);
    if (found != known.byType.end())
        return found->second;
    auto& names = mChannelFieldNames[type];
    if (names.empty())
        names = MakeChannelFieldNames(type);
    return names;
}

int Parser::FindFieldByName(int type, int channel) const
{
    const auto& names = ChannelFieldNames(type)[size_t(channel)];
    const auto at = [this](const std::string& name) {
        const auto found = firstField.find(name);
        return found == firstField.end() ? -1 : found->second;
    };
    const int i = at(names[0]);
    const int j = at(names[1]);
    return i < 0 ? j : j < 0 ? i : std::min(i, j);
}

void Parser::ChangeType(int t, int fieldPos, int spectralId, int wavelength)
{
    currentType = t;
    std::fill(channelMap.begin(), channelMap.end(), -1);
    if (t == MvColorType::VariableSpectrum) {
        if (int(channelMap.size()) < maxSpectralId)
            channelMap.resize(size_t(maxSpectralId), -1);
        channelMap[size_t(spectralId - 1)] = fieldPos;
    } else if (!MvColors::IsSpectralColorType(t)) {
        const int n = MvColors::GetDimension(t);
        if (int(channelMap.size()) < n)
            channelMap.resize(size_t(n), -1);
        // Each channel is fed by the field its name names; fields without a recognised
        // name count as the consecutive fields from this one.
        for (int j = 0; j < n; ++j)
            channelMap[size_t(j)] = MapByName(t, j, fieldPos + j);
    } else if (wavelength >= 0) {
        channelMap[size_t(wavelength)] = fieldPos;
    }
}

void Parser::AddField(string_view f, bool scratch, bool plain)
{
    const int fieldPos = int(fields.size());
    if (scratch)
        f = *ownedFields.emplace_back(std::make_unique<std::string>(f));
    fields.push_back(f);
    // A name Field did not test yet (one of the scratch buffer) may still be plain.
    if (plain || (scratch && IsPlainFieldName(f))) {
        fieldCodes.push_back(-1);
        plainFields.push_back(1);
        return;
    }
    plainFields.push_back(0);
    const ChannelNames& known = ChannelNameSet();
    // Only names a channel lookup can ask for are indexed: a list of a million unknown
    // names stays out of the table.
    const std::string upper = known.MayHold(f) ? UpperCase(f) : std::string();
    if (!upper.empty() && known.names.count(upper))
        firstField.emplace(upper, fieldPos);
    const int code = TextFieldCode(f);
    fieldCodes.push_back(code);
    if (code >= 0)
        return;
    int t = FieldNames().TypeOf(f);
    int spectralId = 0;
    int wavelength = -1;
    bool byCounter = false;  // a counted spectral field that would start the spectrum
    int* counter = Contains(f, "SPECTRAL_DEC") ? &mDecCounter : Contains(f, "SPECTRAL_PCT") ? &mPctCounter : nullptr;
    if (counter) {
        if (MvColors::IsSpectralColorType(currentType)) {
            if (*counter < kReflectanceBands)
                channelMap[size_t(*counter)] = fieldPos;
            ++*counter;
        } else {
            t = MvColorType::Reflectance;
            byCounter = true;
        }
    } else if ((t == 0 || MvColors::IsSpectralColorType(t)) && !Contains(f, "SPECTRAL_ID_")) {
        // Ids of variable spectra count from 1, so SPECTRAL_ID_400 names no wavelength.
        const int j = WavelengthIndex(f);
        if (j >= 0) {
            const int ft = t != 0 ? t : SpectralTypeByPrefix(f);
            if (ft == currentType) {
                channelMap[size_t(j)] = fieldPos;
                t = 0;
            } else {
                t = ft;
                wavelength = j;
            }
        }
    }
    if (t == 0 && !counter) {
        if (StartsWith(f, "PC") && EndsWith(f, "_1")) {
            const int n = ToInt(f.substr(2));
            if (n > kMvIT8MaxChannels)
                MV_RAISE(FormatErr, MvString::Format("field %.*s: more than %d channels", int(f.size()), f.data(), kMvIT8MaxChannels));
            if (n >= 1)
                t = MvColors::NColorType(n);
        } else if (EndsWith(f, "CLR_1")) {
            const int n = f.size() == 6 && f[0] >= 'A' && f[0] <= 'F' ? 10 + (f[0] - 'A') : ToInt(f);
            if (n > kMvIT8MaxChannels)
                MV_RAISE(FormatErr, MvString::Format("field %.*s: more than %d channels", int(f.size()), f.data(), kMvIT8MaxChannels));
            if (n >= 1)
                t = MvColors::NColorType(n);
        } else {
            const size_t at = f.find("SPECTRAL_ID_");
            if (at != string_view::npos) {
                const string_view digits = f.substr(at + 12);
                int k = 0;
                const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), k);
                if (result.ec == std::errc::result_out_of_range || (result.ec == std::errc() && k > kMvIT8MaxSpectralId))
                    MV_RAISE(FormatErr, MvString::Format("field %.*s: spectral id beyond %d", int(f.size()), f.data(), kMvIT8MaxSpectralId));
                if (result.ec == std::errc() && k > 0) {
                    t = MvColorType::VariableSpectrum;
                    spectralId = k;
                    if (k > maxSpectralId)
                        maxSpectralId = k;
                    if (currentType == MvColorType::VariableSpectrum) {
                        if (int(channelMap.size()) < maxSpectralId)
                            channelMap.resize(size_t(maxSpectralId), -1);
                        channelMap[size_t(k - 1)] = fieldPos;
                        t = 0;
                        AddColorType(MvColorType::VariableSpectrum);
                    }
                }
            }
        }
    }
    if (t != 0) {
        AddColorType(t);
        if (t != currentType && Prefers(t)) {
            if (byCounter) {
                currentType = t;
                std::fill(channelMap.begin(), channelMap.end(), -1);
                if (*counter < kReflectanceBands)
                    channelMap[size_t(*counter)] = fieldPos;
                ++*counter;
            } else {
                ChangeType(t, fieldPos, spectralId, wavelength);
            }
        }
        return;
    }
    if (counter)
        return;
    // A later field that names a channel of the current type feeds that channel.
    // Only a known channel name (upper is empty for the others) can feed a channel.
    if (currentType > 0 && !upper.empty() && !MvColors::IsSpectralColorType(currentType)) {
        const auto& names = ChannelFieldNames(currentType);
        const int n = int(names.size());
        for (int j = 0; j < n && j < int(channelMap.size()); ++j) {
            if ((names[size_t(j)][0] == upper || names[size_t(j)][1] == upper) && FindFieldByName(currentType, j) == fieldPos) {
                channelMap[size_t(j)] = fieldPos;
                return;
            }
        }
    }
    // Extra channels of a CMYK or n-colour field list.
    int e = -1;
    for (int i = 0; i < mColorTypes.GetSize() && e < 0; ++i)
        if (mColorTypes[i] == MvColorType::CMYK || MvColors::IsNColorType(mColorTypes[i]))
            e = i;
    if (e < 0) {
        if (!MvColors::IsDeviceColorType(currentType) && f == "SPOT_1") {
            const int oneColor = MV_FOURCC('1', 'C', 'L', 'R');
            AddColorType(oneColor);
            if (MvColors::IsCompatibleColorClass(mRequested, oneColor)) {
                std::fill(channelMap.begin(), channelMap.end(), -1);
                channelMap[0] = fieldPos;
                currentType = oneColor;
            }
        }
        return;
    }
    static constexpr const char* kExtraFields[] = {"CMYK_R", "CMYK_O", "CMYK_G", "CMYK_B", "CMYK_V"};
    static constexpr const char* kExtraNames[] = {"Red", "Orange", "Green", "Blue", "Violet"};
    int extra = -1;
    for (int i = 0; i < 5; ++i)
        if (f == kExtraFields[i])
            extra = i;
    if (extra < 0 && !Contains(f, "SPOT_"))
        return;
    const int base = mColorTypes[e];
    const int n = MvColors::GetDimension(base);
    if (n + 1 > kMvIT8MaxChannels)
        MV_RAISE(FormatErr, MvString::Format("field %.*s: more than %d channels", int(f.size()), f.data(), kMvIT8MaxChannels));
    const bool wasCurrent = currentType == base;
    if (base == MvColorType::CMYK && !mCmykNamesAdded) {
        mCmykNamesAdded = true;
        static constexpr const char* kProcessNames[] = {"Cyan", "Magenta", "Yellow", "Black"};
        for (int i = 3; i >= 0; --i)
            channelNames.InsertAt(0, kProcessNames[i]);
    }
    if (extra >= 0)
        channelNames.Append(kExtraNames[extra]);
    const int next = MvColors::NColorType(n + 1);
    mColorTypes[e] = next;
    if (MvColors::IsCompatibleColorClass(mRequested, next)) {
        // Room for the grown type first: a group wider than the map's 36 spectral
        // entries fills it below.
        if (int(channelMap.size()) <= n)
            channelMap.resize(size_t(n + 1), -1);
        if (!wasCurrent) {
            // The process channels of the CMYK fields before the first extra one.
            std::fill(channelMap.begin(), channelMap.end(), -1);
            for (int k = 0; k < n; ++k)
                channelMap[size_t(k)] = MapByName(base, k, fieldPos - n + k);
        }
        channelMap[size_t(n)] = fieldPos;
        currentType = next;
    }
}

// True when the field name is one the colour recognition above can take as a channel,
// whatever type is requested: the channel names of the 36 types, counted and
// wavelength spectra, variable spectra, n-colour and spot fields.
bool IsColorFieldName(string_view f)
{
    struct Names {
        std::vector<std::string> sorted;
        NameShapes shapes;
    };
    static const Names kNames = [] {
        Names names;
        MvString name;
        for (int type : kFieldTypes)
            for (int c = 0; c < MvColors::GetDimension(type); ++c)
                for (int options : {0, kMvIT8FieldSpot | kMvIT8FieldSpotNumber, kMvIT8FieldSpot | kMvIT8FieldProcessColor})
                    names.sorted.emplace_back(IT8FieldName(name, type, c, options).ToUpper().c_str());
        for (const char* extra : {"CMYK_R", "CMYK_O", "CMYK_G", "CMYK_B", "CMYK_V"})
            names.sorted.emplace_back(extra);
        std::sort(names.sorted.begin(), names.sorted.end());
        for (const std::string& n : names.sorted)
            names.shapes.Add(n);
        return names;
    }();
    if ((f.empty() || kNames.shapes.MayHold(f)) && std::binary_search(kNames.sorted.begin(), kNames.sorted.end(), UpperCase(f)))
        return true;
    static constexpr const char* kParts[] = {"SPECTRAL_DEC", "SPECTRAL_PCT", "SPECTRAL_ID_", "SPOT_", "CLR_"};
    for (const char* part : kParts)
        if (Contains(f, part))
            return true;
    return (StartsWith(f, "PC") && Contains(f, "_")) || WavelengthIndex(f) >= 0;
}

// Fields that are neither texts nor colour channels keep their texts as other fields
// (kMvOtherFieldFirst) of the patches, named by keywords.
void KeepOtherFields(Parser& parser, const std::vector<int>& fieldChannel)
{
    std::vector<string_view> names;
    for (size_t pos = 0; pos < parser.fields.size() && names.size() < size_t(kMvMaxOtherFields); ++pos) {
        // A plain name (see Parser::Field) is no colour field name either: those hold '_',
        // have the shape of a channel name or name a wavelength.
        if (parser.fieldCodes[pos] >= 0 || fieldChannel[pos] >= 0 ||
            (!parser.plainFields[pos] && IsColorFieldName(parser.fields[pos])))
            continue;
        if (names.empty())
            names.reserve(parser.fields.size() - pos);
        parser.fieldCodes[pos] = kMvOtherFieldFirst + int(names.size());
        names.push_back(parser.fields[pos]);
    }
    parser.AppendOtherFields(std::move(names));
}

[[noreturn]] void RaiseShortRow(int line, int row, size_t fields, size_t fieldCount)
{
    RaiseFormat(line, MvString::Format("data row %d has %zu of %zu fields", row, fields, fieldCount));
}

// A number of a data field: C conventions, a decimal comma read as a point. Numbers of
// any length are taken: the writer prints a value with three or five decimals, the
// largest double in over 300 characters.
bool ParseNumber(string_view text, double* value)
{
    if (text.empty())
        return false;
    const char* begin = text.data();
    size_t n = text.size();
    char buffer[64];
    std::string longCopy;
    if (text.find(',') != string_view::npos) {
        char* copy = buffer;
        if (n > sizeof(buffer)) {
            longCopy.assign(text);
            copy = longCopy.data();
        } else {
            std::memcpy(buffer, text.data(), n);
        }
        for (size_t i = 0; i < n; ++i)
            if (copy[i] == ',')
                copy[i] = '.';
        begin = copy;
    }
    if (*begin == '+') {
        ++begin;
        --n;
    }
    const auto result = std::from_chars(begin, begin + n, *value);
    return result.ec == std::errc() && result.ptr == begin + n;
}

// "key value" pairs of an LGOMCCHANNEL keyword; the value of InkName.
MvString InkNameOf(const MvString& text)
{
    const std::string s(text.c_str());
    std::vector<std::string> words;
    for (size_t i = 0; i < s.size();) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n'))
            ++i;
        if (i >= s.size())
            break;
        size_t end = i;
        if (s[i] == '\'') {
            end = s.find('\'', i + 1);
            end = end == std::string::npos ? s.size() : end + 1;
        } else {
            while (end < s.size() && s[end] != ' ' && s[end] != '\t' && s[end] != '\r' && s[end] != '\n')
                ++end;
        }
        std::string word = s.substr(i, end - i);
        if (word.size() >= 2 && word.front() == '\'' && word.back() == '\'')
            word = word.substr(1, word.size() - 2);
        if (word != "=")
            words.push_back(word);
        i = end;
    }
    for (size_t i = 0; i + 1 < words.size(); i += 2)
        if (words[i] == "InkName")
            return words[i + 1].c_str();
    return MvString();
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Field names and tables

MvString& IT8FieldName(MvString& out, int colorType, int channel, int options)
{
    out = MvColors::GetFieldName(colorType, channel, 0);
    if (colorType == MV_FOURCC('1', 'C', 'L', 'R') && (options & kMvIT8FieldSpot)) {
        out = "SPOT_1";
    } else if (colorType == MvColorType::Lab || colorType == MvColorType::DLab) {
        out = MvColors::GetFieldName(MvColorType::Lab, channel, 0).ToUpper();
    } else if (MvColors::IsNColorType(colorType) && (options & kMvIT8FieldSpot)) {
        if (options & kMvIT8FieldSpotNumber)
            out = MvString::Format("SPOT_%d", channel + 1);
        else if (options & kMvIT8FieldProcessColor)
            out = MvString::Format("PC%d_%d", MvColors::GetDimension(colorType), channel + 1);
    }
    return out;
}

namespace {

// The table names given so far, each held as a base name and a number: "B (k)" as B and
// k, a name without such an ending as itself and 0. A name met again gets the first
// number from 1 that makes it new. The numbers of a base are a bit set, so a text of a
// million generic tables costs the same per table as one of ten.
class TableNames {
public:
    MvString Take(const MvString& name)
    {
        const std::string_view whole(name.c_str(), size_t(name.GetLength()));
        std::string_view base = whole;
        int64_t number = 0;
        if (whole.size() > 3 && whole.back() == ')') {
            const size_t open = whole.rfind(" (");
            const std::string_view digits =
                open == std::string_view::npos ? std::string_view() : whole.substr(open + 2, whole.size() - open - 3);
            int64_t n = 0;
            const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), n);
            if (!digits.empty() && digits.front() != '0' && result.ec == std::errc() &&
                result.ptr == digits.data() + digits.size() && n > 0) {
                base = whole.substr(0, open);
                number = n;
            }
        }
        Numbers& numbers = mBases[std::string(base)];
        if (!numbers.Has(number)) {
            numbers.Add(number);
            return name;
        }
        // Taken: the bare name again, the first free number of the bare name.
        Numbers& own = base.size() == whole.size() ? numbers : mBases[std::string(whole)];
        int64_t& k = own.next;
        while (own.Has(k))
            ++k;
        own.Add(k);
        char suffix[32] = " (";
        const auto end = std::to_chars(suffix + 2, suffix + sizeof suffix - 1, k);
        *end.ptr = ')';
        // Put together in a buffer kept from name to name: one string made per name.
        mJoined.assign(whole);
        mJoined.append(suffix, size_t(end.ptr + 1 - suffix));
        return MvString(mJoined.data(), int(mJoined.size()));
    }

private:
    struct Numbers {
        // Numbers near those held are bits; a far one (given in a file) is kept apart, so
        // the bits never grow beyond twice what the names filled.
        std::vector<bool> dense;
        std::unordered_set<int64_t> sparse;
        int64_t next = 1;
        bool Has(int64_t n) const
        {
            return (n < int64_t(dense.size()) && dense[size_t(n)]) || (!sparse.empty() && sparse.count(n) > 0);
        }
        void Add(int64_t n)
        {
            const int64_t size = int64_t(dense.size());
            if (n >= size && n > 2 * size + 64) {
                sparse.insert(n);
                return;
            }
            if (n >= size)
                dense.resize(size_t(std::max(n + 1, 2 * size)), false);
            dense[size_t(n)] = true;
        }
    };
    std::unordered_map<std::string, Numbers> mBases;
    std::string mJoined;
};

}  // namespace

MvCgatsTables SplitCgatsTables(const MvString& text)
{
    MvCgatsTablePlaces places = FindCgatsTables(text);
    MvCgatsTables result;
    result.tables.SetSize(int(places.starts.size()));
    for (size_t i = 0; i < places.starts.size(); ++i)
        result.tables[int(i)] = MvString(text.c_str() + places.starts[i], int(places.lengths[i]));
    result.names = places.names;
    return result;
}

MvCgatsTablePlaces FindCgatsTables(const MvString& text)
{
    MvCgatsTablePlaces result;
    const char* const begin = text.c_str();
    const char* const stop = begin + text.GetLength();
    const auto isBlank = [](char c) { return IsBlankByte(c, kLineBlanks); };
    // The next blank-separated token (a quoted one up to its closing quote), no copy.
    const auto next = [&](const char*& p) {
        while (p < stop && isBlank(*p))
            ++p;
        const char* start = p;
        if (p < stop && *p == '"') {
            for (++p; p < stop && *p != '"'; ++p)
                if (*p == '\\' && p + 1 < stop)
                    ++p;
            if (p < stop)
                ++p;
        }
        p = FindBlank<kLineBlanks>(p, stop);
        return string_view(start, size_t(p - start));
    };
    // The next token that may be one of the words below (by its first byte), or a quoted
    // one, which may hold blanks; the others are passed over.
    const auto mayMatter = [](char c) {
        return c == 'E' || c == 'e' || c == 'B' || c == 'b' || c == 'M' || c == 'T' || c == '"';
    };
    const auto nextWord = [&](const char*& p) {
#if defined(__SSE2__)
        // Sixty-four bytes at a look: the tokens' first bytes are the bytes that are no
        // blank but follow one (carry: the one before the block is a blank; p begins the
        // text or is a blank behind a token).
        uint64_t carry = 1;
        for (; stop - p >= 64; p += 64) {
            const uint64_t blank = LineBlankMask64(p);
            for (uint64_t starts = ~blank & ((blank << 1) | carry); starts != 0; starts &= starts - 1) {
                const int at = std::countr_zero(starts);
                if (mayMatter(p[at])) {
                    p += at;
                    return next(p);
                }
            }
            carry = blank >> 63;
        }
        if (!carry)
            p = FindBlank<kLineBlanks>(p, stop);  // the rest of a token that began before
#endif
        for (;;) {
            const string_view token = next(p);
            if (token.empty() || mayMatter(token.front()))
                return token;
        }
    };
    const char* pos = begin;
    TableNames taken;
    // Collected apart and handed over once: the arrays grow by a fixed step when large.
    std::vector<MvString> names;
    const auto handOver = [&result, &names] {
        result.names.SetSize(int(names.size()));
        for (size_t i = 0; i < names.size(); ++i)
            result.names[int(i)] = std::move(names[i]);
        return result;
    };
    for (;;) {
        const char* tableStart = pos;
        MvString name;
        bool found = false;
        bool dataBegun = false;
        for (string_view token = nextWord(pos); !token.empty(); token = nextWord(pos)) {
            if (EqualsNoCase(token, "END_DATA")) {
                found = true;
                break;
            }
            dataBegun = dataBegun || EqualsNoCase(token, "BEGIN_DATA");
            if (token == "MEASUREMENT_SOURCE" || (token == "TABLE_DESCRIPTOR" && name.IsEmpty()))
                name = "Name = " + MvString(UnquoteView(next(pos)).c_str());
        }
        // A cut-off last table goes; one that was the only table is a broken file.
        if (!found && dataBegun && names.empty())
            RaiseFormat(int(std::count(begin, stop, '\n')) + 1, "the text ends before END_DATA");
        if (!found)
            return handOver();
        if (name.IsEmpty()) {
            static const MvString* const kGeneric = new MvString("Name = Generic");  // shared, never freed
            name = *kGeneric;
        }
        result.starts.push_back(tableStart - begin);
        result.lengths.push_back(pos - tableStart);
        names.push_back(taken.Take(name));
    }
}

// ---------------------------------------------------------------------------------------
// IT8FormatReader

IT8FormatReader::~IT8FormatReader() = default;

void IT8FormatReader::SetRequestedType(int colorType, bool exactOnly)
{
    mRequestedType = colorType;
    mExactOnly = exactOnly;
}

void IT8FormatReader::SetColorType(int colorType) { mDimension = MvColors::GetDimension(colorType); }

void IT8FormatReader::Read(MvStream& stream)
{
    std::string text;
    char chunk[65536];
    for (;;) {
        int64_t got = 0;
        stream.Read(chunk, sizeof(chunk), &got);
        if (got <= 0)
            break;
        text.append(chunk, size_t(got));
        if (text.size() > size_t(kMaxStreamBytes))
            MV_RAISE(FormatErr, "CGATS text beyond 1 GB");
    }
    ReadBytes(text.data(), int64_t(text.size()));
}

void IT8FormatReader::ReadFile(const MvFileSpec& file)
{
    MvFile in(file);
    in.Open(MvFile::kModeRead, MvFile::kOpenFailLoudly);
    const MvString text = in.ReadString();
    in.Close();
    ReadString(text);
}

void IT8FormatReader::ReadString(const MvString& text) { ReadBytes(text.c_str(), text.GetLength()); }

void IT8FormatReader::ReadBytes(const char* text, int64_t size)
{
    IT8FormatReader* self = this;
    MvError error;
    bool failed = false;
    ReadSeveral(text, size, &self, 1, &error, &failed);
    if (failed)
        throw error;
}

namespace {

// What one reader of a ReadSeveral call knows at BEGIN_DATA.
struct ReadJob {
    std::optional<Parser> parser;
    std::vector<int> fieldChannel;  // channel fed by each field, -1 for none
    MvVector values;
    double* row = nullptr;
    int patchIndex = 0;
    int textCodes = 0;     // 1 + the largest patch-field code of the fields, 0 for none
    MvArray<MvString>* cells = nullptr;  // the text fields of patch cellsPatch
    int cellsPatch = -1;
    bool reading = false;  // takes part in the data pass
    bool failed = false;
};

}  // namespace

// The field list of a table as one read found it, for later reads of a text that holds
// the same bytes at the same place: the names (views into the text read, or into owned for
// quoted names with escapes), which of them are plain, and the list's bytes and lines.
struct MvIT8FieldList {
    const char* text = nullptr;  // the text read
    int64_t start = 0;           // the list's offset: behind BEGIN_DATA_FORMAT
    int64_t length = 0;          // from there to behind END_DATA_FORMAT
    // The list's bytes and the one behind (a line end after a CR is looked at), absent
    // where the text ended.
    std::string bytes;
    int lines = 0;  // the line ends of the list
    std::vector<string_view> fields;
    std::vector<char> plain;
    std::vector<std::unique_ptr<std::string>> owned;
};

// What one reader's header gave (see MvIT8HeaderMemo): its requests, what the data pass
// and the end of the read take from the parser, and the keywords it stored. Field names
// are views into the memo's header bytes or into owned.
struct MvIT8ReaderMemo {
    int requested = 0;
    bool exactOnly = false;
    bool hasInfo = false;
    bool reads = false;  // the table has data for this reader
    int currentType = 0;
    int dimension = 0;
    std::vector<std::string_view> fields;
    std::vector<std::unique_ptr<std::string>> owned;
    std::vector<int> fieldCodes;
    std::vector<int> channelMap;
    std::vector<int> fieldChannel;
    MvArray<MvString> channelNames;
    int64_t declaredSets = -1;
    int declaredSetsLine = 0;
    MvArray<int> colorTypes;
    bool stored = false;  // a batch of keywords went into the header
    MvArray<MvString> names;
    MvArray<MvString> values;
    bool mayRepeat = false;
};

MvIT8HeaderMemo::MvIT8HeaderMemo() = default;

MvIT8HeaderMemo::~MvIT8HeaderMemo() = default;

void MvIT8HeaderMemo::Clear()
{
    mHeader.clear();
    mDataOffset = 0;
    mDataLine = 0;
    mReaders.clear();
}

bool MvIT8HeaderMemo::IsFresh(const IT8FormatReader& reader)
{
    // An info reader keeps what it read besides; a header that holds keywords merges a
    // repeated WEIGHTING_FUNCTION with its own.
    return reader.mColorTypes.IsEmpty() && (!reader.mInfo || reader.mInfo->GetKeywordCount() == 0) &&
           !dynamic_cast<const IT8FormatInfoReader*>(&reader);
}

bool MvIT8HeaderMemo::MayNote(IT8FormatReader* const* readers, int count)
{
    for (int i = 0; i < count; ++i)
        if (!IsFresh(*readers[i]))
            return false;
    return count > 0;
}

bool MvIT8SameHeader(const std::string& header, int64_t headerLength, const char* text, int64_t size)
{
    const auto lineEnd = [](char c) { return c == '\n' || c == '\r'; };
    if (headerLength < 0 || size < headerLength || int64_t(header.size()) < headerLength ||
        std::memcmp(text, header.data(), size_t(headerLength)) != 0)
        return false;
    if (int64_t(header.size()) == headerLength)
        return size == headerLength;
    if (size == headerLength)
        return false;
    const char was = header[size_t(headerLength)];
    const char is = text[headerLength];
    return was == is || (!lineEnd(was) && !lineEnd(is));
}

bool MvIT8HeaderMemo::Holds(const char* text, int64_t size, IT8FormatReader* const* readers, int count) const
{
    if (mReaders.empty() || int(mReaders.size()) != count || !MvIT8SameHeader(mHeader, mDataOffset, text, size))
        return false;
    for (int i = 0; i < count; ++i) {
        const IT8FormatReader& reader = *readers[i];
        const MvIT8ReaderMemo& m = *mReaders[size_t(i)];
        if (reader.mRequestedType != m.requested || reader.mExactOnly != m.exactOnly ||
            (reader.mInfo != nullptr) != m.hasInfo || !IsFresh(reader))
            return false;
    }
    return true;
}

void MvIT8HeaderMemo::Note(const char* text, int64_t size, int64_t dataOffset, int dataLine,
    std::vector<std::unique_ptr<MvIT8ReaderMemo>> readers)
{
    mHeader.assign(text, size_t(std::min(dataOffset + 1, size)));
    mDataOffset = dataOffset;
    mDataLine = dataLine;
    // Names within the header point into the memo's copy of it; the others get their own.
    for (auto& m : readers)
        for (std::string_view& f : m->fields) {
            const uintptr_t at = uintptr_t(f.data());
            if (!f.empty() && at >= uintptr_t(text) && at + f.size() <= uintptr_t(text) + uint64_t(dataOffset))
                f = std::string_view(mHeader.data() + (at - uintptr_t(text)), f.size());
            else
                f = *m->owned.emplace_back(std::make_unique<std::string>(f));
        }
    mReaders = std::move(readers);
}

namespace {

// True when the view lies in the size bytes from text (an empty one anywhere counts as in).
bool InBytes(string_view f, const char* text, int64_t size)
{
    const uintptr_t at = uintptr_t(f.data());
    return f.empty() || (at >= uintptr_t(text) && at < uintptr_t(text) + uint64_t(size));
}

// Where ReadHeader found the field list; listEnd stays null unless the list ended cleanly.
struct ListPlace {
    const char* listStart = nullptr;
    int startLine = 0;
    const char* listEnd = nullptr;
    int endLine = 0;
};

// True when replay holds the list that starts at the tokenizer's place in text: the
// same bytes (and the byte behind them, or the text's end) at the same offset, reached
// at a token that no NUL ended.
bool ListMatches(const MvIT8FieldList& replay, const Tokenizer& tokens, const char* text, int64_t size)
{
    const int64_t at = tokens.Position() - text;
    const int64_t compared = int64_t(replay.bytes.size());
    const bool sameEnd = compared > replay.length ? size - at >= compared : size - at == compared;
    return !tokens.NulPending() && at == replay.start && sameEnd &&
           std::memcmp(text + at, replay.bytes.data(), size_t(compared)) == 0;
}

// Header and field list up to BEGIN_DATA; false when the table ends there. A list found
// at replay's place is taken from replay instead of being read again: the tokens there
// are the same, and so is each name's plain test.
bool ReadHeader(Tokenizer& tokens, Parser& parser, const char* text, int64_t size, ListPlace* place = nullptr,
    const MvIT8FieldList* replay = nullptr)
{
    int state = 0;
    string_view token;
    bool quoted = false;
    bool endedLine = false;
    for (;;) {
        if (!tokens.Next(&token, &quoted, &endedLine))
            RaiseFormat(tokens.Line(), "the text ends before BEGIN_DATA");
        if (!quoted && !token.empty() && token.front() == '#') {
            if (!endedLine && !tokens.AtEnd())
                tokens.RestOfLine();
            continue;
        }
        if (state == 1) {
            if (!quoted && EqualsNoCase(token, "END_DATA_FORMAT")) {
                state = 0;
                if (place && !tokens.NulPending()) {
                    place->listEnd = tokens.Position();
                    place->endLine = tokens.Line();
                }
            } else {
                parser.Field(token, tokens.InScratch(token));
            }
        } else if (!quoted && EqualsNoCase(token, "BEGIN_DATA_FORMAT") && parser.currentType >= 0) {
            // One field list per table: a second one would leave the types read from the
            // first without data.
            RaiseFormat(tokens.TokenLine(), "a second BEGIN_DATA_FORMAT in one table");
        } else if (quoted) {
            parser.Keyword(tokens, token, endedLine);
        } else if (EqualsNoCase(token, "BEGIN_DATA_FORMAT")) {
            state = 1;
            parser.currentType = 0;
            parser.ReserveFields();
            if (place) {
                place->listStart = tokens.Position();
                place->startLine = tokens.Line();
            }
            if (replay && ListMatches(*replay, tokens, text, size)) {
                // Names in the text read are the same bytes at the same offsets here.
                const char* const read = replay->text;
                for (size_t k = 0; k < replay->fields.size(); ++k) {
                    string_view f = replay->fields[k];
                    const bool inList = InBytes(f, read + replay->start, replay->length);
                    if (f.empty())
                        f = string_view(text + replay->start, 0);
                    else if (inList)
                        f = string_view(text + (uintptr_t(f.data()) - uintptr_t(read)), f.size());
                    parser.Field(f, !inList, replay->plain[k] != 0);
                }
                tokens.SetPosition(text + replay->start + replay->length, tokens.Line() + replay->lines);
                state = 0;
            }
        } else if (EqualsNoCase(token, "BEGIN_DATA")) {
            if (parser.currentType < 0)
                RaiseFormat(tokens.Line(), "BEGIN_DATA before BEGIN_DATA_FORMAT");
            // A count above the list is taken: the reference charts of the colour packages
            // count a declared field they do not list, and every row is checked against the list.
            if (parser.declaredFields >= 0 && size_t(parser.declaredFields) < parser.fields.size())
                RaiseFormat(parser.declaredFieldsLine,
                    MvString::Format("NUMBER_OF_FIELDS is %lld, the data format has %zu fields",
                        (long long)parser.declaredFields, parser.fields.size()));
            return true;
        } else if (StartsWith(token, "IS126422") || StartsWith(token, "LOGO_IS12642")) {
            if (parser.StoresKeywords())
                parser.StoreKeyword(MvColorChartInfo::KeywordName(MvChartKey::Identifier), "IS12642");
            if (!endedLine && !tokens.AtEnd())
                tokens.RestOfLine();
        } else if (token == "IS12642" || token == "CGATS.17" || token == "ISO28178") {
            if (parser.StoresKeywords())
                parser.StoreKeyword(MvColorChartInfo::KeywordName(MvChartKey::Identifier),
                    MvString(token.data(), int(token.size())));
            if (!endedLine && !tokens.AtEnd())
                tokens.RestOfLine();
        } else {
            parser.Keyword(tokens, token, endedLine);
        }
    }
}

}  // namespace

void IT8FormatReader::ReadSeveral(const char* text, int64_t size, IT8FormatReader* const* readers, int count,
    MvError* errors, bool* failed, const IT8FormatInfoReader* listFrom, MvIT8HeaderMemo* memo)
{
    const MvIT8FieldList* const replay = listFrom ? listFrom->mFieldList.get() : nullptr;
    std::vector<ReadJob> jobs(static_cast<size_t>(count));
    const char* dataStart = nullptr;
    int dataLine = 0;
    const auto fail = [&](int i, const MvError& error) {
        errors[i] = error;
        failed[i] = true;
        jobs[size_t(i)].failed = true;
        jobs[size_t(i)].reading = false;
    };
    // A memo stands for the headers when it holds this header for readers of the same
    // requests; else, with readers whose headers start empty, it is filled from this read.
    const bool recalled = memo && memo->Holds(text, size, readers, count);
    std::vector<std::unique_ptr<MvIT8ReaderMemo>> noted;
    if (memo && !recalled && MvIT8HeaderMemo::MayNote(readers, count))
        noted.resize(size_t(count));
    // The header once per reader: its field recognition follows its requested type.
    for (int i = 0; i < count; ++i) {
        IT8FormatReader& reader = *readers[i];
        ReadJob& job = jobs[size_t(i)];
        failed[i] = false;
        try {
            reader.BeginRead();
            job.parser.emplace(reader.mRequestedType, reader.mExactOnly, reader.mInfo, reader.mColorTypes);
            Parser& parser = *job.parser;
            if (recalled) {
                const MvIT8ReaderMemo& m = *memo->mReaders[size_t(i)];
                parser.currentType = m.currentType;
                parser.fields = m.fields;
                parser.fieldCodes = m.fieldCodes;
                parser.channelMap = m.channelMap;
                parser.channelNames = m.channelNames;
                parser.declaredSets = m.declaredSets;
                parser.declaredSetsLine = m.declaredSetsLine;
                reader.mColorTypes = m.colorTypes;
                reader.SetColorType(m.currentType);
                reader.mDimension = m.dimension;
                if (!dataStart) {
                    dataStart = text + memo->mDataOffset;
                    dataLine = memo->mDataLine;
                }
                if (m.stored)
                    StoreBatch(reader.mInfo, m.names, m.values, m.mayRepeat);
                if (m.reads) {
                    job.values = MvVector(reader.mDimension, parser.currentType);
                    job.row = job.values.GetBuffer();
                    job.fieldChannel = m.fieldChannel;
                    job.reading = true;
                }
                continue;
            }
            Tokenizer tokens(text, size);
            // An info reader keeps the list it reads (one that lends its list keeps it).
            IT8FormatInfoReader* keeper = dynamic_cast<IT8FormatInfoReader*>(&reader);
            if (keeper == listFrom)
                keeper = nullptr;
            ListPlace place;
            if (keeper) {
                keeper->mFieldList.reset();
                keeper->mHeaderLength = -1;
            }
            ReadHeader(tokens, parser, text, size, keeper ? &place : nullptr, replay);
            if (keeper && !tokens.NulPending())
                keeper->mHeaderLength = tokens.Position() - text;
            reader.SetColorType(parser.currentType);
            if (parser.currentType == MvColorType::VariableSpectrum) {
                reader.mDimension = parser.maxSpectralId;
                // Ids far beyond the fields there are would make every short row huge.
                int mapped = 0;
                for (int pos : parser.channelMap)
                    mapped += pos >= 0;
                if (reader.mDimension > 4 * mapped + kReflectanceBands)
                    RaiseFormat(tokens.Line(), "spectral ids with large gaps");
            }
            if (!dataStart) {
                dataStart = tokens.Position();
                dataLine = tokens.Line();
            }
            if (keeper && place.listEnd) {
                // The list as read; handed over whole by a reader that reads no data.
                const bool readsData = reader.mDimension >= 1 && !parser.fields.empty();
                auto list = std::make_unique<MvIT8FieldList>();
                list->text = text;
                list->start = place.listStart - text;
                list->length = place.listEnd - place.listStart;
                list->bytes.assign(place.listStart, size_t(list->length + (place.listEnd < text + size ? 1 : 0)));
                list->lines = place.endLine - place.startLine;
                if (readsData) {
                    list->fields = parser.fields;
                    list->plain = parser.plainFields;
                    // Names of the parser's own strings are copied: the parser goes on.
                    for (string_view& f : list->fields)
                        if (!InBytes(f, place.listStart, list->length))
                            f = *list->owned.emplace_back(std::make_unique<std::string>(f));
                } else {
                    list->fields = std::move(parser.fields);
                    list->plain = std::move(parser.plainFields);
                    list->owned = std::move(parser.ownedFields);
                    parser.fields.clear();
                }
                keeper->mFieldList = std::move(list);
            }
            Parser::KeywordBatch batch;
            Parser::KeywordBatch* const keep = noted.empty() ? nullptr : &batch;
            if (reader.mDimension >= 1 && !parser.fields.empty()) {
                job.values = MvVector(reader.mDimension, parser.currentType);
                job.row = job.values.GetBuffer();
                job.fieldChannel.assign(parser.fields.size(), -1);
                for (int j = int(parser.channelMap.size()) - 1; j >= 0; --j) {
                    const int pos = parser.channelMap[size_t(j)];
                    if (pos >= 0 && size_t(pos) < job.fieldChannel.size() && j < reader.mDimension)
                        job.fieldChannel[size_t(pos)] = j;
                }
                if (reader.mInfo)
                    KeepOtherFields(parser, job.fieldChannel);
                job.reading = true;
            }  // else nothing to read: the table ends at BEGIN_DATA
            parser.FlushKeywords(keep);
            if (keep) {
                auto m = std::make_unique<MvIT8ReaderMemo>();
                m->requested = reader.mRequestedType;
                m->exactOnly = reader.mExactOnly;
                m->hasInfo = reader.mInfo != nullptr;
                m->reads = job.reading;
                m->currentType = parser.currentType;
                m->dimension = reader.mDimension;
                m->fields = parser.fields;  // moved into the memo's own bytes below
                m->fieldCodes = parser.fieldCodes;
                m->channelMap = parser.channelMap;
                m->fieldChannel = job.fieldChannel;
                m->channelNames = parser.channelNames;
                m->declaredSets = parser.declaredSets;
                m->declaredSetsLine = parser.declaredSetsLine;
                m->colorTypes = reader.mColorTypes;
                m->stored = !batch.names.IsEmpty();
                m->names = batch.names;
                m->values = batch.values;
                m->mayRepeat = batch.mayRepeat;
                noted[size_t(i)] = std::move(m);
            }
        } catch (const MvError& error) {
            if (job.parser)
                job.parser->FlushKeywords();
            fail(i, error);
            noted.clear();  // a header that fails is read again next time
        }
    }
    if (!noted.empty() && dataStart)
        memo->Note(text, size, dataStart - text, dataLine, std::move(noted));
    // One pass over the data for every reader that reads it. The field list is the same
    // for all of them: it does not depend on the requested type.
    size_t fieldCount = 0;
    std::vector<int> reading;
    for (int i = 0; i < count; ++i)
        if (jobs[size_t(i)].reading) {
            reading.push_back(i);
            fieldCount = jobs[size_t(i)].parser->fields.size();
        }
    if (!reading.empty()) {
        // Every row takes at least two bytes per field, so the rest of the text bounds the
        // row count; NUMBER_OF_SETS, when smaller, is the likely one. Room for that many
        // rows up front saves growing the matrices and the patch table row by row.
        const int64_t rowBound = (size - (dataStart - text)) / int64_t(2 * fieldCount) + 1;
        std::vector<int> textTableSize(static_cast<size_t>(count), -1);
        for (int i : reading) {
            IT8FormatReader& reader = *readers[i];
            int64_t rows = jobs[size_t(i)].parser->declaredSets;
            if (rows <= 0 || rows > rowBound)
                rows = rowBound;
            reader.ReserveRows(rows);
            int& textCodes = jobs[size_t(i)].textCodes;
            for (int code : jobs[size_t(i)].parser->fieldCodes)
                textCodes = std::max(textCodes, code + 1);
            const bool texts = textCodes > 0;
            MvArray<MvArray<MvString>>* fields = reader.mInfo ? &reader.mInfo->GetPatchFields() : nullptr;
            if (texts && fields && rows > fields->GetSize() && rows < kMaxReservedRows) {
                textTableSize[size_t(i)] = fields->GetSize();
                fields->SetSize(int(rows));
            }
        }
        Tokenizer tokens(text, size);
        tokens.SetPosition(dataStart, dataLine);
        // The text of the last text cell: a run of equal cells ("0" in every other field) is
        // looked up once.
        MvString lastCell;
        std::string lastCellToken;
        bool lastCellSet = false;
        size_t fieldInRow = 0;
        size_t& fieldInRowAtEnd = fieldInRow;
        int rowsDone = 0;
        int rowLine = 0;      // where the current row began
        int previousEnd = 0;  // where the last data token ended
        const Parser& first = *jobs[size_t(reading.front())].parser;
        const int64_t declaredSets = first.declaredSets;
        const int declaredSetsLine = first.declaredSetsLine;
        string_view token;
        bool quoted = false;
        bool endedLine = false;
        try {
            for (;;) {
                if (!tokens.Next(&token, &quoted, &endedLine))
                    RaiseFormat(tokens.Line(), "the text ends before END_DATA");
                if (!quoted && !token.empty()) {
                    if (token.front() == '#') {
                        if (!endedLine && !tokens.AtEnd())
                            tokens.RestOfLine();
                        continue;
                    }
                    if (EqualsNoCase(token, "END_DATA")) {
                        if (fieldInRow != 0)
                            RaiseShortRow(rowLine, rowsDone + 1, fieldInRow, fieldCount);
                        if (declaredSets >= 0 && declaredSets != rowsDone)
                            RaiseFormat(declaredSetsLine,
                                MvString::Format("NUMBER_OF_SETS is %lld, the table has %d data rows",
                                    (long long)declaredSets, rowsDone));
                        break;
                    }
                }
                // A data row is one line: a row that ends early or runs on is named at
                // its own line, before its values shift into the next row.
                // A quoted text may hold line ends: a row goes on where its last token ended.
                const int line = tokens.TokenLine();
                if (fieldInRow == 0) {
                    if (line == previousEnd && rowsDone > 0)
                        RaiseFormat(line, MvString::Format("data row %d has more than %zu fields", rowsDone,
                                              fieldCount));
                    rowLine = line;
                } else if (line != previousEnd) {
                    RaiseShortRow(rowLine, rowsDone + 1, fieldInRow, fieldCount);
                }
                previousEnd = tokens.Line() - (!quoted && endedLine ? 1 : 0);
                bool parsed = false;
                bool numeric = false;
                double value = 0.0;
                bool last = fieldInRow + 1 == fieldCount;
                bool anyReading = false;
                for (int i : reading) {
                    ReadJob& job = jobs[size_t(i)];
                    if (!job.reading)
                        continue;
                    anyReading = true;
                    IT8FormatReader& reader = *readers[i];
                    Parser& parser = *job.parser;
                    if (fieldInRow == 0)
                        std::fill(job.row, job.row + reader.mDimension, 0.0);
                    const int code = parser.fieldCodes[fieldInRow];
                    if (code >= 0 && reader.mInfo) {
                        if (job.cellsPatch != job.patchIndex) {
                            // A row's fields get room for all its texts at once, not one by
                            // one; the row stays where it is until the next row.
                            MvArray<MvArray<MvString>>& table = reader.mInfo->GetPatchFields();
                            if (job.patchIndex >= table.GetCapacity()) {
                                // Past the rows reserved up front the table doubles (the
                                // array's own policy adds a fixed step): a long table costs
                                // linear time.
                                const int64_t room
                                    = std::max<int64_t>(job.patchIndex + 1, 2 * int64_t(table.GetCapacity()));
                                table.SetSize(job.patchIndex + 1, int(std::min<int64_t>(room, INT32_MAX)));
                            }
                            job.cells = &table.AtGrow(job.patchIndex);
                            job.cellsPatch = job.patchIndex;
                            if (job.cells->GetSize() == 0)
                                job.cells->SetSize(1, job.textCodes);
                        }
                        if (!lastCellSet || token != lastCellToken) {
                            lastCell = SharedText(token);
                            lastCellToken.assign(token);
                            lastCellSet = true;
                        }
                        MvArray<MvString>& cells = *job.cells;
                        if (code >= cells.GetSize())
                            cells.SetSize(code + 1);
                        cells.GetData()[code] = lastCell;
                    }
                    const int ch = job.fieldChannel[fieldInRow];
                    if (ch >= 0) {
                        if (!parsed) {
                            numeric = ParseNumber(token, &value);
                            parsed = true;
                        }
                        if (!numeric) {
                            fail(i, MvError(MvErr::FormatErr,
                                MvString::Format("line %d: field %.*s of data row %d: \"%.*s\" is not a number",
                                    line, int(parser.fields[fieldInRow].size()), parser.fields[fieldInRow].data(),
                                    rowsDone + 1,
                                    int(std::min<size_t>(token.size(), 40)), token.data()),
                                MV_SOURCE_FILE, __LINE__, 0));
                            continue;
                        }
                        job.row[ch] = value;
                    }
                    if (last) {
                        try {
                            reader.FinishRow(job.values, parser.channelMap);
                        } catch (const MvError& error) {
                            fail(i, error);
                            continue;
                        }
                        ++job.patchIndex;
                    }
                }
                if (!anyReading)
                    break;
                rowsDone += last ? 1 : 0;
                if (last && rowsDone % MvCgatsReadProgress::kRowsPerReport == 0)
                    MvCgatsReadProgress::Report(tokens.Position() - text, size);
                fieldInRow = last ? 0 : fieldInRow + 1;
            }
        } catch (const MvError& error) {
            for (int i : reading)
                if (jobs[size_t(i)].reading)
                    fail(i, error);
        }
        // The patch table back to the patches that have fields.
        for (int i : reading) {
            if (textTableSize[size_t(i)] < 0)
                continue;
            const int rows = jobs[size_t(i)].patchIndex + (fieldInRowAtEnd > 0 ? 1 : 0);
            MvArray<MvArray<MvString>>& fields = readers[i]->mInfo->GetPatchFields();
            fields.SetSize(std::max(textTableSize[size_t(i)], std::min(rows, fields.GetSize())));
        }
    }
    for (int i = 0; i < count; ++i) {
        if (failed[i])
            continue;
        try {
            Parser& parser = *jobs[size_t(i)].parser;
            for (int n = 0; n < parser.channelNames.GetSize(); ++n) {
                parser.StoreKeyword(MvString::Format("SPOT_ID/%d", n), parser.channelNames[n]);
                parser.StoreKeyword(MvString::Format(".ChannelInfo%d", n), parser.channelNames[n]);
            }
            parser.FlushKeywords();
            readers[i]->EndRead();
        } catch (const MvError& error) {
            fail(i, error);
        }
    }
}

void IT8Format2MatrixReader::ReserveRows(int64_t rows)
{
    if (mDimension > 0 && rows > 0 && rows < kMaxReservedRows)
        mValues.reserve(std::min(size_t(rows) * size_t(mDimension), kMaxReservedValues));
}

void IT8FormatReader::FinishRow(const MvVector& values, const std::vector<int>& channelMap)
{
    const int type = values.GetColorType();
    if (MvColors::IsSpectralColorType(type)) {
        int first = mDimension - 1;
        for (int j = 0; j < mDimension - 1; ++j)
            if (j < int(channelMap.size()) && channelMap[size_t(j)] >= 0) {
                first = j;
                break;
            }
        int last = 0;
        for (int j = mDimension - 1; j > 0; --j)
            if (j < int(channelMap.size()) && channelMap[size_t(j)] >= 0) {
                last = j;
                break;
            }
        // Unmeasured bands at both ends continue the measured slope.
        if ((first > 0 || last < mDimension - 1) && first <= last) {
            AddPatch(MvColors::ExtrapolateEnds(values, first, last));
            return;
        }
    }
    AddPatch(values);
}

IT8FormatInfoReader::IT8FormatInfoReader() = default;

IT8FormatInfoReader::~IT8FormatInfoReader() = default;

void IT8FormatInfoReader::SetColorType(int) { mDimension = 0; }

// ---------------------------------------------------------------------------------------
// IT8Format2MatrixReader

IT8Format2MatrixReader::IT8Format2MatrixReader(MvMatrix* matrix, int requestedType, MvColorChartInfo* info,
    bool exactOnly) :
    mMatrix(matrix)
{
    mRequestedType = requestedType;
    mInfo = info;
    mExactOnly = exactOnly;
}

void IT8Format2MatrixReader::BeginRead()
{
    mPatchCount = 0;
    mValues.clear();
    mDimension = 0;
    mMatrix->SetColorType(0);
}

void IT8Format2MatrixReader::SetColorType(int colorType)
{
    mDimension = MvColors::GetDimension(colorType);
    mMatrix->SetColorType(colorType);
}

void IT8Format2MatrixReader::AddPatch(const MvVector& values)
{
    if (mPatchCount == 0 && mDimension < 1)
        MV_RAISE(DimMismatch, "data row without colour channels");
    if (mValues.size() + size_t(mDimension) > kMaxMatrixValues)
        MV_RAISE(FormatErr, MvString::Format("more than %zu values in one table", kMaxMatrixValues));
    // Patch by patch into one growing run; the matrix is laid out once at the end.
    const double* v = values.GetBuffer();
    mValues.insert(mValues.end(), v, v + mDimension);
    ++mPatchCount;
}

void IT8Format2MatrixReader::EndRead()
{
    const int type = mMatrix->GetColorType();
    *mMatrix = MvMatrix(mDimension > 0 ? mDimension : 0, mPatchCount, type);
    if (mDimension > 0 && mPatchCount > 0) {
        double* data = &mMatrix->GetValueRef(0, 0);
        for (int p = 0; p < mPatchCount; ++p)
            for (int r = 0; r < mDimension; ++r)
                data[int64_t(r) * mPatchCount + p] = mValues[size_t(p) * size_t(mDimension) + size_t(r)];
    }
    mValues = std::vector<double>();
    if (mDimension < 1 || mPatchCount < 1)
        return;
    const double largest = mMatrix->Max();
    // Tolerance of the nominal maxima: values written with two decimals.
    constexpr double kScaleTolerance = 0.01;
    if (type == MvColorType::RGB && std::abs(largest - 100.0) <= kScaleTolerance) {
        *mMatrix /= 100.0;
        *mMatrix *= 255.0;
        return;
    }
    if (!MvColors::IsInkColorType(type))
        return;
    if (std::abs(largest - 255.0) <= kScaleTolerance) {
        *mMatrix /= 255.0;
        *mMatrix *= 100.0;
    }
    if (!mInfo || type != MV_FOURCC('4', 'C', 'L', 'R'))
        return;
    static constexpr const char* kProcessNames[] = {"Cyan", "Magenta", "Yellow", "Black"};
    int matched = 0;
    int gathered = 0;
    for (int c = 1; c <= 4; ++c) {
        MvString name = mInfo->GetChannelName(c - 1);
        if (name.IsEmpty()) {
            MvString entry = mInfo->GetValue(MvString::Format("LGOMCCHANNEL%02d", c));
            if (entry.IsEmpty())
                entry = mInfo->GetValue(MvString::Format("LGOMCCHANNEL%d", c));
            name = InkNameOf(entry);
        }
        if (name.IsEmpty())
            continue;
        if (name == kProcessNames[gathered])
            ++matched;
        ++gathered;
    }
    if (gathered == 4 && matched == 4)
        mMatrix->SetColorType(MvColorType::CMYK);
}

// ---------------------------------------------------------------------------------------
// Safe writing

namespace {

void Emit(MvStream& stream, const MvString& text) { stream.Write(text.c_str(), text.GetLength()); }
void Emit(MvStream& stream, const char* text) { stream.Write(text, int64_t(std::strlen(text))); }

// The text fields that can be written as columns, in column order.
constexpr int kColumnFields[] = {MvPatchField::SampleId, MvPatchField::SampleNo, MvPatchField::SampleName,
    MvPatchField::SampleLoc, MvPatchField::SpotInkName, MvPatchField::SpotInkTintLevel,
    MvPatchField::SpotInkBackground};

// A name the reader takes back as one token only in quotes: empty, holding a blank, a
// line end, a NUL, a quote or a backslash, or starting a comment.
bool NeedsQuotes(string_view name)
{
    static constexpr string_view kBreaking(" \t\r\n\"\\\0", 7);
    return name.empty() || name.find_first_of(kBreaking) != string_view::npos || name.front() == '#';
}

// A field name as the reader takes it back as one field: quoted as above or when it
// would end the field list.
MvString FieldNameText(const MvString& name)
{
    const string_view view(name.c_str(), size_t(name.GetLength()));
    return NeedsQuotes(view) || EqualsNoCase(view, "END_DATA_FORMAT") ? name.Quote() : name;
}

// A keyword name as the reader takes it back as a keyword: quoted as above or when the
// header reader would take it for the identification or the start of the field list or
// the data.
MvString KeywordNameText(const MvString& name)
{
    const string_view view(name.c_str(), size_t(name.GetLength()));
    const bool structure = EqualsNoCase(view, "BEGIN_DATA_FORMAT") || EqualsNoCase(view, "BEGIN_DATA") ||
                           StartsWith(view, "IS126422") || StartsWith(view, "LOGO_IS12642") || view == "IS12642" ||
                           view == "CGATS.17" || view == "ISO28178";
    return NeedsQuotes(view) || structure ? name.Quote() : name;
}

bool IsSpotField(int code) { return code >= MvPatchField::SpotInkName && code <= MvPatchField::SpotInkBackground; }

// A text other readers take as the same number when it stands bare: an optional minus,
// digits with an optional point, no exponent (the forms every CGATS reader parses).
bool IsPlainNumber(const MvString& text)
{
    const char* s = text.c_str();
    const char* const end = s + text.GetLength();
    if (s < end && *s == '-')
        ++s;
    int digits = 0;
    for (; s < end && *s >= '0' && *s <= '9'; ++s)
        ++digits;
    if (s < end && *s == '.')
        for (++s; s < end && *s >= '0' && *s <= '9'; ++s)
            ++digits;
    return digits > 0 && s == end;
}

// Decimals of written values: five for fractions and chromaticities, else three.
int ValuePrecision(int type)
{
    const bool fine = (type & int(0xFFFF0000)) == int(MvColorType::NormClass) || type == MvColorType::Density ||
                      type == MvColorType::XYZN || type == MvColorType::Yuv || type == MvColorType::Yxy ||
                      type == MvColorType::Reflectance || type == MvColorType::Transmission ||
                      type == MvColorType::VariableSpectrum;
    return fine ? 5 : 3;
}

// Device values (0..255 or percent) that all lie in 0..1 are curves (the RGB curves of
// a calibration file): they keep six significant digits, since three decimals would round
// a dark-end value such as 0.000184 to 0. Fixed notation, which every reader takes.
constexpr int kCurvePrecision = -1;
constexpr int kCurveDigits = 6;
constexpr int kMaxCurveDecimals = 15;

int SetPrecision(int type, const double* values, int64_t count)
{
    const int precision = ValuePrecision(type);
    if (!MvColors::IsDeviceColorType(type) || count < 1)
        return precision;
    for (int64_t i = 0; i < count; ++i)
        if (!(values[i] >= 0.0 && values[i] <= 1.0))
            return precision;
    return kCurvePrecision;
}

int CurveDecimals(double v)
{
    const double a = std::fabs(v);
    if (a == 0.0)
        return 3;
    return std::clamp(kCurveDigits - 1 - int(std::floor(std::log10(a))), 3, kMaxCurveDecimals);
}

// One value in "%.<precision>f" form, never with a decimal comma; kCurvePrecision gives
// the decimals of CurveDecimals. Values of moderate size that lie clearly off a rounding
// tie are rounded in integers, which gives printf's digits; the others go through
// to_chars with the precision.
void AppendValue(std::string& out, double v, int precision)
{
    static constexpr double kScale[] = {1, 10, 100, 1e3, 1e4, 1e5};
    constexpr int kFastPrecision = 5;
    char buffer[400];
    if (precision == kCurvePrecision)
        precision = CurveDecimals(v);
    const double scaled = v * kScale[std::min(precision, kFastPrecision)];
    if (precision <= kFastPrecision && std::fabs(scaled) < 1e12) {
        const double rounded = std::nearbyint(scaled);
        // The product is off by far less than 1e-3 here, so away from a tie its rounding
        // is the rounding of the exact decimal value.
        if (std::fabs(std::fabs(scaled - rounded) - 0.5) > 1e-3) {
            uint64_t digits = uint64_t(std::fabs(rounded));
            char* end = buffer + sizeof(buffer);
            char* p = end;
            for (int k = 0; k < precision; ++k) {
                *--p = char('0' + digits % 10);
                digits /= 10;
            }
            *--p = '.';
            do {
                *--p = char('0' + digits % 10);
                digits /= 10;
            } while (digits);
            if (std::signbit(v))
                *--p = '-';
            out.append(p, size_t(end - p));
            return;
        }
    }
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), v, std::chars_format::fixed, precision);
    out.append(buffer, result.ec == std::errc() ? size_t(result.ptr - buffer) : 0);
}

// n values (every step-th from values), tab-separated.
void AppendValues(std::string& out, const double* values, int n, int64_t step, int precision)
{
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            out += '\t';
        AppendValue(out, values[int64_t(i) * step], precision);
    }
}

}  // namespace

void MvWriteFileSafely(const MvFileSpec& file, void (*write)(MvStream&, void*), void* context)
{
    if (!file.HasFileName())
        MV_RAISE(FileInvalidDesc, "no file name to write");
    const MvString target = file.GetPath();
    const MvString temp = target + "." + GetUUIDString() + ".tmp";
    {
        MvFile out(MvFileSpec(temp), MvFile::kModeNone);
        try {
            out.Open(MvFile::kModeWrite, MvFile::kOpenFailLoudly);
            write(out, context);
            out.Close();
        } catch (...) {
            try {
                out.Close();
            } catch (...) {
            }
            SysFileRemove(temp, nullptr);
            throw;
        }
    }
    int error = 0;
    if (!SysFileRename(temp, target, &error)) {
        SysFileRemove(temp, nullptr);
        ThrowSystemError(unsigned(error), target.c_str());
    }
}

MvString MvReadTextFile(const MvFileSpec& file, int64_t maxBytes)
{
    MvFile in(file);
    in.Open(MvFile::kModeRead, MvFile::kOpenFailLoudly);
    if (in.GetLength() > maxBytes)
        MV_RAISE(FormatErr, MvString::Format("%s: file too large to read as text", file.GetPath().c_str()));
    MvString text = in.ReadString();
    in.Close();
    return text;
}

// ---------------------------------------------------------------------------------------
// IT8FormatWriter

IT8FormatWriter::~IT8FormatWriter() = default;

MvArray<int> IT8FormatWriter::TextColumns() const
{
    MvArray<int> columns;
    if (!mInfo)
        return columns;
    const MvArray<MvArray<MvString>>& patches = mInfo->GetPatchFields();
    const auto held = [&patches](int code) {
        for (int p = 0; p < patches.GetSize(); ++p) {
            const MvArray<MvString>& fields = patches[p];
            if (code < fields.GetSize() && !fields[code].IsEmpty())
                return true;
        }
        return false;
    };
    for (int code : kColumnFields)
        if (held(code))
            columns.Append(code);
    for (int k = 0; k < kMvMaxOtherFields && !ColumnName(kMvOtherFieldFirst + k).IsEmpty(); ++k)
        if (held(kMvOtherFieldFirst + k))
            columns.Append(kMvOtherFieldFirst + k);
    return columns;
}

MvString IT8FormatWriter::ColumnName(int code) const
{
    if (code < kMvOtherFieldFirst)
        return MvColorChartInfo::PatchFieldName(code);
    return mInfo ? mInfo->GetValue(MvColorChartInfo::OtherFieldKey(code - kMvOtherFieldFirst)) : MvString();
}

void IT8FormatWriter::Write(MvStream& stream)
{
    WriteHeader(stream);
    const int count = GetPatchCount();
    std::string rows;
    constexpr size_t kFlushBytes = 1 << 20;
    for (int i = 0; i < count; ++i) {
        AppendRow(rows, i);
        rows += '\n';
        if (rows.size() >= kFlushBytes) {
            stream.Write(rows.data(), int64_t(rows.size()));
            rows.clear();
        }
    }
    stream.Write(rows.data(), int64_t(rows.size()));
    WriteFooter(stream);
}

void IT8FormatWriter::AppendRow(std::string& out, int patch)
{
    const MvString row = FormatRow(patch);
    out.append(row.c_str(), size_t(row.GetLength()));
}

void IT8FormatWriter::WriteFile(const MvFileSpec& file)
{
    MvWriteFileSafely(
        file, [](MvStream& out, void* self) { static_cast<IT8FormatWriter*>(self)->Write(out); }, this);
}

MvString IT8FormatWriter::WriteString()
{
    MvBuffer buffer;
    Write(buffer);
    return buffer.GetString();
}

void IT8FormatWriter::WriteFooter(MvStream& stream) { Emit(stream, "END_DATA\n"); }

MvString IT8FormatWriter::FormatValues(const MvVector& values)
{
    std::string out;
    const double* v = values.GetBuffer();
    AppendValues(out, v, values.GetDim(), 1, SetPrecision(values.GetColorType(), v, values.GetDim()));
    return MvString(out.data(), int(out.size()));
}

void IT8FormatWriter::WriteHeader(MvStream& stream)
{
    const auto keyword = [this](int code) { return mInfo ? mInfo->GetKeyword(code) : MvString(); };
    MvArray<MvString> declared;
    if (mInfo)
        for (int n = 0;; ++n) {
            const MvString name = mInfo->GetIndexedKeyword(MvChartKey::Keyword, n);
            if (name.IsEmpty())
                break;
            declared.Append(name);
        }
    const MvArray<int> columns = TextColumns();
    if (!(mFlags & kMvIT8WriteNoIdent)) {
        const MvString ident = keyword(MvChartKey::Identifier);
        Emit(stream, (ident.IsEmpty() ? MvString("CGATS.17") : ident) + "\n");
        MvString originator = keyword(MvChartKey::Originator);
        if (originator.IsEmpty())
            originator = GetGlobalString(kMvGlobalApplicationName.name, kMvGlobalApplicationName.defaultValue, false);
        Emit(stream, "ORIGINATOR " + originator.Quote() + "\n");
        const MvString descriptor = keyword(MvChartKey::FileDescriptor);
        Emit(stream, "FILE_DESCRIPTOR " + (descriptor.IsEmpty() ? MvString("Unknown") : descriptor).Quote() + "\n");
        MvString created = keyword(MvChartKey::Created);
        if (created.IsEmpty())
            created = GetLocalDate().Format("-", ":");
        Emit(stream, "CREATED " + created.Quote() + "\n");
        for (int code : columns) {
            const MvString name = MvColorChartInfo::PatchFieldName(code);
            if (IsSpotField(code) && declared.Find(name) < 0)
                Emit(stream, "KEYWORD " + name.Quote() + "\n");
        }
    }
    int deviceChannels = 0;
    if (MvColors::IsDeviceColorType(GetColorType()))
        deviceChannels = GetDimension();
    else if (MvColors::IsDeviceColorType(GetExtraColorType(0)))
        deviceChannels = GetExtraDimension(0);
    if (mInfo) {
        const MvDictionary<MvString>& keywords = mInfo->GetKeywords();
        static constexpr const char* kSkipped[] = {"ORIGINATOR", "FILE_DESCRIPTOR", "CREATED", "NUMBER_OF_FIELDS",
            "NUMBER_OF_SETS", "MvORIENTATION"};
        for (int i = 0; i < keywords.keys.GetSize(); ++i) {
            const MvString& key = keywords.keys[i];
            const MvString& value = keywords.values[i];
            if (key.IsEmpty() || (key[0] == '.' && !(mFlags & kMvIT8WritePrivate)))
                continue;
            bool skip = false;
            for (const char* name : kSkipped)
                skip = skip || key.CompareNoCase(name) == 0;
            if (skip)
                continue;
            if (key.Find("KEYWORD/") == 0) {
                // Declarations take one blank, like the automatic ones.
                Emit(stream, "KEYWORD " + value.Quote() + "\n");
            } else if (key.Find("SPOT_ID/") == 0) {
                const int index = key.Mid(8).ToInt();
                if (index == 0 && deviceChannels == 1)
                    Emit(stream, "SPOT_ID\t" + ("1 " + value).Quote() + "\n");
                else
                    Emit(stream, "PROCESSCOLOR_ID\t" +
                                     MvString::Format("%d %d %s", deviceChannels, index + 1, value.c_str()).Quote() + "\n");
            } else if (key.CompareNoCase("LGOROWLENGTH") == 0 && value.ToInt() != 0) {
                const int64_t h = value.ToInt();  // wide: the magnitude of INT_MIN
                if (declared.Find("LGOROWLENGTH") < 0)
                    Emit(stream, "KEYWORD " + MvString("LGOROWLENGTH").Quote() + "\n");
                Emit(stream, MvString::Format("LGOROWLENGTH\t%lld\n", (long long)(h < 0 ? -h : h)));
                if (h < 0)
                    Emit(stream, MvString::Format("MvORIENTATION\t%lld\n", (long long)h));
            } else {
                MvString line = KeywordNameText(key);
                if (!value.IsEmpty())
                    line += "\t" + value.Quote();
                Emit(stream, line + "\n");
            }
        }
    }
    MvString columnLine;
    for (int code : columns)
        columnLine += FieldNameText(ColumnName(code)) + "\t";
    int fieldCount = GetDimension() + columns.GetSize();
    for (int i = 0; GetExtraColorType(i) != 0; ++i)
        fieldCount += GetExtraDimension(i);
    Emit(stream, MvString::Format("NUMBER_OF_FIELDS %d\n", fieldCount));
    const auto fieldNames = [](MvString& line, int type, int dimension, bool leadingTab) {
        const int options = dimension == 1 ? kMvIT8FieldSpot | kMvIT8FieldSpotNumber : kMvIT8FieldSpot | kMvIT8FieldProcessColor;
        MvString name;
        for (int c = 0; c < dimension; ++c) {
            if (c > 0 || leadingTab)
                line += "\t";
            line += IT8FieldName(name, type, c, options);
        }
    };
    if (GetColorType() != 0)
        fieldNames(columnLine, GetColorType(), GetDimension(), false);
    for (int i = 0; GetExtraColorType(i) != 0; ++i)
        fieldNames(columnLine, GetExtraColorType(i), GetExtraDimension(i), true);
    Emit(stream, "BEGIN_DATA_FORMAT\n" + columnLine + "\nEND_DATA_FORMAT\n");
    Emit(stream, MvString::Format("NUMBER_OF_SETS %d\nBEGIN_DATA\n", GetPatchCount()));
}

// ---------------------------------------------------------------------------------------
// IT8FormatMatrixWriter

IT8FormatMatrixWriter::IT8FormatMatrixWriter(const MvMatrix& main, const MvMatrix& extra0, const MvMatrix& extra1,
    MvColorChartInfo* info, int flags) :
    IT8FormatWriter(info, flags)
{
    Order(main, extra0, extra1);
}

IT8FormatMatrixWriter::IT8FormatMatrixWriter(const MvArray<MvMatrix>& sets, MvColorChartInfo* info, int flags) :
    IT8FormatWriter(info, flags)
{
    const MvMatrix none;
    const int n = sets.GetSize();
    Order(n > 0 ? sets[0] : none, n > 1 ? sets[1] : none, n > 2 ? sets[2] : none);
    for (int i = 3; i < n; ++i)
        if (sets[i].GetColorType() != 0 && sets[i].GetCols() == mMain.GetCols())
            mExtra.Append(sets[i]);
}

void IT8FormatMatrixWriter::Order(const MvMatrix& main, const MvMatrix& second, const MvMatrix& third)
{
    mMain = main;
    MvMatrix extra0;
    MvMatrix extra1;
    if (second.GetCols() == main.GetCols())
        extra0 = second;
    if (third.GetCols() == main.GetCols())
        extra1 = third;
    if (second.GetCols() == 0 && third.GetCols() > 0)
        std::swap(extra0, extra1);
    if (!MvColors::IsDeviceColorType(extra0.GetColorType()) && MvColors::IsDeviceColorType(extra1.GetColorType()))
        std::swap(extra0, extra1);
    if (!MvColors::IsDeviceColorType(mMain.GetColorType()) && MvColors::IsDeviceColorType(extra0.GetColorType()))
        std::swap(mMain, extra0);
    mExtra.RemoveAll();
    if (extra0.GetColorType() != 0)
        mExtra.Append(extra0);
    if (extra1.GetColorType() != 0)
        mExtra.Append(extra1);
}

int IT8FormatMatrixWriter::GetExtraDimension(int i)
{
    return i >= 0 && i < mExtra.GetSize() ? mExtra[i].GetRows() : 0;
}

int IT8FormatMatrixWriter::GetExtraColorType(int i)
{
    return i >= 0 && i < mExtra.GetSize() ? mExtra[i].GetColorType() : 0;
}

MvString IT8FormatMatrixWriter::FormatRow(int patch)
{
    std::string line;
    AppendRow(line, patch);
    return MvString(line.data(), int(line.size()));
}

// A cell of a text column without its quotes: empty sample fields become the 0-based
// patch index, empty spot-ink fields their defaults, empty other fields stay empty.
MvString IT8FormatWriter::CellText(int code, int patch) const
{
    const MvString text = mInfo->GetPatchField(patch, code);
    if (!text.IsEmpty() || code >= kMvOtherFieldFirst)
        return text;
    if (IsSpotField(code)) {
        static constexpr const char* kDefaults[] = {"Unknown", "100%", "Substrate"};
        return kDefaults[code - MvPatchField::SpotInkName];
    }
    return MvString::Format("%d", patch);
}

void IT8FormatMatrixWriter::AppendRow(std::string& line, int patch)
{
    if (patch < 0 || patch >= mMain.GetCols())
        MV_RAISE(IndexError, MvString::Format("no patch %d to write", patch));
    if (!mColumnsKnown) {
        // A column of numbers stays bare; one holding any other text is quoted in every
        // row, so that no reader takes a value such as 2A1 apart. Spot-ink fields are
        // texts by kind.
        mColumns = TextColumns();
        mQuoted.assign(size_t(mColumns.GetSize()), false);
        for (int c = 0; c < mColumns.GetSize(); ++c) {
            const int code = mColumns[c];
            bool quoted = IsSpotField(code);
            for (int p = 0; p < mMain.GetCols() && !quoted; ++p)
                quoted = !IsPlainNumber(CellText(code, p));
            mQuoted[size_t(c)] = quoted;
        }
        const auto precision = [](const MvMatrix& m) {
            return SetPrecision(m.GetColorType(), m.GetData(), int64_t(m.GetRows()) * m.GetCols());
        };
        mPrecisions.assign(1, precision(mMain));
        for (int i = 0; i < mExtra.GetSize(); ++i)
            mPrecisions.push_back(precision(mExtra[i]));
        mColumnsKnown = true;
    }
    for (int c = 0; c < mColumns.GetSize(); ++c) {
        const MvString text = CellText(mColumns[c], patch);
        const MvString cell = mQuoted[size_t(c)] ? text.Quote() : text;
        line.append(cell.c_str(), size_t(cell.GetLength()));
        line += '\t';
    }
    const auto append = [&](const MvMatrix& m, int precision) {
        if (m.GetRows() > 0)
            AppendValues(line, m.GetData() + patch, m.GetRows(), m.GetCols(), precision);
    };
    append(mMain, mPrecisions[0]);
    for (int i = 0; i < mExtra.GetSize(); ++i) {
        line += '\t';
        append(mExtra[i], mPrecisions[size_t(i) + 1]);
    }
}

namespace {
thread_local MvCgatsReadProgress* gReadProgress = nullptr;
} // namespace

MvCgatsReadProgress::MvCgatsReadProgress(MvProgress* sink) : mSink(sink), mOuter(gReadProgress)
{
    gReadProgress = this;
}

MvCgatsReadProgress::~MvCgatsReadProgress() { gReadProgress = mOuter; }

void MvCgatsReadProgress::Report(int64_t position, int64_t size)
{
    if (gReadProgress && gReadProgress->mSink && size > 0)
        gReadProgress->mSink->SetProgress(double(std::clamp<int64_t>(position, 0, size)) / double(size));
}
