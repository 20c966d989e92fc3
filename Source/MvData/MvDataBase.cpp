#include "MvData/MvDataBase.h"

#include <charconv>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "MvCore/MvError.h"
#include "MvCore/MvLog.h"
#include "Mvio/MvFile.h"
#include "Mvio/MvFileSpec.h"

MV_IMPLEMENT_CLASS(MvDataBase, MvObject)

namespace {

constexpr const char kInfoKey[] = "_DBInfo";
constexpr int kInfoKeyLength = int(sizeof kInfoKey) - 1;
// Levels smaller than this are searched linearly; larger ones keep a hash index.
constexpr int kIndexMinCount = 16;
// Deepest nesting of blocks the reader accepts. Releasing, writing and merging a store
// recurse (or loop) once per level; real files nest a handful of levels.
constexpr int kMaxNesting = 256;

// Length of the key part of count bytes: keys compare as C texts, so a key ends at a
// zero byte.
int KeyLength(const char* bytes, int count)
{
    const void* zero = count > 0 ? std::memchr(bytes, 0, size_t(count)) : nullptr;
    return zero ? int(static_cast<const char*>(zero) - bytes) : count;
}

bool KeyEquals(const MvString& key, const char* bytes, int count)
{
    return key.GetLength() == count && (count == 0 || std::memcmp(key.c_str(), bytes, size_t(count)) == 0);
}

uint32_t HashKey(const char* bytes, int count)
{
    uint32_t h = 2166136261u;  // FNV-1a, then a final mix so the low bits spread
    for (int i = 0; i < count; ++i)
        h = (h ^ uint8_t(bytes[i])) * 16777619u;
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    return h;
}

}  // namespace

// Open addressing with linear probing over the first entry of each distinct key.
struct MvDataBase::KeyIndex {
    struct Slot {
        int32_t entry;  // -1: empty
        uint32_t hash;
    };
    std::vector<Slot> slots;  // a power of two, at most half full
    int32_t used = 0;

    int Find(const Entry* entries, const char* key, int length, uint32_t hash) const
    {
        const size_t mask = slots.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot& slot = slots[i];
            if (slot.entry < 0)
                return -1;
            if (slot.hash == hash && KeyEquals(entries[slot.entry].mKey, key, length))
                return slot.entry;
        }
    }
    // Records entry unless an earlier entry has the same key.
    void Add(const Entry* entries, int entry)
    {
        const MvString& key = entries[entry].mKey;
        const uint32_t hash = HashKey(key.c_str(), key.GetLength());
        const size_t mask = slots.size() - 1;
        size_t i = hash & mask;
        for (;; i = (i + 1) & mask) {
            const Slot& slot = slots[i];
            if (slot.entry < 0)
                break;
            if (slot.hash == hash && KeyEquals(entries[slot.entry].mKey, key.c_str(), key.GetLength()))
                return;
        }
        slots[i] = {entry, hash};
        if (size_t(++used) * 2 > slots.size())
            Grow();
    }
    void Grow()
    {
        std::vector<Slot> old(slots.size() * 2, Slot{-1, 0});
        old.swap(slots);
        const size_t mask = slots.size() - 1;
        for (const Slot& slot : old) {
            if (slot.entry < 0)
                continue;
            size_t i = slot.hash & mask;
            while (slots[i].entry >= 0)
                i = (i + 1) & mask;
            slots[i] = slot;
        }
    }
    void Build(const Entry* entries, int count)
    {
        size_t size = 64;
        while (size < size_t(count) * 2)
            size *= 2;
        slots.assign(size, Slot{-1, 0});
        used = 0;
        for (int i = 0; i < count; ++i)
            Add(entries, i);
    }
};

MvDataBase::MvDataBase() = default;

MvDataBase::MvDataBase(const MvDataBase& other)
    : MvObject(other), mEntries(other.mEntries), mLineEnd(other.mLineEnd), mInfo(other.mInfo),
      mIndex(other.mIndex)
{
}

MvDataBase& MvDataBase::operator=(const MvDataBase& other)
{
    if (this == &other)
        return *this;
    MvObject::operator=(other);
    mEntries = other.mEntries;
    mLineEnd = other.mLineEnd;
    mInfo = other.mInfo;
    mIndex = other.mIndex;
    return *this;
}

MvDataBase::~MvDataBase() = default;

// ---- index upkeep ----

int MvDataBase::FindKey(const char* key, int length) const
{
    const Entry* entries = mEntries.GetData();
    const int count = mEntries.GetSize();
    if (mIndex)
        return mIndex->Find(entries, key, length, HashKey(key, length));
    for (int i = 0; i < count; ++i)
        if (KeyEquals(entries[i].mKey, key, length))
            return i;
    return -1;
}

void MvDataBase::RebuildIndex()
{
    if (mEntries.GetSize() < kIndexMinCount) {
        mIndex.reset();
        return;
    }
    auto index = std::make_shared<KeyIndex>();
    index->Build(mEntries.GetData(), mEntries.GetSize());
    mIndex = std::move(index);
}

void MvDataBase::IndexAppended(int index)
{
    if (mEntries.GetSize() < kIndexMinCount)
        return;
    if (!mIndex) {
        RebuildIndex();
        return;
    }
    if (mIndex.use_count() > 1)
        mIndex = std::make_shared<KeyIndex>(*mIndex);  // shared with a copy of the store
    mIndex->Add(static_cast<const MvArray<Entry>&>(mEntries).GetData(), index);
}

int MvDataBase::AppendEntry(const MvString& key, const MvString& value, MvDataBase* adoptedSub)
{
    MvObjectPtr<MvDataBase> sub;
    sub.Adopt(adoptedSub);
    const int index = mEntries.GetSize();
    mEntries.SetSize(index + 1);
    Entry& entry = mEntries[index];
    const int keyLength = KeyLength(key.c_str(), key.GetLength());
    entry.mKey = keyLength == key.GetLength() ? key : MvString(key.c_str(), keyLength);
    entry.mValue = value;
    entry.mSub = std::move(sub);
    IndexAppended(index);
    return index;
}

// ---- lookup and walk ----

MvDataBase* MvDataBase::FindEntry(const MvString& path, int* index) const
{
    return const_cast<MvDataBase*>(this)->OpenEntry(path, index, false);
}

MvDataBase* MvDataBase::OpenEntry(const MvString& path, int* index, bool create)
{
    const char* s = path.c_str();
    const int length = path.GetLength();
    int pos = (length > 0 && s[0] == '/') ? 1 : 0;
    MvDataBase* db = this;
    for (;;) {
        // "\/" and "\\" do not end a segment; both characters stay in it.
        int end = pos;
        while (end < length && s[end] != '/') {
            if (s[end] == '\\' && end + 1 < length && (s[end + 1] == '/' || s[end + 1] == '\\'))
                end += 2;
            else
                ++end;
        }
        const bool last = end + 1 >= length;  // the path ends here or with this '/'
        const int segmentLength = KeyLength(s + pos, end - pos);
        int i = db->FindKey(s + pos, segmentLength);
        if (i < 0 && !create) {
            if (index)
                *index = -1;
            return nullptr;
        }
        if (last) {
            if (i < 0)
                i = db->AppendEntry(MvString(s + pos, segmentLength), MvString(), nullptr);
            if (index)
                *index = i;
            return db;
        }
        MvDataBase* sub;
        if (i < 0) {
            sub = new MvDataBase();
            db->AppendEntry(MvString(s + pos, segmentLength), MvString(), sub);
        } else {
            sub = static_cast<const MvArray<Entry>&>(db->mEntries)[i].mSub.Get();
            if (!sub) {
                if (!create) {
                    if (index)
                        *index = -1;
                    return nullptr;
                }
                sub = new MvDataBase();
                db->mEntries[i].mSub.Adopt(sub);
            }
        }
        db = sub;
        pos = end + 1;
    }
}

bool MvDataBase::Exists(const MvString& path) const
{
    int index = -1;
    return FindEntry(path, &index) != nullptr;
}

int MvDataBase::IndexOf(const MvString& key) const
{
    return FindKey(key.c_str(), KeyLength(key.c_str(), key.GetLength()));
}

MvString MvDataBase::GetKeyAt(int index) const { return mEntries.At(index).mKey; }

MvString MvDataBase::GetValueAt(int index) const { return mEntries.At(index).mValue; }

MvDataBase* MvDataBase::GetSubDataBaseAt(int index) const { return mEntries.At(index).mSub.Get(); }

// ---- typed getters ----

namespace {

// The value text at path, or null when the path is missing.
const MvString* FindValue(const MvDataBase& db, const MvString& path, MvString* holder)
{
    int index = -1;
    const MvDataBase* level = db.FindEntry(path, &index);
    if (!level)
        return nullptr;
    *holder = level->GetValueAt(index);
    return holder;
}

bool TextIsTrue(const MvString& text) { return text.CompareNoCase("true") == 0 || text == "1"; }

// "%f" with the trailing zeros of the fraction (and a bare point) removed when that
// text reads back as x; otherwise the shortest text that reads back exactly.
MvString DoubleText(double x)
{
    MvString text;
    text.SetDouble(x, "%f");
    text = text.StripTrailingZeros();
    if (text.ToDouble() == x)
        return text;
    char digits[64];
    const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, x);
    return MvString(digits, int(r.ptr - digits));
}

}  // namespace

MvString MvDataBase::GetString(const MvString& path, const MvString& defaultValue) const
{
    MvString value;
    return FindValue(*this, path, &value) ? value : defaultValue;
}

MvString MvDataBase::GetString(const MvString& path, const MvString& defaultValue, bool storeDefault)
{
    MvString value;
    if (FindValue(*this, path, &value))
        return value;
    if (storeDefault)
        SetString(path, defaultValue);
    return defaultValue;
}

int MvDataBase::GetInt(const MvString& path, int defaultValue) const
{
    MvString value;
    return FindValue(*this, path, &value) ? value.ToInt() : defaultValue;
}

int MvDataBase::GetInt(const MvString& path, int defaultValue, bool storeDefault)
{
    MvString value;
    if (FindValue(*this, path, &value))
        return value.ToInt();
    if (storeDefault)
        SetInt(path, defaultValue);
    return defaultValue;
}

int64_t MvDataBase::GetInt64(const MvString& path, int64_t defaultValue) const
{
    MvString value;
    return FindValue(*this, path, &value) ? value.ToInt64() : defaultValue;
}

double MvDataBase::GetDouble(const MvString& path, double defaultValue) const
{
    MvString value;
    return FindValue(*this, path, &value) ? value.ToDouble() : defaultValue;
}

double MvDataBase::GetDouble(const MvString& path, double defaultValue, bool storeDefault)
{
    MvString value;
    if (FindValue(*this, path, &value))
        return value.ToDouble();
    if (storeDefault)
        SetDouble(path, defaultValue);
    return defaultValue;
}

bool MvDataBase::GetBool(const MvString& path, bool defaultValue) const
{
    MvString value;
    return FindValue(*this, path, &value) ? TextIsTrue(value) : defaultValue;
}

bool MvDataBase::GetBool(const MvString& path, bool defaultValue, bool storeDefault)
{
    MvString value;
    if (FindValue(*this, path, &value))
        return TextIsTrue(value);
    if (storeDefault)
        SetBool(path, defaultValue);
    return defaultValue;
}

MvDataBase* MvDataBase::GetSubDataBase(const MvString& path) const
{
    int index = -1;
    const MvDataBase* level = FindEntry(path, &index);
    return level ? level->GetSubDataBaseAt(index) : nullptr;
}

MvDataBase* MvDataBase::OpenSubDataBase(const MvString& path, bool create)
{
    if (!create)
        return GetSubDataBase(path);
    int index = -1;
    MvDataBase* level = OpenEntry(path, &index, true);
    Entry& entry = level->mEntries[index];
    if (!entry.mSub)
        entry.mSub.Adopt(new MvDataBase());
    return entry.mSub.Get();
}

// ---- setters ----

void MvDataBase::SetString(const MvString& path, const MvString& value)
{
    int index = -1;
    MvDataBase* level = OpenEntry(path, &index, true);
    level->mEntries[index].mValue = value;
}

void MvDataBase::SetInt(const MvString& path, int value)
{
    MvString text;
    SetString(path, text.SetInt(value));
}

void MvDataBase::SetBool(const MvString& path, bool value) { SetString(path, value ? "true" : "false"); }

void MvDataBase::SetDouble(const MvString& path, double x, const char* format)
{
    int index = -1;
    const MvDataBase* level = FindEntry(path, &index);
    if (level && level->mEntries.At(index).mValue.ToDouble() == x)
        return;  // keeps texts such as "1.50"
    if (format) {
        MvString text;
        SetString(path, text.SetDouble(x, format));
    } else {
        SetString(path, DoubleText(x));
    }
}

void MvDataBase::SetSubDataBase(const MvString& path, MvDataBase* sub, bool releaseCallerReference)
{
    MvObjectPtr<MvDataBase> held(sub);
    if (sub && releaseCallerReference)
        sub->Release();  // held keeps it alive; the entry takes the one given
    int index = -1;
    MvDataBase* level = OpenEntry(path, &index, true);
    level->mEntries[index].mSub = std::move(held);
}

void MvDataBase::SetInfo(MvDataBase* info, bool releaseCallerReference)
{
    MvObjectPtr<MvDataBase> held(info);
    if (info && releaseCallerReference)
        info->Release();
    mInfo = std::move(held);
}

// ---- removal ----

void MvDataBase::Remove(const MvString& key)
{
    const int index = IndexOf(key);
    if (index >= 0)
        RemoveAt(index);
}

void MvDataBase::RemoveAt(int index)
{
    mEntries.RemoveAt(index);
    RebuildIndex();
}

void MvDataBase::RemoveAll()
{
    mEntries.RemoveAll();
    mIndex.reset();
}

// ---- merging ----

void MvDataBase::Merge(MvDataBase* other, bool append, bool copyInfo)
{
    if (!other)
        return;
    // A snapshot: other may be this store or one below it.
    const MvArray<Entry> source = other->mEntries;
    const MvObjectPtr<MvDataBase> otherInfo(other->mInfo);
    const int count = source.GetSize();

    // Appending grows the array in one step; the old step comes back afterwards.
    struct GrowRestore {
        MvArray<Entry>& entries;
        int step;
        ~GrowRestore() { entries.SetGrowBy(step); }
    } restore{mEntries, mEntries.GetGrowBy()};
    mEntries.SetGrowBy(count - GetCount());

    if (copyInfo && otherInfo && count > 0)
        SetInfo(new MvDataBase(*otherInfo), true);
    for (int k = 0; k < count; ++k) {
        const Entry& e = source.GetData()[k];
        MvDataBase* level = this;
        int index = -1;
        if (append) {
            index = AppendEntry(e.mKey, e.mValue, nullptr);
        } else {
            level = OpenEntry(e.mKey, &index, true);
            level->mEntries[index].mValue = e.mValue;
        }
        if (!e.mSub)
            continue;
        // In append mode the appended entry gets a store of its own; otherwise the
        // block goes into the sub-database of the entry found under the key.
        Entry& target = level->mEntries[index];
        if (!target.mSub)
            target.mSub.Adopt(new MvDataBase());
        MvObjectPtr<MvDataBase> into(target.mSub);
        into->Merge(e.mSub.Get(), append, copyInfo);
    }
}

// ---- text form: writing ----

namespace {

bool NeedsQuotes(const char* s, int length)
{
    for (int i = 0; i < length; ++i) {
        const char c = s[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '"')
            return true;
    }
    return false;
}

void AppendText(std::string& out, const MvString& text, bool quote)
{
    const char* s = text.c_str();
    const int length = text.GetLength();
    if (!quote) {
        out.append(s, size_t(length));
        return;
    }
    out += '"';
    for (int i = 0; i < length; ++i) {
        if (s[i] == '"' || s[i] == '\\')
            out += '\\';
        out += s[i];
    }
    out += '"';
}

}  // namespace

MvString MvDataBase::ToString() const
{
    const MvString lineEnd = mLineEnd.IsEmpty() ? MvString("\r\n") : mLineEnd;
    const std::string le(lineEnd.c_str(), size_t(lineEnd.GetLength()));
    std::string out;

    struct Frame {
        const MvDataBase* db;
        int depth;
        int next;  // -1: the info store is still to be written
    };
    std::vector<Frame> stack;
    stack.push_back({this, 0, -1});
    while (!stack.empty()) {
        Frame& f = stack.back();
        const int d = f.depth;
        const MvDataBase* db = f.db;
        if (f.next < 0) {
            f.next = 0;
            const bool hasInfo = db->mInfo.Get() != nullptr;
            // Without an info store, an ordinary "_DBInfo" entry would be taken for one
            // when read back; an empty marker ahead of it keeps it an entry.
            if (hasInfo || db->FindKey(kInfoKey, kInfoKeyLength) >= 0) {
                out.append(size_t(d), '\t');
                out += "_DBInfo =";
                out.append(size_t(d), '\t');
                out += le;
            }
            if (hasInfo) {
                out.append(size_t(d), '\t');
                out += '{';
                out += le;
                stack.push_back({db->mInfo.Get(), d + 1, -1});
                continue;
            }
        }
        if (f.next < db->GetCount()) {
            const Entry& e = db->mEntries.GetData()[f.next++];
            const char* key = e.mKey.c_str();
            const int keyLength = e.mKey.GetLength();
            // Keys that start like a comment, a block, an angle-bracket entry or a
            // byte-order mark are quoted so that they are read back as keys.
            const bool quoteKey = keyLength == 0 || key[0] == '#' || key[0] == '{' || key[0] == '}' ||
                key[0] == '<' || (keyLength >= 3 && std::memcmp(key, "\xEF\xBB\xBF", 3) == 0) ||
                NeedsQuotes(key, keyLength);
            out.append(size_t(d), '\t');
            AppendText(out, e.mKey, quoteKey);
            out += " = ";
            AppendText(out, e.mValue, NeedsQuotes(e.mValue.c_str(), e.mValue.GetLength()));
            out += le;
            if (e.mSub) {
                out.append(size_t(d), '\t');
                out += '{';
                out += le;
                stack.push_back({e.mSub.Get(), d + 1, -1});
            }
            continue;
        }
        stack.pop_back();
        if (d > 0) {
            out.append(size_t(d - 1), '\t');
            out += '}';
            out += le;
        }
    }
    return MvString(out.data(), NarrowToInt(int64_t(out.size())));
}

// ---- text form: reading ----

namespace {

// Blank, tab, LF and CR: the delimiters of keys and of the "=" token.
constexpr bool IsDelimiter(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// White space between items: the delimiters and the zero byte.
constexpr bool IsSpace(char c) { return IsDelimiter(c) || c == 0; }

}  // namespace

// One pass over the bytes with an explicit stack of open levels.
class MvDataBase::Reader {
public:
    Reader(const char* text, int64_t length) : mText(text), mLength(length) {}

    void Run(MvDataBase& top)
    {
        mPos = (mLength > 2 && uint8_t(mText[0]) == 0xEF && uint8_t(mText[1]) == 0xBB && uint8_t(mText[2]) == 0xBF) ? 3 : 0;
        SkipSpace();
        const bool braced = mPos < mLength && mText[mPos] == '{';
        if (braced)
            ++mPos;
        mLevels.push_back(Level{&top, {}, {}, -1, braced});
        for (;;) {
            SkipSpace();
            if (mPos >= mLength) {
                if (mLevels.back().braced)
                    MV_RAISE(FormatErr, nullptr);
                Complete(mLevels.back());  // only the outermost level is unbraced
                return;
            }
            const char c = mText[mPos];
            if (c == '}') {
                ++mPos;
                Complete(mLevels.back());
                if (mLevels.size() == 1)
                    return;  // the rest of the text is not read
                MvObjectPtr<MvDataBase> block = std::move(mLevels.back().owned);
                mSpare.push_back(std::move(mLevels.back().entries));
                mLevels.pop_back();
                std::vector<Entry>& entries = mLevels.back().entries;
                if (entries.empty())
                    MvArrayDetail::RaiseIndex();  // a block before any entry of its level
                entries.back().mSub = std::move(block);
            } else if (c == '{') {
                ++mPos;
                if (mLevels.size() >= size_t(kMaxNesting))
                    MV_RAISE(FormatErr, "blocks nested too deeply");
                MvObjectPtr<MvDataBase> block;
                block.Adopt(new MvDataBase());
                MvDataBase* db = block.Get();
                mLevels.push_back(Level{db, std::move(block), TakeSpare(), -1, true});
            } else if (c == '<') {
                ++mPos;
                ReadEntry(mLevels.back());
                SkipSpace();
                if (mPos >= mLength || mText[mPos] != '>')
                    MV_RAISE(FormatErr, nullptr);
                ++mPos;
            } else {
                ReadEntry(mLevels.back());
            }
        }
    }

private:
    struct Level {
        MvDataBase* db;                 // a fresh store, filled when the level is complete
        MvObjectPtr<MvDataBase> owned;  // the block until it is given to its entry
        // Entries as read; they go into the store's array in one step at the end, so a
        // level of any size is built without repeated reallocation.
        std::vector<Entry> entries;
        int infoEntry;  // first "_DBInfo" entry, -1 when none
        bool braced;
    };

    // An emptied entry list of a finished level, its capacity kept for the next one.
    std::vector<Entry> TakeSpare()
    {
        if (mSpare.empty())
            return {};
        std::vector<Entry> entries = std::move(mSpare.back());
        mSpare.pop_back();
        return entries;
    }

    // A level's first "_DBInfo" entry becomes its info store and leaves the entries.
    static void Complete(Level& level)
    {
        MvDataBase* db = level.db;
        std::vector<Entry>& entries = level.entries;
        if (level.infoEntry >= 0) {
            db->mInfo = entries[size_t(level.infoEntry)].mSub;
            entries.erase(entries.begin() + level.infoEntry);
        }
        const int count = NarrowToInt(int64_t(entries.size()));
        db->mEntries.SetSize(count);
        Entry* to = db->mEntries.GetData();
        for (int i = 0; i < count; ++i)
            to[i] = std::move(entries[size_t(i)]);
        entries.clear();
        db->RebuildIndex();
    }

    // Skips a line with its line end; LF after CR and CR after LF belong to that end.
    void SkipLine()
    {
        while (mPos < mLength && mText[mPos] != '\r' && mText[mPos] != '\n')
            ++mPos;
        if (mPos >= mLength)
            return;
        const char first = mText[mPos++];
        if (mPos < mLength && mText[mPos] == (first == '\r' ? '\n' : '\r'))
            ++mPos;
    }

    // White space, "#" line comments and "#{" ... "#}" block comments.
    void SkipSpace()
    {
        for (;;) {
            while (mPos < mLength && IsSpace(mText[mPos]))
                ++mPos;
            if (mPos >= mLength || mText[mPos] != '#')
                return;
            if (mPos + 1 < mLength && mText[mPos + 1] == '{') {
                SkipLine();
                // Inside the block only a line that starts with "#}" counts.
                for (;;) {
                    if (mPos >= mLength)
                        return;
                    if (mText[mPos] == '#' && mPos + 1 < mLength && mText[mPos + 1] == '}') {
                        mPos += 2;
                        break;
                    }
                    SkipLine();
                }
            } else {
                SkipLine();
            }
        }
    }

    // From a double quote to the closing unescaped one (or the end of the text).
    int64_t ScanQuoted(int64_t p) const
    {
        bool escaped = false;
        for (++p; p < mLength;) {
            const char c = mText[p++];
            if (c == '"' && !escaped)
                break;
            escaped = c == '\\' && !escaped;
        }
        return p;
    }

    // The token [begin, end); a token in double quotes loses them and its escapes
    // (\" and \\; a backslash before any other byte stays).
    MvString Text(int64_t begin, int64_t end) const
    {
        const char* s = mText;
        if (end - begin < 2 || s[begin] != '"' || s[end - 1] != '"')
            return MvString(s + begin, NarrowToInt(end - begin));
        ++begin;
        --end;
        MvString out = MvString::WithReserve(NarrowToInt(end - begin));
        char* dst = out.GetBuffer();
        int n = 0;
        for (int64_t i = begin; i < end; ++i) {
            const char c = s[i];
            if (c == '\\' && i + 1 < end && (s[i + 1] == '"' || s[i + 1] == '\\'))
                ++i;
            dst[n++] = s[i];
        }
        if (dst)
            out.SetLength(n);
        return out;
    }

    void ReadEntry(Level& level)
    {
        const char* s = mText;
        // The key: a quoted text or a run up to a delimiter, which is consumed.
        while (mPos < mLength && IsDelimiter(s[mPos]))
            ++mPos;
        const int64_t keyBegin = mPos;
        int64_t keyEnd;
        if (mPos < mLength && s[mPos] == '"') {
            mPos = keyEnd = ScanQuoted(mPos);
        } else {
            while (mPos < mLength && !IsDelimiter(s[mPos]))
                ++mPos;
            keyEnd = mPos;
            if (mPos < mLength)
                ++mPos;
        }
        MvString key = Text(keyBegin, keyEnd);
        const int keyLength = KeyLength(key.c_str(), key.GetLength());
        if (keyLength != key.GetLength())
            key = MvString(key.c_str(), keyLength);

        // The "=" token; the value starts at the delimiter that ended it.
        while (mPos < mLength && IsDelimiter(s[mPos]))
            ++mPos;
        const int64_t equalsBegin = mPos;
        while (mPos < mLength && !IsDelimiter(s[mPos]))
            ++mPos;
        if (mPos - equalsBegin != 1 || s[equalsBegin] != '=')
            MV_RAISE(FormatErr, MvString::Format("Missing \"=\" after \"%s\"", key.c_str()));

        while (mPos < mLength && (s[mPos] == ' ' || s[mPos] == '\t'))
            ++mPos;
        MvString value;
        if (mPos < mLength && s[mPos] == '"') {
            const int64_t begin = mPos;
            mPos = ScanQuoted(mPos);
            value = Text(begin, mPos);
        } else {
            const int64_t begin = mPos;
            while (mPos < mLength && s[mPos] != '\r' && s[mPos] != '\n')
                ++mPos;
            if (mPos > begin)
                value = MvString(s + begin, NarrowToInt(mPos - begin));
        }

        if (level.infoEntry < 0 && key == kInfoKey)
            level.infoEntry = NarrowToInt(int64_t(level.entries.size()));
        Entry& entry = level.entries.emplace_back();
        entry.mKey = std::move(key);
        entry.mValue = std::move(value);
    }

    const char* mText;
    int64_t mLength;
    int64_t mPos = 0;
    std::vector<Level> mLevels;
    std::vector<std::vector<Entry>> mSpare;
};

void MvDataBase::Parse(const MvString& text) { Parse(text.c_str(), text.GetLength()); }

void MvDataBase::Parse(const char* bytes, int64_t count)
{
    if (count < 0 || (!bytes && count > 0))
        MV_RAISE(ArgErr, "no text to parse");
    // Read into a fresh store and take it over only when the whole text was read, so a
    // malformed text never wipes good entries.
    MvDataBase parsed;
    parsed.mInfo = mInfo;  // kept unless the text has an info marker
    Reader reader(bytes ? bytes : "", count);
    reader.Run(parsed);

    const char* lineEnd = "\r\n";  // the first line end of the text decides
    for (int64_t i = 0; i < count; ++i) {
        if (bytes[i] == '\n') {
            lineEnd = "\n";
            break;
        }
        if (bytes[i] == '\r') {
            lineEnd = (i + 1 < count && bytes[i + 1] == '\n') ? "\r\n" : "\r";
            break;
        }
    }
    mEntries = std::move(parsed.mEntries);
    mIndex = std::move(parsed.mIndex);
    mInfo = std::move(parsed.mInfo);
    mLineEnd = lineEnd;
}

void MvDataBase::Load(const MvFileSpec& file)
{
    MvFile in(file);
    in.Open(MvFile::kModeRead, MvFile::kOpenFailLoudly | MvFile::kOpenSystemPathFirst);
    const MvString text = in.ReadString(0);
    in.Close();
    Parse(text);
    LogPrintf(kMvLogFileRead, "READ: %08lx %s\n", static_cast<unsigned long>(text.GetHashCode()),
        file.GetFileName().c_str());
}

int MvDataBase::FindSubDataBaseByValue(const MvString& path, const MvString& value) const
{
    for (int i = 0; i < GetCount(); ++i) {
        const MvDataBase* sub = GetSubDataBaseAt(i);
        if (!sub)
            continue;
        int index = -1;
        const MvDataBase* holder = sub->FindEntry(path, &index);
        const MvString found = holder && index >= 0 ? holder->GetValueAt(index) : MvString();
        if (found == value)
            return i;
    }
    return -1;
}
