/*
 * Checks text helpers for hex dumps, number lists, placeholders, integers and buffer copies. Dumps
 * are compared in full for one short block and by offsets and line counts for larger ones. Number
 * lists go into the same array several times, so a call must replace what the array held.
 */
#include "MvTools/MvTextTools.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "MvData/MvArray.h"
#include "MvTestSupport.h"

TEST(MvTextTools, HexDumpOfAShortBlock)
{
    std::vector<unsigned char> data;
    for (int i = 0; i < 17; ++i)
        data.push_back(static_cast<unsigned char>('A' + i));
    // The 17th byte, Q, stands alone in row two: blanks fill the rest of its four-byte group,
    // three whole groups and 15 text columns.
    const std::string blanks8(8, ' ');
    const std::string expected = "0x00: 41424344 45464748 494A4B4C 4D4E4F50 ABCDEFGHIJKLMNOP\n"
                                 "0x10: 51      " + (" " + blanks8) + (" " + blanks8) + (" " + blanks8) + " Q" +
                                 std::string(15, ' ');
    EXPECT_EQ(std::string(HexDump(data.data(), 17).c_str()), expected);
    EXPECT_EQ(HexDump(nullptr, 5), "");
    EXPECT_EQ(HexDump(data.data(), 0), "");
}

TEST(MvTextTools, HexDumpCharactersAndOffsetWidths)
{
    const unsigned char odd[] = {0x1F, 0x20, 0x7E, 0x7F, 0x80, 0xFF, 0x00, 0x41};
    const std::string line(HexDump(odd, 8).c_str());
    // The last 17 characters are a blank and 16 text columns; 0x7F passes through, while 0x1F,
    // 0x80, 0xFF and 0x00 turn into dots.
    EXPECT_EQ(line.substr(line.size() - 17), " . ~\x7F...A        ");

    struct Case {
        int n;
        const char* firstOffset;
        int lineBytes;
        const char* secondOffset;
    };
    // The last row of 257 bytes starts at 0x100, which no longer fits two digits, so the offsets
    // widen to four; 65537 bytes need eight.
    for (const Case& c : {Case{256, "0x00:", 16, "0x10:"}, Case{257, "0x0000:", 16, "0x0010:"},
                          Case{1025, "0x0000:", 32, "0x0020:"}, Case{65537, "0x00000000:", 32, "0x00000020:"}}) {
        SCOPED_TRACE(c.n);
        const std::vector<unsigned char> data(size_t(c.n), 'x');
        const std::string dump(HexDump(data.data(), c.n).c_str());
        EXPECT_EQ(dump.rfind(c.firstOffset, 0), 0u);
        const size_t second = dump.find('\n') + 1;
        EXPECT_EQ(dump.compare(second, std::strlen(c.secondOffset), c.secondOffset), 0);
        // Rounded up: 257 bytes in rows of 16 give 272 / 16 = 17 lines and 16 line breaks.
        const size_t lines = size_t((c.n + c.lineBytes - 1) / c.lineBytes);
        EXPECT_EQ(size_t(std::count(dump.begin(), dump.end(), '\n')), lines - 1);
        EXPECT_NE(dump.back(), '\n');
    }
}

TEST(MvTextTools, ParseNumberList)
{
    MvArray<double> doubles;
    doubles.Append(99);
    ParseNumberList(doubles, "1 2.5 x");
    ASSERT_EQ(doubles.GetSize(), 3);
    EXPECT_EQ(doubles[0], 1.0);
    EXPECT_EQ(doubles[1], 2.5);
    EXPECT_EQ(doubles[2], 0.0);
    ParseNumberList(doubles, "\t3,5\r\n-4e2\n");
    ASSERT_EQ(doubles.GetSize(), 2);
    EXPECT_EQ(doubles[0], 3.5);
    EXPECT_EQ(doubles[1], -400.0);
    ParseNumberList(doubles, "   ");
    EXPECT_EQ(doubles.GetSize(), 0);

    MvArray<int> ints;
    ParseNumberList(ints, "1 2.5 x -7");
    ASSERT_EQ(ints.GetSize(), 4);
    EXPECT_EQ(ints[0], 1);
    EXPECT_EQ(ints[1], 2);
    EXPECT_EQ(ints[2], 0);
    EXPECT_EQ(ints[3], -7);
}

TEST(MvTextTools, SmallTextHelpers)
{
    EXPECT_EQ(IntToString(-7), "-7");
    // The lowest int is built by subtraction because 2147483648 does not fit an int.
    EXPECT_EQ(IntToString(-2147483647 - 1), "-2147483648");
    EXPECT_EQ(ReplaceArg1("File %1 not found (%1), %2", "a.txt"), "File a.txt not found (a.txt), %2");
    // Inserted text is not searched again for %1.
    EXPECT_EQ(ReplaceArg1("%1", "%1%1"), "%1%1");

    const char data[] = "block";
    void* copy = DuplicateBuffer(data, sizeof data);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::memcmp(copy, data, sizeof data), 0);
    std::free(copy);
    void* unfilled = DuplicateBuffer(nullptr, 16);
    EXPECT_NE(unfilled, nullptr);
    std::free(unfilled);
}
