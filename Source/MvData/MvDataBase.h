#pragma once

#include <cstdint>
#include <memory>

#include "MvCore/MvDefs.h"
#include "MvCore/MvObject.h"
#include "MvCore/MvString.h"
#include "MvData/MvArray.h"

// The hierarchical key/value store: an ordered list of entries, each with a key, a text
// value and optionally a nested store (sub-database). Keys are not unique; a lookup
// takes the first entry whose key is equal byte for byte.
//
// Paths name entries through the levels: segments separated by '/', a leading '/' and a
// trailing '/' ignored, "\/" and "\\" kept in the segment as they are (not unescaped),
// an empty segment naming the entry with the empty key.
//
// Copies share the entry array copy-on-write and share the sub-databases and the info
// store: they are independent at their own level, not below it. A store is not
// thread-safe, not even for reads from several threads at once through copies that
// share sub-databases; users serialise.
//
// Text form: one "key = value" line per entry, a "{ ... }" block after an entry for its
// sub-database, "_DBInfo" for the info store, '#' comments.
class MvFileSpec;

class MV_EXPORT MvDataBase : public MvObject {
    MV_DECLARE_CLASS(MvDataBase)
public:
    struct Entry {
        MvObjectPtr<MvDataBase> mSub;  // counted reference, may be null
        MvString mKey;
        MvString mValue;
    };

    MvDataBase();
    // Shares the entry array, the sub-databases and the info store.
    MvDataBase(const MvDataBase& other);
    MvDataBase& operator=(const MvDataBase& other);
    ~MvDataBase() override;

    // The store holding the named entry (this or a sub-database) with the entry's index
    // there; null and -1 when a segment is missing or a level has no sub-database.
    MvDataBase* FindEntry(const MvString& path, int* index) const;
    // As FindEntry; with create, missing segments are appended (intermediate ones with a
    // new sub-database, the last one with an empty value and none).
    MvDataBase* OpenEntry(const MvString& path, int* index, bool create);
    bool Exists(const MvString& path) const;
    // The index of the first entry whose sub-database holds value under the path (a
    // missing path reads as the empty text); entries without one are skipped; -1 when
    // none matches.
    int FindSubDataBaseByValue(const MvString& path, const MvString& value) const;
    // First entry of this level with that key (no path walk), -1 when none.
    int IndexOf(const MvString& key) const;
    int GetCount() const { return mEntries.GetSize(); }
    // 0 <= index < count, else MvErr::IndexError.
    MvString GetKeyAt(int index) const;
    MvString GetValueAt(int index) const;
    MvDataBase* GetSubDataBaseAt(int index) const;  // no reference added

    // Typed getters: the default when the path is missing; with storeDefault the default
    // is then also written under the path through the setter of the same type.
    MvString GetString(const MvString& path, const MvString& defaultValue) const;
    MvString GetString(const MvString& path, const MvString& defaultValue, bool storeDefault);
    int GetInt(const MvString& path, int defaultValue) const;  // MvString::ToInt
    int GetInt(const MvString& path, int defaultValue, bool storeDefault);
    int64_t GetInt64(const MvString& path, int64_t defaultValue) const;  // MvString::ToInt64
    double GetDouble(const MvString& path, double defaultValue) const;  // comma accepted
    double GetDouble(const MvString& path, double defaultValue, bool storeDefault);
    // True for "true" in any case or exactly "1"; any other text is false.
    bool GetBool(const MvString& path, bool defaultValue) const;
    bool GetBool(const MvString& path, bool defaultValue, bool storeDefault);
    // The entry's sub-database (no reference added); null when missing.
    MvDataBase* GetSubDataBase(const MvString& path) const;
    // With create, the path is created and an entry without sub-database gets an empty one.
    MvDataBase* OpenSubDataBase(const MvString& path, bool create);

    // Setters create the path and replace the value; the sub-database stays.
    void SetString(const MvString& path, const MvString& value);
    void SetInt(const MvString& path, int value);    // "%d"
    void SetBool(const MvString& path, bool value);  // "true" / "false"
    // Leaves a value that already reads back as x. Without format: "%f" with trailing
    // zeros (and a bare point) removed when that reads back as x, else the shortest
    // text that does.
    void SetDouble(const MvString& path, double x, const char* format = nullptr);
    // The entry's sub-database becomes sub (a reference is added); with
    // releaseCallerReference the caller's reference is then released.
    void SetSubDataBase(const MvString& path, MvDataBase* sub, bool releaseCallerReference);

    // First entry of this level with that key (no path walk); nothing when none.
    void Remove(const MvString& key);
    void RemoveAt(int index);  // MvErr::IndexError outside the entries
    // Every entry; the line end and the info store stay.
    void RemoveAll();

    // Adds other's entries. append: each entry is appended with a sub-database of its
    // own that receives the entry's block. Otherwise each key is opened as a path and
    // its value replaced, blocks merged into the sub-database found there. copyInfo
    // copies other's info store (when other has entries). A null other does nothing.
    void Merge(MvDataBase* other, bool append, bool copyInfo);

    // Descriptive information about the store, written under "_DBInfo"; no reference added.
    MvDataBase* GetInfo() const { return mInfo.Get(); }
    // Adds a reference to info; with releaseCallerReference the caller's one is released.
    void SetInfo(MvDataBase* info, bool releaseCallerReference);
    // The line end of the text form; empty means "\r\n".
    const MvString& GetLineEnd() const { return mLineEnd; }
    void SetLineEnd(const MvString& lineEnd) { mLineEnd = lineEnd; }

    // The text of the store and every level below it.
    MvString ToString() const;
    // Replaces the entries by those read from the text and takes its line-end style;
    // the info store is replaced only when the text has one. On MvErr::FormatErr or
    // 7 (IndexError, a block before any entry) the store is left as it was.
    void Parse(const MvString& text);
    // The same over count bytes (a file's content as read).
    void Parse(const char* bytes, int64_t count);
    // Reads a whole file of the text form; the store is unchanged when it fails.
    void Load(const MvFileSpec& file);

private:
    struct KeyIndex;
    class Reader;

    // Appends an entry that takes over the caller's reference to adoptedSub (may be
    // null) and returns its index.
    int AppendEntry(const MvString& key, const MvString& value, MvDataBase* adoptedSub);
    int FindKey(const char* key, int length) const;
    void IndexAppended(int index);
    void RebuildIndex();

    MvArray<Entry> mEntries;
    MvString mLineEnd;
    MvObjectPtr<MvDataBase> mInfo;
    // Hash index over the keys of larger levels, so lookups stay O(1) in stores of
    // thousands of entries. Shared by copies like the entries; cloned before a change.
    std::shared_ptr<KeyIndex> mIndex;
};
