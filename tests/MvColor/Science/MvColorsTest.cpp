/*
 * Checks how MvColors describes a colour type from its four-character code: class, channel count,
 * name, channel bounds and scale, and the questions asked about pairs of types. It also goes the
 * other way, from a channel count to a code, and makes sure that the two directions agree. The
 * type table is the reference for the rest, and the code families with the count in their last two
 * bytes get a test of their own because their digits follow two different schemes. One further
 * test calls GetHostByteOrder from several threads at once.
 */
#include "MvColor/Science/MvColors.h"

#include <bit>
#include <string>
#include <thread>
#include <vector>

#include "MvTestSupport.h"

namespace {

// Reads by index and not up to a terminator, so a literal such as "\0\0\0\0" works and gives the
// code 0.
int Code(const char* s) { return MV_FOURCC(s[0], s[1], s[2], s[3]); }

// Copies by length, so a zero byte inside a name would show up in the comparison and not cut it
// short.
std::string S(const MvString& text) { return std::string(text.c_str(), size_t(text.GetLength())); }

// The bare family codes, with both count bytes zero. ChannelCountCode takes one of them as the
// base for the count digits.
constexpr int kNorm = MV_FOURCC('n', 'm', 0, 0);
constexpr int kMc = MV_FOURCC('m', 'c', 0, 0);

// The code's low two bytes as a pair, for comparing made codes.
int Low(int code, int shift) { return int((uint32_t(code) >> shift) & 0xFF); }

}  // namespace

TEST(MvColors, HostByteOrderMatchesTheMachine)
{
    const int32_t expected = std::endian::native == std::endian::little ? kMvLittleEndian : kMvBigEndian;
    // Sized before the threads start, so each thread writes its own element and nothing moves
    // meanwhile. The -1 would reveal a slot that was never written.
    std::vector<int32_t> seen(4, -1);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = GetHostByteOrder(); });
    // All threads must be joined before the results are read.
    for (std::thread& t : threads)
        t.join();
    for (int32_t order : seen)
        EXPECT_EQ(order, expected);
    EXPECT_EQ(GetHostByteOrder(), expected);
}

TEST(MvColors, TypeTableRows)
{
    struct Row {
        int code;
        const char* colorClass;
        int dim;
        const char* name;
        std::vector<double> min;  // per channel (the last repeats)
        std::vector<double> max;
        double scale;
    };
    // The table mixes fixed codes with computed ones: the "CLR" types count from 1 to F in their
    // first character, while "mc" and "nm" codes carry two digits in base 36, so "0G" is 16. Class
    // codes and unknown codes have 0 channels and the bounds 0 to 100. An unknown code has class 0
    // and is named by its own characters.
    const std::vector<Row> rows = {
        {Code("XYZ "), "CIE ", 3, "XYZ", {0}, {200}, 200},
        {Code("XYZN"), "CIE ", 3, "XYZ-Norm", {0}, {1}, 1},
        {Code("Yxy "), "CIE ", 3, "Yxy", {0, 0, 0}, {200, 1, 1}, 200},
        {Code("Yuv "), "CIE ", 3, "Yu'v'", {0, 0, 0}, {200, 1, 1}, 200},
        {Code("Lab "), "CIE ", 3, "Lab", {0, -128, -128}, {100, 128, 128}, 256},
        {Code("LabX"), "CIE ", 4, "LabX", {0, -128, -128, 0}, {100, 128, 128, 100}, 256},
        {Code("LCh "), "CIE ", 3, "LCh", {0, 0, 0}, {100, 255, 360}, 360},
        {Code("Luv "), "CIE ", 3, "Luv", {0, -128, -128}, {100, 128, 128}, 256},
        {Code("LChu"), "CIE ", 3, "LCh-uv", {0, 0, 0}, {100, 255, 360}, 360},
        {Code("Jab "), "CIE ", 3, "Jab", {0, -128, -128}, {100, 128, 128}, 256},
        {Code("JCh "), "CIE ", 3, "JCh", {0, 0, 0}, {100, 255, 360}, 360},
        {Code("IPT "), "CIE ", 3, "IPT", {0, -128, -128}, {100, 128, 128}, 256},
        {Code("OLab"), "CIE ", 3, "OLab", {0, -128, -128}, {100, 128, 128}, 256},
        {Code("BLab"), "CIE ", 3, "BLab", {0, -128, -128}, {100, 128, 128}, 256},
        {Code("Lcs "), "CIE ", 3, "Lcs", {0, -150, -150}, {100, 150, 150}, 256},
        {Code("Lcsh"), "CIE ", 3, "Lcsh", {0, 0, 0}, {100, 255, 360}, 360},
        {Code("refl"), "CIE ", 36, "Remission", {0}, {2}, 2},
        {Code("tran"), "CIE ", 36, "Transmission", {0}, {2}, 2},
        {Code("emis"), "CIE ", 36, "Emission", {0}, {2000}, 2000},
        {Code("dens"), "CIE ", 36, "Density", {0}, {10}, 10},
        {Code("varr"), "CIE ", 0, "VariableSpectrum", {0}, {2000}, 2000},
        {Code("kelv"), "CIE ", 1, "Kelvin", {1000}, {30000}, 30000},
        {Code("RGB "), "DCS ", 3, "RGB", {0}, {255}, 255},
        {Code("HSV "), "DCS ", 3, "HSV", {0, 0, 0}, {360, 100, 100}, 360},
        {Code("HLS "), "DCS ", 3, "HLS", {0, 0, 0}, {360, 100, 100}, 360},
        {Code("CMY "), "DCS ", 3, "CMY", {0}, {100}, 100},
        {Code("CMYK"), "DCS ", 4, "CMYK", {0}, {100}, 100},
        {Code("GRAY"), "DCS ", 1, "GRAY", {0}, {100}, 100},
        {Code("DLab"), "DCS ", 3, "DLab", {0, -128, -128}, {100, 128, 128}, 256},
        {Code("1CLR"), "DCS ", 1, "1CLR", {0}, {100}, 100},
        {Code("9CLR"), "DCS ", 9, "9CLR", {0}, {100}, 100},
        {Code("ACLR"), "DCS ", 10, "ACLR", {0}, {100}, 100},
        {Code("FCLR"), "DCS ", 15, "FCLR", {0}, {100}, 100},
        {Code("mc0G"), "DCS ", 16, "mc0G", {0}, {100}, 100},
        {Code("DENS"), "OTHR", 4, "CMYK-Density", {0}, {10}, 10},
        {Code("nm01"), "nm\0\0", 1, "nm01", {0}, {1}, 1},
        {Code("nm0F"), "nm\0\0", 15, "nm0F", {0}, {1}, 1},
        {Code("nm0G"), "nm\0\0", 16, "nm0G", {0}, {1}, 1},
        {Code("CIE "), "CIE ", 0, "CIESpace", {0}, {100}, 100},
        {Code("DCS "), "DCS ", 0, "DevSpace", {0}, {100}, 100},
        {Code("OTHR"), "OTHR", 0, "OtherSpace", {0}, {100}, 100},
        {0, "\0\0\0\0", 0, "NoSpace", {0}, {100}, 100},
        {Code("Zzzz"), "\0\0\0\0", 0, "Zzzz", {0}, {100}, 100},  // unknown
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(MvColors::GetColorClass(row.code), Code(row.colorClass));
        EXPECT_EQ(MvColors::GetDimension(row.code), row.dim);
        EXPECT_EQ(S(MvColors::GetColorTypeName(row.code)), row.name);
        EXPECT_EQ(MvColors::GetChannelScale(row.code), row.scale);
        // Runs past the last channel of most types on purpose: the bound of the last listed
        // channel repeats. For "Yxy " channels 3 and 4 must still give the maximum 1, as channel 2
        // does.
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            const size_t k = std::min(size_t(i), row.min.size() - 1);
            EXPECT_EQ(MvColors::GetChannelMin(row.code, i), row.min[k]);
            EXPECT_EQ(MvColors::GetChannelMax(row.code, i), row.max[std::min(size_t(i), row.max.size() - 1)]);
        }
        const MvVector min = MvColors::ChannelMinVector(row.code);
        const MvVector max = MvColors::ChannelMaxVector(row.code);
        // Stops the test on a wrong size, since the loop below indexes both vectors up to the
        // listed count. Types with 0 channels must give empty vectors.
        ASSERT_EQ(min.GetDim(), row.dim);
        ASSERT_EQ(max.GetDim(), row.dim);
        EXPECT_EQ(min.GetColorType(), row.code);
        for (int i = 0; i < row.dim; ++i) {
            EXPECT_EQ(min[i], MvColors::GetChannelMin(row.code, i));
            EXPECT_EQ(max[i], MvColors::GetChannelMax(row.code, i));
        }
    }
    // The bare normalised class has a class and a name but no channel count.
    EXPECT_EQ(MvColors::GetColorClass(kNorm), kNorm);
    EXPECT_EQ(S(MvColors::GetColorTypeName(kNorm)), "NormSpace");
    // Two zero bytes are no count digits, so this raises an error, where the class code "CIE " and
    // the code 0 simply have dimension 0.
    EXPECT_MV_ERROR(MvColors::GetDimension(kNorm), MvErr::DimMismatch);
}

TEST(MvColors, Predicates)
{
    const int lab = Code("Lab ");
    const int xyz = Code("XYZ ");
    const int cie = Code("CIE ");
    const int dcs = Code("DCS ");
    const int unknownA = Code("Zzzz");
    const int unknownB = Code("Qqqq");
    EXPECT_TRUE(MvColors::IsCIEColorType(Code("kelv")));
    EXPECT_FALSE(MvColors::IsCIEColorType(Code("DLab")));
    EXPECT_TRUE(MvColors::IsDeviceColorType(Code("DLab")));
    EXPECT_TRUE(MvColors::IsDeviceColorType(Code("mcZZ")));
    EXPECT_TRUE(MvColors::IsKnownColorType(Code("nm03")));
    EXPECT_FALSE(MvColors::IsKnownColorType(unknownA));
    EXPECT_FALSE(MvColors::IsKnownColorType(0));
    // The first character counts from 1 to F, so the neighbours on both sides, 0 and G, are
    // unknown types.
    EXPECT_FALSE(MvColors::IsKnownColorType(Code("0CLR")));
    EXPECT_FALSE(MvColors::IsKnownColorType(Code("GCLR")));

    for (int c : {cie, dcs, Code("OTHR"), kNorm})
        EXPECT_TRUE(MvColors::IsColorClass(c));
    EXPECT_FALSE(MvColors::IsColorClass(lab));
    EXPECT_FALSE(MvColors::IsColorClass(Code("nm01")));

    EXPECT_TRUE(MvColors::IsSameColorClass(lab, Code("refl")));
    // Two unknown types both have class 0 and so count as the same class, although the filter test
    // below must not match them.
    EXPECT_TRUE(MvColors::IsSameColorClass(unknownA, unknownB));
    EXPECT_FALSE(MvColors::IsSameColorClass(lab, Code("RGB ")));
    // Type 0 goes with a device type here, although their classes differ.
    EXPECT_TRUE(MvColors::IsCompatibleColorClass(0, Code("RGB ")));
    EXPECT_TRUE(MvColors::IsCompatibleColorClass(Code("CMYK"), Code("RGB ")));
    EXPECT_FALSE(MvColors::IsCompatibleColorClass(lab, Code("RGB ")));

    struct Filter {
        int a, b;
        bool matches;
    };
    // A class code matches the types of its class, whichever side it stands on, and 0 matches
    // whatever it is paired with here. Two different types of one class do not match, nor do two
    // different classes.
    const Filter filters[] = {
        {cie, lab, true}, {lab, cie, true}, {lab, lab, true}, {0, lab, true}, {lab, 0, true},
        {lab, xyz, false}, {cie, dcs, false}, {dcs, lab, false}, {kNorm, Code("nm04"), true},
        {cie, cie, true}, {unknownA, unknownB, false},
    };
    for (const Filter& f : filters) {
        SCOPED_TRACE(testing::Message() << std::hex << f.a << " " << f.b);
        EXPECT_EQ(MvColors::MatchesColorTypeFilter(f.a, f.b), f.matches);
    }

    // Ink types are the same when their channel counts agree, so "3CLR" equals "CMY ". RGB also
    // has three channels but is no ink and stays apart. Two CIE types count as the same even with
    // different channel counts, as Lab with 3 and "refl" with 36.
    EXPECT_TRUE(MvColors::IsSameColorType(Code("3CLR"), Code("CMY ")));
    EXPECT_TRUE(MvColors::IsSameColorType(Code("CMYK"), Code("4CLR")));
    EXPECT_TRUE(MvColors::IsSameColorType(Code("GRAY"), Code("1CLR")));
    EXPECT_TRUE(MvColors::IsSameColorType(lab, Code("refl")));
    EXPECT_FALSE(MvColors::IsSameColorType(Code("RGB "), Code("CMY ")));
    EXPECT_FALSE(MvColors::IsSameColorType(Code("2CLR"), Code("CMY ")));

    for (const char* ink : {"CMY ", "CMYK", "GRAY", "1CLR", "FCLR", "mc0G"})
        EXPECT_TRUE(MvColors::IsInkColorType(Code(ink))) << ink;
    EXPECT_FALSE(MvColors::IsInkColorType(Code("RGB ")));
    EXPECT_FALSE(MvColors::IsNColorType(Code("CMYK")));
    EXPECT_TRUE(MvColors::IsNColorType(kMc));  // the whole range, decodable or not
    EXPECT_TRUE(MvColors::IsNormColorType(kNorm));
    // The family test looks at the first two characters, so the highest possible count bytes still
    // belong to it.
    EXPECT_TRUE(MvColors::IsNormColorType(Code("nm\xFF\xFF")));
    EXPECT_FALSE(MvColors::IsNormColorType(Code("nn01")));
    for (const char* s : {"dens", "emis", "refl", "tran", "varr"}) {
        EXPECT_TRUE(MvColors::IsSpectralColorType(Code(s))) << s;
        EXPECT_TRUE(MvColors::IsSpectralOrDensityType(Code(s))) << s;
    }
    // Case separates two types here: "dens" is a spectrum of 36 channels, "DENS" holds four ink
    // densities. The second is accepted by the wider test alone.
    EXPECT_FALSE(MvColors::IsSpectralColorType(Code("DENS")));
    EXPECT_TRUE(MvColors::IsSpectralOrDensityType(Code("DENS")));
    EXPECT_FALSE(MvColors::IsSpectralOrDensityType(Code("kelv")));
}

TEST(MvColors, TypesFromChannelCounts)
{
    struct Row {
        int n;
        const char* device;
        const char* nColor;
        const char* deviceN;
        const char* norm;
    };
    // The columns differ at 1, 3 and 4 channels: DeviceColorType prefers GRAY, CMY and CMYK,
    // NColorType keeps to "nCLR", and DeviceNColorType takes the special name for four channels
    // alone. From 16 on, one character is not enough and the "mc" form takes over. No channels
    // gives the code 0 and not an error.
    const Row rows[] = {
        {0, "\0\0\0\0", "\0\0\0\0", "\0\0\0\0", "\0\0\0\0"},
        {1, "GRAY", "1CLR", "1CLR", "nm01"},
        {2, "2CLR", "2CLR", "2CLR", "nm02"},
        {3, "CMY ", "3CLR", "3CLR", "nm03"},
        {4, "CMYK", "4CLR", "CMYK", "nm04"},
        {5, "5CLR", "5CLR", "5CLR", "nm05"},
        {10, "ACLR", "ACLR", "ACLR", "nm0A"},
        {15, "FCLR", "FCLR", "FCLR", "nm0F"},
        {16, "mc0G", "mc0G", "mc0G", "nm0G"},
        {1295, "mcZZ", "mcZZ", "mcZZ", "nmZZ"},
        {1296, "mc[[", "mc[[", "mc[[", "nm[["},
        {28520, "mc\xFF\xFF", "mc\xFF\xFF", "mc\xFF\xFF", "nm\xFF\xFF"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.n);
        EXPECT_EQ(MvColors::DeviceColorType(row.n), Code(row.device));
        EXPECT_EQ(MvColors::NColorType(row.n), Code(row.nColor));
        EXPECT_EQ(MvColors::DeviceNColorType(row.n), Code(row.deviceN));
        EXPECT_EQ(MvColors::NormColorType(row.n), Code(row.norm));
        if (row.n > 0) {
            // Decoding the code must give back the count it was made from, for the device and the
            // normalised form alike.
            EXPECT_EQ(MvColors::GetDimension(Code(row.device)), row.n);
            EXPECT_EQ(MvColors::GetDimension(Code(row.norm)), row.n);
        }
    }
    // The highest count is 1296 + 165 * 165 - 1 = 28520, because each of the two high bytes has
    // the 165 values from 0x5B to 0xFF. One more, or a negative count, must fail in each of the
    // makers.
    for (int n : {-1, 28521, -1000000}) {
        SCOPED_TRACE(n);
        EXPECT_MV_ERROR(MvColors::DeviceColorType(n), MvErr::DimMismatch);
        EXPECT_MV_ERROR(MvColors::NColorType(n), MvErr::DimMismatch);
        EXPECT_MV_ERROR(MvColors::DeviceNColorType(n), MvErr::DimMismatch);
        EXPECT_MV_ERROR(MvColors::NormColorType(n), MvErr::DimMismatch);
        EXPECT_MV_ERROR(MvColors::ChannelCountCode(n, kMc), MvErr::DimMismatch);
    }
    EXPECT_EQ(MvColors::NormColorTypeOf(Code("CMYK")), Code("nm04"));
    EXPECT_EQ(MvColors::NormColorTypeOf(Code("refl")), Code("nm10"));  // 36 = "10" in base 36
    // A spectrum of variable length has 0 channels, so its normalised type is the code 0.
    EXPECT_EQ(MvColors::NormColorTypeOf(Code("varr")), 0);
}

TEST(MvColors, ChannelCountCodesRoundTrip)
{
    // Up to 1295 the count is written as two base 36 digits: 1295 = 35 * 36 + 35 is "ZZ". Above
    // that, n - 1296 is split by 165 and 0x5B is added to both parts. So 1460 leaves 164 and gives
    // 0x5B, 0xFF, and 1461 leaves 165 and carries into 0x5C, 0x5B.
    const int16_t edges[][3] = {{16, '0', 'G'}, {1295, 'Z', 'Z'}, {1296, 0x5B, 0x5B}, {1460, 0x5B, 0xFF},
                                {1461, 0x5C, 0x5B}};
    for (const auto& edge : edges) {
        SCOPED_TRACE(edge[0]);
        const int code = MvColors::ChannelCountCode(edge[0], kMc);
        // The family stays in the upper two bytes; the count must not spill into them.
        EXPECT_EQ(uint32_t(code) & 0xFFFF0000u, uint32_t(kMc));
        EXPECT_EQ(Low(code, 8), edge[1]);
        EXPECT_EQ(Low(code, 0), edge[2]);
    }
    // Covers the whole range of counts in both families and stops at the first mismatch, so one
    // fault does not produce thousands of messages.
    for (int n = 0; n <= 28520; ++n) {
        const int mc = MvColors::ChannelCountCode(n, kMc);
        const int nm = MvColors::ChannelCountCode(n, kNorm);
        if (MvColors::GetDimension(mc) != n || MvColors::GetDimension(nm) != n) {
            ADD_FAILURE() << "no round trip for " << n;
            break;
        }
    }
    // Undecodable codes of the two families.
    for (const char* bad : {"mc!!", "mc0\xFF", "mc\xFF" "0", "mc\xFFZ", "nm0 ", "mc\0\0"}) {
        // Both count bytes must come from the same scheme: a digit next to a high byte is
        // rejected, in either order. The literal with 0xFF before '0' is split in two because a
        // hex escape would otherwise take the 0 as a further digit.
        SCOPED_TRACE(bad);
        EXPECT_MV_ERROR(MvColors::GetDimension(Code(bad)), MvErr::DimMismatch);
        EXPECT_MV_ERROR(MvColors::GetColorTypeName(Code(bad)), MvErr::DimMismatch);
    }
    // Lower-case letters lie above 'Z': they decode as high bytes.
    EXPECT_EQ(MvColors::GetDimension(Code("mcab")), 1296 + 165 * 6 + 7);
}

TEST(MvColors, TypeNamesByCount)
{
    // With the flag, the name spells the channel count in decimal, so "ACLR" and "nm0A" both read
    // "10CLR" and the name no longer tells the family.
    EXPECT_EQ(S(MvColors::GetColorTypeName(Code("ACLR"), kMvColorNameByCount)), "10CLR");
    EXPECT_EQ(S(MvColors::GetColorTypeName(Code("ACLR"), 0)), "ACLR");
    EXPECT_EQ(S(MvColors::GetColorTypeName(Code("9CLR"), kMvColorNameByCount)), "9CLR");
    EXPECT_EQ(S(MvColors::GetColorTypeName(Code("mc0G"), kMvColorNameByCount)), "16CLR");
    EXPECT_EQ(S(MvColors::GetColorTypeName(Code("nm0A"), kMvColorNameByCount)), "10CLR");
    // Fixed names win over the count.
    EXPECT_EQ(S(MvColors::GetColorTypeName(Code("refl"), kMvColorNameByCount)), "Remission");
    // Bytes up to 0x20 are left out; nothing left reads "None".
    EXPECT_EQ(S(MvColors::GetColorTypeName(MV_FOURCC(' ', 'a', '\t', 'b'))), "ab");
    EXPECT_EQ(S(MvColors::GetColorTypeName(MV_FOURCC(' ', ' ', ' ', 1))), "None");
}

TEST(MvColors, EncodedBounds)
{
    // The largest a or b under encoding 2, 127.99609375, just below the nominal 128. Encoding 1
    // ends at 127. The XYZ rows follow the same idea: 200 * 255 / 256 = 199.21875 and 200 * 65535
    // / 65536 = 199.9969482421875. Lightness and the X channel of LabX keep their 100 throughout.
    const double k16 = 32767.0 / 256.0;
    struct Row {
        const char* type;
        int encoding;
        std::vector<double> max;
    };
    const std::vector<Row> rows = {
        {"Lab ", 0, {100, 128, 128}},
        {"Lab ", 1, {100, 127, 127}},
        {"Lab ", 2, {100, k16, k16}},
        {"DLab", 1, {100, 127, 127}},
        {"OLab", 2, {100, k16, k16}},
        {"LabX", 1, {100, 127, 127, 100}},
        {"LabX", 2, {100, k16, k16, 100}},
        {"XYZ ", 1, {199.21875, 199.21875, 199.21875}},
        {"XYZ ", 2, {199.9969482421875, 199.9969482421875, 199.9969482421875}},
        {"Lcs ", 1, {100, 150, 150}},  // not an encoded type: nominal
        {"RGB ", 2, {255, 255, 255}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.type << " " << row.encoding);
        const MvVector max = MvColors::GetMaxVector(Code(row.type), row.encoding);
        const MvVector min = MvColors::GetMinVector(Code(row.type), row.encoding);
        ASSERT_EQ(max.GetDim(), int(row.max.size()));
        EXPECT_EQ(max.GetColorType(), Code(row.type));
        for (int i = 0; i < max.GetDim(); ++i) {
            EXPECT_EQ(max[i], row.max[size_t(i)]) << i;
            // The encoding changes the upper bounds alone; the minimum stays the nominal one for
            // each encoding.
            EXPECT_EQ(min[i], MvColors::GetChannelMin(Code(row.type), i)) << i;
        }
    }
    // Encodings run from 0 to 2, and a value on either side raises ArgErr.
    EXPECT_MV_ERROR(MvColors::GetMaxVector(Code("Lab "), 3), MvErr::ArgErr);
    EXPECT_MV_ERROR(MvColors::GetMinVector(Code("Lab "), -1), MvErr::ArgErr);
}
