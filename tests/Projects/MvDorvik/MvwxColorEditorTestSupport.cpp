/*
 * Plays the library's side of the colour editor's protocol for the tests. A TestColour is the
 * common input: it is turned into record text, which is either pushed to the window at once or
 * registered as the reply to a request the window makes later. Single values of a colour are
 * answered separately, by message number and kind. Colours are made up by hand or read from a
 * chart file, and the dialog is opened with an empty recording.
 */
#include "MvwxColorEditorTestSupport.h"

#include <wx/listctrl.h>

#include "MvColor/Charts/MvColorCharts.h"
#include "MvColor/Science/MvColors.h"
#include "MvData/MvDataBase.h"
#include "MvLanguage/MvLanguage.h"
#include "MvMath/MvMatrix.h"
#include "MvwxClasses/Foundation/MvAppLibrary.h"
#include "MvwxDorvikMainTestSupport.h"
#include "Projects/MvDorvik/ColorEditor/MvwxColorEditorDlg.h"

namespace MvColorEditorTest {

using MvToolTest::kOwner;

TestColour Colour(int32_t id, const std::string& name, const std::string& currentDelta)
{
    TestColour colour;
    colour.id = id;
    colour.name = name;
    colour.measured = "50 -30 -50";
    colour.current = "100 0 0 0";
    colour.profile = "98 2 0 1";
    // The position decides the key, counted from 1: currentDelta becomes Info/3, and the empty
    // fourth text stands for a record without Info/4.
    colour.info = {"50 -30 -50", "51 -29 -49", currentDelta, "", "0 160 224", "0 158 220", "2 161 226",
        "50.5 -30 -50.2", "0.8/0.5"};
    return colour;
}

std::string Record(const TestColour& colour)
{
    MvDataBase record;
    record.SetString("Name", colour.name.c_str());
    record.SetString("PCS/Value", colour.measured.c_str());
    record.SetString("Dst/Value", colour.current.c_str());
    record.SetString("Src/Value", colour.profile.c_str());
    for (size_t k = 0; k < colour.info.size(); ++k)
        if (!colour.info[k].empty())
            record.SetString(MvString::Format("Info/%d", int(k + 1)), colour.info[k].c_str());
    return record.ToString().c_str();
}

// HandleUiCall takes param2 before the text and param after it, the other way round from this
// function. A param of -1 arrives as the unsigned value with all bits set.
void Deliver(int32_t id, int64_t param, const std::string& text, int64_t param2)
{
    HandleUiCall(id, uint64_t(param2), text.c_str(), uint64_t(param), kOwner);
}

void DeliverList(const std::vector<TestColour>& colours)
{
    Deliver(12550, -1);
    for (const TestColour& colour : colours)
        Deliver(12550, colour.id, Record(colour));
    Deliver(5543, 0);
}

void RespondList(const std::vector<TestColour>& colours, int32_t request)
{
    // The texts live until the responder has copied them.
    std::vector<std::string> texts;
    // Replies hold bare pointers into these strings. The vector is filled completely before the
    // first c_str() is taken, because growing it later could move the strings and leave the
    // pointers dangling.
    texts.reserve(colours.size());
    for (const TestColour& colour : colours)
        texts.push_back(Record(colour));
    std::vector<QuorvexTestReply> replies = {{12550, 0, kOwner, uint64_t(-1), 0, ""}};
    for (size_t i = 0; i < colours.size(); ++i)
        replies.push_back({12550, 0, kOwner, uint64_t(int64_t(colours[i].id)), 0, texts[i].c_str()});
    replies.push_back({5543, 0, kOwner, 0, 0, ""});
    Respond(request, replies);
}

void RespondDetails(const TestColour& colour)
{
    const auto id = int64_t(colour.id);
    // Replies with the number of the request itself, the colour's id as param and the kind as
    // param2; the kind stays 0 except for 12575.
    auto answer = [id](int32_t message, const std::string& text, uint64_t param2 = 0) {
        Respond(message, {{message, 0, kOwner, uint64_t(id), param2, text.c_str()}}, int64_t(param2), id);
    };
    answer(12561, colour.measured);
    answer(12557, colour.profile);
    answer(12558, colour.current);
    answer(12551, colour.name);
    // Unlike in Record, an empty text is still answered here. Only as many kinds are covered as
    // info has entries, so a colour from CharacterisationColours gets kinds 1 to 3.
    for (size_t k = 0; k < colour.info.size(); ++k)
        answer(12575, colour.info[k], k + 1);
}

std::vector<TestColour> CharacterisationColours()
{
    MvFileSpec file;
    file.SetPath("/usr/share/color/icc/FOGRA39L.ti3");
    MvColorChart chart(file);
    const MvMatrix cmyk = chart.GetDataSetByType(MvColorType::CMYK);
    const MvMatrix lab = chart.GetDataSetByType(MvColorType::Lab);
    std::vector<TestColour> colours;
    // Columns are samples and rows are channels. Stopping at the shorter set keeps both lookups in
    // range and gives no colours if either set is empty.
    for (int p = 0; p < cmyk.GetCols() && p < lab.GetCols(); ++p) {
        TestColour colour;
        // Ids count from 0 but names from 1, so the colour with id 0 is called "1".
        colour.id = p;
        colour.name = MvString::Format("%d", p + 1).c_str();
        colour.measured = MvString::Format("%.2f %.2f %.2f", lab(0, p), lab(1, p), lab(2, p)).c_str();
        colour.current
            = MvString::Format("%.1f %.1f %.1f %.1f", cmyk(0, p), cmyk(1, p), cmyk(2, p), cmyk(3, p)).c_str();
        colour.profile = colour.current;
        colour.info = {colour.measured, colour.measured, "0.0/0.0"};
        colours.push_back(colour);
    }
    return colours;
}

void LoadEnglishStrings()
{
    MvLanguage::Get()->LoadFile((MvDorvikTest::TestFolder() + "/MvStrings-UTF8.txt").c_str(), true);
}

MvwxColorEditorDlg* ColorEditor::Open()
{
    auto* dialog = new MvwxColorEditorDlg(kOwner, mParent, "Colour Editor");
    // Has to follow the constructor, or the messages sent while the window is built would stay in
    // the recording.
    DialogStandIn().Reset();
    return dialog;
}

int CellImage(MvwxColorEditorDlg* dialog, int row, int column)
{
    wxListItem item;
    item.SetId(row);
    item.SetColumn(column);
    // GetItem fills in only what the mask asks for; without the image flag GetImage would return
    // the default -1.
    item.SetMask(wxLIST_MASK_IMAGE);
    dialog->List->GetItem(item);
    return item.GetImage();
}

} // namespace MvColorEditorTest
