/*
 * Checks a list of channel names: the colour type it reports, the way it matches names, and the
 * operations that join, cut and compare whole lists. Short literal lists are built through
 * AddName, so their type has to be worked out from the names, while the ready-made CMYK and RGB
 * lists carry a stored type; several tests play the two kinds against each other. Lookups in a
 * list match loosely, ignoring case, outer blanks, enclosing quotes and the difference between
 * underscore and space.
 */
#include "MvColor/Science/MvChannelNames.h"

#include "../MvColorTestSupport.h"
#include "MvColor/Science/MvColors.h"

namespace {

MvChannelNames List(std::initializer_list<const char*> names)
{
    MvChannelNames list;
    for (const char* name : names)
        list.AddName(name);
    return list;
}

}  // namespace

TEST(MvChannelNames, ConstructorsKeepArgumentOrderAndCustomType)
{
    const MvChannelNames one(MvString("Spot 1"));
    const MvChannelNames three(MvString("A"), MvString("B"), MvString("C"));
    const MvChannelNames four(MvString("A"), MvString("B"), MvString("C"), MvString("D"));
    const MvArray<MvString> names{"X", "Y"};
    const MvChannelNames shared(names);
    EXPECT_EQ(MvStdStrings(one.GetNames()), (std::vector<std::string>{"Spot 1"}));
    EXPECT_EQ(MvStdStrings(three.GetNames()), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(MvStdStrings(four.GetNames()), (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_EQ(MvStdStrings(shared.GetNames()), (std::vector<std::string>{"X", "Y"}));
    // Three names that form no known set give the number of channels followed by CLR, so A, B, C
    // is 3CLR.
    EXPECT_EQ(TypeName(three.GetColorType()), "3CLR");
    EXPECT_EQ(TypeName(MvChannelNames().GetColorType()), TypeName(MvColors::NColorType(0)));
}

TEST(MvChannelNames, ColorTypeFollowsTheNames)
{
    struct Case {
        MvChannelNames names;
        const char* type;
    };
    const Case cases[] = {
        {List({"cyan", "MAGENTA", "Yellow", "black"}), "CMYK"},
        {List({" \"Cyan\" ", "Magenta", "Yellow", "Black"}), "CMYK"},
        {List({"Cyan", "Magenta", "Yellow"}), "3CLR"},
        {List({"rgb r", "RGB_G", "RGB_B"}), "RGB"},
        {List({"Spot"}), "1CLR"},
        {List({"Cyan", "Magenta", "Yellow", "Black", "Orange"}), "5CLR"},
        {CMYKChannelNames(), "CMYK"},
        {RGBChannelNames(), "RGB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(TypeName(c.names.GetColorType()), c.type);
    }
    // A stored type stands for itself, whatever the names; a change makes the list custom.
    MvChannelNames cmyk = CMYKChannelNames();
    cmyk.Clear();
    EXPECT_EQ(TypeName(cmyk.GetColorType()), "CMYK");
    cmyk = CMYKChannelNames();
    // Index -1 removes nothing and is no error. Had it taken Black away, Orange would land at
    // index 3 and removing index 4 below would fail.
    cmyk.RemoveName(-1);
    EXPECT_EQ(TypeName(cmyk.GetColorType()), "CMYK");
    cmyk.AddName("Orange");
    cmyk.RemoveName(4);
    EXPECT_EQ(TypeName(cmyk.GetColorType()), "CMYK");  // now derived from the names
    cmyk.RemoveName(3);
    EXPECT_EQ(TypeName(cmyk.GetColorType()), "3CLR");
}

TEST(MvChannelNames, LookupUsesNameEquality)
{
    const MvChannelNames list = List({"Spot_1", "Black", "Red", "black"});
    EXPECT_EQ(list.FindName("Spot 1"), 0);
    EXPECT_EQ(list.FindName("BLACK"), 1);
    // The flag turns the search round: Black matches at 1 and 3, and from the end 3 is found
    // first.
    EXPECT_EQ(list.FindName("Black", true), 3);
    EXPECT_EQ(list.FindName("Green"), -1);
    EXPECT_TRUE(list.HasName("\"red\""));
    EXPECT_FALSE(list.HasName("Re d"));
    EXPECT_EQ(list.GetName(2), "Red");
    EXPECT_MV_ERROR(list.GetName(4), MvErr::IndexError);
    EXPECT_MV_ERROR(list.GetName(-1), MvErr::IndexError);

    // Names compared as they stand agree with the comparison of their bare forms.
    const char* const names[] = {"", "Red", "red", "RED ", "Red\t", " Red", "\"Red\"", "\" Red \"", "Spot_1",
        "spot 1", "Spot  1", "R", "Re", "Rouge", "\"", "\"\"", "_", " ", "Grün", "grüN"};
    // Compares the 20 names in all 400 pairings. The reference trims twice because quotes may
    // enclose blanks: the quoted name with inner blanks becomes Red only after the second trim.
    for (const char* a : names)
        for (const char* b : names)
            EXPECT_EQ(MvChannelNames::NamesEqual(a, b),
                MvString(a).Trim(" \t\r\n").Unquote().Trim(" \t\r\n").EqualsName(
                    MvString(b).Trim(" \t\r\n").Unquote().Trim(" \t\r\n"), true, true, true, false, false))
                << "'" << a << "' '" << b << "'";
    // The fifth byte is a zero that belongs to the string, and it must not spoil the match.
    EXPECT_TRUE(MvChannelNames::NamesEqual(MvString("Cyan\0", 5), "CYAN"));

    EXPECT_TRUE(MvString("RGB_R").IsRGBChannelName());
    EXPECT_TRUE(MvString("RGB_B").IsRGBChannelName());
    // This check is exact, unlike NamesEqual: lower case or a space in place of the underscore
    // fails.
    EXPECT_FALSE(MvString("rgb_r").IsRGBChannelName());
    EXPECT_FALSE(MvString("RGB R").IsRGBChannelName());
}

TEST(MvChannelNames, SetOperations)
{
    const MvChannelNames twice = List({"Spot", "Spot"});
    MvChannelNames merged;
    // By default a name already present is skipped, even when its twin came from the same added
    // list; either flag alone keeps both.
    merged.AddNames(twice);
    EXPECT_EQ(MvStdStrings(merged.GetNames()), (std::vector<std::string>{"Spot"}));
    for (const bool first : {true, false}) {
        MvChannelNames all;
        all.AddNames(twice, first, !first);
        EXPECT_EQ(all.GetCount(), 2);
    }
    MvChannelNames self = List({"A", "B"});
    // Adding a list to itself must take just the two names it held at the start, not those
    // appended on the way.
    self.AddNames(self, true);
    EXPECT_EQ(MvStdStrings(self.GetNames()), (std::vector<std::string>{"A", "B", "A", "B"}));

    MvChannelNames removed = List({"Cyan", "Black", "Red", "Black"});
    // One entry goes for each name given, the first match, so the second Black stays; Green is not
    // in the list and is passed over.
    removed.RemoveNames(List({"Black", "Green"}));
    EXPECT_EQ(MvStdStrings(removed.GetNames()), (std::vector<std::string>{"Cyan", "Red", "Black"}));

    MvChannelNames retained = List({"Cyan", "Black", "Red", "Black"});
    retained.RetainNames(List({"black", "Green"}));
    EXPECT_EQ(MvStdStrings(retained.GetNames()), (std::vector<std::string>{"Black", "Black"}));

    const MvChannelNames longer = List({"Cyan", "Magenta", "Yellow"});
    const MvChannelNames shorter = List({"magenta", "Cyan"});
    EXPECT_TRUE(longer.ContainsAll(shorter));
    EXPECT_FALSE(shorter.ContainsAll(longer));
    EXPECT_FALSE(List({"Cyan", "Cyan"}).ContainsAll(List({"Cyan", "Red"})));
    // Every name present, but the shorter list holds fewer names.
    EXPECT_FALSE(List({"Cyan", "Red"}).ContainsAll(List({"Red", "Cyan", "Cyan"})));
}

TEST(MvChannelNames, RemoveNameChecksItsIndex)
{
    MvChannelNames list = CMYKChannelNames();
    list.RemoveName(1);
    EXPECT_EQ(MvStdStrings(list.GetNames()), (std::vector<std::string>{"Cyan", "Yellow", "Black"}));
    // Three names are left, so index 3 is one past the end. Both failing calls leave the list as
    // it was.
    EXPECT_MV_ERROR(list.RemoveName(3), MvErr::IndexError);
    EXPECT_MV_ERROR(list.RemoveName(-2), MvErr::IndexError);
    EXPECT_EQ(list.GetCount(), 3);
}

TEST(MvChannelNames, Equality)
{
    EXPECT_TRUE(MvChannelNames().Equals(MvChannelNames()));
    EXPECT_TRUE(CMYKChannelNames().Equals(List({"Cyan", "Magenta", "Yellow", "Black"})));
    EXPECT_TRUE(List({"Cyan", "magenta", "Yellow", "Black"}).Equals(CMYKChannelNames()));
    EXPECT_FALSE(CMYKChannelNames().Equals(List({"Magenta", "Cyan", "Yellow", "Black"})));
    EXPECT_FALSE(CMYKChannelNames().Equals(List({"Cyan", "Magenta", "Yellow"})));
    MvChannelNames names = List({"RGB_R", "RGB_G", "RGB_B"});
    EXPECT_TRUE(names.Equals(RGBChannelNames()));
}
