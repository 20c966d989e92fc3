/*
 * Exercises MvLanguage, a store of translated texts looked up by key, language and load order.
 * Most tests write one of the string constants below into a temporary folder or pass text
 * directly, load it, choose a language and compare what GetString returns byte for byte. Others
 * check the language table, the mapping from locales and system identifiers to table indexes, and
 * the process-wide instance. Held keys, locale variables and that instance are state of the whole
 * process, so the scope objects must be alive while ChooseLanguage or SetLanguageByName runs, and
 * the instance test destroys what it created.
 */
#include "MvLanguage/MvLanguage.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "MvSystem/MvSystem.h"
#include "MvTestSupport.h"
#include "Mvio/MvFileSpec.h"

namespace {

// Takes the length from the string object instead of stopping at the first zero byte, so a stray
// zero inside a result would make a comparison fail.
std::string Str(const MvString& s) { return std::string(s.c_str(), size_t(s.GetLength())); }

// Held keys for ChooseLanguage while the scope lives.
struct HeldKeys {
    // Static because IsDown is handed over as a plain function address that carries no object. Two
    // scopes alive at once would therefore share these flags.
    static inline bool sLeftShift = false;
    static inline bool sAlt = false;

    HeldKeys(bool leftShift, bool alt)
    {
        // Both flags are set before the function is installed, and both every time, so nothing
        // from an earlier scope can show through.
        sLeftShift = leftShift;
        sAlt = alt;
        MvLanguage::SetKeyStateFunction(&IsDown);
    }
    // Takes the function out again. The flags keep their last values, which does no harm because
    // the next constructor overwrites both.
    ~HeldKeys() { MvLanguage::SetKeyStateFunction(nullptr); }
    HeldKeys(const HeldKeys&) = delete;
    HeldKeys& operator=(const HeldKeys&) = delete;

    // Answers for one key or for two held together. With only left Shift held, (LeftShift, None)
    // is true and (LeftShift, Alt) is false, since a second key other than None must be down as
    // well.
    static bool IsDown(int key, int secondKey)
    {
        const auto down = [](int k) {
            return (k == MvKey::LeftShift && sLeftShift) || (k == MvKey::Alt && sAlt);
        };
        return down(key) && (secondKey == MvKey::None || down(secondKey));
    }
};

// The user's locale as the environment names it, restored afterwards.
class UserLocale {
public:
    // The initializer runs before the body, so mScope has hold of the four variables before LANG
    // changes. A null lang leaves setting the variables to the test.
    explicit UserLocale(const char* lang) : mScope({"LC_ALL", "LC_MESSAGES", "LANG", "LC_CTYPE"})
    {
        if (lang)
            setenv("LANG", lang, 1);
    }

private:
    MvEnvScope mScope;
};

// A string file as the programs ship them.
const char* const kMainStrings =
    "\xEF\xBB\xBF"
    "# strings of the program\n"
    "_DBInfo =\n"
    "{\n"
    "\tLanguage = ger\n"
    "\tType = Other\n"
    "}\n"
    "AppName =\n"
    "{\n"
    "\teng = Measure\n"
    "\tger = Messen\n"
    "}\n"
    "OnlyEnglish =\n"
    "{\n"
    "\teng = Only English\n"
    "}\n"
    "Hint =\n"
    "{\n"
    "\teng = \"First line\n"
    "Second \\\"line\\\"\"\n"
    "\tger = \"Erste Zeile\r\n"
    "Zweite Zeile\"\n"
    "}\n"
    "Colors =\n"
    "{\n"
    "\teng = Color of Color\n"
    "\tger = Color of Color\n"
    "}\n"
    "Hidden =\n"
    "{\n"
    "\teng = $EMPTYabc\n"
    "}\n"
    "Trailing =\n"
    "{\n"
    "\teng = abc$EMPTY\n"
    "}\n"
    "Application =\n"
    "{\n"
    "\teng = Measuring program\n"
    "}\n";

// Meant to be loaded after kMainStrings. AppName has German but no English here, which forces the
// search on to the older file for English; Extra also names an entry of kPostStrings, so its text
// can be seen being replaced.
const char* const kNewerStrings =
    "AppName =\n"
    "{\n"
    "\tger = Messprogramm\n"
    "}\n"
    "Extra =\n"
    "{\n"
    "\teng = Extra text\n"
    "}\n";

// The StringDBType entry makes this a post-translation file: its block names are words to replace
// inside found texts, not keys to look up. "km/h" has a slash in the name, and "Measure" has a
// block without texts.
const char* const kPostStrings =
    "_DBInfo =\n"
    "{\n"
    "\tStringDBType = PostTranslate\n"
    "}\n"
    "Color =\n"
    "{\n"
    "\teng = Colour\n"
    "\tger = Farbe\n"
    "}\n"
    "km/h =\n"
    "{\n"
    "\teng = kilometres per hour\n"
    "}\n"
    "Measure =\n"
    "{\n"
    "}\n"
    "Extra =\n"
    "{\n"
    "\teng = From the post file\n"
    "}\n";

// Gives each test a folder of its own, as gtest builds a new fixture object per test, so names
// such as "a.txt" can be used again without clashing.
class MvLanguageFiles : public ::testing::Test {
protected:
    // Returns the full path, so LoadFile opens exactly this file; a bare name would be looked for
    // in the program folder.
    MvString Write(const std::string& name, const std::string& text)
    {
        const std::string path = mDir.File(name);
        MvWriteWholeFile(path, text);
        return MvString(path.c_str());
    }

    MvTempDir mDir;
};

TEST(MvLanguageTable, CodesAndNamesByIndex)
{
    struct Case {
        int index;
        const char* code;
        const char* name;
    };
    // Valid indexes run from 0 to 26. The last three rows lie just below, just above and far above
    // that range and answer like index 0, so a caller gets usable text for a bad index.
    const Case cases[] = {
        {0, "eng", "English"},          {1, "ger", "German"},        {9, "jap", "Japanese"},
        {14, "grc", "Greek"},           {17, "cro", "Croatian"},     {19, "eng_uk", "English(UK)"},
        {20, "por_br", "Portuguese(BR)"}, {21, "chi_tr", "Chinese(TR)"}, {22, "hew", "Hebrew"},
        {25, "srp", "Serbian"},         {26, "tst", "TestLanguage"},
        {-1, "eng", "English"},         {27, "eng", "English"},      {1000, "eng", "English"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_STREQ(MvLanguage::LanguageCode(c.index), c.code);
        EXPECT_STREQ(MvLanguage::LanguageName(c.index), c.name);
    }
    // Every code and every name names one index only.
    for (int i = 0; i < kMvLanguageCount; ++i)
        for (int j = i + 1; j < kMvLanguageCount; ++j) {
            // SetLanguageByName accepts codes as well as names, so a duplicate would make its
            // choice ambiguous. Starting j at i + 1 compares each pair once.
            EXPECT_STRNE(MvLanguage::LanguageCode(i), MvLanguage::LanguageCode(j));
            EXPECT_STRNE(MvLanguage::LanguageName(i), MvLanguage::LanguageName(j));
        }
}

TEST_F(MvLanguageFiles, CurrentLanguageThenEnglishThenTheDefault)
{
    MvLanguage db;
    db.LoadFile(Write("MvStrings-UTF8.txt", kMainStrings), true);
    db.SetLanguage(MvLanguageIndex::German);
    // A fixed mode keeps the expected bytes independent of the locale the tests run under.
    db.SetTextMode(MvTextMode::UTF8);
    struct Case {
        const char* key;
        const char* expected;
    };
    // With German set, AppName has a German text, OnlyEnglish falls back to English, and Unknown
    // reaches the caller's default. The German Hint already holds CR LF in the file, so this row
    // also shows that the CR is not doubled; the English one is stored with a bare LF.
    const Case cases[] = {
        {"AppName", "Messen"},
        {"OnlyEnglish", "Only English"},
        {"Unknown", "the default"},
        {"Hint", "Erste Zeile\r\nZweite Zeile"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(Str(db.GetString(c.key, "the default")), c.expected);
    }
    db.SetLanguage(MvLanguageIndex::English);
    // Line ends inside quoted texts come back as CR LF, escapes resolved.
    EXPECT_EQ(Str(db.GetString("Hint", "")), "First line\r\nSecond \"line\"");
    EXPECT_EQ(Str(db.GetString("AppName", "")), "Measure");
    // An empty key gives an empty text, not the default, even with addMissing set.
    EXPECT_EQ(Str(db.GetString("", "the default", true)), "");
}

TEST_F(MvLanguageFiles, LoadedFilesCarryTheirInfoAndTheStringDBType)
{
    MvLanguage db;
    db.LoadFile(Write("a.txt", kMainStrings), true);
    ASSERT_EQ(db.GetFileCount(), 1);
    const MvStringDB& file = db.GetFile(0);
    EXPECT_EQ(Str(file.GetInfo("Language", "")), "ger");
    EXPECT_EQ(Str(file.GetInfo("Type", "")), "StringDB");  // replaces the file's value
    EXPECT_EQ(Str(file.GetInfo("Missing", "dflt")), "dflt");
    EXPECT_EQ(Str(file.GetFileSpec().GetPath()), mDir.File("a.txt"));
    // Index 0 is English, the language a file has right after loading. The "Language = ger" entry
    // in its info does not change that by itself; ChooseLanguage is what reads it.
    EXPECT_EQ(file.GetLanguage(), 0);
    EXPECT_EQ(Str(file.GetLanguageCode()), "eng");
    // -1 means that no post-translation file is loaded; kMainStrings has no StringDBType entry.
    EXPECT_EQ(db.GetPostTranslateIndex(), -1);

    // Text loaded from memory: no file name, the same info.
    db.LoadText("Key =\n{\n\teng = v\n}\n", true);
    ASSERT_EQ(db.GetFileCount(), 2);
    EXPECT_EQ(Str(db.GetFile(1).GetFileSpec().GetPath()), "");
    EXPECT_EQ(Str(db.GetFile(1).GetInfo("Type", "")), "StringDB");
    EXPECT_EQ(Str(db.GetString("Key", "")), "v");
}

TEST(MvLanguageText, KeysWithSlashesWalkNestedBlocks)
{
    MvLanguage db;
    // Title sits inside Dialog, so "Dialog/Title" steps through two blocks before the language
    // code is looked up.
    db.LoadText("Dialog =\n{\n\tTitle =\n\t{\n\t\teng = Dialog title\n\t\tger = Dialogtitel\n\t}\n}\n"
                "Plain = only a value\n",
                true);
    EXPECT_EQ(Str(db.GetString("Dialog/Title", "x")), "Dialog title");
    db.SetLanguage(MvLanguageIndex::German);
    EXPECT_EQ(Str(db.GetString("Dialog/Title", "x")), "Dialogtitel");
    EXPECT_EQ(Str(db.GetString("Dialog", "x")), "x");  // a block of keys is no text
    EXPECT_EQ(Str(db.GetString("Plain", "x")), "x");   // a value without language block
    EXPECT_EQ(Str(db.GetString("Menu/Open", "Open", true)), "Open");
    // The text loaded above is file 0, so the file made for missing strings is file 1. The slash
    // of the key became nested blocks there, with the default stored under "eng".
    EXPECT_EQ(Str(db.GetFile(1).GetEntries().GetString("Menu/Open/eng", "?")), "Open");
    // German is current but has no recorded text, so the recorded English one answers and the new
    // default is ignored.
    EXPECT_EQ(Str(db.GetString("Menu/Open", "other")), "Open");
}

TEST_F(MvLanguageFiles, TheNewestFileWins)
{
    MvLanguage db;
    db.LoadFile(Write("a.txt", kMainStrings), true);
    // Load order decides: b.txt comes later and is asked before a.txt.
    db.LoadFile(Write("b.txt", kNewerStrings), true);
    db.SetLanguage(MvLanguageIndex::German);
    EXPECT_EQ(Str(db.GetString("AppName", "")), "Messprogramm");
    // The newer file has no German text and no English one for this key: the older answers.
    EXPECT_EQ(Str(db.GetString("OnlyEnglish", "")), "Only English");
    db.SetLanguage(MvLanguageIndex::English);
    // The newer file's key has no English text: the older file's English text answers.
    EXPECT_EQ(Str(db.GetString("AppName", "")), "Measure");
}

TEST_F(MvLanguageFiles, PostTranslationReplacesInFoundTextsOnly)
{
    MvLanguage db;
    db.LoadFile(Write("a.txt", kMainStrings), true);
    db.LoadFile(Write("post.txt", kPostStrings), true);
    db.LoadFile(Write("b.txt", kNewerStrings), true);
    // The index is the position in load order. post.txt was loaded second, and b.txt after it does
    // not move it.
    EXPECT_EQ(db.GetPostTranslateIndex(), 1);
    db.SetLanguage(MvLanguageIndex::German);
    // Each occurrence is replaced, so "Color of Color" changes in two places.
    EXPECT_EQ(Str(db.GetString("Colors", "")), "Farbe of Farbe");
    // Defaults are never post-translated.
    EXPECT_EQ(Str(db.GetString("NoSuchKey", "Color of Color")), "Color of Color");
    // An entry without a text in any language replaces the name by itself.
    EXPECT_EQ(Str(db.GetString("OnlyEnglish", "")), "Only English");
    db.SetLanguage(MvLanguageIndex::English);
    EXPECT_EQ(Str(db.GetString("Colors", "")), "Colour of Colour");

    // The post-translation file is never searched for keys, even for its own blocks.
    MvLanguage only;
    only.LoadFile(Write("post2.txt", kPostStrings), true);
    EXPECT_EQ(Str(only.GetString("Color", "dflt")), "dflt");
    EXPECT_EQ(Str(only.GetString("Extra", "dflt")), "dflt");
    // Texts to replace may hold '/'.
    only.LoadText("Speed =\n{\n\teng = 5 km/h\n}\n", true);
    // The slash in "km/h" belongs to the word to be replaced; it is no step into a nested block,
    // as it would be in a key given to GetString.
    EXPECT_EQ(Str(only.GetString("Speed", "")), "5 kilometres per hour");
}

TEST_F(MvLanguageFiles, PostTranslationFollowsALaterChangeOfLanguage)
{
    MvLanguage db;
    db.LoadFile(Write("a.txt", kMainStrings), true);
    db.LoadFile(Write("post.txt", kPostStrings), true);
    // This lookup in English comes first on purpose: replacements prepared for English and kept
    // after the switch would make the German check below fail.
    EXPECT_EQ(Str(db.GetString("Colors", "")), "Colour of Colour");
    db.SetLanguageByName("German");
    EXPECT_EQ(Str(db.GetString("Colors", "")), "Farbe of Farbe");
}

TEST_F(MvLanguageFiles, EmptyMarkerAtTheStartEmptiesTheText)
{
    MvLanguage db;
    db.LoadFile(Write("a.txt", kMainStrings), true);
    // The whole text goes, not just the marker: "$EMPTYabc" gives "" and not "abc".
    EXPECT_EQ(Str(db.GetString("Hidden", "x")), "");
    EXPECT_EQ(Str(db.GetString("Trailing", "x")), "abc$EMPTY");
    // Defaults follow the same rule as found texts: a marker at the start empties them, one
    // further on stays as ordinary text.
    EXPECT_EQ(Str(db.GetString("NoSuchKey", "$EMPTY default")), "");
    EXPECT_EQ(Str(db.GetString("NoSuchKey", "default $EMPTY")), "default $EMPTY");
}

TEST_F(MvLanguageFiles, TestLanguageShowsEveryKeyButApplication)
{
    MvLanguage db;
    db.LoadFile(Write("a.txt", kMainStrings), true);
    db.LoadFile(Write("b.txt", kNewerStrings), true);
    db.SetLanguageByName("tst");
    EXPECT_EQ(db.GetLanguage(), MvLanguageIndex::Test);
    // The test language shows the key between dashes whether or not a text exists, so untranslated
    // places stand out on screen. "Application" is the exception and gives its English text.
    EXPECT_EQ(Str(db.GetString("AppName", "x")), "-AppName-");
    EXPECT_EQ(Str(db.GetString("NoSuchKey", "x")), "-NoSuchKey-");
    EXPECT_EQ(Str(db.GetString("Application", "x")), "Measuring program");
    for (int i = 0; i < db.GetFileCount(); ++i) {
        // Lookup runs on a copy of the file. Asking each file directly shows that the language
        // change reached the files and is not handled by the database alone.
        MvStringDB file = db.GetFile(i);
        EXPECT_EQ(Str(file.Lookup("AppName", "x", false)), "-AppName-");
    }
}

TEST_F(MvLanguageFiles, MissingKeysAreRecordedWithTheirDefault)
{
    MvLanguage db;
    db.LoadFile(Write("a.txt", kMainStrings), true);
    db.SetLanguage(MvLanguageIndex::German);
    EXPECT_EQ(Str(db.GetString("SaveButton", "Save")), "Save");
    EXPECT_EQ(db.GetMissingStringsIndex(), -1);  // without addMissing nothing is recorded

    EXPECT_EQ(Str(db.GetString("SaveButton", "Save", true)), "Save");
    ASSERT_EQ(db.GetMissingStringsIndex(), 1);
    const MvDataBase& missing = db.GetFile(1).GetEntries();
    // The default is filed under English although German is the current language, so callers have
    // to pass English defaults.
    EXPECT_EQ(Str(missing.GetString("SaveButton/eng", "?")), "Save");
    for (const char* code : {"ger", "fra", "spa", "ita", "jap"}) {
        SCOPED_TRACE(code);
        // The other languages get empty entries as places for a translator to fill in. An empty
        // entry does not count as a text, which is why the lookup below still finds the English
        // one.
        EXPECT_TRUE(missing.Exists(MvString("SaveButton/") + code));
        EXPECT_EQ(Str(missing.GetString(MvString("SaveButton/") + code, "?")), "");
    }
    EXPECT_EQ(Str(db.GetFile(1).GetFileSpec().GetPath()), "");
    // Found from now on, whatever default the caller passes.
    EXPECT_EQ(Str(db.GetString("SaveButton", "Speichern")), "Save");
    // Keys the files know are not recorded; the missing-strings file is made once.
    EXPECT_EQ(Str(db.GetString("AppName", "x", true)), "Messen");
    EXPECT_EQ(Str(db.GetString("Other", "Other text", true)), "Other text");
    // Still two files: a.txt and the one that now holds both SaveButton and Other.
    EXPECT_EQ(db.GetFileCount(), 2);
    EXPECT_EQ(Str(db.GetFile(1).GetEntries().GetString("Other/eng", "?")), "Other text");
    // An empty key records nothing.
    MvLanguage empty;
    EXPECT_EQ(Str(empty.GetString("", "x", true)), "");
    EXPECT_EQ(empty.GetMissingStringsIndex(), -1);
    EXPECT_EQ(empty.GetFileCount(), 0);
}

TEST(MvLanguageNames, SetLanguageByName)
{
    const UserLocale locale("fr_FR.UTF-8");  // what "auto" gives here
    struct Case {
        const char* name;
        int expected;
    };
    // Names and codes must match exactly, including case and blanks: "ger" gives 1, while "GER"
    // and " ger" give 0. Unknown and empty names select English instead of keeping the old
    // language. "test" is an extra spelling for index 26, but "Test" is not. The French locale
    // makes "auto" differ from the English fallback.
    const Case cases[] = {
        {"German", 1},      {"ger", 1},         {"german", 0},        {"GER", 0},
        {"English(UK)", 19}, {"eng_uk", 19},    {"Portuguese(BR)", 20}, {"srp", 25},
        {"test", 26},       {"tst", 26},        {"TestLanguage", 26}, {"Test", 0},
        {"", 0},            {"Klingon", 0},     {"auto", 2},          {" ger", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MvLanguage db;
        db.SetLanguage(MvLanguageIndex::Thai);  // a start that no case gives
        db.SetLanguageByName(c.name);
        EXPECT_EQ(db.GetLanguage(), c.expected);
    }
}

TEST(MvLanguageNames, LocaleNamesMapOntoTheTable)
{
    struct Case {
        const char* locale;
        int expected;
    };
    // The territory matters where a language has two entries: pt_BR gives 20 but pt_PT 15, zh_TW
    // and zh_HK give 21 but zh_CN and zh_SG 11, en_GB gives 19 but en_US 0. Encoding and "@"
    // suffixes are ignored. "dea_DE" guards against matching just the first two letters. A
    // language outside the table, such as tr_TR, gives 0.
    const Case cases[] = {
        {"de_DE.UTF-8", 1}, {"de_AT", 1},        {"de", 1},          {"fr_CA.UTF-8", 2},
        {"es_ES", 3},       {"it_IT", 4},        {"da_DK", 5},       {"nb_NO.UTF-8", 6},
        {"nn_NO", 6},       {"no_NO", 6},        {"sv_SE", 7},       {"fi_FI", 8},
        {"ja_JP.UTF-8", 9}, {"ko_KR", 10},       {"zh_CN.UTF-8", 11}, {"zh_TW.UTF-8", 21},
        {"zh_HK", 21},      {"zh_SG", 11},       {"nl_NL", 12},      {"ru_RU", 13},
        {"el_GR", 14},      {"pt_PT", 15},       {"pt_BR.UTF-8", 20}, {"pl_PL", 16},
        {"hr_HR", 17},      {"th_TH", 18},       {"en_GB.UTF-8", 19}, {"en_US.UTF-8", 0},
        {"en", 0},          {"he_IL", 22},       {"cs_CZ", 23},      {"bs_BA", 24},
        {"sr_RS@latin", 25}, {"de_DE@euro", 1},  {"C", 0},           {"C.UTF-8", 0},
        {"POSIX", 0},       {"", 0},             {"tr_TR", 0},       {"dea_DE", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(MvLanguage::LanguageFromLocaleName(c.locale), c.expected);
    }
}

TEST(MvLanguageNames, AutoReadsLcAllThenLcMessagesThenLang)
{
    // Each step below sets a variable of higher rank while the lower ones stay set, so a wrong
    // order shows up as the earlier language. The first step needs LC_ALL and LC_MESSAGES to name
    // nothing.
    const UserLocale locale(nullptr);
    MvLanguage db;
    setenv("LANG", "it_IT.UTF-8", 1);
    db.SetLanguageByName("auto");
    EXPECT_EQ(db.GetLanguage(), MvLanguageIndex::Italian);
    setenv("LC_MESSAGES", "ja_JP.UTF-8", 1);
    db.SetLanguageByName("auto");
    EXPECT_EQ(db.GetLanguage(), MvLanguageIndex::Japanese);
    setenv("LC_ALL", "pt_BR.UTF-8", 1);
    db.SetLanguageByName("auto");
    EXPECT_EQ(db.GetLanguage(), MvLanguageIndex::PortugueseBR);
    // An empty LC_ALL passes the choice on to LC_MESSAGES, so Japanese comes back and not English.
    setenv("LC_ALL", "", 1);  // empty values do not count
    db.SetLanguageByName("auto");
    EXPECT_EQ(db.GetLanguage(), MvLanguageIndex::Japanese);
    unsetenv("LC_MESSAGES");
    unsetenv("LANG");
    // With LC_ALL empty and the other two removed, no variable names a locale and English is left.
    db.SetLanguageByName("auto");
    EXPECT_EQ(db.GetLanguage(), MvLanguageIndex::English);
}

TEST(MvLanguageNames, WindowsLanguageIdentifiers)
{
    struct Case {
        int user;
        int system;
        int expected;
    };
    // The low ten bits of an identifier are the primary language, the bits above them the
    // sublanguage: 0x0809 is primary 0x09 with sublanguage 2. Croatian, Serbian and Bosnian share
    // primary 0x1A, so only the sublanguage tells them apart. The system identifier counts when
    // the user's primary is 0. Unlike LanguageFromLocaleName, an unknown language gives -1, which
    // the caller must handle before using it as an index.
    const Case cases[] = {
        {0x0407, 0, 1},    // German
        {0x0409, 0, 0},    // English (US)
        {0x0809, 0, 19},   // English (UK)
        {0x0816, 0, 15},   // Portuguese (Portugal)
        {0x0416, 0, 20},   // Portuguese (Brazil)
        {0x0804, 0, 11},   // Chinese (PRC)
        {0x0404, 0, 21},   // Chinese (Taiwan)
        {0x041A, 0, 17},   // Croatian
        {0x081A, 0, 25},   // Serbian (Latin)
        {0x0C1A, 0, 17},   // Serbian (Cyrillic) keeps the shared primary's index
        {0x141A, 0, 25},   // Bosnian chooses Serbian
        {0x040D, 0, 22},   // Hebrew
        {0x041E, 0, 18},   // Thai
        {0x041D, 0, 7},    // Swedish
        {0x0414, 0, 6},    // Norwegian
        {0x0400, 0x040C, 2},  // neutral user language: the system's, French
        {0x0000, 0x0000, 0},
        {0x041F, 0, -1},   // Turkish: no index
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        EXPECT_EQ(MvLanguage::LanguageFromSystemIds(c.user, c.system), c.expected);
    }
}

TEST_F(MvLanguageFiles, ChooseLanguageTakesTheNewestLanguageSetting)
{
    // No keys are held, because left Shift would override the settings in the files.
    const HeldKeys keys(false, false);
    // No file below asks for Dutch, so a Dutch result can only have come from "auto".
    const UserLocale locale("nl_NL.UTF-8");
    {
        MvLanguage db;
        db.LoadFile(Write("a.txt", kMainStrings), true);  // Language = ger
        db.ChooseLanguage();
        EXPECT_EQ(db.GetLanguage(), MvLanguageIndex::German);
        db.LoadText("_DBInfo =\n{\n\tLanguage = French\n}\n", true);
        db.LoadText("_DBInfo =\n{\n\tLanguage =\n}\n", true);  // empty: skipped
        // The search goes from the newest file back: the empty setting is passed over, and French
        // is found before the older "ger".
        db.ChooseLanguage();
        EXPECT_EQ(db.GetLanguage(), MvLanguageIndex::French);
    }
    {
        // The post-translation file takes part like the others.
        MvLanguage db;
        db.LoadFile(Write("a.txt", kMainStrings), true);
        db.LoadFile(Write("p.txt", std::string("_DBInfo =\n{\n\tLanguage = spa\n\tStringDBType = PostTranslate\n}\n")),
                    true);
        db.ChooseLanguage();
        EXPECT_EQ(db.GetLanguage(), MvLanguageIndex::Spanish);
    }
    {
        // No setting anywhere: "auto".
        MvLanguage db;
        db.LoadFile(Write("b.txt", kNewerStrings), true);
        db.ChooseLanguage();
        EXPECT_EQ(db.GetLanguage(), MvLanguageIndex::Dutch);
        // Without any file the result is the same as with files that have no setting.
        MvLanguage none;
        none.ChooseLanguage();
        EXPECT_EQ(none.GetLanguage(), MvLanguageIndex::Dutch);
    }
    {
        MvLanguage db;
        // A setting that is present but unknown does not fall back to the locale: "german" in
        // lower case gives English, not Dutch.
        db.LoadText("_DBInfo =\n{\n\tLanguage = german\n}\n", true);
        db.ChooseLanguage();
        EXPECT_EQ(db.GetLanguage(), MvLanguageIndex::English);
    }
}

TEST_F(MvLanguageFiles, LeftShiftAtStartChoosesEnglishWithAltTheTestLanguage)
{
    const UserLocale locale("de_DE.UTF-8");
    struct Case {
        bool shift;
        bool alt;
        int expected;
    };
    // The file asks for French, the locale is German and the database starts in Thai, so each
    // expected value points to one source. Shift beats the file's setting; Alt matters only
    // together with Shift.
    const Case cases[] = {
        {true, false, MvLanguageIndex::English},
        {true, true, MvLanguageIndex::Test},
        {false, true, MvLanguageIndex::French},  // Alt alone: the files decide
        {false, false, MvLanguageIndex::French},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.shift << c.alt);
        // Lives for one round of the loop, so each case removes its key function before the next
        // installs its own.
        const HeldKeys keys(c.shift, c.alt);
        MvLanguage db;
        db.LoadText("_DBInfo =\n{\n\tLanguage = fra\n}\n", true);
        db.SetLanguage(MvLanguageIndex::Thai);
        db.ChooseLanguage();
        EXPECT_EQ(db.GetLanguage(), c.expected);
    }
}

TEST(MvLanguageKeys, WithoutAKeyboardNoKeyIsDown)
{
    const int keys[] = {MvKey::Escape, MvKey::LeftShift, MvKey::RightShift, MvKey::Alt, MvKey::Control,
                        MvKey::RightControl, MvKey::C, 2, 99};
    for (int key : keys)
        EXPECT_FALSE(MvSystem::IsKeyDown(key));
    // The two-key form must be false as well when neither key is down.
    EXPECT_FALSE(MvSystem::IsKeyDown(MvKey::LeftShift, MvKey::Alt));
}

TEST_F(MvLanguageFiles, SetLanguageReachesEveryFileAndLaterFilesStartInEnglish)
{
    MvLanguage db;
    db.LoadFile(Write("a.txt", kMainStrings), true);
    db.SetLanguage(MvLanguageIndex::German);
    EXPECT_EQ(Str(db.GetFile(0).GetLanguageCode()), "ger");
    db.LoadFile(Write("b.txt", kNewerStrings), true);
    EXPECT_EQ(db.GetFile(1).GetLanguage(), 0);
    EXPECT_EQ(Str(db.GetString("AppName", "")), "Messen");  // b.txt reads "AppName/eng": none
    db.SetLanguage(MvLanguageIndex::German);  // unchanged: nothing happens
    EXPECT_EQ(db.GetFile(1).GetLanguage(), 0);
    // Setting German again is ignored because the database is already in German, and b.txt would
    // stay in English. Going to English and back makes a real change, which reaches every file.
    db.SetLanguage(MvLanguageIndex::English);
    db.SetLanguage(MvLanguageIndex::German);
    EXPECT_EQ(db.GetFile(1).GetLanguage(), 1);
    EXPECT_EQ(Str(db.GetString("AppName", "")), "Messprogramm");
}

TEST_F(MvLanguageFiles, BareNamesComeFromTheProgramFolder)
{
    const MvString folder = GetProgramFileSpec().GetFolder();
    ASSERT_FALSE(folder.IsEmpty());
    // The program folder is shared by all runs of this test program; the process id keeps parallel
    // runs from overwriting each other's file.
    const std::string name = "MvLanguageTest-" + std::to_string(getpid()) + ".txt";
    const std::filesystem::path path = std::filesystem::path(folder.c_str()) / name;
    MvWriteWholeFile(path, kNewerStrings);
    struct Remove {
        std::filesystem::path p;
        // Runs on every way out of the test, including the early return of a failed ASSERT, so the
        // file does not stay in the program folder.
        ~Remove() { std::filesystem::remove(p); }
    } remove{path};

    MvLanguage db;
    db.LoadFile(name.c_str(), true);
    ASSERT_EQ(db.GetFileCount(), 1);
    EXPECT_EQ(Str(db.GetFile(0).GetFileSpec().GetPath()), path.string());
    EXPECT_EQ(Str(db.GetString("Extra", "")), "Extra text");
    db.LoadFile("", true);  // an empty name does nothing
    EXPECT_EQ(db.GetFileCount(), 1);
}

TEST_F(MvLanguageFiles, FailedLoadsRemoveOnlyTheirOwnFile)
{
    const MvString good = Write("a.txt", kMainStrings);
    const MvString post = Write("post.txt", kPostStrings);
    const MvString broken = Write("broken.txt", "AppName\n{\n\teng = x\n}\n");  // no "="
    const MvString missing = mDir.File("none.txt").c_str();

    MvLanguage db;
    db.LoadFile(good, true);
    db.LoadFile(post, true);
    ASSERT_EQ(db.GetPostTranslateIndex(), 1);

    // With true the error reaches the caller, with false the call returns quietly. In both cases
    // the file that failed is taken out again, so the four failures here leave the count at 2.
    EXPECT_MV_ERROR(db.LoadFile(missing, true), MvErr::FileNotOpen);
    EXPECT_MV_ERROR(db.LoadFile(broken, true), MvErr::FormatErr);
    db.LoadFile(missing, false);
    db.LoadFile(broken, false);
    EXPECT_EQ(db.GetFileCount(), 2);
    // The mark of the earlier call survives, and so does post-translation.
    EXPECT_EQ(db.GetPostTranslateIndex(), 1);
    EXPECT_EQ(Str(db.GetString("Colors", "")), "Colour of Colour");

    // A file appended after a failure takes the next place.
    db.LoadFile(Write("b.txt", kNewerStrings), true);
    EXPECT_EQ(db.GetFileCount(), 3);
    // b.txt supplies "Extra text", and the post-translation entry named Extra then replaces that
    // word: "From the post file" followed by " text".
    EXPECT_EQ(Str(db.GetString("Extra", "")), "From the post file text");

    // A folder is no string file.
    EXPECT_MV_ERROR(db.LoadFile((mDir.Path().string() + "/").c_str(), true), MvErr::FileNotOpen);
    EXPECT_EQ(db.GetFileCount(), 3);
}

TEST_F(MvLanguageFiles, TheLastPostTranslationFileWins)
{
    MvLanguage db;
    db.LoadFile(Write("a.txt", kMainStrings), true);
    db.LoadFile(Write("p1.txt", kPostStrings), true);
    db.LoadFile(Write("p2.txt", std::string("_DBInfo =\n{\n\tStringDBType = PostTranslate\n}\n"
                                            "Color =\n{\n\teng = Hue\n}\n")),
                true);
    db.LoadFile(Write("p3.txt", std::string("_DBInfo =\n{\n\tStringDBType = posttranslate\n}\n")), true);
    // Files 1 and 2 carry the exact marker and the later one counts. File 3 spells it in lower
    // case and is loaded as an ordinary file.
    EXPECT_EQ(db.GetPostTranslateIndex(), 2);  // the marker is compared exactly
    // p1.txt would have given "Colour"; its entries are not merged with those of p2.txt.
    EXPECT_EQ(Str(db.GetString("Colors", "")), "Hue of Hue");
}

TEST(MvLanguageText, LoadTextRethrowsOnlyWhenAsked)
{
    MvLanguage db;
    db.LoadText("", true);
    // Empty text is no error and adds no file.
    EXPECT_EQ(db.GetFileCount(), 0);
    EXPECT_MV_ERROR(db.LoadText("Key\n", true), MvErr::FormatErr);
    db.LoadText("Key\n{\n", false);
    EXPECT_EQ(db.GetFileCount(), 0);
    // Never a post-translation file, whatever its info says.
    db.LoadText("_DBInfo =\n{\n\tStringDBType = PostTranslate\n}\nKey =\n{\n\teng = v\n}\n", true);
    // The count of 1 also shows that the two failed texts above left nothing behind.
    EXPECT_EQ(db.GetFileCount(), 1);
    EXPECT_EQ(db.GetPostTranslateIndex(), -1);
    EXPECT_EQ(Str(db.GetString("Key", "")), "v");
}

TEST(MvLanguageText, TextModesConvertTheResult)
{
    const UserLocale locale("de_DE.UTF-8");
    MvLanguage db;
    // The literal is split before "e" because a hex escape takes in every hex digit that follows:
    // "\x9Fe" would be read as one number too large for a char.
    db.LoadText("Key =\n{\n\teng = Gr\xC3\xBC\xC3\x9F" "e \xC3\xA9 \xCE\x94 \xE2\x82\xAC\n}\n", true);
    struct Case {
        int mode;
        const char* expected;
    };
    // The single-byte modes shrink the first word from seven bytes to five. The Greek delta comes
    // out as the similar letter d and the euro sign as "?", in Mac Roman as well as in Latin-1.
    const Case cases[] = {
        {MvTextMode::UTF8, "Gr\xC3\xBC\xC3\x9F" "e \xC3\xA9 \xCE\x94 \xE2\x82\xAC"},
        {MvTextMode::Latin1, "Gr\xFC\xDF" "e \xE9 d ?"},
        {MvTextMode::MacRoman, "Gr\x9F\xA7" "e \x8E d ?"},
        {7, "Gr\xC3\xBC\xC3\x9F" "e \xC3\xA9 \xCE\x94 \xE2\x82\xAC"},  // other modes: as stored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        db.SetTextMode(c.mode);
        // Mode 7 is reported back as it was set, not corrected to a known mode.
        EXPECT_EQ(db.GetTextMode(), c.mode);
        EXPECT_EQ(Str(db.GetString("Key", "")), c.expected);
    }
    // Defaults are converted too.
    db.SetTextMode(MvTextMode::Latin1);
    EXPECT_EQ(Str(db.GetString("None", "\xC3\xBC")), "\xFC");
}

TEST(MvLanguageText, SystemModeKeepsUtf8WhereTheLocaleIsUtf8)
{
    // Only a UTF-8 locale is installed here; the conversion into other sets is tested
    // with the converter itself.
    const UserLocale locale(nullptr);
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    MvLanguage db;
    EXPECT_EQ(db.GetTextMode(), MvTextMode::System);
    const char* text = "Gr\xC3\xBC\xC3\x9F" "e";
    EXPECT_EQ(Str(db.ConvertText(text)), text);
    setenv("LC_ALL", "xx_NOWHERE.ISO-8859-1", 1);  // not installed: unchanged
    // A second object, so that the result cannot rest on anything db took from the earlier locale.
    MvLanguage other;
    EXPECT_EQ(Str(other.ConvertText(text)), text);
}

TEST(MvLanguageInstance, GetCreatesOnceAndDestroyClears)
{
    // Another test in the same process may have created the instance; without this the checks for
    // a fresh state could fail.
    MvLanguage::DestroyInstance();
    MvLanguage* first = MvLanguage::Get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(MvLanguage::Get(), first);
    EXPECT_EQ(first->GetLanguage(), 0);
    EXPECT_EQ(first->GetTextMode(), MvTextMode::System);
    EXPECT_EQ(first->GetFileCount(), 0);
    first->LoadText("K =\n{\n\teng = global\n}\n", true);

    // Independent databases do not touch the process-wide one.
    {
        // An object made directly does not become the process-wide instance, and its destruction
        // at the end of the block must not clear that instance either.
        MvLanguage own;
        own.LoadText("K =\n{\n\teng = own\n}\n", true);
        EXPECT_EQ(Str(own.GetString("K", "")), "own");
    }
    EXPECT_EQ(MvLanguage::Get(), first);
    EXPECT_EQ(Str(MvLanguage::Get()->GetString("K", "")), "global");

    MvLanguage::DestroyInstance();
    MvLanguage::DestroyInstance();  // twice is harmless
    MvLanguage* second = MvLanguage::Get();
    // Checks the contents and not the address, since a new object may be placed where the old one
    // was.
    EXPECT_EQ(second->GetFileCount(), 0);
    // If the destructor did not clear the stored pointer, the next Get would return the deleted
    // object.
    delete second;  // deleting the process-wide one clears it as well
    MvLanguage* third = MvLanguage::Get();
    EXPECT_EQ(third->GetFileCount(), 0);
    // Leaves no instance with state behind for tests that run later in this process.
    MvLanguage::DestroyInstance();
}

}  // namespace
