#pragma once

// What the colour editor's tests share: the window on the stand-in's test face, colour
// records as the library sends them, responders for the editor's protocol and the
// colours of a real characterisation data set.
#include <string>
#include <vector>

#include "MvwxToolDlgTestSupport.h"

class MvwxColorEditorDlg;

namespace MvColorEditorTest {

// One colour of the library: its record's fields and the answers about it.
struct TestColour {
    int32_t id = 0;
    std::string name;
    std::string measured; // "PCS/Value"
    std::string current; // "Dst/Value"
    std::string profile; // "Src/Value"
    std::vector<std::string> info; // "Info/1" to "Info/9"; an empty text: no key
};
// A colour with the texts of a CMYK colour and its information.
TestColour Colour(int32_t id, const std::string& name, const std::string& currentDelta = "1.5/0.9");
// The 12550 record of a colour.
std::string Record(const TestColour& colour);
// The library's message to the window, with both parameters.
void Deliver(int32_t id, int64_t param, const std::string& text = std::string(), int64_t param2 = 0);
// A colour list as the library transfers it: 12550 {-1}, a record per colour, 5543.
void DeliverList(const std::vector<TestColour>& colours);
// The same as the answer to a request: 12500, or the 12548 that ends deletions.
void RespondList(const std::vector<TestColour>& colours, int32_t request = 12500);
// Answers to 12561, 12557, 12558, 12551 and 12575 kinds 1 to 9 about the colour.
void RespondDetails(const TestColour& colour);
// The colours of FOGRA39L.ti3 (icc-profiles-free), the 1617 patches of an IT8.7/4
// chart, read through the chart readers: name "%d" of the sample, CMYK and Lab texts.
std::vector<TestColour> CharacterisationColours();
// The English string file of the program.
void LoadEnglishStrings();
// The image index of a list cell.
int CellImage(MvwxColorEditorDlg* dialog, int row, int column);

class ColorEditor : public MvToolTest::ToolDialogTest {
protected:
    // A window whose start-up messages are cleared from the recording.
    MvwxColorEditorDlg* Open();
};

} // namespace MvColorEditorTest
