/*
 * Checks which transform class NewXYZTrafo makes for each method number, and how the custom ones,
 * numbers 21 to 25, build a chain of other transforms from the global settings. A custom transform
 * reads the settings under CustomIntent0 to CustomIntent4 at its first use and not when it is
 * made, so the tests write the settings first, then create the object and apply it. The results
 * are compared mostly at the source and destination white and black, where the right answer is
 * known beforehand.
 */
#include "MvColor/Science/MvCustomXYZTrafo.h"

#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "../MvColorTestSupport.h"
#include "MvColor/Science/MvColorTrafoTools.h"
#include "MvColor/Science/MvColors.h"
#include "MvColor/Science/MvXYZCompression.h"
#include "MvMath/MvTrafoList.h"
#include "MvTestSupport.h"
#include "MvTools/MvGlobalSettings.h"

namespace {

MvVector Xyz(double x, double y, double z) { return MakeVector({x, y, z}, MvColorType::XYZ); }

const MvVector kD50 = Xyz(96.42, 100, 82.49);
const MvVector kSrcWhite = Xyz(90, 93, 78);
const MvVector kDstWhite = Xyz(95, 100, 108);

// Holds the raw result of the factory in a MvObjectPtr through Adopt, so the tests have no release
// of their own to do.
MvObjectPtr<MvXYZTrafo> New(int method)
{
    MvObjectPtr<MvXYZTrafo> t;
    t.Adopt(NewXYZTrafo(method));
    return t;
}

// Restores an empty settings store around each test.
class MvCustomXYZTrafoTest : public ::testing::Test {
protected:
    // The settings are global and a transform stores its defaults there, so without the reset one
    // test would read what another left behind.
    void SetUp() override { ResetGlobalSettings(); }
    void TearDown() override { ResetGlobalSettings(); }

    // Sets the four points in the order source black, source white, destination black, destination
    // white. The chain is not built yet on return, so settings written before the first Apply
    // still count.
    static MvObjectPtr<MvXYZTrafo> Custom(int method)
    {
        MvObjectPtr<MvXYZTrafo> t = New(method);
        t->SetBlackWhitePoints(Xyz(1, 1.05, 0.9), kSrcWhite, Xyz(0.2, 0.2, 0.25), kDstWhite);
        return t;
    }
};

}  // namespace

TEST(MvXYZTrafoFactory, MethodTableGivesClassAndFlags)
{
    struct Row {
        int method;
        // A reference, because type_info objects cannot be copied.
        const std::type_info& type;
        int flags;
    };
    // Several numbers share a class, and numbers outside 0 to 31, such as -1 and 1000, give the
    // dummy transform and not an error or a null pointer.
    const std::vector<Row> rows = {
        {0, typeid(MvPercCompressionTrafo), 1}, {13, typeid(MvPercCompressionTrafo), 1},
        {14, typeid(MvPercCompressionTrafo), 1}, {1, typeid(MvWhiteXYZTrafo), 0}, {11, typeid(MvWhiteXYZTrafo), 0},
        {17, typeid(MvWhiteXYZTrafo), 0}, {2, typeid(MvAbsCompressionTrafo), 1}, {16, typeid(MvAbsCompressionTrafo), 1},
        {3, typeid(MvDummyXYZTrafo), 0}, {18, typeid(MvDummyXYZTrafo), 0}, {4, typeid(MvDummyXYZTrafo), 0},
        {5, typeid(MvDummyXYZTrafo), 0}, {6, typeid(MvDummyXYZTrafo), 0}, {7, typeid(MvDummyXYZTrafo), 0},
        {8, typeid(MvDummyXYZTrafo), 0}, {20, typeid(MvDummyXYZTrafo), 0}, {9, typeid(MvBlackCompensationTrafo), 1},
        {10, typeid(MvBlackCompensationTrafo), 1}, {12, typeid(MvBrightenerCorrectionTrafo), 0},
        {15, typeid(MvRelCompressionTrafo), 1}, {19, typeid(MvWhiteYTrafo), 0}, {21, typeid(MvCustomXYZTrafo), 0},
        {25, typeid(MvCustomXYZTrafo), 0}, {26, typeid(MvMinBlackCompressionTrafo), 1},
        {27, typeid(MvMinWhiteCompressionTrafo), 0}, {28, typeid(MvMinCompressionTrafo), 1},
        {29, typeid(MvScaleXYZTrafo), 1}, {30, typeid(MvMinRelCompressionTrafo), 1},
        {31, typeid(MvRefWhiteCompressionTrafo), 0}, {-1, typeid(MvDummyXYZTrafo), 0},
        {32, typeid(MvDummyXYZTrafo), 0}, {1000, typeid(MvDummyXYZTrafo), 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("method " + std::to_string(r.method));
        MvObjectPtr<MvXYZTrafo> t = New(r.method);
        ASSERT_TRUE(t);
        // Dereferencing gives the dynamic type, so a derived class in place of the expected one
        // would fail.
        EXPECT_TRUE(typeid(*t.Get()) == r.type) << typeid(*t.Get()).name();
        EXPECT_EQ(t->GetFlags(), r.flags);
        // The caller sets the points: the constructor defaults come back.
        EXPECT_TRUE(VectorNear(t->GetSrcWhite(), kD50, 0));
        EXPECT_TRUE(VectorNear(t->GetDstBlack(), Xyz(0, 0, 0), 0));
    }
    MvObjectPtr<MvXYZTrafo> held = New(23);
    auto* custom = dynamic_cast<MvCustomXYZTrafo*>(held.Get());
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(custom->GetMethod(), 23);
}

TEST_F(MvCustomXYZTrafoTest, WithoutSettingsHalfTheWayAndDefaultsStored)
{
    MvObjectPtr<MvXYZTrafo> t = Custom(21);
    // Factor 0.5 between the two whites: (90, 93, 78) and (95, 100, 108) meet at (92.5, 96.5, 93).
    const MvVector mid = (kSrcWhite + kDstWhite) * 0.5;
    EXPECT_TRUE(VectorNear(t->Apply(kSrcWhite), mid, 1e-9));
    // Reading with the default 99 and without storing tells a stored value from a missing one: 0
    // shows that the transform wrote its own default, while an untouched key gives 99.
    EXPECT_EQ(GetGlobalInt("CustomIntent0/mode", 99, false), 0);
    EXPECT_EQ(GetGlobalDouble("CustomIntent0/factor", 99, false), 0.5);
    // Method 25 reads the settings of CustomIntent4, nothing else.
    Custom(25)->Apply(kSrcWhite);
    EXPECT_EQ(GetGlobalInt("CustomIntent4/mode", 99, false), 0);
    EXPECT_EQ(GetGlobalInt("CustomIntent1/mode", 99, false), 99);
}

TEST_F(MvCustomXYZTrafoTest, ModesBuildTheirChains)
{
    // Mode 1 with factor 1 is the identity.
    GetGlobalInt("CustomIntent1/mode", 1, true);
    MvObjectPtr<MvXYZTrafo> scaling = Custom(22);
    EXPECT_TRUE(VectorNear(scaling->Apply(Xyz(30, 31, 25)), Xyz(30, 31, 25), 1e-9));

    // Mode 4 blends in Lcs: factor 1 gives the second method's result, factor 0 the first's.
    GetGlobalInt("CustomIntent2/mode", 4, true);
    GetGlobalInt("CustomIntent2/method1", 29, true);
    GetGlobalInt("CustomIntent2/method2", 3, true);
    // No factor is set, and the result equals that of method 3, which maps colours to themselves.
    // The default in this mode is therefore 1, not the 0.5 of mode 0.
    MvObjectPtr<MvXYZTrafo> blend = Custom(23);
    MvObjectPtr<MvXYZTrafo> first = Custom(29);  // not a custom number: plain method 29
    const MvVector x = Xyz(30, 31, 25);
    EXPECT_TRUE(VectorNear(blend->Apply(x), x, 1e-6));
    // The first blend ran without a factor entry and may have stored a default, so the store is
    // emptied before factor 0.0 is put down.
    ResetGlobalSettings();
    GetGlobalInt("CustomIntent2/mode", 4, true);
    GetGlobalInt("CustomIntent2/method1", 29, true);
    GetGlobalInt("CustomIntent2/method2", 3, true);
    GetGlobalDouble("CustomIntent2/factor", 0.0, true);
    // A new object is needed, since the old one has already built its chain and would not look at
    // the settings again.
    blend = Custom(23);
    EXPECT_TRUE(VectorNear(blend->Apply(x), first->Apply(x), 1e-6));

    // Mode 3 without a reference white: the source white to the mean white and on to the
    // destination white; the black method runs between the adapted blacks.
    GetGlobalInt("CustomIntent3/mode", 3, true);
    GetGlobalInt("CustomIntent3/whiteMethod", 1, true);
    GetGlobalInt("CustomIntent3/blackMethod", 29, true);
    MvObjectPtr<MvXYZTrafo> around = Custom(24);
    EXPECT_TRUE(VectorNear(around->Apply(kSrcWhite), kDstWhite, 1e-6));
    EXPECT_TRUE(VectorNear(around->Apply(Xyz(1, 1.05, 0.9)), Xyz(0.2, 0.2, 0.25), 1e-6));
    // The Apply calls above have built the chain. The pointer stays valid as long as the transform
    // in around is held.
    auto* chain = dynamic_cast<MvCustomXYZTrafo*>(around.Get())->GetChain();
    ASSERT_EQ(chain->GetCount(), 3);
    // Method 29 is MvScaleXYZTrafo in the factory table, so this entry shows the black step
    // standing between the two white steps.
    EXPECT_TRUE(typeid(*chain->GetTrafo(1)) == typeid(MvScaleXYZTrafo));
}

TEST_F(MvCustomXYZTrafoTest, GamutMethodBetweenNeutralPoints)
{
    GetGlobalInt("CustomIntent0/mode", 2, true);
    GetGlobalInt("CustomIntent0/whiteMethod", 1, true);
    GetGlobalInt("CustomIntent0/blackMethod", 29, true);
    GetGlobalInt("CustomIntent0/gamutMethod", 29, true);
    GetGlobalString("CustomIntent0/refWhite", "D65", true);
    MvObjectPtr<MvXYZTrafo> t = Custom(21);
    // The ends of the chain: source points onto destination points.
    EXPECT_TRUE(VectorNear(t->Apply(kSrcWhite), kDstWhite, 1e-6));
    EXPECT_TRUE(VectorNear(t->Apply(Xyz(1, 1.05, 0.9)), Xyz(0.2, 0.2, 0.25), 1e-6));
    // With a gamut method and a reference white the chain has five steps, against three in the
    // test for mode 3.
    EXPECT_EQ(dynamic_cast<MvCustomXYZTrafo*>(t.Get())->GetChain()->GetCount(), 5);
}

TEST_F(MvCustomXYZTrafoTest, ModeFiveFailsAtFirstUseAndStaysDirty)
{
    GetGlobalInt("CustomIntent0/mode", 5, true);
    MvObjectPtr<MvXYZTrafo> t = Custom(21);
    // Creating the transform and setting its points succeeds with an unknown mode; the error comes
    // when the chain is built.
    EXPECT_MV_ERROR(t->Apply(kSrcWhite), MvErr::ArgErr);
    // A failed build must leave the transform dirty, so that the next use tries again and reports
    // the error, as Prepare does below, and does not run with an incomplete chain.
    EXPECT_TRUE(t->IsDirty());
    EXPECT_MV_ERROR(t->Prepare(MvColorType::XYZ), MvErr::ArgErr);
}

TEST_F(MvCustomXYZTrafoTest, SettingsChangeOnlyAfterASetter)
{
    MvObjectPtr<MvXYZTrafo> t = Custom(21);
    const MvVector before = t->Apply(kSrcWhite);
    ResetGlobalSettings();
    GetGlobalInt("CustomIntent0/mode", 1, true);
    // The chain built for mode 0 is kept, although the store now says mode 1.
    EXPECT_TRUE(VectorNear(t->Apply(kSrcWhite), before, 0));
    // The white is the same as before, yet calling the setter is enough to force a rebuild. Mode 1
    // then maps the source white to itself.
    t->SetDstWhite(kDstWhite);  // rebuilds at the next use, reading mode 1
    EXPECT_TRUE(VectorNear(t->Apply(kSrcWhite), kSrcWhite, 1e-9));
}

TEST_F(MvCustomXYZTrafoTest, NestedCustomIntentsEnd)
{
    // Each intent names itself: the nesting stops at the limit, deeper ones map nothing.
    for (int i = 0; i < 2; ++i) {
        const std::string p = "CustomIntent" + std::to_string(i);
        GetGlobalInt((p + "/mode").c_str(), 4, true);
        // Intent 0 gets the methods 21 and 22, intent 1 gets 22 and 21, so each refers to itself
        // and to the other, and following either entry never reaches a plain method.
        GetGlobalInt((p + "/method1").c_str(), 21 + i, true);
        GetGlobalInt((p + "/method2").c_str(), 22 - i, true);
    }
    MvObjectPtr<MvXYZTrafo> t = Custom(21);
    const MvVector x = Xyz(30, 31, 25);
    // At the depth limit the innermost transforms return their input, and blending equal colours
    // changes nothing, so the input comes back. The tolerance leaves room for the conversions to
    // Lcs and back at each level.
    EXPECT_TRUE(VectorNear(t->Apply(x), x, 1e-6));
}
