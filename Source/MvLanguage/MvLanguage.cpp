/*
 * Answers text keys in the current language from a list of loaded string files. A lookup asks the
 * files from newest to oldest; a found text passes through the replacements of the
 * post-translation file, a default does not, and both are then converted to the character set of
 * the text mode. Each file holds its own copy of the language, which SetLanguage passes on when
 * the index changes, so files are loaded before the language is chosen: a file appended later
 * starts in English. File indexes stay valid because a failed load cuts off only its own entry.
 */
#include "MvLanguage/MvLanguage.h"

#include <cstring>

#include "MvCore/MvError.h"
#include "MvSystem/MvSystem.h"
#include "MvSystem/MvUserLocale.h"
#include "Mvio/MvFile.h"

namespace {

// A row's position is its language index, so the rows must keep the order of MvLanguageIndex: row
// 7 is "swe" and MvLanguageIndex::Swedish is 7.
struct LanguageRow {
    const char* code;
    const char* name;
};

// Codes and names as string files and settings spell them; compared exactly.
constexpr LanguageRow kLanguages[kMvLanguageCount] = {
    {"eng", "English"},
    {"ger", "German"},
    {"fra", "French"},
    {"spa", "Spanish"},
    {"ita", "Italian"},
    {"dan", "Danish"},
    {"nor", "Norwegian"},
    {"swe", "Swedish"},
    {"fin", "Finnish"},
    {"jap", "Japanese"},
    {"kor", "Korean"},
    {"chi", "Chinese"},
    {"dut", "Dutch"},
    {"rus", "Russian"},
    {"grc", "Greek"},
    {"por", "Portuguese"},
    {"pol", "Polish"},
    {"cro", "Croatian"},
    {"tha", "Thai"},
    {"eng_uk", "English(UK)"},
    {"por_br", "Portuguese(BR)"},
    {"chi_tr", "Chinese(TR)"},
    {"hew", "Hebrew"},
    {"cze", "Czech"},
    {"bos", "Bosnian"},
    {"srp", "Serbian"},
    {"tst", "TestLanguage"},
};

// The codes under which a missing key is recorded with an empty text, beside its
// English default: the languages translators work on first.
constexpr const char* kMissingLanguageCodes[] = {"ger", "fra", "spa", "ita", "jap"};

constexpr const char* kLineEnd = "\r\n";
constexpr const char* kEmptyMarker = "$EMPTY";
constexpr int kEmptyMarkerLength = 6;

// Windows primary language identifiers (LANG_GERMAN = 7 and so on) and their index.
struct SystemLanguageRow {
    int primary;
    int index;
};
constexpr SystemLanguageRow kSystemLanguages[] = {
    {0, MvLanguageIndex::English},  // neutral
    {4, MvLanguageIndex::Chinese},
    {5, MvLanguageIndex::Czech},
    {6, MvLanguageIndex::Danish},
    {7, MvLanguageIndex::German},
    {8, MvLanguageIndex::Greek},
    {9, MvLanguageIndex::English},
    {10, MvLanguageIndex::Spanish},
    {11, MvLanguageIndex::Finnish},
    {12, MvLanguageIndex::French},
    {13, MvLanguageIndex::Hebrew},
    {16, MvLanguageIndex::Italian},
    {17, MvLanguageIndex::Japanese},
    {18, MvLanguageIndex::Korean},
    {19, MvLanguageIndex::Dutch},
    {20, MvLanguageIndex::Norwegian},
    {21, MvLanguageIndex::Polish},
    {22, MvLanguageIndex::Portuguese},
    {25, MvLanguageIndex::Russian},
    {26, MvLanguageIndex::Croatian},  // Croatian, Serbian and Bosnian share it
    {29, MvLanguageIndex::Swedish},
    {30, MvLanguageIndex::Thai},
};

// ISO 639 language codes of POSIX locale names; regions refine a few below.
struct LocaleLanguageRow {
    const char* language;
    int index;
};
constexpr LocaleLanguageRow kLocaleLanguages[] = {
    {"de", MvLanguageIndex::German},     {"fr", MvLanguageIndex::French},
    {"es", MvLanguageIndex::Spanish},    {"it", MvLanguageIndex::Italian},
    {"da", MvLanguageIndex::Danish},     {"nb", MvLanguageIndex::Norwegian},
    {"nn", MvLanguageIndex::Norwegian},  {"no", MvLanguageIndex::Norwegian},
    {"sv", MvLanguageIndex::Swedish},    {"fi", MvLanguageIndex::Finnish},
    {"ja", MvLanguageIndex::Japanese},   {"ko", MvLanguageIndex::Korean},
    {"zh", MvLanguageIndex::Chinese},    {"nl", MvLanguageIndex::Dutch},
    {"ru", MvLanguageIndex::Russian},    {"el", MvLanguageIndex::Greek},
    {"pt", MvLanguageIndex::Portuguese}, {"pl", MvLanguageIndex::Polish},
    {"hr", MvLanguageIndex::Croatian},   {"th", MvLanguageIndex::Thai},
    {"he", MvLanguageIndex::Hebrew},     {"cs", MvLanguageIndex::Czech},
    {"bs", MvLanguageIndex::Bosnian},    {"sr", MvLanguageIndex::Serbian},
};

MvLanguage* gInstance = nullptr;

bool SystemKeyState(int key, int secondKey) { return MvSystem::IsKeyDown(key, secondKey); }

MvLanguage::KeyStateFunction gKeyState = SystemKeyState;

bool StartsWith(const MvString& text, const char* prefix, int prefixLength)
{
    return text.GetLength() >= prefixLength && std::memcmp(text.c_str(), prefix, size_t(prefixLength)) == 0;
}

}  // namespace

// --- MvStringDB ------------------------------------------------------------------------

MvStringDB::MvStringDB() : mLanguageCode(kLanguages[0].code), mLanguage(0) {}

void MvStringDB::SetLanguage(int index)
{
    mLanguage = index;
    mLanguageCode = MvLanguage::LanguageCode(index);
}

void MvStringDB::LoadFile(const MvFileSpec& file, const MvString& lineEnd)
{
    mFile = file;
    if (!FileExists(file))
        return;
    MvFile in(file, MvFile::kModeRead);
    in.Open(MvFile::kModeRead, MvFile::kOpenFailLoudly);
    // Files stored scrambled are not recognised: every file is read as plain text.
    SetText(in.ReadString(), lineEnd);
}

void MvStringDB::SetText(const MvString& text, const MvString& lineEnd)
{
    mEntries.Parse(text.ReplaceLineEnds(lineEnd.c_str()));
    // A text without an info block gets an empty one, otherwise the next statement would have no
    // object to write to.
    if (!mEntries.GetInfo())
        mEntries.SetInfo(new MvDataBase(), true);
    mEntries.GetInfo()->SetString("Type", "StringDB");
}

MvString MvStringDB::Lookup(const MvString& key, const MvString& defaultText, bool addMissing)
{
    // This return comes before any search, so a file in the test language records no missing keys
    // either.
    if (mLanguage == MvLanguageIndex::Test && key != "Application")
        return "-" + key + "-";
    MvString text;
    try {
        if (!key.IsEmpty() && key.Find('/') < 0) {
            // One path segment: the key's block directly, as the path key/code reads it,
            // without building the path text.
            const int index = mEntries.IndexOf(key);
            if (const MvDataBase* texts = index >= 0 ? mEntries.GetSubDataBaseAt(index) : nullptr) {
                int at = texts->IndexOf(mLanguageCode);
                if (at >= 0)
                    text = texts->GetValueAt(at);
                // An empty text counts as untranslated and gives way to English; with English
                // current the second search would find the same thing and is left out.
                if (text.IsEmpty() && mLanguageCode != kLanguages[0].code) {
                    static const MvString english(kLanguages[0].code);
                    at = texts->IndexOf(english);
                    if (at >= 0)
                        text = texts->GetValueAt(at);
                }
            }
        } else {
            // A key with '/' names an entry deeper in the tree, so only the path form reaches it;
            // an empty key comes here as well.
            text = mEntries.GetString(key + "/" + mLanguageCode, MvString());
            if (text.IsEmpty() && mLanguageCode != kLanguages[0].code)
                text = mEntries.GetString(key + "/" + kLanguages[0].code, MvString());
        }
    } catch (const MvError&) {
        text = MvString();
    }
    if (!text.IsEmpty())
        return text;
    if (addMissing) {
        // With key "Ok" and default "OK" this leaves Ok/ger to Ok/jap empty and Ok/eng = OK. The
        // next lookup outside the test language finds the English text and returns above, so a
        // non-empty default is recorded once and the first one stays.
        try {
            for (const char* code : kMissingLanguageCodes)
                mEntries.SetString(key + "/" + code, MvString());
            mEntries.SetString(key + "/" + kLanguages[0].code, defaultText);
        } catch (const MvError&) {
            // Recording is a help for translators; the lookup answers the default anyway.
        }
    }
    return defaultText;
}

MvString MvStringDB::GetInfo(const MvString& key, const MvString& defaultValue) const
{
    const MvDataBase* info = mEntries.GetInfo();
    if (!info)
        return defaultValue;
    try {
        return info->GetString(key, defaultValue);
    } catch (const MvError&) {
        return defaultValue;
    }
}

// --- MvLanguage ------------------------------------------------------------------------

MvLanguage::MvLanguage() : mLineEnd(kLineEnd) { SetLanguage(MvLanguageIndex::English); }

MvLanguage::~MvLanguage()
{
    // Only the process-wide object resets the pointer; the end of an independent database must not
    // make Get forget the shared one.
    if (gInstance == this)
        gInstance = nullptr;
}

MvLanguage* MvLanguage::Get()
{
    if (!gInstance)
        gInstance = new MvLanguage();
    return gInstance;
}

void MvLanguage::DestroyInstance()
{
    delete gInstance;  // the destructor clears the pointer
}

void MvLanguage::LoadFile(const MvString& name, bool mustExist)
{
    if (name.IsEmpty())
        return;
    MvFileSpec file(name);
    if (file.GetFolder().IsEmpty())
        file = MvFileSpec(name, MvFolder::Program);
    // Both values are the state to return to on failure; count is also the index that the new file
    // will get.
    const int count = mFiles.GetSize();
    const int postIndex = mPostIndex;
    try {
        if (FileExists(file)) {
            // The empty entry is appended first and filled in place, so a failed read leaves it
            // behind and the handler has to cut it off.
            mFiles.Append(MvStringDB());
            MvStringDB& added = mFiles[count];
            added.LoadFile(file, mLineEnd);
            if (added.GetInfo("StringDBType", MvString()) == "PostTranslate") {
                mPostIndex = count;
                mPostPairsValid = false;
            }
        } else if (mustExist) {
            MV_RAISE(FileNotOpen, MvString("string file not found: ") + file.GetPath());
        }
    } catch (...) {
        // Only this call's file goes; a post-translation file of an earlier call stays.
        mFiles.SetSize(count);
        if (mPostIndex != postIndex) {
            mPostIndex = postIndex;
            mPostPairsValid = false;
        }
        if (mustExist)
            throw;
    }
}

void MvLanguage::LoadText(const MvString& text, bool rethrow)
{
    if (text.IsEmpty())
        return;
    const int count = mFiles.GetSize();
    try {
        mFiles.Append(MvStringDB());
        mFiles[count].SetText(text, mLineEnd);
    } catch (...) {
        mFiles.SetSize(count);
        if (rethrow)
            throw;
    }
}

void MvLanguage::ChooseLanguage()
{
    if (gKeyState(MvKey::LeftShift, MvKey::None)) {
        SetLanguage(gKeyState(MvKey::Alt, MvKey::None) ? MvLanguageIndex::Test : MvLanguageIndex::English);
        return;
    }
    MvString name;
    for (int i = mFiles.GetSize() - 1; i >= 0 && name.IsEmpty(); --i)
        name = mFiles[i].GetInfo("Language", MvString());
    SetLanguageByName(name.IsEmpty() ? MvString("auto") : name);
}

// The steps share index: once it is no longer negative, the following loops do not run. "German"
// matches no code, then the name in row 1; "german" matches neither and ends as English, since
// case counts.
void MvLanguage::SetLanguageByName(const MvString& name)
{
    int index = -1;
    if (name == "auto")
        index = SystemLanguage();
    if (name == "test" || name == "tst")
        index = MvLanguageIndex::Test;
    for (int i = 0; index < 0 && i < kMvLanguageCount; ++i)
        if (name == kLanguages[i].code)
            index = i;
    for (int i = 0; index < 0 && i < kMvLanguageCount; ++i)
        if (name == kLanguages[i].name)
            index = i;
    SetLanguage(index < 0 ? MvLanguageIndex::English : index);
}

void MvLanguage::SetLanguage(int index)
{
    // The member starts at -1, so the constructor's call with 0 gets past this test.
    if (index == mLanguage)
        return;
    mLanguage = index;
    mPostPairsValid = false;
    for (int i = 0; i < mFiles.GetSize(); ++i)
        if (mFiles[i].GetLanguage() != index)
            mFiles[i].SetLanguage(index);
}

MvString MvLanguage::GetString(const MvString& key, const MvString& defaultText, bool addMissing)
{
    if (key.IsEmpty())
        return MvString();
    MvString text;
    // The empty default makes "no text here" visible, so the search moves on to the next older
    // file. The English fallback happens inside each file: while German is current, a newer file
    // with only an "eng" text wins over an older one with a "ger" text.
    for (int i = mFiles.GetSize() - 1; i >= 0 && text.IsEmpty(); --i)
        if (i != mPostIndex)
            text = mFiles[i].Lookup(key, MvString(), false);
    if (text.IsEmpty()) {
        text = defaultText;
        if (addMissing) {
            // The missing-strings file is created at the first need and then searched like an
            // ordinary file, so a non-empty default recorded in it answers later calls for the
            // key.
            if (mMissingIndex < 0) {
                mFiles.Append(MvStringDB());
                mMissingIndex = mFiles.GetSize() - 1;
            }
            mFiles[mMissingIndex].Lookup(key, defaultText, true);
        }
    } else if (mPostIndex >= 0) {
        text = PostTranslate(text);
    }
    text = ConvertText(text);
    // A file can ask for no text only through this marker, because an empty entry counts as
    // missing and falls through to older files and the default.
    if (StartsWith(text, kEmptyMarker, kEmptyMarkerLength))
        return MvString();
    return text;
}

// May be called only while a post-translation file is set, since a rebuild uses mPostIndex
// unchecked; GetString makes sure of that. The returned reference is to the cache, whose contents
// the next rebuild replaces.
const std::vector<std::pair<MvString, MvString>>& MvLanguage::PostTranslations()
{
    if (mPostPairsValid)
        return mPostPairs;
    mPostPairs.clear();
    const MvDataBase& entries = mFiles[mPostIndex].GetEntries();
    const char* code = LanguageCode(mLanguage);
    for (int i = 0; i < entries.GetCount(); ++i) {
        const MvString name = entries.GetKeyAt(i);
        if (name.IsEmpty())
            continue;  // an empty text is found nowhere
        // The entry's own block, not a path: the texts to replace may hold '/'.
        MvString replacement;
        if (const MvDataBase* texts = entries.GetSubDataBaseAt(i)) {
            replacement = texts->GetString(code, MvString());
            if (replacement.IsEmpty())
                replacement = texts->GetString(kLanguages[0].code, MvString());
        }
        // An entry without a replacement becomes a pair of equal texts, which changes nothing when
        // applied.
        mPostPairs.emplace_back(name, replacement.IsEmpty() ? name : replacement);
    }
    // Set last, so that an error halfway leaves the cache marked for another rebuild.
    mPostPairsValid = true;
    return mPostPairs;
}

// The pairs are applied in the order of the entries, each to the result of those before: with A to
// B followed by B to C, a text "A" ends as "C". Reordering the entries can therefore change the
// outcome.
MvString MvLanguage::PostTranslate(const MvString& text)
{
    MvString result = text;
    for (const auto& [find, replacement] : PostTranslations())
        if (result.Find(find.c_str()) >= 0)
            result = result.Replace(find.c_str(), replacement.c_str());
    return result;
}

MvString MvLanguage::ConvertText(const MvString& text) const
{
    switch (mTextMode) {
    case MvTextMode::System: {
        // The character set is asked once per object, so a locale change while the program runs
        // goes unnoticed; the cache members are mutable because this method is const.
        if (!mCharsetKnown) {
            mCharset = GetUserCharset();
            mCharsetKnown = true;
        }
        MvString converted;
        if (mCharset.IsEmpty() || mCharset == "UTF-8" || !ConvertUTF8ToCharset(text, mCharset.c_str(), converted))
            return text;
        return converted;
    }
    case MvTextMode::Latin1:
        return text.UTF8ToLatin1();
    case MvTextMode::MacRoman:
        return text.UTF8ToMac();
    default:
        return text;
    }
}

const char* MvLanguage::LanguageCode(int index)
{
    return (index >= 0 && index < kMvLanguageCount) ? kLanguages[index].code : kLanguages[0].code;
}

const char* MvLanguage::LanguageName(int index)
{
    return (index >= 0 && index < kMvLanguageCount) ? kLanguages[index].name : kLanguages[0].name;
}

// For "pt_BR.UTF-8" end stops at 2 and regionEnd at 5, which gives "pt" and "BR" and so index 20;
// "pt_PT" passes the region tests and gets 15 from the table. Names without a known language, such
// as "C", give English.
int MvLanguage::LanguageFromLocaleName(const MvString& locale)
{
    // language[_REGION][.charset][@modifier]
    const int length = locale.GetLength();
    int end = 0;
    while (end < length && locale[end] != '_' && locale[end] != '.' && locale[end] != '@')
        ++end;
    const MvString language = locale.Mid(0, end);
    MvString region;
    if (end < length && locale[end] == '_') {
        int regionEnd = end + 1;
        while (regionEnd < length && locale[regionEnd] != '.' && locale[regionEnd] != '@')
            ++regionEnd;
        region = locale.Mid(end + 1, regionEnd - end - 1);
    }
    const auto regionIs = [&](const char* name) { return region.CompareNoCase(name) == 0; };
    // The regional variants must be tried before the table, whose rows know only the language and
    // would answer plain Portuguese or Chinese.
    if (language.CompareNoCase("en") == 0 && regionIs("GB"))
        return MvLanguageIndex::EnglishUK;
    if (language.CompareNoCase("pt") == 0 && regionIs("BR"))
        return MvLanguageIndex::PortugueseBR;
    if (language.CompareNoCase("zh") == 0 && (regionIs("TW") || regionIs("HK")))
        return MvLanguageIndex::ChineseTR;
    for (const LocaleLanguageRow& row : kLocaleLanguages)
        if (language.CompareNoCase(row.language) == 0)
            return row.index;
    return MvLanguageIndex::English;
}

// For 0x0416 the primary part is 22 and the sublanguage 1, so the table's Portuguese becomes
// PortugueseBR; 0x0816 has sublanguage 2 and stays Portuguese. When both identifiers are neutral
// the row for 0 answers English.
int MvLanguage::LanguageFromSystemIds(int userLanguageId, int systemLanguageId)
{
    const int id = (userLanguageId & 0x3FF) == 0 ? systemLanguageId : userLanguageId;
    const int primary = id & 0x3FF;
    const int sublanguage = id >> 10;
    int index = -1;
    // The table yields the base language; the tests below then refine it by sublanguage and must
    // therefore follow the loop.
    for (const SystemLanguageRow& row : kSystemLanguages)
        if (row.primary == primary)
            index = row.index;
    if (primary == 9 && sublanguage == 2)  // English (United Kingdom)
        index = MvLanguageIndex::EnglishUK;
    if (primary == 22 && sublanguage == 1)  // Portuguese (Brazil)
        index = MvLanguageIndex::PortugueseBR;
    if (index == MvLanguageIndex::Chinese && sublanguage == 1)  // Chinese (Taiwan)
        index = MvLanguageIndex::ChineseTR;
    if (primary == 26 && (sublanguage == 2 || sublanguage == 5))  // Serbian (Latin); Bosnian reads as Serbian
        index = MvLanguageIndex::Serbian;
    return index;
}

int MvLanguage::SystemLanguage() { return LanguageFromLocaleName(GetUserLocaleName()); }

void MvLanguage::SetKeyStateFunction(KeyStateFunction function)
{
    gKeyState = function ? function : SystemKeyState;
}
