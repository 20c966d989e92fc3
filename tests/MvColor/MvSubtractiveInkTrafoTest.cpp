/*
 * Checks how the subtractive ink model stacks its layers. The fixture builds a print by hand, one
 * Overprint call per ink from the paper upwards, and the tests hold the model's own Apply and Mix
 * against it, so the single step and the full print must agree. The stored ink order steers Apply
 * and the last line of the dump. Each test gets a fresh fixture, so a changed order or opacity
 * does not reach the next test.
 */
#include "MvColor/MvSubtractiveInkTrafo.h"

#include <cmath>
#include <string>

#include "MvColor/MvSpectra.h"
#include "MvColorTestSupport.h"

namespace {

constexpr int kRefl = MvColorType::Reflectance;

MvVector Flat(double value) { return GetConstantSpectrum(kRefl, value); }

// An empty list gives an empty array, which SetInkOrder takes as the identity order.
MvArray<int> Order(std::initializer_list<int> channels)
{
    MvArray<int> order;
    for (const int c : channels)
        order.Append(c);
    return order;
}

// Four half-opaque inks of flat spectra: overprints differ with the order.
class MvSubtractiveInkTrafoFourInks : public ::testing::Test {
protected:
    MvSubtractiveInkTrafoFourInks()
    {
        model.SetPaper(Flat(0.9));
        for (const double r : {0.3, 0.5, 0.6, 0.2})
            model.AddInk(Flat(r), MvVector());
        // Channel -1 addresses all four inks at once.
        model.SetOpacity(-1, 0.5);
        // Channel 2 alone gets its own parameters here, so looking them up by layer position
        // instead of by channel would show once the order changes.
        model.SetSubstrParam(2, MakeVector({0.6, 0.8}));
    }

    // The print built layer by layer, the first channel of the sequence lowest.
    MvVector ByLayers(std::initializer_list<int> sequence) const
    {
        MvVector current = model.GetPaper();
        for (const int g : sequence) {
            // A separate output per step, so that Overprint does not write into the colour it
            // still reads as the layer below.
            MvVector next;
            // Amounts are percentages, Overprint takes fractions: channel 0 goes in as 60 / 100 =
            // 0.6. The empty last vector leaves the ink colour to the model.
            model.Overprint(next, current, g, amounts[g] / 100.0, MvVector());
            current = next;
        }
        return current;
    }

    MvSubtractiveInkTrafo model;
    const MvVector amounts = MakeVector({60, 30, 80, 100}, MvColorType::CMYK);
};

}  // namespace

TEST(MvSubtractiveInkTrafo, ClassAndIdentityOrder)
{
    MvSubtractiveInkTrafo model;
    EXPECT_STREQ(model.GetClassName(), "MvSubtractiveInkTrafo");
    EXPECT_EQ(MvCast<MvMixInkTrafo>(&model), &model);
    EXPECT_EQ(MvCast<MvSubtractiveInkTrafo>(&model), &model);
    EXPECT_EQ(MvCast<MvTrafo>(&model), &model);
    MvMixInkTrafo mix;
    // The cast down from a plain base object must fail with null.
    EXPECT_EQ(MvCast<MvSubtractiveInkTrafo>(&mix), nullptr);

    struct Case {
        std::initializer_list<int> order;
        bool stored;
    };
    // An order that merely starts the natural sequence, such as {0}, changes nothing and is
    // dropped; {0, 2} is kept because channel 2 moves ahead of 1. The model has no inks here, so
    // setting an order does not check the channels.
    const Case cases[] = {{{}, false}, {{0}, false}, {{0, 1, 2, 3}, false}, {{3, 0, 1, 2}, true}, {{1, 0}, true},
        {{0, 2}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::vector<int>(c.order)));
        model.SetInkOrder(Order(c.order));
        EXPECT_EQ(model.GetInkOrder().GetSize(), c.stored ? int(c.order.size()) : 0);
    }
}

TEST_F(MvSubtractiveInkTrafoFourInks, TransformPrintsInTheModelsOrder)
{
    MvVector out;
    EXPECT_TRUE(VectorNear(model.Apply(amounts), ByLayers({0, 1, 2, 3}), 1e-12));

    model.SetInkOrder(Order({3, 0, 1, 2}));
    const MvVector blackFirst = model.Apply(amounts);
    EXPECT_TRUE(VectorNear(blackFirst, ByLayers({3, 0, 1, 2}), 1e-12));
    // Guards the comparison above: if both orders printed alike, it would prove nothing.
    EXPECT_GT(std::fabs(blackFirst[0] - ByLayers({0, 1, 2, 3})[0]), 1e-3);
    EXPECT_TRUE(VectorNear(model.Mix(out, amounts, Order({3, 0, 1, 2})), blackFirst, 0.0));
    // Mix without an order ignores the model's.
    EXPECT_TRUE(VectorNear(model.Mix(out, amounts), ByLayers({0, 1, 2, 3}), 1e-12));

    // A short order: its channels first, the rest in their own sequence.
    model.SetInkOrder(Order({1, 0}));
    EXPECT_TRUE(VectorNear(model.Apply(amounts), ByLayers({1, 0, 2, 3}), 1e-12));

    // Channel 4 is one past the last ink. The setter accepts it, and the error comes when the
    // order is used.
    model.SetInkOrder(Order({4, 0}));
    EXPECT_MV_ERROR(model.Apply(amounts), MvErr::IndexError);
}

TEST_F(MvSubtractiveInkTrafoFourInks, Overprint)
{
    const MvVector under = Flat(0.4);
    MvVector out;
    // 0.1 % and less leave what lies below.
    EXPECT_TRUE(VectorNear(model.Overprint(out, under, 1, 0.001, MvVector()), under, 0.0));
    // Channel 7 does not exist, yet there is no error: a negligible amount returns the lower
    // colour before the channel matters. With a real amount, as at the end of this test, a bad
    // channel raises IndexError.
    EXPECT_TRUE(VectorNear(model.Overprint(out, under, 7, -1.0, MvVector()), under, 0.0));

    // A given ink colour replaces the tone colour; the model's parameters stay.
    const MvVector byTone = model.Overprint(out, under, 1, 0.5, MvVector());
    MvVector tone;
    model.GetToneColor(tone, 1, 0.5);
    EXPECT_TRUE(VectorNear(model.Overprint(out, under, 1, 0.5, tone), byTone, 0.0));
    const MvVector byColour = model.Overprint(out, under, 1, 0.5, Flat(0.85));
    EXPECT_GT(byColour[0], byTone[0]);
    // On the paper itself a transparent ink gives its tone colour.
    model.SetOpacity(1, 0.0);
    // The tone was taken while the ink was half opaque, so this also requires that the tone colour
    // does not depend on the opacity.
    EXPECT_TRUE(VectorNear(model.Overprint(out, model.GetPaper(), 1, 0.5, MvVector()), tone, 1e-12));

    EXPECT_MV_ERROR(model.Overprint(out, under, 4, 0.5, MvVector()), MvErr::IndexError);
}

TEST_F(MvSubtractiveInkTrafoFourInks, DumpEndsWithTheOrder)
{
    MvString text;
    model.Dump(text);
    const std::string identity = text.c_str();
    const std::string tail = "Ink Order: -\n";
    // Must stop the test on failure, since the subtraction below would wrap around for a shorter
    // text.
    ASSERT_GE(identity.size(), tail.size());
    EXPECT_EQ(identity.substr(identity.size() - tail.size()), tail);

    model.SetInkOrder(Order({3, 0, 1, 2}));
    // The same string is used again, so Dump has to replace its content and not append to it.
    model.Dump(text);
    const std::string ordered = text.c_str();
    EXPECT_EQ(ordered, identity.substr(0, identity.size() - tail.size()) + "Ink Order: 3 / 0 / 1 / 2\n");
    MvString mixText;
    // The qualified call bypasses the override and gives the base class dump, which must open the
    // full one unchanged.
    model.MvMixInkTrafo::Dump(mixText);
    EXPECT_EQ(ordered.find(mixText.c_str()), 0u);
}
