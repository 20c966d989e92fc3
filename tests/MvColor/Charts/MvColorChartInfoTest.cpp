/*
 * Checks the helpers that turn an index into a chart label and cut paths and texts to a maximum
 * length. Tables pair inputs with the exact text expected, and loops over many indexes or limits
 * check the general rules, such as the order of labels and the absence of split characters.
 * Lengths and limits count bytes of UTF-8, not characters, so a result may come out shorter than
 * its limit.
 */
#include "MvColor/Charts/MvColorChartInfo.h"

#include <string>

#include "MvTestSupport.h"

namespace {

// Takes the length from the string rather than from the first null byte, so a stray null inside a
// result would make the comparison fail.
std::string Str(const MvString& s) { return std::string(s.c_str(), size_t(s.GetLength())); }

TEST(MvChartIndexLabel, LettersAndNumbers)
{
    struct Case {
        int index;
        int kind;
        const char* format;
        const char* expected;
    };
    // Letters have no zero digit: 26 labels of one letter, then 26 * 26 = 676 of two, so 702 is
    // the first of three. For 77, 77 - 26 = 51 gives 51 / 26 = 1 (B) and 51 % 26 = 25 (Z). Numbers
    // print index + 1, hence "0" for -1, and the kind 7 is treated as a number.
    const Case cases[] = {
        {0, kMvChartLabelLetters, "", "A"},    {25, kMvChartLabelLetters, "", "Z"},
        {26, kMvChartLabelLetters, "", "AA"},  {27, kMvChartLabelLetters, "", "AB"},
        {51, kMvChartLabelLetters, "", "AZ"},  {52, kMvChartLabelLetters, "", "BA"},
        {77, kMvChartLabelLetters, "", "BZ"},  {700, kMvChartLabelLetters, "", "ZY"},
        {701, kMvChartLabelLetters, "", "ZZ"}, {702, kMvChartLabelLetters, "", "AAA"},
        {0, kMvChartLabelNumber, "%02d", "01"}, {9, kMvChartLabelNumber, "%02d", "10"},
        {99, kMvChartLabelNumber, "%02d", "100"}, {4, 7, "%d", "5"},
        {-1, kMvChartLabelNumber, "%d", "0"},  {0, kMvChartLabelNumber, "Row %d", "Row 1"},
    };
    const MvCommaLocale comma;  // the numbers ignore the process locale
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // Starts with text, so a call that appended to the label or left it alone would fail.
        MvString label = "old";
        MvChartIndexLabel(c.index, &label, c.kind, c.format);
        EXPECT_EQ(Str(label), c.expected);
    }
}

TEST(MvChartIndexLabel, LettersRunThroughEveryTwoLetterLabelInOrder)
{
    MvString previous;
    for (int i = 26; i < 702; ++i) {
        MvString label;
        MvChartIndexLabel(i, &label, kMvChartLabelLetters, "");
        // Stops the test here on a wrong length, because the next lines read characters 0 and 1.
        ASSERT_EQ(label.GetLength(), 2) << i;
        // For 700: 700 / 26 - 1 = 25 is Z and 700 % 26 = 24 is Y.
        EXPECT_EQ(label[0], 'A' + (i / 26 - 1)) << i;
        EXPECT_EQ(label[1], 'A' + i % 26) << i;
        // The first label has no predecessor. Strictly rising labels also rule out duplicates.
        if (i > 26) {
            EXPECT_TRUE(previous < label) << i;
        }
        previous = label;
    }
}

TEST(MvChartIndexLabel, MissingOutputOrFormatIsPtrInvalid)
{
    MvString label;
    EXPECT_MV_ERROR(MvChartIndexLabel(0, nullptr, kMvChartLabelLetters, "%d"), MvErr::PtrInvalid);
    // A null format is refused for letters too, although they need no more than an empty one.
    EXPECT_MV_ERROR(MvChartIndexLabel(0, &label, kMvChartLabelLetters, nullptr), MvErr::PtrInvalid);
    EXPECT_MV_ERROR(MvChartIndexLabel(0, &label, kMvChartLabelNumber, nullptr), MvErr::PtrInvalid);
    // Letters have no label below index 0, whereas the number kind accepts -1.
    EXPECT_MV_ERROR(MvChartIndexLabel(-1, &label, kMvChartLabelLetters, ""), MvErr::ArgErr);
}

TEST(MvShortenPath, FoldersGiveWayFromTheMiddle)
{
    struct Case {
        const char* path;
        int maximum;
        const char* expected;
    };
    // The path has 41 bytes. Documents goes first, then Projects, Name and Users: at 30 the result
    // has 26 bytes, though keeping Projects instead of Name would fit exactly. A name that is
    // itself too long keeps (maximum - 3) / 2 bytes at each end, so 12 leaves four and four. Below
    // three bytes there is no room for the dots and the name's first bytes are used.
    const Case cases[] = {
        {"C:/Users/Name/Documents/Projects/file.txt", 41, "C:/Users/Name/Documents/Projects/file.txt"},
        {"C:/Users/Name/Documents/Projects/file.txt", 40, "C:/Users/Name/.../Projects/file.txt"},
        {"C:/Users/Name/Documents/Projects/file.txt", 30, "C:/Users/Name/.../file.txt"},
        {"C:/Users/Name/Documents/Projects/file.txt", 21, "C:/Users/.../file.txt"},
        {"C:/Users/Name/Documents/Projects/file.txt", 15, "C:/.../file.txt"},
        // Not even the first folder fits: the file name alone.
        {"C:/Users/Name/Documents/Projects/file.txt", 14, "file.txt"},
        {"/home/a/very-long-file-name.txt", 12, "very....txt"},  // the name cut at both ends
        {"abcdefghijklmnop", 10, "abc...nop"},   // no '/': three bytes at each end
        {"abcdefghijklmnop", 4, "..."},
        {"abcdefghijklmnop", 2, "ab"},
        {"abcdefghijklmnop", 0, ""},
        {"short", 5, "short"},
        {"", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.path << " " << c.maximum);
        const MvString result = MvShortenPath(c.path, c.maximum);
        EXPECT_EQ(Str(result), c.expected);
        EXPECT_LE(result.GetLength(), std::max(c.maximum, 0));
    }
}

TEST(MvShortenPath, CutsKeepWholeCharacters)
{
    // "Übersicht-Änderungen.txt": Ü and Ä are two bytes each.
    const MvString name = "\xC3\x9C" "bersicht-\xC3\x84nderungen.txt";
    // Starts at 3, the smallest limit that holds the dots, and ends one byte short of the whole
    // name, so every pass has to cut.
    for (int maximum = 3; maximum < name.GetLength(); ++maximum) {
        SCOPED_TRACE(maximum);
        const MvString result = MvShortenPath(name, maximum);
        EXPECT_EQ(result.CountInvalidUTF8(), 0);
        EXPECT_LE(result.GetLength(), maximum);
    }
    // (10 - 3) / 2 = 3 bytes for each end: Ü and b in front, txt behind.
    EXPECT_EQ(Str(MvShortenPath(name, 10)), "\xC3\x9C" "b...txt");
    EXPECT_EQ(Str(MvShortenPath(name, 6)), "...t");  // one byte would split the Ü
}

TEST(MvAbbreviate, TheThreeWaysToCut)
{
    struct Case {
        const char* text;
        int maximum;
        int flags;
        const char* expected;
    };
    // The dots count towards the limit: 10 leaves seven bytes for one end, or three for each of
    // two, which makes nine in all. Below three the dots themselves are cut, unlike in
    // MvShortenPath, and a negative limit acts like 0.
    const Case cases[] = {
        {"abcdefghijklmnop", 10, 0, "abcdefg..."},
        {"abcdefghijklmnop", 10, kMvAbbreviateKeepEnd, "...jklmnop"},
        {"abcdefghijklmnop", 10, kMvAbbreviateKeepEnds, "abc...nop"},
        {"abcdefghijklmnop", 11, kMvAbbreviateKeepEnds, "abcd...mnop"},
        {"abcdefghijklmnop", 16, 0, "abcdefghijklmnop"},
        {"abcdefghijklmnop", 2, 0, ".."},
        {"abcdefghijklmnop", 3, kMvAbbreviateKeepEnd, "..."},
        {"abcdefghijklmnop", 0, 0, ""},
        {"abcdefghijklmnop", -5, 0, ""},
        {"abc", 2, kMvAbbreviateKeepEnds, ".."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.maximum << " " << c.flags);
        EXPECT_EQ(Str(MvAbbreviate(c.text, c.maximum, c.flags)), c.expected);
    }
}

TEST(MvAbbreviate, NoCharacterIsCutInHalf)
{
    // "Größe – Farbe": ö and ß two bytes, the dash three.
    const MvString text = "Gr\xC3\xB6\xC3\x9F" "e \xE2\x80\x93 Farbe";
    struct Case {
        int maximum;
        int flags;
        const char* expected;
    };
    const Case cases[] = {
        {6, 0, "Gr..."},                          // the first three bytes would split the ö
        {7, 0, "Gr\xC3\xB6..."},
        {8, kMvAbbreviateKeepEnd, "...Farbe"},
        {11, kMvAbbreviateKeepEnd, "... Farbe"},  // the last eight bytes start inside the dash
        {12, kMvAbbreviateKeepEnd, "...\xE2\x80\x93 Farbe"},
        {11, kMvAbbreviateKeepEnds, "Gr\xC3\xB6...arbe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.maximum << " " << c.flags);
        EXPECT_EQ(Str(MvAbbreviate(text, c.maximum, c.flags)), c.expected);
    }
    // Runs up to the full length, where nothing needs cutting, and down to 1, where not even the
    // dots fit.
    for (int flags : {0, kMvAbbreviateKeepEnd, kMvAbbreviateKeepEnds})
        for (int maximum = 1; maximum <= text.GetLength(); ++maximum) {
            SCOPED_TRACE(testing::Message() << maximum << " " << flags);
            const MvString result = MvAbbreviate(text, maximum, flags);
            EXPECT_EQ(result.CountInvalidUTF8(), 0);
            EXPECT_LE(result.GetLength(), maximum);
        }
}

TEST(MvAbbreviate, InvalidTextIsCutToItsValidPartsInLinearTime)
{
    // Latin-1 bytes are no UTF-8: the head stops before the first of them, the tail after
    // the last.
    EXPECT_EQ(Str(MvAbbreviate("ab\xE4x\xF6yz-end", 9, 0)), "ab...");
    // The last six bytes, yz-end, begin right after the second stray byte, so all of them stay.
    EXPECT_EQ(Str(MvAbbreviate("ab\xE4x\xF6yz-end", 9, kMvAbbreviateKeepEnd)), "...yz-end");
    // Of the last 999,997 bytes four are valid. A cut that searched the rest again for each stray
    // byte would take some 10^12 steps, so quadratic work would show as a test that hardly ends.
    const std::string big = MvRepeatText("\xE4", 2000000) + "tail";
    const MvString result = MvAbbreviate(MvString(big.c_str()), 1000000, kMvAbbreviateKeepEnd);
    EXPECT_EQ(Str(result), "...tail");
}

}  // namespace
