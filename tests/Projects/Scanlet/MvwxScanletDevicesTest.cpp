// Simulated device names against the string database, and the colour-space icons by the
// control accessor's names.
#include "MvwxScanletDevices.h"

#include <string>

#include <gtest/gtest.h>
#include <wx/image.h>

#include "MvLanguage/MvLanguage.h"
#include "MvwxClasses/Foundation/MvwxBase.h"

namespace {

// The process-wide string database, empty at the start and at the end of a test.
class ScanletDeviceNamesTest : public ::testing::Test {
protected:
    void SetUp() override { MvLanguage::DestroyInstance(); }
    void TearDown() override { MvLanguage::DestroyInstance(); }

    // Builds a small string file in memory, with a language block and one entry, and loads it. The
    // translated text is stored under "eng", so selecting language 0 is enough to make lookups of
    // the key return it.
    static void Translate(const char* key, const char* text)
    {
        const std::string file = "_DBInfo =\n{\n\tLanguage = eng\n}\n\"" + std::string(key) + "\" =\n{\n\teng = \""
            + text + "\"\n}\n";
        MvLanguage::Get()->LoadText(MvString(file.c_str()), true);
        MvLanguage::Get()->SetLanguage(0);
    }
};

// These names serve both as lookup keys and as expected device names, which agree as long as the
// database holds no translation.
const char* const kSimulated[] = {"Simulon", "Simulon (spectral)", "Simulon (printer)", "Simulon (manual)",
    "Simulon (gamma)", "Simulon (lumimeter+gamma+1Cdm2)", "File Device", "Profile Device",
    "Profile Device (gamma)"};

TEST_F(ScanletDeviceNamesTest, EnglishNamesWithoutStringFiles)
{
    for (const char* name : kSimulated)
        EXPECT_TRUE(IsSimulatedDeviceName(name)) << name;
    // Near misses in case, blanks and a trailing tab: the comparison has to be exact, without
    // trimming or case folding.
    for (const char* name : {"", "simulon", "SIMULON", "Simulon ", " Simulon", "Simulon (Spectral)", "File device",
             "Profile Device (gamma) ", "Stripola", "Simulon\t"})
        EXPECT_FALSE(IsSimulatedDeviceName(name)) << "[" << name << "]";
    // The keys are recorded as missing, with themselves as the English text.
    MvLanguage* strings = MvLanguage::Get();
    // The lookups above have to run first, since they create the file of missing strings. The
    // index is checked before GetFile uses it.
    ASSERT_GE(strings->GetMissingStringsIndex(), 0);
    const MvStringDB& missing = strings->GetFile(strings->GetMissingStringsIndex());
    for (const char* key : kSimulated)
        EXPECT_TRUE(missing.GetEntries().Exists(MvString(key) + "/eng")) << key;
}

// The name is compared with the translated text, so after the translation "File Device" itself no
// longer counts as simulated.
TEST_F(ScanletDeviceNamesTest, OnlyTheTranslatedTextCounts)
{
    Translate("File Device", "Dateigerät");
    EXPECT_TRUE(IsSimulatedDeviceName("Dateigerät"));
    EXPECT_FALSE(IsSimulatedDeviceName("File Device"));
    EXPECT_FALSE(IsSimulatedDeviceName("dateigerät"));
    EXPECT_FALSE(IsSimulatedDeviceName("DATEIGERÄT"));
    // Untranslated keys keep their English text.
    EXPECT_TRUE(IsSimulatedDeviceName("Simulon"));
    EXPECT_TRUE(IsSimulatedDeviceName("Profile Device"));
}

// For nCLR names the index is 4 + n up to 8 and 12 + n from 9 on: 8CLR gives 12, 9CLR gives 21.
// Letters count as hexadecimal digits, so ACLR equals 10CLR with 22 and FCLR equals 15CLR with 27.
TEST(ScanletColorSpaceIcons, AccessorNamesFindTheirIcons)
{
    struct Case {
        const char* name;
        unsigned index;
    } cases[] = {
        {"GRAY", 2}, {"RGB", 3}, {"sRGB IEC61966", 3}, {"CMYK", 4}, {"1CLR", 5}, {"8CLR", 12}, {"9CLR", 21},
        {"10CLR", 22}, {"ACLR", 22}, {"FCLR", 27}, {"15CLR", 27}, {"Lab", 13}, {"CIE Lab", 13}, {"CMY", 28},
        {"CMY ", 28},
        // The order of the tests decides names that would fit two.
        {"RGB Lab", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MvwxColorSpacePicture(c.name), int(c.index));
        const wxBitmap icon = GetColorSpaceIcon(c.index);
        ASSERT_TRUE(icon.IsOk());
        EXPECT_EQ(icon.GetSize(), wxSize(16, 16));
        EXPECT_TRUE(icon.ConvertToImage().HasAlpha());
    }
    // Matching respects case, and the channel count must lie within 1 to 15. A trailing blank is
    // accepted after CMY but not after CMYK. Unmatched names give 0.
    for (const char* name : {"gray", "XYZ", "cmyk", "0CLR", "GCLR", "16CLR", "LAB", "CMYK "})
        EXPECT_EQ(MvwxColorSpacePicture(name), 0) << name;
}

TEST(ScanletColorSpaceIcons, IndexesOutsideTheTableGiveTheNullBitmap)
{
    // Covers the indexes below the first icon, the gap from 14 to 20 between the two runs of
    // icons, and values past the last one, 28.
    for (unsigned index : {0u, 1u, 14u, 15u, 16u, 17u, 18u, 19u, 20u, 29u, 1000u})
        EXPECT_FALSE(GetColorSpaceIcon(index).IsOk()) << index;
}

}  // namespace
