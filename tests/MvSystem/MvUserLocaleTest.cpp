/*
 * Checks how the user's locale name and character set follow from environment variables, and how
 * UTF-8 text is converted into a named character set. The two locale tests change variables inside
 * an MvEnvScope and ask again after each change, so a later expectation builds on what earlier
 * lines have set. The conversion test runs a table of texts and then two wider encodings on their
 * own.
 */
#include "MvSystem/MvUserLocale.h"

#include <cstdlib>
#include <string>

#include "MvTestSupport.h"

namespace {

// Copies by length and not up to the first zero byte, since the UTF-16 result below holds zero
// bytes inside the text.
std::string Str(const MvString& s) { return std::string(s.c_str(), size_t(s.GetLength())); }

TEST(MvUserLocale, NameFromLcAllLcMessagesLang)
{
    const MvEnvScope env({"LC_ALL", "LC_MESSAGES", "LANG"});
    EXPECT_EQ(Str(GetUserLocaleName()), "");
    setenv("LANG", "fr_FR.UTF-8", 1);
    EXPECT_EQ(Str(GetUserLocaleName()), "fr_FR.UTF-8");
    setenv("LC_MESSAGES", "sv_SE", 1);
    EXPECT_EQ(Str(GetUserLocaleName()), "sv_SE");
    // An empty LC_ALL counts as not set, so the lookup goes on to LC_MESSAGES.
    setenv("LC_ALL", "", 1);
    EXPECT_EQ(Str(GetUserLocaleName()), "sv_SE");
    setenv("LC_ALL", "ja_JP.UTF-8", 1);
    EXPECT_EQ(Str(GetUserLocaleName()), "ja_JP.UTF-8");
}

TEST(MvUserLocale, CharsetOfTheEnvironmentsLocale)
{
    const MvEnvScope env({"LC_ALL", "LC_CTYPE", "LANG"});
    setenv("LC_ALL", "C.UTF-8", 1);
    EXPECT_EQ(Str(GetUserCharset()), "UTF-8");
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(Str(GetUserCharset()), "ANSI_X3.4-1968");
    // The character set comes from a locale the system can load, not from the suffix of its name:
    // an unknown locale gives an empty result.
    setenv("LC_ALL", "xx_NOWHERE.ISO-8859-1", 1);
    EXPECT_EQ(Str(GetUserCharset()), "");
}

TEST(MvUserLocale, ConvertIntoACharacterSet)
{
    struct Case {
        const char* charset;
        const char* text;
        bool ok;
        const char* expected;
    };
    const Case cases[] = {
        {"ISO-8859-1", "Gr\xC3\xBC\xC3\x9F" "e", true, "Gr\xFC\xDF" "e"},  // one byte per umlaut
        {"ISO-8859-1", "5 \xE2\x82\xAC", true, "5 ?"},                       // no euro sign in Latin-1
        {"ISO-8859-15", "5 \xE2\x82\xAC", true, "5 \xA4"},
        {"CP1252", "\xE2\x80\x93 \xC3\xA9", true, "\x96 \xE9"},
        {"ISO-8859-1", "", true, ""},
        {"ISO-8859-1", "bad \xC3", false, "unchanged"},
        {"ISO-8859-1", "bad \x80", false, "unchanged"},
        {"NO-SUCH-CHARSET", "abc", false, "unchanged"},
        {"", "abc", false, "unchanged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.charset << " " << c.text);
        // Preset so that a failed conversion can be seen to leave the output alone.
        MvString out = "unchanged";
        EXPECT_EQ(ConvertUTF8ToCharset(c.text, c.charset, out), c.ok);
        EXPECT_EQ(Str(out), c.expected);
    }
    MvString wide;
    ASSERT_TRUE(ConvertUTF8ToCharset("A\xC3\xA9", "UTF-16LE", wide));
    EXPECT_EQ(Str(wide), std::string("A\0\xE9\0", 4));
    // Texts longer than the first buffer guess.
    const std::string long3 = MvRepeatText("\xE2\x82\xAC", 5000);
    MvString utf16;
    // The 15000 input bytes grow to 20004 output bytes.
    ASSERT_TRUE(ConvertUTF8ToCharset(long3.c_str(), "UTF-32", utf16));
    EXPECT_EQ(utf16.GetLength(), 4 * 5000 + 4);  // with a byte-order mark
}

}  // namespace
