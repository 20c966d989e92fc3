// The text tables of the FD-9 SDK and the log line of an SDK result. The tables are the
// device's functions (this binary's copy of the library); the log line is checked both
// here and as the plug-in writes it.
#include "MvDevices/MvLarchet/MvLarchet.h"
#include "MvLarchetFixture.h"
#include "MvTools/MvDebug.h"

namespace {

// The codes without a text sit at the table's edges and in its gaps: 1000 and 1011 around the
// block up to 1010, 1207 and 1208 between 1206 and 1209, and 1900 just below 1901. A lookup that
// rounds to a neighbour or indexes past a block fails here. The empty text matters to LogSdkError,
// which then writes the label straight after the code.
TEST(MvLarchetTexts, ResultCodes)
{
    const std::pair<int, const char*> cases[] = {
        {1001, "Invalid parameter."},
        {1005, "Output buffer is not enough."},
        {1010, "Memory allocate error."},
        {1101, "Busy (being processed)."},
        {1107, "Job not found."},
        {1112, "Not available with Ethernet connection."},
        {1201, "Fixed form detection failure."},
        {1202, "The plural adaptable insertion directions(0/90/180/270 degree) were found."},
        {1206, "Area number disagreement."},
        {1209, "Other warning."},
        {1901, "The periodical calibration warning."},
        {1999, "Other error."},
        // Codes outside the table have no text.
        {0, ""}, {1000, ""}, {1011, ""}, {1207, ""}, {1208, ""}, {1900, ""}, {-1, ""}, {-2, ""},
    };
    for (const auto& [code, text] : cases) {
        SCOPED_TRACE(code);
        EXPECT_STREQ(GetFd9ErrorText(code).c_str(), text);
    }
}

// One code feeds two lookups with different fall-backs. GetFd9EventName answers an unknown code
// with its decimal digits, so 207 stays identifiable as "207", while GetFd9StateText answers with
// an empty string. Code 12 follows the last known event below 100, and -5 checks that the sign is
// kept.
TEST(MvLarchetTexts, EventNamesAndStateTexts)
{
    struct Case {
        int code;
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {0, "SDK_WAIT_NO_AUTHORITY", "Standby (No authority)"},
        {1, "SDK_WAIT_AUTHORITY", "Standby (Authority)"},
        {2, "SDK_RUN_FEED", "Chart feeding"},
        {5, "SDK_WAIT_CAPTURE_COMPLETION", "Chart capturing completion"},
        {7, "SDK_WAIT_PATCHRECOG_COMPLETION", "Patch recognition completion"},
        {9, "SDK_WAIT_MEASURE_COMPLETION", "Measurement completion"},
        {10, "SDK_WAIT_CANCEL_COMPLETION", "Measurement cancellation completion"},
        {11, "SDK_NOTYFY_PATCHCOUNT", "Completion of measurement of specified number of patches"},
        {101, "SDK_WAIT_ERROR_COVEROPEN", "ERROR: Cover open"},
        {102, "SDK_WAIT_ERROR_PAPERJAM", "ERROR: JAM"},
        {103, "SDK_WAIT_ERROR_COMMUNICATION", "ERROR: Communication error (USB/Ether)"},
        {201, "SDK_WAIT_ERROR_PREMEASURE", "ERROR: Measurement setup failure"},
        {205, "SDK_WAIT_ERROR_CHARTTOOLONG", "ERROR: Chart is too long"},
        {206, "SDK_WAIT_ERROR_MEMORY", "ERROR: Memory alloc error"},
        {301, "SDK_WAIT_ERROR_FATAL", "ERROR: Fatal error"},
        // Unknown codes: the name is the number, the text empty.
        {12, "12", ""}, {100, "100", ""}, {207, "207", ""}, {-5, "-5", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_STREQ(GetFd9EventName(c.code).c_str(), c.name);
        EXPECT_STREQ(GetFd9StateText(c.code).c_str(), c.text);
    }
}

// Texts are joined by a line feed between them, with none at the end. Bits 16 positions apart can
// share a text, and each one set adds its own line: bits 7 and 23 give the correlation text twice.
// A bit without a text adds no blank line either, as the last case shows with three bits and two
// lines.
TEST(MvLarchetTexts, RecognitionFindingsInBitOrder)
{
    const std::string devX = "Maximum deviation in a patch interval (horizontal direction) is big.";
    const std::string devY = "Maximum deviation in a patch interval (vertical direction) is big.";
    const std::string corr = "The density coefficient of correlation of patches compared with the definition data is small.";
    const std::pair<uint32_t, std::string> cases[] = {
        {0, ""},
        {1u << 0, devX},
        {(1u << 0) | (1u << 16), devX + "\n" + devX},
        {(1u << 5) | (1u << 6), ""},  // bits without a text
        {(1u << 1) | (1u << 7) | (1u << 23), devY + "\n" + corr + "\n" + corr},
        {1u << 9, "White row or column outside the area was eliminated."},
        {1u << 10, "Some patch isn't monochromatic."},
        {1u << 13, "The scale difference between the definition data and the image is great (The print scale is "
                   "different.)"},
        {1u << 14, "A position adjustment of definition data and an image is failed (It's judged by color "
                   "information.)"},
        {1u << 15, "A recognized patch area isn't a rectangle."},
        {(1u << 21) | (1u << 22), "The number of areas is different from definition data.\nThe number of patches "
                                  "is different from definition data."},
        {(1u << 24) | (1u << 25) | (1u << 31),
         "There is an area in measuring range outside.\nMore than one area is piled reciprocally."},
    };
    for (const auto& [bits, text] : cases) {
        SCOPED_TRACE(bits);
        EXPECT_EQ(std::string(GetRecognitionWarningText(bits).c_str()), text);
    }
    // 0x1fff covers bits 0 to 12, so none of those findings counts as an error. Bit 13, the scale
    // difference, is the lowest bit in the mask.
    EXPECT_EQ(kMvFd9RecognitionErrorBits & 0x1fffu, 0u);
    EXPECT_EQ(kMvFd9RecognitionErrorBits & (1u << 13), 1u << 13);
}

// The line is put together from three optional parts. A code other than 0 appears in parentheses,
// its text follows the colon, and the label comes after " - " only when there is a text before it;
// otherwise the label takes the text's place. Code 0 counts as success and logs nothing, unless a
// label reports a failure the plug-in found itself. Code -2 without a label leaves the blank after
// the colon.
TEST(MvLarchetTexts, LogLineOfAnSdkResult)
{
    const MvDebugCategoriesScope categories;
    SetDebugCategory(17, true);
    struct Case {
        int code;
        const char* label;
        const char* line;  // null: nothing logged
    };
    const Case cases[] = {
        {1901, "", "- ERROR (1901): The periodical calibration warning."},
        {1107, "FD9_GetData()", "- ERROR (1107): Job not found. - FD9_GetData()"},
        {0, "", nullptr},
        {0, "Patch count does not match!", "- ERROR: Patch count does not match!"},
        {-1, "No valid area found!", "- ERROR (-1): No valid area found!"},
        {-2, "", "- ERROR (-2): "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // A new capture for each case keeps the lines of earlier cases out, so the count of one
        // and the index 0 refer to this call alone.
        MvLogCapture log;
        LogSdkError(c.code, MvString(c.label));
        if (c.line) {
            ASSERT_EQ(log.Lines().size(), 1u);
            EXPECT_EQ(log.Lines()[0], std::string(c.line) + "\n");
        } else {
            EXPECT_TRUE(log.Lines().empty());
        }
    }
}

// The plug-in logs a failed step with its code, text and label.
TEST_F(MvLarchetTest, PluginLogsFailedStepsWithTheirLabel)
{
    Make();
    // Both failures are scripted before Open, which makes the two calls. Code 1104 is in the text
    // table, so its line carries text and label; 55 is not, so its line carries the label alone.
    MvSimKit::FailNext("FD9_RegisterDisplayImage", 1, 1104);
    MvSimKit::FailNext("FD9_RegisterDeviceEventHandler", 1, 55);
    mDevice->Open();
    EXPECT_TRUE(mHost.HasLogLine("- ERROR (1104): Couldn't use with the current SDK status. - FD9_RegisterDisplayImage"));
    EXPECT_TRUE(mHost.HasLogLine("- ERROR (55): FD9_RegisterDeviceEventHandler"));
    // Two error lines also show that the first failed step does not end Open: the event handler is
    // still registered after the display image was refused.
    EXPECT_EQ(mHost.CountLogLines("- ERROR"), 2);  // successful steps log nothing
}

}  // namespace
