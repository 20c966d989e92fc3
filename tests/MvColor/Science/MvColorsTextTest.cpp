/*
 * Checks the text side of MvColors: finding a colour type in a piece of text, and naming single
 * channels as data fields. ParseColorType tries its rules in a fixed order, and the first that
 * succeeds decides, so many rows exist to show which rule wins. Type names and parsing are also
 * checked against each other by a round trip. The flags matter in both directions, since they
 * change the names that are searched and built.
 */
#include <string>

#include "MvColor/Science/MvColors.h"
#include "MvTestSupport.h"

namespace {

int Code(const char* s) { return MV_FOURCC(s[0], s[1], s[2], s[3]); }

std::string S(const MvString& text) { return std::string(text.c_str(), size_t(text.GetLength())); }

}  // namespace

TEST(MvColorsText, ParseColorTypeRules)
{
    struct Row {
        // A std::string and not a plain pointer, because one row holds a zero byte inside the
        // text.
        std::string text;
        int flags;
        int expected;
    };
    // Rule 4 turns the number before "CLR" into a device type: 12 gives the digit C, and 40 = 1 *
    // 36 + 4 gives "mc14". The order of the names matters too, since with the count flag "ACLR"
    // and "nm0A" share the name "10CLR" and the earlier one is taken.
    const Row rows[] = {
        // Rule 1: a four-character text that is its own name.
        {"DLab", 0, Code("DLab")},
        {"CMYK", 0, Code("CMYK")},
        {"Wxyz", 0, Code("Wxyz")},  // not a type, still its own code
        {"refl", 0, 0},             // its name is "Remission"; nothing else matches
        {"Lab ", 0, Code("Lab ")},  // not by rule 1 (name "Lab"), by rule 3
        // Rule 2: whole names, case ignored, first in the list.
        {"Remission", 0, Code("refl")},
        {"lab", 0, Code("Lab ")},
        {"lch-UV", 0, Code("LChu")},
        {"CIESpace", 0, Code("CIE ")},
        {"normspace", 0, MV_FOURCC('n', 'm', 0, 0)},
        {"CMYK-Density", 0, Code("DENS")},
        {"XYZ-Norm", 0, Code("XYZN")},
        {"10CLR", kMvColorNameByCount, Code("ACLR")},  // "ACLR" precedes "nm0A"
        // Rule 3: a name standing as a word inside the text.
        {"LCh-uv 50 20 30", 0, Code("LChu")},  // "LCh" is found first but followed by "-"
        {"Lab 50 0 0", 0, Code("Lab ")},
        {"values\tEmission\n", 0, Code("emis")},
        {"Lcsh 1 2 3", 0, Code("Lcsh")},
        {"XLab 1", 0, 0},  // not delimited
        {std::string("x\0Lab", 5), 0, Code("Lab ")},
        // Rule 4: channel counts before "CLR".
        {"12CLR", 0, Code("CCLR")},
        {"3CLR ink", 0, Code("3CLR")},  // rule 3 already
        {"4CLRs", 0, Code("4CLR")},
        {"40CLR", 0, Code("mc14")},
        {"BCLR", kMvColorNameByCount, Code("BCLR")},  // its name is "11CLR" now
        {"0CLR", 0, Code("0CLR")},  // rule 1 takes any four characters
        {"0CLRx", 0, 0},
        {"CLR", 0, 0},
        {"-3CLR", 0, 0},
        {"12clr", 0, 0},  // case matters here
        {"", 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // The length is passed along, so the text after an embedded zero byte is searched as well.
        EXPECT_EQ(MvColors::ParseColorType(MvString(row.text.data(), int(row.text.size())), row.flags),
                  row.expected);
    }
    // A count above 28520 is an error and not a failed search, so it raises DimMismatch where
    // unmatched text gives 0.
    EXPECT_MV_ERROR(MvColors::ParseColorType("28521CLR"), MvErr::DimMismatch);
    EXPECT_EQ(MvColors::ParseColorType("28520CLR"), MvColors::DeviceColorType(28520));
}

TEST(MvColorsText, EveryListedNameParsesBack)
{
    const char* types[] = {"CIE ", "DCS ", "OTHR", "refl", "emis", "tran", "kelv", "LabX", "XYZ ", "Lab ",
        "Luv ", "Yxy ", "RGB ", "GRAY", "HSV ", "HLS ", "CMYK", "CMY ", "1CLR", "5CLR", "FCLR", "LCh ",
        "LChu", "JCh ", "Jab ", "Yuv ", "OLab", "IPT ", "BLab", "nm01", "nm0F", "DENS", "XYZN", "Lcs ",
        "Lcsh", "dens"};
    for (const char* type : types) {
        SCOPED_TRACE(type);
        // Catches two listed types sharing a name, and a short name such as "LCh" being taken for
        // a longer one such as "LCh-uv".
        EXPECT_EQ(MvColors::ParseColorType(MvColors::GetColorTypeName(Code(type))), Code(type));
    }
}

TEST(MvColorsText, FieldNames)
{
    constexpr int kNames = kMvFieldChannelNames;
    struct Row {
        const char* type;
        int channel;
        int flags;
        const char* expected;
    };
    // Without the channel name flag, a field is the type name, an underscore and a channel mark.
    // For many types the mark is the character at the channel's place in the name: "nm03" gives m
    // for channel 1 and "Yu'v'" an apostrophe for channel 2. Where the name is too short, as in
    // "nm05" with channel 4, the channel number counted from 1 stands in. Spectra use the
    // wavelength 380 + 10 * channel, so channel 35 is 730. A channel outside a fixed count gives
    // an empty name.
    const Row rows[] = {
        {"RGB ", 1, kNames | kMvFieldShortNames, "G"},
        {"RGB ", 2, kNames, "Blue"},
        {"RGB ", 0, 0, "RGB_R"},
        {"CMYK", 3, kNames, "Black"},
        {"CMYK", 0, kNames | kMvFieldShortNames, "C"},
        {"CMY ", 2, kNames, "Yellow"},
        {"CMYK", 7, kNames, ""},
        {"CMYK", -1, 0, ""},
        {"Lab ", 1, kNames, "a"},
        {"Lab ", 2, kNames | kMvFieldUpperCIE, "B"},
        {"DLab", 0, kNames, "L"},
        {"DLab", 1, 0, "Lab_a"},
        {"LCh ", 2, kNames, "h"},
        {"LCh ", 2, kNames | kMvFieldUpperCIE, "H"},
        {"GRAY", 0, kNames, "Gray"},
        {"GRAY", 0, 0, "GRAY"},
        {"XYZ ", 1, kNames, "Y"},
        {"XYZ ", 2, 0, "XYZ_Z"},
        {"5CLR", 0, kNames, "MCH_1"},
        {"5CLR", 0, kNames | kMvFieldCountFromZero, "MCH_0"},
        {"5CLR", 3, 0, "5CLR_4"},
        {"3CLR", 1, 0, "3CLR_2"},
        {"ACLR", 2, kMvColorNameByCount, "10CLR_3"},
        {"refl", 0, kNames, "SPECTRAL_NM_380"},
        {"refl", 35, 0, "SPECTRAL_NM_730"},
        {"refl", 36, 0, ""},
        {"emis", 1, 0, "E_390"},
        {"tran", 2, 0, "T_400"},
        {"dens", 3, 0, "Density_410"},
        {"varr", 0, 0, "SPECTRAL_ID_1"},
        {"varr", 99, 0, "SPECTRAL_ID_100"},  // whatever the channel
        {"Lab ", 1, 0, "Lab_a"},
        {"LChu", 1, 0, "LCh-uv_C"},
        {"DENS", 2, 0, "CMYK-Density_Y"},
        {"kelv", 0, 0, "Kelvin"},
        {"Yuv ", 2, 0, "Yu'v'_'"},
        {"LabX", 3, 0, "LabX_X"},
        {"nm03", 1, 0, "nm03_m"},
        {"nm05", 4, 0, "nm05_5"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.type << " " << row.channel << " " << row.flags);
        EXPECT_EQ(S(MvColors::GetFieldName(Code(row.type), row.channel, row.flags)), row.expected);
    }
}
