/*
 * Pins down the text form of MvTechkonMessage in both directions. Write frames a single record,
 * while Parse reads text line by line into a container, itself an MvTechkonMessage, whose records
 * are then reached through GetCount and At. Tables of cases hold the line rules, and
 * ExpectMessages compares each parsed record field by field. The final test covers MvList on its
 * own: growth, order, index limits and use after Clear.
 */
#include "MvDevices/MvNetraline/MvTechkonMessage.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MvCore/MvError.h"
#include "MvTestSupport.h"

namespace {

TEST(MvTechkonMessage, WriteFramesTypeNameAndDataInCrLfLines)
{
    struct Case {
        const char* type;
        const char* name;
        const char* data;
        const char* expected;
    };
    // Empty data puts no line between BEGIN_DATA and END_DATA, an empty name still leaves the
    // keyword with its blank, and line breaks inside the data pass through unchanged.
    const Case cases[] = {
        {"GetProperty", "SerialNumber", "",
            "BEGIN_MESSAGE\r\nTYPE: GetProperty\r\nNAME: SerialNumber\r\nBEGIN_DATA\r\nEND_DATA\r\nEND_MESSAGE\r\n\r\n"},
        {"Disconnect", "", "", "BEGIN_MESSAGE\r\nTYPE: Disconnect\r\nNAME: \r\nBEGIN_DATA\r\nEND_DATA\r\nEND_MESSAGE\r\n\r\n"},
        {"SetProperty", "ScanParameters", "first\r\nsecond",
            "BEGIN_MESSAGE\r\nTYPE: SetProperty\r\nNAME: ScanParameters\r\nBEGIN_DATA\r\nfirst\r\nsecond\r\n"
            "END_DATA\r\nEND_MESSAGE\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        MvTechkonMessage message(c.type, c.name, c.data);
        // These three fields are filled so that the comparison would show it if Write put them
        // into the text.
        message.mDescription = "not written";
        message.mErrorCode = "99";
        message.mComplete = true;
        EXPECT_EQ(std::string(message.Write().c_str()), c.expected);
    }
}

struct Expected {
    std::string type;
    std::string name;
    std::string data;
    std::string description;
    std::string errorCode;
    // False when END_MESSAGE came while the data section was still open, as in the case without
    // END_DATA.
    bool complete;
};

// Compares all records of a container with the expected ones, in order. The count is asserted
// first, so the loop never asks for a record that is not there; that assertion ends only this
// helper, not the calling test.
void ExpectMessages(const MvTechkonMessage& container, const std::vector<Expected>& expected)
{
    ASSERT_EQ(container.GetCount(), int(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const MvTechkonMessage* m = container.At(int(i));
        EXPECT_EQ(std::string(m->mType.c_str()), expected[i].type);
        EXPECT_EQ(std::string(m->mName.c_str()), expected[i].name);
        EXPECT_EQ(std::string(m->mData.c_str()), expected[i].data);
        EXPECT_EQ(std::string(m->mDescription.c_str()), expected[i].description);
        EXPECT_EQ(std::string(m->mErrorCode.c_str()), expected[i].errorCode);
        EXPECT_EQ(m->mComplete, expected[i].complete);
    }
}

TEST(MvTechkonMessage, ParseFollowsTheLineRules)
{
    struct Case {
        const char* what;
        const char* text;
        // Empty when the text must yield no record.
        std::vector<Expected> messages;
    };
    // A record counts only once END_MESSAGE is reached. Inside the data section, header keywords
    // are plain data, while Error and Description lines are kept there untrimmed and also fill
    // their own fields, trimmed. Blank data lines vanish and the rest are joined with CR LF
    // whatever ended them: 1, an empty line and 2 give "1\r\n2". After a missing END_DATA the
    // reader is still in the data section when the next message starts, so that message's TYPE and
    // NAME are lost and the second record comes out empty but complete.
    const Case cases[] = {
        {"values trimmed, data joined",
            "BEGIN_MESSAGE\r\nTYPE:   GetValues  \r\nNAME: SampleRemission \r\nBEGIN_DATA\r\n0.1\t0.2\r\n0.3\t0.4\r\n"
            "END_DATA\r\nEND_MESSAGE\r\n\r\n",
            {{"GetValues", "SampleRemission", "0.1\t0.2\r\n0.3\t0.4", "", "", true}}},
        {"two messages in arrival order",
            "BEGIN_MESSAGE\r\nTYPE: Init\r\nNAME: Init\r\nBEGIN_DATA\r\nEND_DATA\r\nEND_MESSAGE\r\n"
            "BEGIN_MESSAGE\r\nTYPE: SendMessage\r\nNAME: Measurement\r\nBEGIN_DATA\r\nSample\r\nEND_DATA\r\nEND_MESSAGE\r\n",
            {{"Init", "Init", "", "", "", true}, {"SendMessage", "Measurement", "Sample", "", "", true}}},
        {"error lines set the error and stay data",
            "BEGIN_MESSAGE\r\nTYPE: GetProperty\r\nNAME: Illuminant\r\nBEGIN_DATA\r\nError: 17\r\n"
            "Description:   Lamp broken \r\nEND_DATA\r\nEND_MESSAGE\r\n",
            {{"GetProperty", "Illuminant", "Error: 17\r\nDescription:   Lamp broken ", "Lamp broken", "17", true}}},
        {"an error line after END_DATA is no data", 
            "BEGIN_MESSAGE\r\nTYPE: A\r\nNAME: B\r\nBEGIN_DATA\r\nEND_DATA\r\nError: 3\r\nEND_MESSAGE\r\n",
            {{"A", "B", "", "", "", true}}},
        {"no END_MESSAGE: no message", "BEGIN_MESSAGE\r\nTYPE: A\r\nNAME: B\r\nBEGIN_DATA\r\nx\r\nEND_DATA\r\n", {}},
        {"TYPE and NAME inside data are data",
            "BEGIN_MESSAGE\r\nTYPE: A\r\nNAME: B\r\nBEGIN_DATA\r\nTYPE: C\r\nNAME: D\r\nEND_DATA\r\nEND_MESSAGE\r\n",
            {{"A", "B", "TYPE: C\r\nNAME: D", "", "", true}}},
        {"keywords are case-sensitive",
            "BEGIN_MESSAGE\r\ntype: lower\r\nTYPE: Upper\r\nName: x\r\nBEGIN_DATA\r\nend_data\r\nEND_DATA\r\nEND_MESSAGE\r\n",
            {{"Upper", "", "end_data", "", "", true}}},
        {"blank lines and lone CR or LF change nothing",
            "\r\n\rBEGIN_MESSAGE\n\nTYPE: A\r\r\nNAME: B\n\r\nBEGIN_DATA\r\n1\n\n2\rEND_DATA\r\n\nEND_MESSAGE\r\n\r\n\r\n",
            {{"A", "B", "1\r\n2", "", "", true}}},
        // The second header is data of the open record, which its BEGIN_DATA then empties.
        {"a message without END_DATA swallows the next header lines",
            "BEGIN_MESSAGE\r\nTYPE: A\r\nNAME: B\r\nBEGIN_DATA\r\nError: 5\r\nEND_MESSAGE\r\n"
            "BEGIN_MESSAGE\r\nTYPE: C\r\nNAME: D\r\nBEGIN_DATA\r\nEND_DATA\r\nEND_MESSAGE\r\n",
            {{"A", "B", "Error: 5", "", "5", false}, {"", "", "", "", "", true}}},
        {"a value without the keyword's blank keeps the whole line", 
            "BEGIN_MESSAGE\r\n  TYPE: indented\r\nNAME:x\r\nBEGIN_DATA\r\nEND_DATA\r\nEND_MESSAGE\r\n",
            {{"TYPE: indented", "", "", "", "", true}}},
    };
    for (const Case& c : cases) {
        // Names the case in a failure message, since all cases share the same checks.
        SCOPED_TRACE(c.what);
        MvTechkonMessage container;
        EXPECT_EQ(container.Parse(c.text, true), int(c.messages.size()));
        ExpectMessages(container, c.messages);
    }
}

TEST(MvTechkonMessage, ParseWithoutClearingAppendsAndWithClearingReplaces)
{
    const std::string one = "BEGIN_MESSAGE\r\nTYPE: A\r\nNAME: 1\r\nBEGIN_DATA\r\nEND_DATA\r\nEND_MESSAGE\r\n";
    const std::string two = "BEGIN_MESSAGE\r\nTYPE: A\r\nNAME: 2\r\nBEGIN_DATA\r\nEND_DATA\r\nEND_MESSAGE\r\n";
    MvTechkonMessage container;
    EXPECT_EQ(container.Parse(one.c_str(), true), 1);
    // Parse returns the number of records held afterwards, not the number added: one kept plus one
    // new gives 2.
    EXPECT_EQ(container.Parse(two.c_str(), false), 2);
    EXPECT_EQ(std::string(container.At(1)->mName.c_str()), "2");
    // With clearing, the two earlier records go first, so the new one is found at index 0.
    EXPECT_EQ(container.Parse(two.c_str(), true), 1);
    EXPECT_EQ(std::string(container.At(0)->mName.c_str()), "2");
    container.Clear();
    EXPECT_EQ(container.GetCount(), 0);
}

TEST(MvTechkonMessage, WrittenMessageParsesBack)
{
    MvTechkonMessage message("SetProperty", "Illuminant", "D50");
    MvTechkonMessage container;
    // Write ends with an extra blank line, which must not produce a second record.
    ASSERT_EQ(container.Parse(message.Write(), true), 1);
    ExpectMessages(container, {{"SetProperty", "Illuminant", "D50", "", "", true}});
}

TEST(MvList, GrowsTheRingAndKeepsArrivalOrder)
{
    MvList<int> list;
    EXPECT_EQ(list.GetCapacity(), 10);
    for (int i = 0; i < 11; ++i)
        list.Append(new int(i));
    // The eleventh item no longer fits into 10 slots, and the capacity becomes 21, twice the old
    // one plus one.
    EXPECT_EQ(list.GetCapacity(), 21);
    ASSERT_EQ(list.GetCount(), 11);
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(*list.At(i), i);
    // The limit is the count, not the capacity: index 11 lies within the 21 slots but holds no
    // item.
    EXPECT_MV_ERROR(list.At(11), MvErr::IndexError);
    EXPECT_MV_ERROR(list.At(-1), MvErr::IndexError);
    list.Clear();
    // Clear gives up the slots too, rather than going back to the initial 10. The next Append
    // therefore has to grow from 0, where doubling alone would get nowhere.
    EXPECT_EQ(list.GetCapacity(), 0);
    EXPECT_MV_ERROR(list.At(0), MvErr::IndexError);
    list.Append(new int(7));
    EXPECT_EQ(*list.At(0), 7);
}

}  // namespace
