/*
 * Compares the tables compiled into the library with the published text tables they should equal.
 * ReadTable turns a file into rows of numbers, and the test then walks the daylight basis, the
 * fluorescent lamps and the Robertson lines in turn. Row counts and widths are asserted before any
 * indexing, and values are compared without a tolerance.
 */
#include <charconv>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MvColor/Science/MvSpectraTables.h"
#include "MvReferenceData.h"
#include "MvTestSupport.h"

namespace {

// The numeric rows of a published table: '#' comments and the column header left out.
std::vector<std::vector<double>> ReadTable(const char* path)
{
    std::vector<std::vector<double>> rows;
    std::istringstream text(MvReadWholeFile(path));
    std::string line;
    // The first line that is neither empty nor a comment is taken as the column header and
    // dropped, whatever it holds.
    bool header = true;
    while (std::getline(text, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        if (header) {
            header = false;
            continue;
        }
        std::vector<double> row;
        const char* at = line.data();
        const char* end = at + line.size();
        while (at < end) {
            double value = 0;
            const auto [next, error] = std::from_chars(at, end, value);
            EXPECT_EQ(error, std::errc()) << path << ": " << line;
            // After a failed parse the position does not advance, so going on would repeat the
            // same text for ever. The failure is already reported above.
            if (error != std::errc())
                break;
            row.push_back(value);
            // Steps over one comma. A comma at the very end of a line ends the loop and adds no
            // extra value.
            at = next < end && *next == ',' ? next + 1 : next;
        }
        rows.push_back(row);
    }
    return rows;
}

} // namespace

TEST(MvSpectraTables, EmbeddedTablesMatchThePublishedOnes)
{
    using namespace MvSpectraTables;
    {
        SCOPED_TRACE(kDaylightBasisPath);
        int matched = 0;
        for (const std::vector<double>& row : ReadTable(kDaylightBasisPath)) {
            ASSERT_EQ(row.size(), 4u);
            const int nm = int(row[0]);
            // The embedded basis holds 380 to 730 nm in steps of 10, so other rows of the file are
            // skipped; 560 nm, for example, lands at index 18.
            if (nm < 380 || nm > 730 || nm % 10 != 0)
                continue;
            const int i = (nm - 380) / 10;
            SCOPED_TRACE(nm);
            EXPECT_EQ(kDaylightS0[i], row[1]);
            EXPECT_EQ(kDaylightS1[i], row[2]);
            EXPECT_EQ(kDaylightS2[i], row[3]);
            ++matched;
        }
        // Without this count, a wavelength absent from the file would go unnoticed, since the loop
        // checks just the rows it meets.
        EXPECT_EQ(matched, kSampleCount);
    }
    {
        SCOPED_TRACE(kFluorescent5nmPath);
        const auto rows = ReadTable(kFluorescent5nmPath);
        ASSERT_EQ(rows.size(), size_t(kFluorescentRows));
        for (int r = 0; r < kFluorescentRows; ++r) {
            ASSERT_EQ(rows[r].size(), size_t(kFluorescentLamps + 1));
            // Column 0 holds the wavelength in 5 nm steps, so row 12 is 440 nm and a lamp's values
            // sit one column further right than in the embedded table.
            EXPECT_EQ(rows[r][0], 380 + 5 * r);
            for (int lamp = 0; lamp < kFluorescentLamps; ++lamp)
                EXPECT_EQ(kFluorescent5nm[r][lamp], rows[r][lamp + 1]) << "F" << lamp + 1 << " at " << rows[r][0];
        }
    }
    {
        SCOPED_TRACE(kRobertsonLinesPath);
        const auto rows = ReadTable(kRobertsonLinesPath);
        ASSERT_EQ(rows.size(), size_t(kRobertsonLineCount));
        for (int r = 0; r < kRobertsonLineCount; ++r) {
            ASSERT_EQ(rows[r].size(), 4u);
            const MvRobertsonLine& line = kRobertsonLines[r];
            SCOPED_TRACE(rows[r][0]);
            EXPECT_EQ(line.reciprocalMegakelvin, rows[r][0]);
            EXPECT_EQ(line.u, rows[r][1]);
            EXPECT_EQ(line.v, rows[r][2]);
            EXPECT_EQ(line.slope, rows[r][3]);
        }
    }
}
