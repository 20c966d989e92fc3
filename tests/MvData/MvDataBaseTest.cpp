/*
 * Exercises a tree of ordered key and value entries, each of which may carry a nested store, plus
 * an optional info store beside the entries. The first part covers path access, typed values, key
 * lookup, reference counts and copying; the next covers merging. The rest covers the text form:
 * exact output, what the reader accepts and refuses, and the round trip between both. Most
 * expectations compare a printed picture of the whole tree, so an unexpected extra entry or block
 * fails a test as well. A failed parse or load must leave the earlier contents in place.
 */
#include "MvData/MvDataBase.h"

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "MvTestSupport.h"
#include "MvTools/MvDebug.h"
#include "Mvio/MvFileSpec.h"

#include <cstdio>

namespace {

// Copies by the string's own length, so the picture does not depend on a search for the terminator
// here.
std::string Str(const MvString& s) { return std::string(s.c_str(), size_t(s.GetLength())); }

// A compact, unambiguous picture of a store: key=value per entry, a block in braces,
// the info store as @{...} first. Keys and values are written with their exact bytes.
std::string Dump(const MvDataBase* db)
{
    // Recurses through the info store and the blocks. An entry with an empty block prints as
    // "[a]=[1]{};" and one without as "[a]=[1];", so the two cannot be confused.
    std::string out;
    if (db->GetInfo())
        out += "@{" + Dump(db->GetInfo()) + "}";
    for (int i = 0; i < db->GetCount(); ++i) {
        out += "[" + Str(db->GetKeyAt(i)) + "]=[" + Str(db->GetValueAt(i)) + "]";
        if (const MvDataBase* sub = db->GetSubDataBaseAt(i))
            out += "{" + Dump(sub) + "}";
        out += ";";
    }
    return out;
}

// Passes the byte count along, because a literal with zero bytes inside would be cut at the first
// of them.
MvString Text(const std::string& s) { return MvString(s.data(), int(s.size())); }

}  // namespace

// ---- store ----

TEST(MvDataBase, SetStringCreatesEveryLevelOfAPath)
{
    MvDataBase db;
    db.SetString("a/b/c", "1");
    EXPECT_EQ(Dump(&db), "[a]=[]{[b]=[]{[c]=[1];};};");
    EXPECT_EQ(db.GetString("a/b/c", "x"), "1");
    int index = -1;
    // FindEntry returns the level that holds the last segment, here the store under "a/b", and
    // puts the position of "c" within that level in index.
    MvDataBase* level = db.FindEntry("a/b/c", &index);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level, db.GetSubDataBase("a/b"));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(db.GetSubDataBaseAt(0)->GetSubDataBaseAt(0), level);
}

TEST(MvDataBase, PathFormsNameTheSameEntry)
{
    MvDataBase db;
    db.SetString("a", "1");
    // A leading or trailing separator names no level of its own, so the three writes hit one entry
    // and the last value stays. By the same rule "" and "/" both name the entry with the empty
    // key.
    db.SetString("/a", "2");
    db.SetString("a/", "3");
    EXPECT_EQ(Dump(&db), "[a]=[3];");

    db.SetString("", "empty");
    EXPECT_EQ(db.GetString("/", "x"), "empty");
    EXPECT_EQ(db.GetKeyAt(1), "");

    // An empty segment is the entry with the empty key.
    db.SetString("p//q", "v");
    EXPECT_EQ(db.GetSubDataBase("p")->GetKeyAt(0), "");
    EXPECT_EQ(db.GetString("p//q", "x"), "v");
}

TEST(MvDataBase, EscapedSeparatorsStayInTheSegment)
{
    MvDataBase db;
    // The path is a\/b as text. The escaped slash does not split it, and the key keeps its
    // backslash, so the same escaped path finds the entry again while "a/b" looks for two levels.
    db.SetString("a\\/b", "1");
    ASSERT_EQ(db.GetCount(), 1);
    EXPECT_EQ(db.GetKeyAt(0), "a\\/b");
    EXPECT_TRUE(db.Exists("a\\/b"));
    EXPECT_FALSE(db.Exists("a/b"));

    db.SetString("c\\\\/d", "2");  // "\\" is one escape; the '/' after it separates
    EXPECT_EQ(db.GetString("c\\\\/d", "x"), "2");
    EXPECT_EQ(db.GetKeyAt(1), "c\\\\");

    db.SetString("C:\\Data/x", "3");  // a backslash before anything else is plain
    EXPECT_EQ(db.GetKeyAt(2), "C:\\Data");
    EXPECT_EQ(db.GetString("C:\\Data/x", "x"), "3");
}

TEST(MvDataBase, MissingLevelsAreNotFoundAndGiveTheDefault)
{
    MvDataBase db;
    db.SetString("a", "1");
    int index = 5;
    // The entry "a" exists but has no sub-database, so the walk ends there. A failed search
    // overwrites index with -1, so a stale position cannot be used by mistake.
    EXPECT_EQ(db.FindEntry("a/b", &index), nullptr);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(db.GetString("a/b", "dflt"), "dflt");
    EXPECT_EQ(db.GetSubDataBase("a"), nullptr);
    // Without create, OpenEntry must not leave a half-built path behind; the count below is still
    // 1.
    EXPECT_EQ(db.OpenEntry("x/y", &index, false), nullptr);
    EXPECT_EQ(db.GetCount(), 1);

    // With create, the entry without sub-database gets one, and its value stays.
    MvDataBase* level = db.OpenEntry("a/b", &index, true);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level, db.GetSubDataBase("a"));
    EXPECT_EQ(db.GetValueAt(0), "1");
    EXPECT_EQ(level->GetKeyAt(index), "b");
    // Levels are created for the segments before the last. The final entry "b" starts without a
    // sub-database.
    EXPECT_EQ(level->GetSubDataBaseAt(index), nullptr);
}

TEST(MvDataBase, FirstEntryOfADuplicateKeyWinsAtEverySize)
{
    // Small levels are searched linearly, larger ones through the key index.
    for (int count : {1, 15, 16, 17, 500}) {
        SCOPED_TRACE(count);
        MvDataBase db;
        for (int i = 0; i < count; ++i)
            db.SetString(MvString::Format("k%d", i), MvString::Format("%d", i));
        // A second SetString on "dup" would overwrite the first entry, so the duplicates are built
        // in stores of their own and joined by appending merges.
        MvDataBase one;
        one.SetString("dup", "first");
        MvDataBase two;
        two.SetString("dup", "second");
        db.Merge(&one, true, false);
        db.Merge(&two, true, false);
        ASSERT_EQ(db.GetCount(), count + 2);
        EXPECT_EQ(db.GetString("dup", ""), "first");
        // The keys k0 to k(count-1) come first, so the two duplicates sit at count and count+1.
        // Both ways of searching must answer with the lower position.
        EXPECT_EQ(db.IndexOf("dup"), count);
        EXPECT_EQ(db.IndexOf(MvString::Format("k%d", count - 1)), count - 1);
        EXPECT_EQ(db.IndexOf("none"), -1);
        db.SetString("dup", "changed");
        EXPECT_EQ(db.GetValueAt(count), "changed");
        EXPECT_EQ(db.GetValueAt(count + 1), "second");

        // Removing the first makes the next one the entry found.
        db.Remove("dup");
        EXPECT_EQ(db.GetString("dup", ""), "second");
        EXPECT_EQ(db.IndexOf("dup"), count);
        // Each later entry moves down by one, so positions remembered by the key index would be
        // wrong unless they are refreshed. With count 17, k1 goes to 0 and "dup" from 17 to 16;
        // with count 1 there is no k1.
        db.RemoveAt(0);
        EXPECT_EQ(db.IndexOf("k0"), -1);
        EXPECT_EQ(db.IndexOf("k1"), count > 1 ? 0 : -1);
        EXPECT_EQ(db.IndexOf("dup"), count - 1);
    }
}

TEST(MvDataBase, IndexAccessOutsideTheEntriesIsError7)
{
    MvDataBase db;
    db.SetString("a", "1");
    EXPECT_MV_ERROR(db.GetKeyAt(1), MvErr::IndexError);
    EXPECT_MV_ERROR(db.GetValueAt(-1), MvErr::IndexError);
    EXPECT_MV_ERROR(db.GetSubDataBaseAt(1), MvErr::IndexError);
    EXPECT_MV_ERROR(db.RemoveAt(1), MvErr::IndexError);
    try {
        db.RemoveAt(5);
    } catch (const MvError& e) {
        // The error names the array as its source, so the range check for removal is that of the
        // entry array beneath the store.
        EXPECT_STREQ(e.GetFile(), "MvArray");
    }
    // Removing by an unknown key does nothing, whereas removing by a bad index throws.
    db.Remove("missing");
    EXPECT_EQ(db.GetCount(), 1);
}

TEST(MvDataBase, TypedGettersConvertTheValueText)
{
    MvDataBase db;
    // For "1,5" the integer getters stop at the comma and give 1, while GetDouble reads it as a
    // decimal point and gives 1.5. For " 1" GetInt gives 1, but GetInt64 does not skip the blank
    // and gives 0.
    struct Case {
        const char* value;
        int asInt;
        int64_t asInt64;
        double asDouble;
        bool asBool;
    };
    const Case cases[] = {
        {"12", 12, 12, 12.0, false},
        {"-12", -12, -12, -12.0, false},
        {"1", 1, 1, 1.0, true},
        {"TRUE", 0, 0, 0.0, true},
        {"true", 0, 0, 0.0, true},
        {" 1", 1, 0, 1.0, false},  // a blank: atoi skips it, GetBool does not
        {"yes", 0, 0, 0.0, false},
        {"", 0, 0, 0.0, false},
        {"1x", 1, 1, 1.0, false},  // integers stop at the first non-digit
        {"12abc", 12, 12, 12.0, false},
        {"1,5", 1, 1, 1.5, false},  // a comma as decimal point
        {"2.5e3", 2, 2, 2500.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        db.SetString("v", c.value);
        // The default of 99 must not appear: an entry that exists but holds no number, such as
        // "yes" or "", reads as 0. The default for GetBool is the opposite of the expected answer
        // for the same reason.
        EXPECT_EQ(db.GetInt("v", 99), c.asInt);
        EXPECT_EQ(db.GetInt64("v", 99), c.asInt64);
        EXPECT_EQ(db.GetDouble("v", 99.0), c.asDouble);
        EXPECT_EQ(db.GetBool("v", !c.asBool), c.asBool);
    }
    EXPECT_EQ(db.GetInt64("none", -7), -7);
    EXPECT_EQ(db.GetDouble("none", 0.25), 0.25);
    EXPECT_TRUE(db.GetBool("none", true));
}

TEST(MvDataBase, StoreDefaultWritesTheDefaultOnFirstRead)
{
    MvDataBase db;
    // With the last argument true, a missing entry is created from the default. The later read
    // with default 7 therefore finds the stored "5".
    EXPECT_EQ(db.GetInt("n", 5, true), 5);
    EXPECT_EQ(db.GetString("n", ""), "5");
    EXPECT_EQ(db.GetInt("n", 7, true), 5);

    EXPECT_EQ(db.GetInt("quiet", 5, false), 5);
    EXPECT_EQ(db.GetString("quiet", "x", false), "x");
    EXPECT_FALSE(db.GetBool("quiet", false, false));
    EXPECT_EQ(db.GetDouble("quiet", 1.5, false), 1.5);
    EXPECT_FALSE(db.Exists("quiet"));

    // The path form creates the level "g" as well, and values are stored in the same text form the
    // setters use, such as "true" and "0.5".
    EXPECT_TRUE(db.GetBool("g/b", true, true));
    EXPECT_EQ(db.GetDouble("g/d", 0.5, true), 0.5);
    EXPECT_EQ(db.GetString("g/s", "text", true), "text");
    EXPECT_EQ(Dump(&db), "[n]=[5];[g]=[]{[b]=[true];[d]=[0.5];[s]=[text];};");
}

TEST(MvDataBase, SetDoubleWritesTextsThatReadBackExactly)
{
    struct Case {
        double x;
        const char* text;
    };
    const Case cases[] = {
        {0.5, "0.5"},
        {2.0, "2"},
        {-0.0, "-0"},
        {0.1, "0.1"},
        {-123.25, "-123.25"},
        {1e-7, "1e-07"},  // "%f" would give "0"
        {1.0 / 3.0, "0.3333333333333333"},
        {1e20, "100000000000000000000"},
        {1.5e-300, "1.5e-300"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        MvDataBase db;
        db.SetDouble("v", c.x);
        EXPECT_EQ(db.GetString("v", ""), c.text);
        EXPECT_EQ(db.GetDouble("v", 0.0), c.x);
        // -0.0 == 0.0 holds, so the comparison above cannot tell them apart; the sign bit is
        // compared to show that "-0" keeps its sign.
        EXPECT_EQ(std::signbit(db.GetDouble("v", 0.0)), std::signbit(c.x));
    }

    MvDataBase db;
    db.SetDouble("v", 0.5);
    // The new number is compared with the one the present text stands for, and an equal one
    // changes nothing. So "0.5" does not become "0.500", and "1.50" survives a SetDouble of 1.5;
    // 0.25 is a different number and is written as "0.250".
    db.SetDouble("v", 0.5, "%.3f");  // same number: the text stays
    EXPECT_EQ(db.GetString("v", ""), "0.5");
    db.SetDouble("v", 0.25, "%.3f");
    EXPECT_EQ(db.GetString("v", ""), "0.250");
    db.SetString("v", "1.50");
    db.SetDouble("v", 1.5);
    EXPECT_EQ(db.GetString("v", ""), "1.50");
}

TEST(MvDataBase, SettersKeepTheSubDataBase)
{
    MvDataBase db;
    db.SetString("a/b", "1");
    // Writing a value to an entry that has a block replaces the text alone and leaves the nested
    // entries in place.
    db.SetInt("a", -3);
    db.SetBool("t", true);
    db.SetBool("f", false);
    EXPECT_EQ(Dump(&db), "[a]=[-3]{[b]=[1];};[t]=[true];[f]=[false];");
}

TEST(MvDataBase, SubDataBaseReferencesAreCounted)
{
    MvDataBase db;
    auto* sub = new MvDataBase();
    // With false the store takes a reference of its own, so the count is 2: ours and the store's.
    // With true it takes over the caller's reference instead.
    db.SetSubDataBase("x/y", sub, false);
    EXPECT_EQ(sub->GetRefCount(), 2);
    EXPECT_EQ(db.GetSubDataBase("x/y"), sub);
    // The store's old reference to the same object goes and ours takes its place, leaving 1. The
    // object must not be destroyed in between.
    db.SetSubDataBase("x/y", sub, true);  // the same store again, handing over our reference
    EXPECT_EQ(sub->GetRefCount(), 1);

    // The extra reference keeps sub alive when the entry lets go of it: 1, 2, then 1 again. The
    // entry itself stays, now without a block.
    sub->AddRef();
    db.SetSubDataBase("x/y", nullptr, true);
    EXPECT_EQ(sub->GetRefCount(), 1);
    EXPECT_EQ(db.GetSubDataBase("x/y"), nullptr);
    EXPECT_TRUE(db.Exists("x/y"));

    db.SetInfo(sub, true);
    EXPECT_EQ(db.GetInfo(), sub);
    EXPECT_EQ(sub->GetRefCount(), 1);

    MvDataBase* opened = db.OpenSubDataBase("p/q", true);
    ASSERT_NE(opened, nullptr);
    // The only reference belongs to the store, so the returned pointer is borrowed and must not be
    // released by the caller.
    EXPECT_EQ(opened->GetRefCount(), 1);
    EXPECT_EQ(db.OpenSubDataBase("p/q", true), opened);
    EXPECT_EQ(db.OpenSubDataBase("p/none", false), nullptr);
    EXPECT_FALSE(db.Exists("p/none"));
}

TEST(MvDataBase, CopiesAreIndependentAtTheirLevelButShareSubStores)
{
    // Lives on the heap so that it can be released below, before the copies are.
    auto* original = new MvDataBase();
    original->SetName("orig");
    for (int i = 0; i < 40; ++i)
        original->SetString(MvString::Format("k%d", i), "v");
    original->SetString("sub/x", "1");
    original->SetLineEnd("\n");
    original->SetInfo(new MvDataBase(), true);

    MvDataBase copy(*original);
    EXPECT_EQ(copy.GetName(), "orig");
    EXPECT_EQ(copy.GetLineEnd(), "\n");
    EXPECT_EQ(copy.GetInfo(), original->GetInfo());
    EXPECT_EQ(copy.GetSubDataBase("sub"), original->GetSubDataBase("sub"));

    copy.SetString("k3", "changed");
    copy.SetString("new", "1");
    copy.Remove("k0");
    EXPECT_EQ(original->GetString("k3", ""), "v");
    EXPECT_FALSE(original->Exists("new"));
    EXPECT_EQ(original->IndexOf("k0"), 0);
    EXPECT_EQ(copy.IndexOf("k1"), 0);
    // "new" was appended at 41, after 40 plain keys and "sub", and moved to 40 when k0 went. The
    // original must keep its own positions, as its index of k0 shows.
    EXPECT_EQ(copy.IndexOf("new"), 40);

    copy.SetString("sub/x", "2");  // below the copied level: seen by both
    EXPECT_EQ(original->GetString("sub/x", ""), "2");

    MvDataBase assigned;
    assigned.SetString("gone", "1");
    // Assignment replaces the former entries, so "gone" must not be found any more, neither in the
    // entries nor through an old key index.
    assigned = *original;
    original->Release();  // the copies keep the shared stores alive
    EXPECT_EQ(assigned.GetString("sub/x", ""), "2");
    EXPECT_EQ(assigned.GetCount(), 41);
    EXPECT_FALSE(assigned.Exists("gone"));
    EXPECT_EQ(assigned.GetSubDataBase("sub"), copy.GetSubDataBase("sub"));
    EXPECT_NE(assigned.GetInfo(), nullptr);
}

TEST(MvDataBase, RemoveAllKeepsLineEndAndInfo)
{
    MvDataBase db;
    db.SetString("a/b", "1");
    db.SetLineEnd("\r");
    db.SetInfo(new MvDataBase(), true);
    // Clearing drops the entries alone; the line-end style and the info store are properties of
    // the store and stay.
    db.RemoveAll();
    EXPECT_EQ(db.GetCount(), 0);
    EXPECT_EQ(db.GetLineEnd(), "\r");
    EXPECT_NE(db.GetInfo(), nullptr);
    EXPECT_MV_ERROR(db.GetKeyAt(0), MvErr::IndexError);
}

// ---- merging ----

class MvDataBaseMerge : public ::testing::Test {
protected:
    // The stores overlap on purpose: "a" differs in value, "s" differs in its block, and "b" and
    // the info store exist in the other store alone.
    void SetUp() override
    {
        mTarget.SetString("a", "1");
        mTarget.SetString("s/x", "old");
        mOther.SetString("a", "2");
        mOther.SetString("s/y", "new");
        mOther.SetString("b", "3");
        mOther.SetInfo(new MvDataBase(), true);
        mOther.GetInfo()->SetString("version", "7");
    }
    MvDataBase mTarget;
    MvDataBase mOther;
};

TEST_F(MvDataBaseMerge, ReplacingModeOpensKeysAndMergesBlocks)
{
    // The first flag chooses appending, the second copying the info. With both false, existing
    // keys take the new value, and blocks of the same key are joined, so "s" ends up with both x
    // and y.
    mTarget.Merge(&mOther, false, false);
    EXPECT_EQ(Dump(&mTarget), "[a]=[2];[s]=[]{[x]=[old];[y]=[new];};[b]=[3];");
    EXPECT_EQ(mTarget.GetInfo(), nullptr);

    // A key holding '/' is walked as a path.
    MvDataBase slash;
    slash.SetString("p\\/q", "1");
    MvDataBase raw;
    // Quoting lets the parser store p/q as one key with a bare slash. The merge then opens that
    // key as a path and creates a level "p" instead of touching the escaped entry.
    raw.Parse("\"p/q\" = 1");
    slash.Merge(&raw, false, false);
    EXPECT_EQ(Dump(&slash), "[p\\/q]=[1];[p]=[]{[q]=[1];};");
}

TEST_F(MvDataBaseMerge, AppendModeGivesEachAppendedEntryItsOwnBlock)
{
    mTarget.Merge(&mOther, true, false);
    // The earlier "s" keeps its block; the appended "s" gets the merged one.
    EXPECT_EQ(Dump(&mTarget), "[a]=[1];[s]=[]{[x]=[old];};[a]=[2];[s]=[]{[y]=[new];};[b]=[3];");
    EXPECT_NE(mTarget.GetSubDataBaseAt(3), mOther.GetSubDataBaseAt(1));  // copied, not shared

    mTarget.Merge(&mTarget, true, false);  // merging a store into itself doubles it once
    EXPECT_EQ(mTarget.GetCount(), 10);
    // The self-merge copies entries 0 to 4 to 5 to 9, so index 8 is the copy of index 3, the
    // appended "s".
    EXPECT_EQ(Dump(mTarget.GetSubDataBaseAt(8)), "[y]=[new];");
}

TEST_F(MvDataBaseMerge, CopyInfoCopiesTheInfoOfANonEmptyStore)
{
    mTarget.Merge(&mOther, false, true);
    ASSERT_NE(mTarget.GetInfo(), nullptr);
    // The pointers differ while the contents agree, so later changes to one info store do not show
    // in the other.
    EXPECT_NE(mTarget.GetInfo(), mOther.GetInfo());
    EXPECT_EQ(mTarget.GetInfo()->GetString("version", ""), "7");

    MvDataBase empty;
    empty.SetInfo(new MvDataBase(), true);
    MvDataBase target;
    // A source without entries contributes nothing, not even its info store, and a null source is
    // ignored.
    target.Merge(&empty, false, true);
    EXPECT_EQ(target.GetInfo(), nullptr);
    target.Merge(nullptr, true, true);
    EXPECT_EQ(target.GetCount(), 0);
}

// ---- text form: writing ----

TEST(MvDataBaseText, ToStringWritesTheExactForm)
{
    MvDataBase db;
    db.SetInfo(new MvDataBase(), true);
    db.GetInfo()->SetString("version", "1");
    db.SetString("name", "Test");
    db.SetString("key with blank", "value with blank ");
    db.SetString("e", "");
    db.SetString("path", "C:\\Data");
    db.SetString("q", "say \"hi\" \\o/");
    // The value of "s" is set before its block exists and that of "x" after it; in both cases
    // value and block belong to one entry.
    db.SetString("s", "1");
    db.SetString("s/x/y", "3");
    db.SetString("s/x", "2");
    db.GetSubDataBase("s")->SetInfo(new MvDataBase(), true);
    db.GetSubDataBase("s")->GetInfo()->SetString("i", "1");

    // The top marker line ends right after "=", a nested marker has a tab there, and an ordinary
    // empty value has a blank. Blanks and quotes force quoting, and inside quotes both the quote
    // and the backslash are escaped. The backslash in C:\Data alone needs neither.
    const char* expected =
        "_DBInfo =\r\n"
        "{\r\n"
        "\tversion = 1\r\n"
        "}\r\n"
        "name = Test\r\n"
        "\"key with blank\" = \"value with blank \"\r\n"
        "e = \r\n"
        "path = C:\\Data\r\n"
        "q = \"say \\\"hi\\\" \\\\o/\"\r\n"
        "s = 1\r\n"
        "{\r\n"
        "\t_DBInfo =\t\r\n"
        "\t{\r\n"
        "\t\ti = 1\r\n"
        "\t}\r\n"
        "\tx = 2\r\n"
        "\t{\r\n"
        "\t\ty = 3\r\n"
        "\t}\r\n"
        "}\r\n";
    EXPECT_EQ(Str(db.ToString()), expected);

    db.SetLineEnd("\n");
    EXPECT_EQ(Str(db.ToString()), MvString(expected).ReplaceLineEnds("\n").c_str());
    EXPECT_EQ(Str(MvDataBase().ToString()), "");
}

TEST(MvDataBaseText, KeysThatStartLikeSyntaxAreQuoted)
{
    // An unquoted "#x" would come back as a comment and lose the entry; "x#" is harmless because
    // the mark is not at the start. A blank or tab would end the key early, and an empty key would
    // leave nothing to read.
    struct Case {
        const char* key;
        const char* line;
    };
    const Case cases[] = {
        {"", "\"\" = v\r\n"},
        {"#x", "\"#x\" = v\r\n"},
        {"{a", "\"{a\" = v\r\n"},
        {"}", "\"}\" = v\r\n"},
        {"<b", "\"<b\" = v\r\n"},
        {"a\tb", "\"a\tb\" = v\r\n"},
        {"x#", "x# = v\r\n"},
        {">", "> = v\r\n"},
        {"=", "= = v\r\n"},
        {"a\\b", "a\\b = v\r\n"},
        {"\"q", "\"\\\"q\" = v\r\n"},
        {"\xEF\xBB\xBFk", "\"\xEF\xBB\xBFk\" = v\r\n"},  // a first key would lose the mark
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        MvDataBase db;  // the key goes in unwalked through a text of its own
        db.Parse(MvString(c.key).Quote() + " = v");
        ASSERT_EQ(db.GetCount(), 1);
        EXPECT_EQ(db.GetKeyAt(0), c.key);
        EXPECT_EQ(Str(db.ToString()), c.line);
        // Reading the line back proves that the quoting is sufficient, not just that it looks as
        // expected.
        MvDataBase back;
        back.Parse(db.ToString());
        EXPECT_EQ(Dump(&back), Dump(&db));
    }
}

// ---- text form: reading ----

TEST(MvDataBaseText, ReaderGrammar)
{
    using namespace std::string_literals;
    struct Case {
        // A std::string, because one case holds zero bytes; its s suffix keeps the full length of
        // that literal.
        std::string text;
        const char* dump;
    };
    const Case cases[] = {
        {"", ""},
        {" \t\r\n", ""},
        {"a = 1\r\nb = 2\r\n", "[a]=[1];[b]=[2];"},
        {"a = 1\nb = 2", "[a]=[1];[b]=[2];"},  // the last line without line end
        {"a = 1\rb = 2\r", "[a]=[1];[b]=[2];"},
        {"a =", "[a]=[];"},                     // the text ends right after "="
        {"a = \r\nb =\t\r\n", "[a]=[];[b]=[];"},
        {"a\r\n=\tx y  \r\n", "[a]=[x y  ];"},  // blanks inside and after the value stay
        {"a = x # no comment\r\n", "[a]=[x # no comment];"},
        {"a = \"x\"b = 2", "[a]=[x];[b]=[2];"},  // after a quoted value the next item starts
        {"a = \"l1\r\nl2\"\r\n", "[a]=[l1\r\nl2];"},
        {"a = \"q\\\"\\\\\\n\"", "[a]=[q\"\\\\n];"},
        {"a = \"open", "[a]=[\"open];"},  // no closing quote: the text as it stands
        {"\"k y\" = v", "[k y]=[v];"},
        {"\"k\"= v", "[k]=[v];"},
        {"\"\" = v", "[]=[v];"},
        {"a = C:\\Data\\x", "[a]=[C:\\Data\\x];"},
        {"\xEF\xBB\xBF" "a = 1", "[a]=[1];"},  // byte-order mark
        {"a = 1\r\n\0\0b = 2"s, "[a]=[1];[b]=[2];"},  // zero bytes between items
        {"# comment\r\na = 1 # part of the value", "[a]=[1 # part of the value];"},
        {"#{\r\nx = 1\r\n#}\r\na = 1", "[a]=[1];"},
        {"#{\n\n\n#} a = 1", "[a]=[1];"},  // empty lines one by one; after "#}" reading goes on
        {"#{\r\n\r\n\r\n#}\r\na = 1", "[a]=[1];"},
        {"#{\r\r\r#}\ra = 1", "[a]=[1];"},
        {"#{\r\n  #}\r\na = 1", ""},  // "#}" only at the start of a line: the block runs on
        {"#{ a = 1", ""},
        {"a = 1\r\n}\r\nb = 2\r\n", "[a]=[1];"},  // a lone brace ends an unbraced text
        {"{ a = 1\n}", "[a]=[1];"},
        {"{ a = 1 }\n}", "[a]=[1 }];"},  // an unquoted value runs to the line end
        {"{ a = \"1\" } b = 2", "[a]=[1];"},
        {"a = 1\r\n{\r\nb = 2\r\n{ c = \"3\" }\r\n}", "[a]=[1]{[b]=[2]{[c]=[3];};};"},
        {"a = 1\r\n{ x = \"1\" }\r\n{ y = \"2\" }", "[a]=[1]{[y]=[2];};"},  // a second block replaces
        {"< a = \"1\" >\r\n<b = \"x y\"\r\n>", "[a]=[1];[b]=[x y];"},
        {"<a = \"1\" # c\r\n>", "[a]=[1];"},
        {"_DBInfo =\r\n{\r\nv = 1\r\n}\r\na = 1", "@{[v]=[1];}[a]=[1];"},
        {"a = 1\r\n_DBInfo = x\r\n{ v = \"1\" }", "@{[v]=[1];}[a]=[1];"},
        {"_DBInfo = x\r\na = 1", "[a]=[1];"},  // a marker without block: no info store
        {"_DBInfo =\r\n_DBInfo = 2\r\n", "[_DBInfo]=[2];"},  // only the first is the marker
        {"a = 1\r\n{\r\n_DBInfo =\r\n{ i = \"1\" }\r\n}", "[a]=[1]{@{[i]=[1];}};"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        MvDataBase db;
        db.Parse(Text(c.text));
        EXPECT_EQ(Dump(&db), c.dump);
    }
}

TEST(MvDataBaseText, ReaderErrors)
{
    // A code of 0 marks a text that must parse. Message and file belong to the error, and a null
    // message means that the error carries none.
    struct Case {
        const char* text;
        int code;
        const char* message;  // null: none
        const char* file;
    };
    // A key ends at a blank and "=" has to stand alone after it, so "a=1" is read as a key of
    // three characters and the message names all of it. A block belongs to the entry before it; "{
    // {" has no such entry, which is why that error comes from the array.
    const Case cases[] = {
        {"{ a = 1", MvErr::FormatErr, nullptr, "DataBase"},
        {"{", MvErr::FormatErr, nullptr, "DataBase"},
        {"a = 1\r\n{ b = 2", MvErr::FormatErr, nullptr, "DataBase"},
        {"{ { a = \"1\" } }", MvErr::IndexError, "array index", "MvArray"},
        {"{ a = \"1\" }\r\n", 0, nullptr, nullptr},
        {"{ a = 1 }\r\n", MvErr::FormatErr, nullptr, "DataBase"},  // the value holds the brace
        {"{ a = 1 ", MvErr::FormatErr, nullptr, "DataBase"},
        {"<a = \"1\"", MvErr::FormatErr, nullptr, "DataBase"},
        {"<a = \"1\" b", MvErr::FormatErr, nullptr, "DataBase"},
        {"<a = 1>", MvErr::FormatErr, nullptr, "DataBase"},  // the unquoted value takes the '>'
        {"a 1", MvErr::FormatErr, "Missing \"=\" after \"a\"", "DataBase"},
        {"a=1", MvErr::FormatErr, "Missing \"=\" after \"a=1\"", "DataBase"},
        {"a =1", MvErr::FormatErr, "Missing \"=\" after \"a\"", "DataBase"},
        {"\"k y\" == 1", MvErr::FormatErr, "Missing \"=\" after \"k y\"", "DataBase"},
        {"a", MvErr::FormatErr, "Missing \"=\" after \"a\"", "DataBase"},
        {"a = 1\r\nb # c\r\n= 2", MvErr::FormatErr, "Missing \"=\" after \"b\"", "DataBase"},
        {"a = \"x\" y", MvErr::FormatErr, "Missing \"=\" after \"y\"", "DataBase"},
        {"<", MvErr::FormatErr, "Missing \"=\" after \"\"", "DataBase"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        MvDataBase db;
        try {
            db.Parse(c.text);
            // Reached when Parse returns, so a text that should have failed is reported here.
            EXPECT_EQ(c.code, 0);
        } catch (const MvError& e) {
            EXPECT_EQ(e.GetCode(), c.code);
            if (c.message) {
                EXPECT_STREQ(e.GetMessage(), c.message);
            } else {
                EXPECT_EQ(e.GetMessage(), nullptr);
            }
            EXPECT_STREQ(e.GetFile(), c.file);
        }
    }
}

TEST(MvDataBaseText, FailedParseLeavesTheStoreAsItWas)
{
    MvDataBase db;
    db.Parse("_DBInfo =\n{\nv = 1\n}\na = 1\nb = 2\n{\nc = 3\n}\n");
    const std::string before = Dump(&db);
    ASSERT_EQ(db.GetLineEnd(), "\n");
    MvDataBase* info = db.GetInfo();
    ASSERT_NE(info, nullptr);
    // The broken texts begin with good entries, other line ends or even a marker. The reader must
    // therefore collect its result aside and change the store after the whole text has passed.
    for (const char* broken : {"x = 1\r\ny 2", "x = 1\r\n{ y = 2", "{ { y = \"2\" } }", "x = 1\r{\r_DBInfo =\r{"}) {
        SCOPED_TRACE(broken);
        // The codes differ, since the third text is an index error and not a format error; what
        // counts here is the state afterwards.
        EXPECT_ANY_THROW(db.Parse(broken));
        EXPECT_EQ(Dump(&db), before);
        EXPECT_EQ(db.GetLineEnd(), "\n");
        // The same pointer is expected, not just equal contents, because the caller may still hold
        // it.
        EXPECT_EQ(db.GetInfo(), info);
    }
    // A good text without marker replaces the entries and keeps the info store.
    db.Parse("x = 1\r\n");
    EXPECT_EQ(Dump(&db), "@{[v]=[1];}[x]=[1];");
    EXPECT_EQ(db.GetLineEnd(), "\r\n");
}

TEST(MvDataBaseText, TheFirstLineEndDecidesTheWrittenStyle)
{
    // A mixed text is written back in one style, that of its first line end, so "a = 1\nb = 2\r\n"
    // comes out with "\n" twice. A text without line end gives "\r\n".
    struct Case {
        const char* text;
        const char* lineEnd;
        const char* written;
    };
    const Case cases[] = {
        {"a = 1\nb = 2\r\n", "\n", "a = 1\nb = 2\n"},
        {"a = 1\r\nb = 2\n", "\r\n", "a = 1\r\nb = 2\r\n"},
        {"a = 1\rb = 2\n", "\r", "a = 1\rb = 2\r"},
        {"a = 1", "\r\n", "a = 1\r\n"},
        {"", "\r\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        MvDataBase db;
        db.Parse(c.text);
        EXPECT_EQ(db.GetLineEnd(), c.lineEnd);
        EXPECT_EQ(Str(db.ToString()), c.written);
    }
}

TEST(MvDataBaseText, WrittenTextsReadBackByteForByte)
{
    // These texts already have the form the writer produces, with its tabs, blanks and quoting, so
    // any deviation in reading or writing changes a byte. Between them they use all three line
    // ends.
    const char* texts[] = {
        "a = 1\r\nb = \r\n\"c d\" = \"e \"\r\n",
        "_DBInfo =\n{\n\t_DBInfo =\t\n\t{\n\t\tdeep = 1\n\t}\n\tv = 1\n}\nlist = 2\n{\n\tp0 = \"/x/y z.icc\"\n\t{\n\t\tClass = mntr\n\t}\n}\n",
        "\"\" = \"\\\"\"\r\"#k\" = \"a\\\\b \"\r\"{\" = 1\r\"}\" = 2\r\"<\" = 3\r",
        // An ordinary "_DBInfo" entry in a store without info gets an empty marker ahead.
        "_DBInfo =\r\nx = 1\r\n_DBInfo = 2\r\n",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        MvDataBase db;
        db.Parse(text);
        EXPECT_EQ(Str(db.ToString()), text);
    }
}

TEST(MvDataBaseText, RandomStoresSurviveWriteAndRead)
{
    // Keys and values from the bytes that matter to the form, nested levels, info
    // stores and ordinary "_DBInfo" entries.
    const char alphabet[] = {'a', 'b', ' ', '\t', '\r', '\n', '"', '\\', '#', '{', '}', '<', '>', '=', '/', '\x01', '\xC3'};
    // The fixed seed makes each run produce the same stores, so a failing round can be repeated.
    std::mt19937 random(17);
    // The length is 0 to maxLength, which makes empty keys and values part of the mix.
    auto randomText = [&](int maxLength) {
        MvString s;
        const int n = int(random() % unsigned(maxLength + 1));
        for (int i = 0; i < n; ++i)
            s += alphabet[random() % sizeof alphabet];
        return s;
    };
    // Appends an entry with its key as it is (not walked as a path); returns its block.
    auto append = [&](MvDataBase* level, bool withBlock) -> MvDataBase* {
        MvDataBase one;
        // About one entry in twelve gets the marker's name as an ordinary key. SetString gives it
        // no block, which is why one is opened below when it is asked for.
        if (random() % 12 == 0)
            one.SetString("_DBInfo", randomText(3));
        else
            one.Parse(randomText(6).Quote() + " = " + randomText(8).Quote() + (withBlock ? "\n{\n}" : ""));
        if (withBlock && !one.GetSubDataBaseAt(0))
            one.OpenSubDataBase("_DBInfo", true);
        // The appending merge keeps duplicates and copies the block, so the pointer returned
        // belongs to level and outlives the local store.
        level->Merge(&one, true, false);
        return level->GetSubDataBaseAt(level->GetCount() - 1);
    };
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        MvDataBase db;
        // A stack of borrowed pointers from the root to the block being filled; the back one
        // receives the next entry.
        std::vector<MvDataBase*> levels{&db};
        for (int i = 0; i < 50; ++i) {
            MvDataBase* level = levels.back();
            // Two values in ten open a block, down to four levels below the root, one closes it,
            // and one adds an info store. When its condition does not hold, the choice falls
            // through to a plain entry.
            const unsigned r = random() % 10;
            if (r < 2 && levels.size() < 5) {
                levels.push_back(append(level, true));
            } else if (r == 2 && levels.size() > 1) {
                levels.pop_back();
            } else if (r == 3 && !level->GetInfo()) {
                level->SetInfo(new MvDataBase(), true);
                append(level->GetInfo(), false);
            } else {
                append(level, false);
            }
        }
        const MvString text = db.ToString();
        MvDataBase back;
        back.Parse(text);
        EXPECT_EQ(Dump(&back), Dump(&db));
        // A line end inside a quoted first key may set another style; the text is the same.
        back.SetLineEnd("\r\n");
        EXPECT_EQ(Str(back.ToString()), Str(text));
    }
}

TEST(MvDataBaseText, DeepNestingIsAFormatErrorNotACrash)
{
    std::string text;
    for (int i = 0; i < 100000; ++i)
        text += "a =\n{\n";
    MvDataBase db;
    // The text opens 100000 blocks and closes none. The reader has to give up with an ordinary
    // error before the nesting exhausts its resources.
    EXPECT_MV_ERROR(db.Parse(Text(text)), MvErr::FormatErr);

    // A hundred levels, properly closed, must still read and be written back, so a limit on depth
    // has to lie above that.
    std::string fine;
    for (int i = 0; i < 100; ++i)
        fine += "a =\n{\n";
    fine += "b = 1\n";
    for (int i = 0; i < 100; ++i)
        fine += "}\n";
    db.Parse(Text(fine));
    MvDataBase back;
    back.Parse(db.ToString());
    EXPECT_EQ(Dump(&back), Dump(&db));
}

TEST(MvDataBase, LoadReadsAWholeFileAndKeepsTheStoreOnFailure)
{
    MvTempDir dir;
    const std::string good = dir.File("Plugins");
    {
        // Binary mode keeps the "\r\n" pairs and the byte-order mark exactly as given on each
        // platform.
        std::FILE* f = std::fopen(good.c_str(), "wb");
        std::fputs("\xEF\xBB\xBF" "A = MvOne.so\r\nB = \"two words\"\r\nC =\r\n{\r\n\tD = 4\r\n}\r\n", f);
        std::fclose(f);
    }
    MvDataBase store;
    // With this category on, Load logs one line for the file it reads. It is switched off right
    // after the call, so the later loads and other tests do not add lines.
    SetDebugCategory(6, true);
    MvLogCapture log;
    store.Load(MvFileSpec(good.c_str()));
    SetDebugCategory(6, false);
    EXPECT_EQ(store.GetString("A", ""), "MvOne.so");
    EXPECT_EQ(store.GetString("B", ""), "two words");
    EXPECT_EQ(store.GetInt("C/D", 0), 4);
    ASSERT_EQ(log.Lines().size(), 1u);
    // Searching backwards from position 0 is a test for the start of the line; the next check
    // wants the file name at the end of one.
    EXPECT_EQ(log.Lines()[0].rfind("READ: ", 0), 0u);
    EXPECT_NE(log.Lines()[0].find(" Plugins\n"), std::string::npos);

    const std::string broken = dir.File("broken.txt");
    {
        std::FILE* f = std::fopen(broken.c_str(), "wb");
        std::fputs("X = 1\nY\n", f);
        std::fclose(f);
    }
    // "X = 1" is read before "Y" fails for want of "=", yet the entries of the earlier file must
    // all still be there.
    EXPECT_MV_ERROR(store.Load(MvFileSpec(broken.c_str())), MvErr::FormatErr);
    EXPECT_EQ(store.GetString("A", ""), "MvOne.so");
    try {
        store.Load(MvFileSpec(dir.File("missing.txt").c_str()));
        // Runs only if Load returns normally. Any MvError is accepted, since the code for a
        // missing file is not the point here.
        ADD_FAILURE() << "a missing file loads";
    } catch (const MvError&) {
    }
    EXPECT_EQ(store.GetInt("C/D", 0), 4);
}
