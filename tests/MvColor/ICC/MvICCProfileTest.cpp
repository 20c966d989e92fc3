/*
 * Checks ICC profiles in memory: header defaults, the tag list and its reference counts, typed
 * setters and getters, signature mapping, MD5 digests, text dumps and the content hash. Most tests
 * build an empty profile, add tags and read them back through the profile, so setters and getters
 * are checked against each other. Where the stored form matters, the raw tag bytes are compared
 * with values worked out by hand. Adding with adopt set hands the caller's reference to the
 * profile; the profile then keeps the tag alive, and raw pointers to it are good only as long as
 * it stays in the list.
 */
#include "MvColor/ICC/MvICCProfile.h"

#include <cstring>
#include <ctime>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "../MvColorTestSupport.h"
#include "../MvICCTestSupport.h"
#include "MvColor/ICC/MvICCData.h"
#include "MvColor/Science/MvColorVectorTools.h"
#include "MvColor/Science/MvColors.h"
#include "MvSystem/MvSystem.h"
#include "MvTools/MvMD5.h"

namespace {


// The new tag carries one reference that belongs to the caller, who passes it on through AddTag
// with adopt set or through Adopt.
MvICCTag* NewTextTag(uint32_t signature, const char* text)
{
    auto* tag = new MvICCTextTag(signature);
    tag->SetFromText(text);
    return tag;
}

// Writes each tag as signature=text, for example "targ=t1", so one comparison covers the order,
// the signatures and the contents.
std::vector<std::string> TagOrder(const MvICCProfileBasic& profile)
{
    std::vector<std::string> order;
    for (int i = 0; i < profile.GetTagCount(); ++i) {
        MvString name;
        MvICCTag* tag = profile.GetTagAt(i);
        order.push_back(std::string(name.SetSignature(tag->GetSignature()).c_str()) + "=" + tag->GetText().c_str());
    }
    return order;
}

// Reads exactly 16 bytes, the length of an MD5 digest or profile ID, and gives 32 upper-case
// digits.
std::string Hex(const uint8_t* bytes)
{
    MvString text;
    text.SetHex(bytes, 16);
    return text.c_str();
}

}  // namespace

TEST(MvICCProfile, NewProfileHasTheHeaderDefaults)
{
    // The constructor stamps the current time. Taking the time on both sides allows for the second
    // changing while the profile is made.
    const MvDate before = GetLocalDate();
    MvObjectPtr<MvICCProfile> profile;
    profile.Adopt(new MvICCProfile);
    const MvDate after = GetLocalDate();
    const MvICCHeader& h = profile->GetHeader();
    EXPECT_EQ(h.size, 0u);
    EXPECT_EQ(h.cmm, Sig('M', 'S', 'F', 'T'));
    // Version 2.4 in ICC coding: the major number in the top byte, the minor one in the next four
    // bits.
    EXPECT_EQ(h.version, 0x02400000u);
    EXPECT_EQ(h.deviceClass, Sig('m', 'n', 't', 'r'));
    EXPECT_EQ(h.colorSpace, Sig('R', 'G', 'B', ' '));
    EXPECT_EQ(h.pcs, Sig('X', 'Y', 'Z', ' '));
    EXPECT_EQ(h.magic, Sig('a', 'c', 's', 'p'));
    EXPECT_EQ(h.platform, Sig('M', 'S', 'F', 'T'));
    EXPECT_EQ(h.creator, Sig('V', 'r', 'n', 'q'));
    // Joined with OR, the fields give zero only if each of them is zero.
    EXPECT_EQ(h.flags | h.manufacturer | h.model | h.attributes[0] | h.attributes[1] | h.intent, 0u);
    // The D50 white in 16.16 fixed point: 63190 / 65536 is 0.9642 and 54061 / 65536 is 0.8249.
    EXPECT_EQ(h.illuminant[0], 63190);
    EXPECT_EQ(h.illuminant[1], 65536);
    EXPECT_EQ(h.illuminant[2], 54061);
    // The header date runs from year, month and day to hour, minute and second, the order this
    // constructor takes.
    const MvDate made(h.date[0], h.date[1], h.date[2], h.date[3], h.date[4], h.date[5]);
    EXPECT_TRUE(made == before || made == after) << made.ToString().c_str();
    uint8_t id[16];
    profile->GetProfileID(id);
    EXPECT_EQ(Hex(id), std::string(32, '0'));
    EXPECT_EQ(profile->GetTagCount(), 0);
    EXPECT_TRUE(profile->GetName().IsEmpty());
    EXPECT_TRUE(profile->GetSource().IsEmpty());
    EXPECT_EQ(profile->GetInfoText(), MvString());
}

// Cast accepts the name of the object's class or of a base class and returns null for others.
// MvICCProfileAuto goes by the name of its base class, so a cast to its own name fails.
TEST(MvICCProfile, ClassIdentities)
{
    MvObjectPtr<MvICCProfileBasic> basic;
    basic.Adopt(new MvICCProfileBasic);
    EXPECT_STREQ(basic->GetClassName(), "MvICCProfileBasic");
    EXPECT_EQ(basic->Cast("MvICCProfile"), nullptr);
    MvObjectPtr<MvICCProfile> automatic;
    automatic.Adopt(new MvICCProfileAuto);
    EXPECT_STREQ(automatic->GetClassName(), "MvICCProfile");
    EXPECT_NE(automatic->Cast("MvICCProfileBasic"), nullptr);
    EXPECT_EQ(automatic->Cast("MvICCProfileAuto"), nullptr);
}

TEST(MvICCProfile, TagListReplacesAppendsAndRemoves)
{
    MvObjectPtr<MvICCProfile> profile;
    profile.Adopt(new MvICCProfile);
    profile->AddTag(NewTextTag(Sig('c', 'p', 'r', 't'), "c1"), true);
    profile->AddTag(NewTextTag(Sig('t', 'a', 'r', 'g'), "t1"), true);
    profile->AddTag(NewTextTag(Sig('D', 'e', 'v', 'D'), "d1"), true);
    profile->AddTag(NewTextTag(Sig('c', 'p', 'r', 't'), "c2"), true);  // replaces, goes to the end
    EXPECT_EQ(TagOrder(*profile), (std::vector<std::string>{"targ=t1", "DevD=d1", "cprt=c2"}));

    // A tag the list holds already, handed over again: only the surplus reference goes.
    MvICCTag* held = profile->GetTag(Sig('t', 'a', 'r', 'g'), false);
    // Makes the surplus reference that the next call uses up. Without it, adopting would consume
    // the reference the list itself depends on.
    held->AddRef();
    profile->AddTag(held, true);
    EXPECT_EQ(held->GetRefCount(), 1);
    EXPECT_EQ(TagOrder(*profile), (std::vector<std::string>{"targ=t1", "DevD=d1", "cprt=c2"}));

    // Without adopt the profile takes its own reference.
    MvObjectPtr<MvICCTag> shared;
    shared.Adopt(NewTextTag(Sig('v', 'u', 'e', 'd'), "v"));
    profile->AddTag(shared.Get(), false);
    // One reference belongs to shared and one to the profile.
    EXPECT_EQ(shared->GetRefCount(), 2);

    // Removing a signature that is not there does nothing: targ, DevD, cprt and vued remain.
    profile->RemoveTag(Sig('n', 'o', 'n', 'e'));
    EXPECT_EQ(profile->GetTagCount(), 4);
    profile->RemoveTag(Sig('v', 'u', 'e', 'd'));
    EXPECT_EQ(shared->GetRefCount(), 1);

    profile->AddTag(NewTextTag(Sig('r', 'X', 'Y', 'Z'), "r"), true);
    profile->AddTag(NewTextTag(Sig('g', 'X', 'Y', 'Z'), "g"), true);
    // With false the signatures are the ones to keep, so targ, DevD and cprt go; with true, as
    // below, they are the ones to remove.
    profile->RemoveTags({Sig('r', 'X', 'Y', 'Z'), Sig('g', 'X', 'Y', 'Z')}, false);
    EXPECT_EQ(TagOrder(*profile), (std::vector<std::string>{"rXYZ=r", "gXYZ=g"}));
    profile->RemoveTags({Sig('r', 'X', 'Y', 'Z')}, true);
    EXPECT_EQ(TagOrder(*profile), (std::vector<std::string>{"gXYZ=g"}));
    // One tag is left, so index 1 is the first one out of range.
    ExpectErrorCode(MvErr::IndexError, [&] { profile->GetTagAt(1); });
    profile->RemoveAllTags();
    EXPECT_EQ(profile->GetTagCount(), 0);
}

TEST(MvICCProfile, FindByTypeTestAndColorantTablePCS)
{
    MvObjectPtr<MvICCProfile> profile;
    profile.Adopt(new MvICCProfile);
    profile->GetHeader().pcs = Sig('L', 'a', 'b', ' ');
    // A curve is no valid type for the media white point. The tag can be found by signature alone,
    // but not when the second argument asks for a valid type.
    auto* wrong = new MvICCCurveTag(MvICCSig::MediaWhite);
    profile->AddTag(wrong, true);
    EXPECT_EQ(profile->GetTag(MvICCSig::MediaWhite, false), wrong);
    EXPECT_EQ(profile->GetTag(MvICCSig::MediaWhite, true), nullptr);
    auto* table = new MvColorantTableTag(Sig('c', 'l', 'r', 't'));
    profile->AddTag(table, true);
    // The table was created without a colour space; it reports the one in the header of the
    // profile it was added to, set to Lab above.
    EXPECT_EQ(table->GetPCSColorType(), int(MvColorType::Lab));
}

TEST(MvICCProfile, SignatureAndColorTypeMaps)
{
    struct Case {
        int code;
        int signature;
    };
    // The low digits of the multichannel codes are the channel count: 7 channels give '7CLR',
    // while counts with a space of their own give that one, such as 3 for CMY and 1 for Gray. Lab
    // and 0 pass through unchanged.
    const Case toSignature[] = {
        {0x72730024, MvColorType::Reflectance},
        {0x65730024, MvColorType::Emission},
        {0x74730024, MvColorType::Transmission},
        {0x6D630004, MvColorType::CMYK},
        {0x6E630003, MvColorType::CMY},
        {0x6E630007, MV_FOURCC('7', 'C', 'L', 'R')},
        {0x6E630001, MvColorType::Gray},
        {0x6F630005, MV_FOURCC('5', 'C', 'L', 'R')},  // a bit test: 'oc' holds every bit of 'mc'
        {MvColorType::Lab, MvColorType::Lab},
        {0, 0},
    };
    for (const Case& c : toSignature) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(ColorTypeToICCSignature(c.code), c.signature);
    }
    // Here the second value is the input and the first the expected result, the reverse of the
    // table above. Twenty channels give 0x6D630000 + 20 = 0x6D630014.
    const Case toType[] = {
        {0x72730024, MvColorType::Reflectance},
        {0x65730024, MvColorType::Emission},
        {0x74730024, MvColorType::Transmission},
        {0x6D630000 + 20, MvColors::ChannelCountCode(20, MvColorType::MultiChannelPrefix)},  // 'mc' plus the plain count
        {MvColorType::RGB, MvColorType::RGB},
    };
    for (const Case& c : toType) {
        SCOPED_TRACE(c.signature);
        EXPECT_EQ(ICCSignatureToColorType(c.signature), c.code);
    }
    // The last character is a hex digit for the channel count and moves to the front: 'MCH5'
    // becomes '5CLR'. '@' and 'G' are the neighbours of 'A' and 'F', so they test both ends of the
    // letter range and stay as they are.
    const std::pair<uint32_t, uint32_t> multichannel[] = {
        {Sig('M', 'C', 'H', '5'), Sig('5', 'C', 'L', 'R')},
        {Sig('M', 'C', 'H', '9'), Sig('9', 'C', 'L', 'R')},
        {Sig('M', 'C', 'H', 'A'), Sig('A', 'C', 'L', 'R')},
        {Sig('M', 'C', 'H', 'F'), Sig('F', 'C', 'L', 'R')},
        {Sig('M', 'C', 'H', '@'), Sig('M', 'C', 'H', '@')},
        {Sig('M', 'C', 'H', 'G'), Sig('M', 'C', 'H', 'G')},
        {Sig('R', 'G', 'B', ' '), Sig('R', 'G', 'B', ' ')},
    };
    for (const auto& [in, out] : multichannel)
        EXPECT_EQ(NormalizeMultichannelSpace(in), out);
}

TEST(MvICCProfile, TypedSetters)
{
    MvObjectPtr<MvICCProfile> profile;
    profile.Adopt(new MvICCProfile);
    // The values handed to SetCurveTag and the 16-bit words expected in the tag after its count.
    struct CurveCase {
        std::vector<double> values;
        std::vector<uint16_t> words;
    };
    // A single value is a gamma in 8.8 fixed point: 2.2 * 256 = 563.2 is stored as 563, and 300 *
    // 256 = 76800 is cut to 65535. Several values are table points scaled by 65535, so 0.5 gives
    // 32767.5 and is rounded up to 32768.
    const CurveCase curves[] = {
        {{}, {}},
        {{2.2}, {563}},
        {{200.0}, {51200}},  // gammas of 128 and above stay positive
        {{-1.0}, {0}},
        {{300.0}, {65535}},
        {{0.0, 0.5, 1.0}, {0, 32768, 65535}},
    };
    for (const CurveCase& c : curves) {
        SCOPED_TRACE(c.values.size());
        profile->SetCurveTag(Sig('k', 'T', 'R', 'C'), MakeVector(c.values));
        MvICCTag* tag = profile->GetTag(Sig('k', 'T', 'R', 'C'), true);
        ASSERT_NE(tag, nullptr);
        const MvICCTagData d = tag->GetData(GetHostByteOrder());
        // Four bytes of count plus two for each value: three points take 10 bytes, an empty curve
        // just the 4.
        ASSERT_EQ(d.length, int32_t(4 + 2 * c.values.size()));
        EXPECT_EQ(MvICCData::LoadHost32(d.bytes), uint32_t(c.values.size()));
        for (size_t i = 0; i < c.words.size(); ++i)
            EXPECT_EQ(MvICCData::LoadHost16(d.bytes + 4 + 2 * i), c.words[i]);
    }
    // Each round replaced the curve of the round before, so the six cases leave one tag.
    EXPECT_EQ(profile->GetTagCount(), 1);

    profile->SetTextTag(Sig('t', 'a', 'r', 'g'), "IT8.7/4");
    EXPECT_EQ(profile->GetText(Sig('t', 'a', 'r', 'g')), MvString("IT8.7/4"));
    // Seven characters and the closing zero byte.
    EXPECT_EQ(profile->GetTag(Sig('t', 'a', 'r', 'g'), true)->GetData(kICCFileOrder).length, 8);
    profile->SetDescription("Printer");
    profile->SetCopyright("Free");
    EXPECT_EQ(profile->GetName(), MvString("Printer"));
    EXPECT_EQ(profile->GetTag(MvICCSig::Desc, true)->GetType(), MvICCSig::MLUC);
    EXPECT_EQ(profile->GetText(MvICCSig::Copyright), MvString("Free"));
    profile->SetText(MvICCSig::Copyright, "Other");
    EXPECT_EQ(profile->GetText(MvICCSig::Copyright), MvString("Other"));
    profile->SetText(Sig('d', 'm', 'n', 'd'), "Maker");  // missing: made as a text tag
    EXPECT_EQ(profile->GetTag(Sig('d', 'm', 'n', 'd'), false)->GetType(), MvICCSig::Text);

    MvObjectPtr<MvICCProfileBasic> basic;
    basic.Adopt(new MvICCProfileBasic);
    basic->SetText(Sig('d', 'm', 'n', 'd'), "Maker");
    // The basic class has no tag to change and does not make one, unlike MvICCProfile above.
    EXPECT_EQ(basic->GetTagCount(), 0);

    profile->SetXYZTag(MvICCSig::MediaWhite, MvColors::LabWhite());
    // The white is given as Lab and comes back as XYZ. One fixed-point step is 100 / 65536, about
    // 0.0015 on this scale, which the tolerance covers.
    EXPECT_TRUE(ValuesNear(profile->GetMediaWhitePoint(false), {96.42, 100, 82.49}, 0.002));

    MvTempDir dir;
    MvWriteWholeFile(dir.File("blob.bin"), std::string("\x01\x02\x03", 3));
    profile->SetDataTag(Sig('p', 's', '2', 'i'), MvFileSpec(dir.File("blob.bin").c_str()));
    MvICCTag* data = profile->GetTag(Sig('p', 's', '2', 'i'), true);
    ASSERT_NE(data, nullptr);
    // Twelve bytes come before the file's three: the type signature, four reserved bytes and the
    // data flag.
    EXPECT_EQ(data->GetSize(), 3u + 12u);
    // The reference left is the profile's; SetDataTag keeps none for itself.
    EXPECT_EQ(data->GetRefCount(), 1);
    const MvICCTagData bytes = data->GetData(GetHostByteOrder());
    // The tag data starts with the flag, where 1 marks binary data in the ICC format; the file's
    // bytes follow it.
    EXPECT_EQ(MvICCData::LoadHost32(bytes.bytes), 1u);
    EXPECT_EQ(std::memcmp(bytes.bytes + 4, "\x01\x02\x03", 3), 0);
    EXPECT_THROW(profile->SetDataTag(Sig('p', 's', '2', 's'), MvFileSpec(dir.File("missing").c_str())), MvError);
}

TEST(MvICCProfile, GettersOfWellKnownTags)
{
    MvObjectPtr<MvICCProfile> profile;
    profile.Adopt(new MvICCProfile);
    MvVector r, g, b;
    ExpectErrorCode(MvErr::MissingICCTag, [&] { profile->GetPrimaries(r, g, b); });
    profile->SetXYZTag(MvICCSig::RedColorant, MvColors::MakeColor(MvColorType::XYZ, 43.6, 22.2, 1.4));
    profile->SetXYZTag(MvICCSig::GreenColorant, MvColors::MakeColor(MvColorType::XYZ, 38.5, 71.7, 9.7));
    // Two of the three colorants are not enough; the call fails until the blue one is there as
    // well.
    ExpectErrorCode(MvErr::MissingICCTag, [&] { profile->GetPrimaries(r, g, b); });
    profile->SetXYZTag(MvICCSig::BlueColorant, MvColors::MakeColor(MvColorType::XYZ, 14.3, 6.1, 71.4));
    profile->GetPrimaries(r, g, b);
    EXPECT_TRUE(ValuesNear(g, {38.5, 71.7, 9.7}, 0.002));

    // Without a black point tag the result is plain zero, not an error.
    EXPECT_TRUE(ValuesNear(profile->GetMediaBlackPoint(false), {0, 0, 0}, 0));
    profile->SetXYZTag(MvICCSig::MediaBlack, MvColors::MakeColor(MvColorType::XYZ, 0.5, 0.6, 0.4));
    EXPECT_TRUE(ValuesNear(profile->GetMediaBlackPoint(true), {0.5, 0.6, 0.4}, 0.002));

    // Luminance: the media white scaled to the measured Y when lumi lacks X or Z.
    EXPECT_TRUE(ValuesNear(profile->GetLuminance(), {96.42, 100, 82.49}, 0));
    // The profile owns the tag once it is added, but the pointer is kept so that the value can be
    // changed in place below.
    auto* lumi = new MvICCXYZTag(MvICCSig::Luminance);
    lumi->SetXYZ(MvColors::MakeColor(MvColorType::XYZ, 0, 80, 0));
    profile->AddTag(lumi, true);
    // Y is 80, so the white is scaled by 80 / 100: 96.42 becomes 77.136 and 82.49 becomes 65.992.
    EXPECT_TRUE(ValuesNear(profile->GetLuminance(), {77.136, 80, 65.992}, 1e-9));
    lumi->SetXYZ(MvColors::MakeColor(MvColorType::XYZ, 76, 80, 66));
    EXPECT_TRUE(ValuesNear(profile->GetLuminance(), {76, 80, 66}, 1e-4));

    profile->GetHeader().deviceClass = Sig('p', 'r', 't', 'r');
    profile->SetXYZTag(MvICCSig::MediaWhite, MvColors::MakeColor(MvColorType::XYZ, 90, 95, 80));
    // With true the device class decides: a printer profile reports its tag, while the monitor
    // class set below gives the D50 white although the tag still holds 90, 95, 80.
    EXPECT_TRUE(ValuesNear(profile->GetMediaWhitePoint(true), {90, 95, 80}, 0.002));
    profile->GetHeader().deviceClass = Sig('m', 'n', 't', 'r');
    EXPECT_TRUE(ValuesNear(profile->GetMediaWhitePoint(true), {96.42, 100, 82.49}, 0));
}

TEST(MvICCProfile, LutTagForIntent)
{
    MvObjectPtr<MvICCProfile> profile;
    profile.Adopt(new MvICCProfile);
    profile->AddTag(new MvICCTag(Sig('A', '2', 'B', '0')), true);
    profile->GetTagAt(0)->SetType(MvICCSig::Lut16);
    // A2B0 is the fallback: intent 1 gets it as long as there is no A2B1.
    EXPECT_EQ(profile->GetAToBTagForIntent(1), Sig('A', '2', 'B', '0'));
    for (const char* s : {"A2B1", "A2B2", "A2B3", "B2A2"}) {
        auto* tag = new MvICCTag(Sig(s[0], s[1], s[2], s[3]));
        tag->SetType(MvICCSig::LutAtoB);
        profile->AddTag(tag, true);
    }
    // Codes beyond the four ICC intents lead to the same tags: 11 picks the one for intent 0, 7
    // the one for 1, and 18 the one for 3.
    const std::pair<int, uint32_t> aToB[] = {
        {0, Sig('A', '2', 'B', '0')}, {11, Sig('A', '2', 'B', '0')}, {1, Sig('A', '2', 'B', '1')},
        {2, Sig('A', '2', 'B', '2')}, {3, Sig('A', '2', 'B', '3')}, {18, Sig('A', '2', 'B', '3')},
        {7, Sig('A', '2', 'B', '1')},
    };
    for (const auto& [intent, signature] : aToB) {
        SCOPED_TRACE(intent);
        EXPECT_EQ(profile->GetAToBTagForIntent(intent), signature);
    }
    // Intent 20 takes the intent from the header, so 2 leads to A2B2 in one direction and B2A2 in
    // the other.
    profile->GetHeader().intent = 2;
    EXPECT_EQ(profile->GetAToBTagForIntent(20), Sig('A', '2', 'B', '2'));
    EXPECT_EQ(profile->GetBToATagForIntent(20), Sig('B', '2', 'A', '2'));
    EXPECT_EQ(profile->GetBToATagForIntent(3), Sig('B', '2', 'A', '0'));  // absent: B2A0 anyway
}

TEST(MvICCProfile, FileDigestMatchesTheRFC1321Suite)
{
    // The lengths matter as well: 62 characters leave no room for the padding in a 64-byte block,
    // and 80 characters need more than one block of data.
    const std::pair<std::string, std::string> suite[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "D174AB98D277D9F5A5611C2C9F419D9F"},
        {MvRepeatText("1234567890", 8), "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (const auto& [text, digest] : suite) {
        SCOPED_TRACE(text);
        MvBuffer buffer(text.data(), text.size());
        uint8_t file[16];
        // A null pointer for the ID digest leaves that one out; only the digest of the whole data
        // is asked for.
        ComputeProfileDigests(buffer, nullptr, file);
        EXPECT_EQ(Hex(file), digest);
    }
}

TEST(MvICCProfile, ProfileIdIgnoresFlagsIntentAndIdBytes)
{
    // Bytes are filled with a pattern that has no zero inside the three ignored fields, so zeroing
    // them really changes the data.
    std::string bytes(200000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7 + 3);
    auto digests = [](const std::string& data, std::string& id, std::string& file) {
        MvBuffer buffer(data.data(), data.size());
        uint8_t idDigest[16], fileDigest[16];
        ComputeProfileDigests(buffer, idDigest, fileDigest);
        id = Hex(idDigest);
        file = Hex(fileDigest);
    };
    std::string id, file;
    digests(bytes, id, file);
    // The ID is the MD5 of the bytes with the three fields zeroed.
    std::string zeroed = bytes;
    // Offsets and lengths in the ICC header: flags at 44, rendering intent at 64, profile ID at
    // 84.
    for (auto [first, count] : {std::pair{44, 4}, std::pair{64, 4}, std::pair{84, 16}})
        std::memset(zeroed.data() + first, 0, size_t(count));
    MvMD5Context context;
    MD5Init(context);
    MD5Update(context, zeroed.data(), zeroed.size());
    uint8_t expected[16];
    MD5Final(expected, context);
    EXPECT_EQ(id, Hex(expected));

    // The first and last byte of each field. A change there must leave the ID alone but still show
    // in the digest of the whole file.
    for (int at : {44, 47, 64, 67, 84, 99}) {
        SCOPED_TRACE(at);
        std::string changed = bytes;
        changed[size_t(at)] ^= 0x5A;
        std::string id2, file2;
        digests(changed, id2, file2);
        EXPECT_EQ(id2, id);
        EXPECT_NE(file2, file);
    }
    std::string changed = bytes;
    // Offset 48 is the first byte after the flags, so this catches a zeroed range that runs too
    // far.
    changed[48] ^= 1;
    std::string id3, file3;
    digests(changed, id3, file3);
    EXPECT_NE(id3, id);

    // A stream shorter than the header: only the bytes that exist are zeroed.
    const std::string shortData = bytes.substr(0, 50);
    std::string shortZeroed = shortData;
    std::memset(shortZeroed.data() + 44, 0, 4);
    std::string idShort, fileShort, idExpected, unused;
    // At 50 bytes the data holds the flags but ends before the intent and the ID.
    digests(shortData, idShort, fileShort);
    // The plain digest of data zeroed by hand is what the ID of the untouched data must be, so the
    // ID of this call is not needed.
    digests(shortZeroed, unused, idExpected);
    EXPECT_EQ(idShort, idExpected);

    MvTempDir dir;
    MvWriteWholeFile(dir.File("p.icc"), bytes);
    uint8_t idFile[16], plain[16];
    // Reading from disk has to give the same two digests as the buffer did.
    ComputeFileDigests(MvFileSpec(dir.File("p.icc").c_str()), idFile, plain);
    EXPECT_EQ(Hex(idFile), id);
    EXPECT_EQ(Hex(plain), file);
    EXPECT_THROW(ComputeFileDigests(MvFileSpec(dir.File("none.icc").c_str()), idFile, nullptr), MvError);
}

TEST(MvICCProfile, FindTextValueCases)
{
    struct Case {
        const char* text;
        const char* key;
        bool found;
        const char* value;
    };
    // A match needs a line feed before the key, a tab before the value and a line feed after it.
    // Spaces between the key and the tab are skipped, as in the padded lines that Dump writes.
    const Case cases[] = {
        {"x\nCMM:\tABCD\n", "CMM:", true, "ABCD"},
        {"CMM:\tABCD\n", "CMM:", false, ""},  // at the very start
        {"x\nCMM:\tABCD", "CMM:", false, ""},  // no line feed after the value
        {"x\nCMM:\t\n", "CMM:", false, ""},    // empty value
        {"x\nCMM: none\n", "CMM:", false, ""}, // no tab
        {"x\nPCS:\tLab \n", "CMM:", false, ""},
        {"x\nVersion:         \t02400000\nx", "Version:", true, "02400000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts with other text to show that a failed search empties the result instead of
        // leaving it as it was.
        MvString out("stale");
        EXPECT_EQ(FindTextValue(c.text, c.key, out), c.found);
        EXPECT_EQ(out, MvString(c.value));
    }
}

TEST(MvICCProfile, DumpLineForLine)
{
    MvObjectPtr<MvICCProfile> profile;
    profile.Adopt(new MvICCProfile);
    MvICCHeader& h = profile->GetHeader();
    const uint16_t date[6] = {2024, 5, 3, 9, 5, 1};
    // Replaces the time of creation with a fixed date so that the text can be compared. Its small
    // numbers show the padding: the time gets leading zeros, month and day do not.
    std::memcpy(h.date, date, sizeof date);
    h.size = 1234;
    h.flags = 3;
    h.attributes[0] = 0x1;
    h.attributes[1] = 0xABCDEF;
    h.colorSpace = 0x6E630004;  // a library code: dumped as its ICC signature
    // The bytes are 'A', 'B', 1 and 2; the two that cannot be printed appear as question marks.
    h.creator = 0x41420102;
    // Sets the last byte of the ID, so the digits AB must come at the end of the line.
    h.profileID[15] = 0xAB;
    const std::string header =
        "Size:            \t1234\n"
        "CMM:             \tMSFT\n"
        "Version:         \t02400000\n"
        "Device Class:    \tmntr\n"
        "Color Space:     \tCMYK\n"
        "PCS:             \tXYZ \n"
        "Date:            \t2024-5-3 09:05:01\n"
        "Magic:           \tacsp\n"
        "Platform:        \tMSFT\n"
        "Flags:           \t00000003\n"
        "Manufacturer:    \t00000000\n"
        "Model:           \t00000000\n"
        "Attributes:      \t00000001 00abcdef\n"
        "RenderingIntent: \t0\n"
        "Illuminant:      \t0.964203 1.000000 0.824905\n"
        "Creator:         \tAB??\n"
        "Profile ID:      \t000000000000000000000000000000AB\n";
    // The first flag selects the header, the other two the tag table and the tag contents.
    EXPECT_EQ(DumpText([&](MvXStream& s) { profile->Dump(s, true, false, false); }), header);
    EXPECT_EQ(DumpText([&](MvXStream& s) { profile->Dump(s, false, true, true); }),
              "Tag table\n---------\nindex\tsig\toffset\tsize\n---------\nTags\n----\n");

    profile->SetTextTag(Sig('c', 'p', 'r', 't'), "Free");
    // As a signed number 0xF0000001 is 4026531841 - 4294967296 = -268435455.
    auto* high = new MvICCTag(0xF0000001u);  // shown as a signed 32-bit number
    high->SetType(Sig('z', 'z', 'z', 'z'));
    profile->AddTag(high, true);
    // Offsets are just shown as stored; the second tag, left alone, prints 0.
    profile->GetTagAt(0)->SetOffset(144);
    // Sizes include the 8 bytes of type signature and reserved space: "Free" with its zero byte
    // makes 13, and a tag without data makes 8. The first signature, 1668313716, is 'cprt' as a
    // decimal number.
    EXPECT_EQ(DumpText([&](MvXStream& s) { profile->Dump(s, false, true, true); }),
              "Tag table\n---------\nindex\tsig\toffset\tsize\n"
              "0\t1668313716\t144\t13\n"
              "1\t-268435455\t0\t8\n"
              "---------\n"
              "Tags\n----\n"
              "Tag  0:\nFree----\nFree\n----\n"
              "Tag  1:\n----\n\n----\n");
}

TEST(MvICCProfile, ContentHashOfTheConversionTags)
{
    // No profile and a profile without conversion tags both hash to 0.
    EXPECT_EQ(GetProfileContentHash(nullptr), 0);
    MvObjectPtr<MvICCProfile> profile;
    profile.Adopt(new MvICCProfile);
    EXPECT_EQ(GetProfileContentHash(profile.Get()), 0);
    auto* a2b0 = new MvICCTag(MvICCSig::AToB0);
    a2b0->SetType(MvICCSig::Lut16);
    const uint8_t three[3] = {1, 2, 3};
    a2b0->SetData(three, 3, GetHostByteOrder());
    profile->AddTag(a2b0, true);
    // The hash starts at 0 and, for each byte, is multiplied by 37 before the byte is added: 1,
    // then 39, then 1446.
    EXPECT_EQ(GetProfileContentHash(profile.Get()), (1 * 37 + 2) * 37 + 3);
    // A tag whose type is not valid for its signature counts as missing.
    auto* b2a0 = new MvICCTag(MvICCSig::BToA0);
    b2a0->SetType(MvICCSig::Curve);
    b2a0->SetData(three, 3, GetHostByteOrder());
    profile->AddTag(b2a0, true);
    EXPECT_EQ(GetProfileContentHash(profile.Get()), 1446);
    // Changing the type in place makes the tag count. It holds the same three bytes, so its 1446
    // is added to the first tag's.
    b2a0->SetType(MvICCSig::Lut8);
    EXPECT_EQ(GetProfileContentHash(profile.Get()), 2 * 1446);
    // Long data: the top bit of each tag's hash is cleared before the sum.
    std::string longData(1000, '\xFF');
    a2b0->SetData(longData.data(), int32_t(longData.size()), GetHostByteOrder());
    uint32_t h = 0;
    // Read as unsigned, so that 0xFF adds 255 and not -1; the 32-bit product wraps around as
    // intended.
    for (unsigned char c : longData)
        h = h * 37u + c;
    // The B2A0 tag is unchanged and still adds its 1446 to the new hash of the long data.
    EXPECT_EQ(GetProfileContentHash(profile.Get()), int32_t((h & 0x7FFFFFFFu) + 1446u));
}
