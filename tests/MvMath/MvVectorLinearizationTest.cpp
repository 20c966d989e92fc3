/*
 * Checks a set of per-channel curves: applying and inverting them, chaining two sets, and
 * converting them to and from text and the binary ACV curve file. The helpers turn lists of 16-bit
 * words into big-endian bytes and back, so file contents can be written and compared as plain
 * numbers. File tests build records from such lists, write them to a temporary directory, read
 * them into a curve set and compare sampled values. Tests of failing input set up known curves
 * first and check that they are still there after the error.
 */
#include "MvMath/MvVectorLinearization.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "MvCore/MvError.h"
#include "Mvio/MvFileSpec.h"
#include "MvMathTestSupport.h"

namespace {

// Writes the words big-endian.
std::vector<uint8_t> Bytes(const std::vector<int>& words)
{
    // Each word gives its high byte first, so 256 becomes 1, 0. Only the low 16 bits of a word
    // survive.
    std::vector<uint8_t> bytes;
    for (int w : words) {
        bytes.push_back(uint8_t(w >> 8));
        bytes.push_back(uint8_t(w));
    }
    return bytes;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // Opening for output truncates an existing file, so one name can be reused for several cases
    // without leftovers from a longer one.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<int> ReadWords(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int> words;
    // Going through uint8_t avoids sign extension where char is signed; a byte of 255 would
    // otherwise count as -1. A single byte left over at the end is dropped.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        words.push_back((int(uint8_t(bytes[i])) << 8) | uint8_t(bytes[i + 1]));
    return words;
}

// One curve record: the number of points, then that many (output, input) pairs. Here these are (0,
// 0) and (255, 255), a straight line.
const std::vector<int> kIdentityRecord = {2, 0, 0, 255, 255};

std::vector<int> Join(std::initializer_list<std::vector<int>> parts)
{
    std::vector<int> all;
    for (const std::vector<int>& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Gives a set with the asked number of curves. They start as identities, which tests rely on when
// they change only some of them.
MvObjectPtr<MvVectorLinearization> MakeLinearization(int curves)
{
    MvObjectPtr<MvVectorLinearization> lin;
    lin.Adopt(new MvVectorLinearization);
    lin->SetCurveCount(curves);
    return lin;
}

}  // namespace

TEST(MvVectorLinearization, TransformMapsChannelByChannel)
{
    auto lin = MakeLinearization(3);
    EXPECT_EQ(lin->GetSrcDim(), 3);
    EXPECT_EQ(lin->GetDstDim(7), 3);
    EXPECT_TRUE(lin->Prepare(0));
    EXPECT_TRUE(lin->IsIdentity());
    EXPECT_STREQ(lin->GetClassName(), "MvVectorLinearization");
    EXPECT_EQ(MvCast<MvVectorLinearization>(lin.Get()), lin.Get());
    EXPECT_EQ(MvCast<MvTrafo>(lin.Get()), lin.Get());
    // Curve 0 squares its input, curve 2 is a falling two-entry table that maps x to 1 - x, and
    // curve 1 stays the identity. That gives 0.25, 0.3 and 0.8 for the first three channels.
    lin->GetCurve(0).SetGamma(2.0);
    lin->GetCurve(2).SetCurve(MakeVector({1, 0}));
    EXPECT_FALSE(lin->IsIdentity());
    const MvVector in = MakeVector({0.5, 0.3, 0.2, 0.9}, MV_FOURCC('C', 'M', 'Y', 'K'));
    const MvVector out = lin->Apply(in);
    EXPECT_EQ(out.GetColorType(), in.GetColorType());
    ASSERT_EQ(out.GetDim(), 4);
    EXPECT_EQ(out[0], 0.25);
    EXPECT_EQ(out[1], 0.3);
    EXPECT_NEAR(out[2], 0.8, 1e-15);
    EXPECT_EQ(out[3], 0.9);  // beyond the curves: unchanged
    // The inverse curves undo this: the root of 0.25 is 0.5, and 1 - 0.8 is 0.2.
    const MvVector back = lin->ApplyInverseCurves(out);
    EXPECT_NEAR(back[0], 0.5, 1e-15);
    EXPECT_NEAR(back[2], 0.2, 1e-15);
    // A vector may have more channels than there are curves but not fewer: two values for three
    // curves is an error.
    EXPECT_MV_ERROR(lin->ApplyCurves(MakeVector({0.5, 0.5})), MvErr::IndexError);
    EXPECT_MV_ERROR(lin->GetCurve(3), MvErr::IndexError);
    EXPECT_MV_ERROR(lin->GetCurve(-1), MvErr::IndexError);
}

TEST(MvVectorLinearization, OptionOneIsSetWhenAsked)
{
    auto lin = MakeLinearization(1);
    EXPECT_EQ(lin->GetOption(0), -1);
    // Option 1 reads as 1 although nothing here set it, while other options start at -1. A value
    // set explicitly, even 0, is kept.
    EXPECT_EQ(lin->GetOption(1), 1);
    lin->SetOption(1, 0);
    EXPECT_EQ(lin->GetOption(1), 0);
}

TEST(MvVectorLinearization, WholeSetOperations)
{
    auto lin = MakeLinearization(2);
    // The operations on the whole set return the number of curves they handled.
    EXPECT_EQ(lin->SetGammaAll(2.0), 2);
    EXPECT_EQ(lin->ApplyCurves(MakeVector({0.5, 0.4}))[1], 0.16000000000000003);
    EXPECT_EQ(lin->InvertAll(), 2);
    EXPECT_NEAR(lin->ApplyCurves(MakeVector({0.25, 0.25}))[0], 0.5, 1e-15);
    EXPECT_EQ(lin->SetIdentityAll(), 2);
    EXPECT_TRUE(lin->IsIdentity());
    // Growing the set adds identity curves at the end.
    lin->SetCurveCount(4);
    EXPECT_EQ(lin->GetCurveCount(), 4);
    EXPECT_TRUE(lin->GetCurve(3).IsIdentity());
    lin->SetCurveCount(0);
    // A set without curves changes nothing, so it counts as the identity.
    EXPECT_TRUE(lin->IsIdentity());
    EXPECT_EQ(lin->GetSrcDim(), 0);
}

// Inverting the set gives each curve's own inverse bit for bit, whether channels share
// one table (then they share its inverse), hold equal tables of their own or other kinds.
TEST(MvVectorLinearization, InvertAllEqualsEachCurveInverted)
{
    // shared is given to two curves, which then use one table. equal holds the same numbers in a
    // table of its own, and other differs, so the set covers each case of sharing.
    MvVector shared(300), equal(300), other(300);
    for (int k = 0; k < 300; ++k) {
        shared[k] = std::pow(k / 299.0, 2.2);
        equal[k] = shared[k];
        other[k] = std::pow(k / 299.0, 1.8);
    }
    auto lin = MakeLinearization(5);
    lin->GetCurve(0).SetCurve(shared);
    lin->GetCurve(1).SetCurve(other);
    lin->GetCurve(2).SetCurve(shared);
    lin->GetCurve(3).SetCurve(equal);
    lin->GetCurve(4).SetGamma(2.0);
    std::vector<MvCurveLinearization> single;
    for (int i = 0; i < 5; ++i) {
        // The copies are taken before the set is inverted and each is inverted alone. Inverting a
        // copy must leave the curve in the set as it was, even though both may start from one
        // table.
        single.push_back(lin->GetCurve(i));
        single.back().Invert();
    }
    EXPECT_EQ(lin->InvertAll(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const MvVector got = lin->GetCurve(i).GetCurve(), want = single[size_t(i)].GetCurve();
        ASSERT_EQ(got.GetDim(), want.GetDim());
        for (int k = 0; k < got.GetDim(); ++k)
            ASSERT_EQ(got[k], want[k]) << k;
    }
    // Comparing buffer addresses shows that curves 0 and 2 share one inverted table and do not
    // hold two equal ones.
    EXPECT_EQ(lin->GetCurve(2).GetCurve().GetBuffer(), lin->GetCurve(0).GetCurve().GetBuffer());
    // A curve changed afterwards leaves the one it shared with as it was.
    lin->GetCurve(2).Invert();
    EXPECT_EQ(lin->GetCurve(0).GetCurve()[100], single[0].GetCurve()[100]);
}

TEST(MvVectorLinearization, ConcatenateChainsEachCurve)
{
    auto lin = MakeLinearization(2);
    lin->GetCurve(0).SetCurve(MakeVector({0, 0.5, 1}));
    lin->GetCurve(1).SetGamma(2.0);
    auto other = MakeLinearization(3);
    other->SetGammaAll(2.0);
    // Each curve is chained with the one of the same index, and the third curve of other has no
    // partner. Curve 0 maps 0.5 to itself and then squares it to 0.25; curve 1 squares twice,
    // giving 0.0625.
    lin->Concatenate(other.Get());
    EXPECT_NEAR(lin->GetCurve(0).Apply(0.5), 0.25, 1e-12);
    EXPECT_NEAR(lin->GetCurve(1).Apply(0.5), 0.0625, 1e-3);
    // Seventeen significant digits identify a double exactly, so equal texts mean that neither the
    // null argument nor the failed call changed a value.
    const MvString before = lin->ToString("%.17g ");
    lin->Concatenate(nullptr);
    EXPECT_STREQ(lin->ToString("%.17g ").c_str(), before.c_str());
    auto shorter = MakeLinearization(1);
    EXPECT_MV_ERROR(lin->Concatenate(shorter.Get()), MvErr::IndexError);
    EXPECT_STREQ(lin->ToString("%.17g ").c_str(), before.c_str());
}

TEST(MvVectorLinearization, TextFormRoundTripsCurvesOfAnyLength)
{
    auto lin = MakeLinearization(4);
    lin->GetCurve(0).SetGamma(1.8);
    lin->GetCurve(1).SetCurve(MakeVector({0, 0.1, 0.4, 0.7, 1}));
    lin->GetCurve(2).SetGamma(-4);  // sRGB decoding
    const MvString text = lin->ToString("%.17g ");
    // The count comes first, then one field per curve, each closed by a bar. A curve with a
    // negative gamma is written as a kind, and the untouched identity as an empty field, hence the
    // two bars at the end.
    EXPECT_STREQ(text.c_str(), "4 1.8|0 0.10000000000000001 0.40000000000000002 0.69999999999999996 1|kind -4||");
    auto back = MakeLinearization(1);
    back->FromString(text);
    ASSERT_EQ(back->GetCurveCount(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(back->GetCurve(i).GetCurve() != lin->GetCurve(i).GetCurve());
        // A special kind shows up as a negative dimension, as -5 does in the next test, so
        // comparing dimensions tells kinds apart.
        EXPECT_EQ(back->GetCurve(i).GetCurve().GetDim(), lin->GetCurve(i).GetCurve().GetDim());
    }
    // No curves: the empty text, which reads back as no curves.
    auto none = MakeLinearization(0);
    EXPECT_STREQ(none->ToString("%f").c_str(), "");
    back->FromString(none->ToString("%f"));
    EXPECT_EQ(back->GetCurveCount(), 0);
}

TEST(MvVectorLinearization, TextFormReadsTheOlderEqualLengthForm)
{
    auto lin = MakeLinearization(2);
    lin->GetCurve(0).SetGamma(1.8);
    lin->GetCurve(1).SetGamma(2.2);
    auto back = MakeLinearization(0);
    // The older form has no separators: the text after the count is cut into equal parts. Here 16
    // characters for 2 curves make 8 each, "1.800000" and "2.200000".
    back->FromString("2 1.8000002.200000");
    ASSERT_EQ(back->GetCurveCount(), 2);
    EXPECT_EQ(back->GetCurve(0).GetCurve()[0], 1.8);
    EXPECT_EQ(back->GetCurve(1).GetCurve()[0], 2.2);
    // Ten curves and more were counted with the characters after '9'.
    std::string old = ":";
    old += ' ';
    for (int i = 0; i < 10; ++i)
        old += "0.50";
    back->FromString(old.c_str());
    ASSERT_EQ(back->GetCurveCount(), 10);
    EXPECT_EQ(back->GetCurve(9).GetCurve()[0], 0.5);
    // The new form with ten curves.
    auto ten = MakeLinearization(10);
    ten->SetGammaAll(0.5);
    ten->GetCurve(9).SetGamma(-5);
    back->FromString(ten->ToString("%g"));
    ASSERT_EQ(back->GetCurveCount(), 10);
    EXPECT_EQ(back->GetCurve(9).GetCurve().GetDim(), -5);
}

TEST(MvVectorLinearization, TextFormErrorsChangeNothing)
{
    auto lin = MakeLinearization(2);
    lin->SetGammaAll(2.0);
    const MvString before = lin->ToString("%g");
    struct Case {
        const char* text;
        int code;
    };
    // The first two counts are 0 and, since '/' comes just before '0', -1. The others have too few
    // or too many fields, text after the last bar, a kind that is no number, a count too large for
    // a 32-bit int, and a count far beyond what the text can hold.
    const Case cases[] = {
        {"0 ", MvErr::ArgErr},
        {"/ 1", MvErr::ArgErr},
        {"3 1|2|", MvErr::FormatErr},
        {"2 1|2|3|", MvErr::FormatErr},
        {"2 1|2| 7", MvErr::FormatErr},
        {"2 1|kind x|", MvErr::FormatErr},
        {"99999999999 1|", MvErr::FormatErr},
        {"999999 1 2 3", MvErr::FormatErr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_MV_ERROR(lin->FromString(c.text), c.code);
        EXPECT_STREQ(lin->ToString("%g").c_str(), before.c_str());
    }
    // Empty text is valid input, unlike the count 0 written out above, and removes all curves.
    lin->FromString("");
    EXPECT_EQ(lin->GetCurveCount(), 0);
}

class MvCurveFileTest : public ::testing::Test {
protected:
    MvFileSpec FileSpecOf(const char* name) const { return MvFileSpec(MvString(mDir.File(name).c_str())); }
    std::string Path(const char* name) const { return mDir.File(name); }

    // The test framework builds a new fixture object for each test, so each test gets its own
    // MvTempDir.
    MvTempDir mDir;
};

TEST_F(MvCurveFileTest, IdentityFileGivesIdentityCurves)
{
    WriteBytes(Path("id.acv"), Bytes(Join({{4, 3}, kIdentityRecord, kIdentityRecord, kIdentityRecord})));
    auto lin = MakeLinearization(0);
    lin->ReadACV(FileSpecOf("id.acv"), 0);
    // The header gives version 4 and three records. The first is the composite and the last is not
    // turned into a curve, so a file with n records yields n - 2 channel curves.
    ASSERT_EQ(lin->GetCurveCount(), 1);
    const MvVector curve = lin->GetCurve(0).GetCurve();
    ASSERT_EQ(curve.GetDim(), 256);
    for (int k = 0; k < 256; ++k)
        EXPECT_NEAR(curve[k], k / 255.0, 1e-15) << k;
}

TEST_F(MvCurveFileTest, PointsCountLightAndCurvesCountInk)
{
    // The middle point maps light 64 to light 128. Curves work on ink, which is 1 - light / 255,
    // so ink 0.749 has to give 0.498.
    const std::vector<int> channel = {3, 0, 0, 128, 64, 255, 255};
    WriteBytes(Path("c.acv"), Bytes(Join({{4, 3}, kIdentityRecord, channel, kIdentityRecord})));
    auto lin = MakeLinearization(0);
    lin->ReadACV(FileSpecOf("c.acv"), 0);
    ASSERT_EQ(lin->GetCurveCount(), 1);
    EXPECT_NEAR(lin->GetCurve(0).Apply(1 - 64 / 255.0), 1 - 128 / 255.0, 2e-3);
    EXPECT_EQ(lin->GetCurve(0).Apply(0), 0.0);
    EXPECT_EQ(lin->GetCurve(0).Apply(1), 1.0);

    // The composite applies after each channel curve.
    const std::vector<int> composite = {3, 0, 0, 191, 64, 255, 255};
    // Five records: the composite, three channels of which only the middle one is bent, and a last
    // one that is skipped. With the flag the composite is added as a fourth curve.
    WriteBytes(Path("comp.acv"), Bytes(Join({{4, 5}, composite, kIdentityRecord, channel, kIdentityRecord,
                                         kIdentityRecord})));
    lin->ReadACV(FileSpecOf("comp.acv"), kMvACVAddComposite);
    ASSERT_EQ(lin->GetCurveCount(), 4);
    MvCurveLinearization expected;
    expected.SetFromPointsSpline(MakeVector({0, 1 - 64 / 255.0, 1}), MakeVector({0, 1 - 191 / 255.0, 1}), 4, 256, 0);
    // Channels 0 and 2 are identities in the file, so after the composite is applied they must
    // equal the composite alone.
    EXPECT_NEAR(lin->GetCurve(0).Apply(0.4), expected.Apply(0.4), 1e-12);
    EXPECT_NEAR(lin->GetCurve(2).Apply(0.4), expected.Apply(0.4), 1e-12);
    EXPECT_NEAR(lin->GetCurve(3).Apply(0.4), expected.Apply(0.4), 1e-12);  // the composite itself
    // Light 64 first becomes 128 through the channel record, and only that result goes into the
    // composite. The looser tolerance allows for sampling in a chained table.
    const double throughChannel = lin->GetCurve(1).Apply(1 - 64 / 255.0);
    EXPECT_NEAR(throughChannel, expected.Apply(1 - 128 / 255.0), 3e-3);
    // Without the flag, or with other than three channels, no fourth curve.
    lin->ReadACV(FileSpecOf("comp.acv"), 0);
    EXPECT_EQ(lin->GetCurveCount(), 3);
    lin->ReadACV(FileSpecOf("c.acv"), kMvACVAddComposite);
    EXPECT_EQ(lin->GetCurveCount(), 1);
}

TEST_F(MvCurveFileTest, WriteGivesTheWordsOfTheFormat)
{
    auto lin = MakeLinearization(2);
    lin->GetCurve(1).SetGamma(2.0);
    lin->WriteACV(FileSpecOf("out.acv"), kMvACVPoints11);
    // Pairs (output, input): output 255 (1 - curve(1 - input/255)) rounded. The identity's
    // 1 - (1 - 0.1) lies just below 0.1, so its first inner output is 25, not 26.
    const std::vector<int> identity = {11, 0, 0, 25, 26, 51, 51, 77, 77, 102, 102, 128, 128, 153, 153, 179, 179,
        204, 204, 230, 230, 255, 255};
    // The second point lies at 0.1: its input 25.5 rounds to 26, and its output is 255 * (1 - 0.9
    // * 0.9) = 48.45, written as 48. The output is computed from the exact step and not from the
    // rounded input.
    const std::vector<int> square = {11, 0, 0, 48, 26, 92, 51, 130, 77, 163, 102, 191, 128, 214, 153, 232, 179,
        245, 204, 252, 230, 255, 255};
    EXPECT_EQ(ReadWords(Path("out.acv")), Join({{4, 4}, kIdentityRecord, identity, square, kIdentityRecord}));

    lin->WriteACV(FileSpecOf("out16.acv"), kMvACVPoints16);
    const std::vector<int> words = ReadWords(Path("out16.acv"));
    // Version and count take 2 words, each identity record 5, and each curve 1 + 2 * 16 = 33. The
    // first curve therefore starts at word 7, after the header and the first identity record.
    ASSERT_EQ(words.size(), size_t(2 + 5 + 2 * 33 + 5));
    EXPECT_EQ(words[7], 16);
    EXPECT_EQ(words[7 + 33], 16);
    EXPECT_EQ(words[7 + 3], 17);  // input 255/15
}

TEST_F(MvCurveFileTest, WrittenGammaCurvesReadBack)
{
    auto lin = MakeLinearization(3);
    lin->SetGammaAll(2.2);
    lin->WriteACV(FileSpecOf("g.acv"), 0);
    const std::vector<int> words = ReadWords(Path("g.acv"));
    // Flags of 0 give 11 points per curve, so a record is 1 + 2 * 11 = 23 words. The count written
    // is 5, three curves plus the two identity records around them.
    ASSERT_EQ(words.size(), size_t(2 + 5 + 3 * 23 + 5));
    EXPECT_EQ(words[0], 4);
    EXPECT_EQ(words[1], 5);
    auto back = MakeLinearization(0);
    back->ReadACV(FileSpecOf("g.acv"), 0);
    ASSERT_EQ(back->GetCurveCount(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(back->GetCurve(i).GetCurve().GetDim(), 256);
        for (double x = 0.0; x <= 1.0; x += 0.05)
            EXPECT_NEAR(back->GetCurve(i).Apply(x), std::pow(x, 2.2), 6e-3) << x;
    }
}

TEST_F(MvCurveFileTest, WriteRefusesCountsTheFormatCannotHold)
{
    // Two records are added to the curves, so 15 curves make 17 records. With 16 there would be
    // 18, a count that reading refuses as well, and a file without any channel curve is refused
    // too.
    for (int n : {0, 16}) {
        SCOPED_TRACE(n);
        auto lin = MakeLinearization(n);
        EXPECT_MV_ERROR(lin->WriteACV(FileSpecOf("n.acv"), 0), MvErr::ArgErr);
    }
    auto lin = MakeLinearization(15);
    lin->WriteACV(FileSpecOf("15.acv"), 0);
    lin->ReadACV(FileSpecOf("15.acv"), 0);
    EXPECT_EQ(lin->GetCurveCount(), 15);
}

TEST_F(MvCurveFileTest, BadFilesAreClearErrorsAndChangeNothing)
{
    const std::vector<int> good = Join({{4, 3}, kIdentityRecord, kIdentityRecord, kIdentityRecord});
    std::vector<uint8_t> odd = Bytes(good);
    odd.pop_back();
    std::vector<uint8_t> huge = Bytes(good);
    // The content begins like a good file, so it is the size beyond kMaxACVBytes that has to be
    // refused.
    huge.resize(size_t(MvVectorLinearization::kMaxACVBytes) + 2);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int code;
    };
    // Values out of range are format errors, while records that run past the end of the data are
    // index errors. The counts 18 and 256 come with too little data yet expect the format error,
    // so a count has to be checked before what it announces is read. A count of 255 points passes
    // that check and then fails on the missing data.
    const Case cases[] = {
        {"empty", {}, MvErr::FormatErr},
        {"two bytes", Bytes({4}), MvErr::FormatErr},
        {"odd size", odd, MvErr::FormatErr},
        {"version 1", Bytes(Join({{1, 3}, kIdentityRecord, kIdentityRecord, kIdentityRecord})), MvErr::FormatErr},
        {"count 2", Bytes(Join({{4, 2}, kIdentityRecord, kIdentityRecord})), MvErr::FormatErr},
        {"count 18", Bytes(Join({{4, 18}, kIdentityRecord, kIdentityRecord})), MvErr::FormatErr},
        {"256 points", Bytes(Join({{4, 3}, kIdentityRecord, {256}})), MvErr::FormatErr},
        {"coordinate 256", Bytes(Join({{4, 3}, kIdentityRecord, {2, 0, 0, 256, 255}, kIdentityRecord})),
            MvErr::FormatErr},
        {"ends in a record", Bytes(Join({{4, 3}, kIdentityRecord, {3, 0, 0, 128}})), MvErr::IndexError},
        {"ends before a record", Bytes(Join({{4, 4}, kIdentityRecord, kIdentityRecord})), MvErr::IndexError},
        {"counts beyond the file", Bytes({4, 3, 255}), MvErr::IndexError},
        {"too large", huge, MvErr::FormatErr},
    };
    auto lin = MakeLinearization(2);
    lin->SetGammaAll(2.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(Path("bad.acv"), c.bytes);
        // The same bytes go through the file form and the memory form, which must agree on the
        // error. For the empty case data() may be null with a size of 0.
        EXPECT_MV_ERROR(lin->ReadACV(FileSpecOf("bad.acv"), 0), c.code);
        EXPECT_MV_ERROR(lin->ReadACV(c.bytes.data(), int64_t(c.bytes.size()), 0), c.code);
        ASSERT_EQ(lin->GetCurveCount(), 2);
        // A gamma curve keeps its exponent as its first value, so 2.0 here shows that the curves
        // set before the loop survived the failed reads.
        EXPECT_EQ(lin->GetCurve(1).GetCurve()[0], 2.0);
    }
    EXPECT_MV_ERROR(lin->ReadACV(FileSpecOf("missing.acv"), 0), MvErr::FileNotOpen);
}
