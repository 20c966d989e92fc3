// Separator entries of the filtered lists.
#include "MvwxClasses/Foundation/MvwxControls.h"

#include <gtest/gtest.h>

namespace {

TEST(MvwxSeparatorEntry, PatternsAndKnownFileTypes)
{
    // Three shapes count: four leading dashes, "--[" closed by "]--", and "- " closed by " -".
    // Text may follow them, but a leading blank or a missing dash spoils the match, and "----.txt"
    // is refused although it starts with four dashes.
    struct Case {
        const char* text;
        bool separator;
    } cases[] = {
        {"", false},
        {"---", false},
        {"----", true},
        {"----------", true},
        {"---- Profiles", true},
        {"--[Charts]--", true},
        {"--[Charts]-- more", true},
        {"--[Charts]-", false},
        {"--Charts]--", false},
        {"- Recent -", true},
        {"- Recent -x", true},
        {"-Recent -", false},
        {"- Recent-", false},
        {"----.txt", false},
        {"Alpha", false},
        {" ----", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsSeparatorEntry(c.text), c.separator);
    }
}

} // namespace
