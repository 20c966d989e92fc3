#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "MvCore/MvDefs.h"
#include "MvCore/MvString.h"
#include "MvData/MvArray.h"
#include "MvData/MvDataBase.h"
#include "Mvio/MvFileSpec.h"

// The localised string database: every text a user sees is looked up by key, with an
// English default given at the call site. A database is a list of string files, each a
// key/value text whose top-level keys hold one child entry per language code:
//
//   _DBInfo =
//   {
//       Language = auto
//   }
//   AppName =
//   {
//       eng = Measure
//       ger = Messen
//   }
//
// "_DBInfo" carries the file's "Language" (a code, a name or "auto") and "StringDBType";
// "PostTranslate" there marks a file of text replacements applied to every found text.

constexpr int kMvLanguageCount = 27;

// Indexes of the language table (MvLanguage::LanguageCode, MvLanguage::LanguageName).
namespace MvLanguageIndex {
enum : int {
    English = 0,
    German = 1,
    French = 2,
    Spanish = 3,
    Italian = 4,
    Danish = 5,
    Norwegian = 6,
    Swedish = 7,
    Finnish = 8,
    Japanese = 9,
    Korean = 10,
    Chinese = 11,
    Dutch = 12,
    Russian = 13,
    Greek = 14,
    Portuguese = 15,
    Polish = 16,
    Croatian = 17,
    Thai = 18,
    EnglishUK = 19,
    PortugueseBR = 20,
    ChineseTR = 21,
    Hebrew = 22,
    Czech = 23,
    Bosnian = 24,
    Serbian = 25,
    Test = 26,  // every text shows its key: "-AppName-"
};
}  // namespace MvLanguageIndex

// Character sets of the texts that MvLanguage::GetString returns.
namespace MvTextMode {
enum : int {
    System = 0,    // the user's locale character set; unchanged when that is UTF-8
    UTF8 = 1,      // as stored; what both programs use
    Latin1 = 2,    // MvString::UTF8ToLatin1
    MacRoman = 3,  // MvString::UTF8ToMac
};
}  // namespace MvTextMode

// One loaded string file: its entries, the language it answers in and where it came from.
class MV_EXPORT MvStringDB {
public:
    MvStringDB();

    int GetLanguage() const { return mLanguage; }
    const MvString& GetLanguageCode() const { return mLanguageCode; }
    // The index and its code from the language table.
    void SetLanguage(int index);
    // Empty for text loaded from memory and for the missing-strings file.
    const MvFileSpec& GetFileSpec() const { return mFile; }
    const MvDataBase& GetEntries() const { return mEntries; }

    // Stores the file's name and, when the file exists, reads it; read and parse errors
    // are MvError.
    void LoadFile(const MvFileSpec& file, const MvString& lineEnd);
    // Replaces the entries by the text, its line ends turned into lineEnd first (so texts
    // spanning lines come back with lineEnd), and sets "Type" = "StringDB" in the info.
    // A parse error is MvErr::FormatErr and leaves the entries as they were.
    void SetText(const MvString& text, const MvString& lineEnd);

    // The key's text in this file's language, else its English text, else defaultText.
    // The test language answers "-" key "-" for every key but "Application". With
    // addMissing a key without text is recorded: defaultText as its "eng" text and empty
    // "ger", "fra", "spa", "ita" and "jap" texts.
    MvString Lookup(const MvString& key, const MvString& defaultText, bool addMissing);
    // A value of the "_DBInfo" block; defaultValue when there is none.
    MvString GetInfo(const MvString& key, const MvString& defaultValue) const;

private:
    MvString mLanguageCode;
    int32_t mLanguage;
    MvFileSpec mFile;
    MvDataBase mEntries;
};

// The string database of a program: files loaded oldest first, answered newest first.
// Used from the user-interface thread only.
class MV_EXPORT MvLanguage {
public:
    // An independent database: no files, language 0, text mode 0.
    MvLanguage();
    // Destroying the process-wide database clears it, so that Get makes a new one.
    ~MvLanguage();
    MvLanguage(const MvLanguage&) = delete;
    MvLanguage& operator=(const MvLanguage&) = delete;

    // The process-wide database, created on first use.
    static MvLanguage* Get();
    static void DestroyInstance();

    // Appends the string file name (a bare name is looked for in the program's folder).
    // A missing file is MvErr::FileNotOpen with mustExist and ignored without. A failed load
    // removes what this call appended and keeps the post-translation mark of earlier
    // calls; its error reaches the caller only with mustExist.
    void LoadFile(const MvString& name, bool mustExist);
    // Appends a string file read from text (never a post-translation file); an empty text
    // does nothing. A parse error removes it again and is raised with rethrow.
    void LoadText(const MvString& text, bool rethrow);

    // Left Shift held: English, with Alt as well the test language. Otherwise the newest
    // non-empty "Language" info value of the files, "auto" when there is none.
    void ChooseLanguage();
    // "auto" takes the user's language, "test" and "tst" the test language, otherwise the
    // first index whose code or name is exactly name; English when nothing matches.
    void SetLanguageByName(const MvString& name);
    // The current language of the database and of every file.
    void SetLanguage(int index);
    int GetLanguage() const { return mLanguage; }
    void SetTextMode(int mode) { mTextMode = mode; }
    int GetTextMode() const { return mTextMode; }

    // The text of key: from the newest file that has one (the post-translation file is not
    // searched), post-translated; else defaultText, recorded in the missing-strings file
    // with addMissing. The result is converted by the text mode; a text beginning with
    // "$EMPTY" gives "". An empty key gives "".
    MvString GetString(const MvString& key, const MvString& defaultText, bool addMissing = false);
    // The text in the character set of the text mode.
    MvString ConvertText(const MvString& text) const;

    int GetFileCount() const { return mFiles.GetSize(); }
    const MvStringDB& GetFile(int index) const { return mFiles[index]; }
    // -1 while there is none.
    int GetMissingStringsIndex() const { return mMissingIndex; }
    int GetPostTranslateIndex() const { return mPostIndex; }

    // The language table; an index outside 0 to 26 reads as "eng", "English".
    static const char* LanguageCode(int index);
    static const char* LanguageName(int index);
    // The language of a locale name such as "pt_BR.UTF-8" (language, then region); 0 for
    // locales the table has no language for.
    static int LanguageFromLocaleName(const MvString& locale);
    // The language of Windows language identifiers (primary language in the low 10 bits,
    // sublanguage above): the user's, or the system's when the user's is neutral; -1 for
    // primary languages the table has no language for.
    static int LanguageFromSystemIds(int userLanguageId, int systemLanguageId);

    // Where ChooseLanguage reads the keyboard: MvSystem::IsKeyDown unless replaced (tests
    // replace it); null restores it.
    using KeyStateFunction = bool (*)(int key, int secondKey);
    static void SetKeyStateFunction(KeyStateFunction function);

private:
    // The user's language for "auto".
    static int SystemLanguage();
    // The (text, replacement) pairs of the post-translation file in the current language.
    const std::vector<std::pair<MvString, MvString>>& PostTranslations();
    MvString PostTranslate(const MvString& text);

    int32_t mLanguage = -1;
    int32_t mTextMode = MvTextMode::System;
    MvString mLineEnd;
    MvArray<MvStringDB> mFiles;
    int32_t mMissingIndex = -1;
    int32_t mPostIndex = -1;
    // Built on the first lookup after the language or the post-translation file changed.
    std::vector<std::pair<MvString, MvString>> mPostPairs;
    bool mPostPairsValid = false;
    // The character set of text mode 0, read once.
    mutable MvString mCharset;
    mutable bool mCharsetKnown = false;
};
