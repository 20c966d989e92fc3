// Every option wizard walked through its pages and states with the measuring program's
// English string files loaded: each key it looks up has an English text there, no control
// shows a raw key, and the window with its texts whole fits a 1280 x 800 screen.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "MvwxClasses/Wizards/MvwxDeviceOptionsBarbieriSpectroDlg.h"
#include "../MvwxWizardTestSupport.h"
#include "MvwxTestSupport.h"

namespace {

// A label that reads like a string key of the wizards, not like words.
bool LooksLikeKey(const std::string& text)
{
    // A space settles it first, so a text such as "TSD file" counts as words although it starts
    // with a listed prefix.
    if (text.find(' ') != std::string::npos)
        return false;
    // rfind with start position 0 can match at the beginning and nowhere else, so a prefix in the
    // middle of a text does not count and no further scan is made.
    for (const char* prefix : {"DevOptDlg", "MDBarbieriSpectro", "MDi1iO", "MDi1Pro", "MDi1iSis2", "MDFD9", "MDX", "TSJ",
             "TSD"})
        if (text.rfind(prefix, 0) == 0)
            return true;
    return false;
}

// The labels of the shown controls below window, "id: text", that read like keys; and
// the shown static texts narrower or lower than their text needs.
void Inspect(wxWindow* window, std::vector<std::string>& rawKeys, std::vector<std::string>& cut)
{
    // A hidden child is left before the recursion below, so its whole subtree goes unchecked, even
    // children whose own shown flag is set. The walk therefore judges the state in which drive
    // left the wizard.
    for (wxWindow* child : window->GetChildren()) {
        if (!child->IsShown())
            continue;
        const std::string label = child->GetLabel().utf8_string();
        // The label test is limited to these five classes. Other windows, such as panels, are not
        // judged by their label, but the recursion still goes down into them.
        const bool labelled = dynamic_cast<wxStaticText*>(child) || dynamic_cast<wxButton*>(child)
            || dynamic_cast<wxCheckBox*>(child) || dynamic_cast<wxRadioButton*>(child)
            || dynamic_cast<wxStaticBox*>(child);
        if (labelled && LooksLikeKey(label))
            rawKeys.push_back(std::to_string(child->GetId()) + ": " + label);
        // An empty static text has nothing to cut and is left out. For the others the best size
        // for the current label is compared with the size the layout gave; one pixel short in
        // either direction is reported.
        if (auto* text = dynamic_cast<wxStaticText*>(child); text && !label.empty()) {
            const wxSize need = text->GetBestSize();
            const wxSize have = text->GetSize();
            if (have.x < need.x || have.y < need.y)
                cut.push_back(std::to_string(child->GetId()) + ": \"" + label + "\" " + std::to_string(have.x) + "x"
                    + std::to_string(have.y) + " of " + std::to_string(need.x) + "x" + std::to_string(need.y));
        }
        Inspect(child, rawKeys, cut);
    }
}

// The attribute records as the default mode sends them.
const char kBarbieriSettings[] = "1 -1 210 -1 -1 12 -1 -1 1.0 0.5";
// The names are separated by tabs because the entries themselves end at the line break. The text
// closes with a line break so that the iSis 2 and FD-9 walks can append further entries directly.
const char kConditions[] = "MeasurementConditionNames = M0\tM1\tM2\tM3\nMeasurementCondition = 1\n";

// The string files are loaded anew for each test by SetUp, and the keys that lookups failed to
// find are read back through MissingKeys at the end.
class WizardWalkTest : public WizardFixture {
protected:
    void SetUp() override
    {
        WizardFixture::SetUp();
        // As the program loads them: the data editor's texts, then the measuring program's.
        MvLanguage* strings = MvLanguage::Get();
        // Both files hold UTF-8, so the text mode has to be set before they are read.
        strings->SetTextMode(MvTextMode::UTF8);
        strings->LoadFile(MV_DORVIK_RESOURCE_DIR "/MvStrings-UTF8.txt", true);
        strings->LoadFile(MV_SCANLET_RESOURCE_DIR "/MvStringsX-UTF8.txt", true);
    }

    // A negative index means that there is no file of missing strings, which gives an empty list;
    // it must not reach GetFile. Otherwise the keys of that file's entries are returned in their
    // order.
    static std::vector<std::string> MissingKeys()
    {
        std::vector<std::string> missing;
        const MvLanguage* strings = MvLanguage::Get();
        if (strings->GetMissingStringsIndex() < 0)
            return missing;
        const MvDataBase& entries = strings->GetFile(strings->GetMissingStringsIndex()).GetEntries();
        for (int i = 0; i < entries.GetCount(); ++i)
            missing.push_back(entries.GetKeyAt(i).c_str());
        return missing;
    }
    // Shared by the three barbieri walks: the settings record goes first, then four lists under
    // message 4613, told apart by their second argument, 5 to 8.
    static void BarbieriLists()
    {
        FromLibrary(4612, 0, kBarbieriSettings);
        FromLibrary(4613, 5, "M0\nM1\nM2\nM3", 3);
        FromLibrary(4613, 6, "-1\n0\n2", 1);
        FromLibrary(4613, 7, "0\n1", 0);
        FromLibrary(4613, 8, "0\n1\n2", 1);
    }
};

// The name in device goes to Make, and drive then runs on the wizard it returned. A walk that
// needs no clicks ignores the window argument.
struct Walk {
    const char* device;
    std::function<void(wxWindow* wizard)> drive;  // the library's messages and the user's steps
};

TEST_F(WizardWalkTest, EveryWizardShowsEnglishTextsAndFitsTheScreen)
{
    const Walk walks[] = {
        {"barbieri Spectro LFP",
            [](wxWindow* w) {
                BarbieriLists();
                FromLibrary(4613, 13, "", 1);
                for (int step = 0; step < 4; ++step)
                    Click(w, 20012);  // the three corners, then the measure step
                FromLibrary(4610, 1);
                FromLibrary(4610, 0);
                FromLibrary(4613, 14, "", 2);
                Check(w, 20009, true);
            }},
        {"barbieri Spectro LFP qb", [](wxWindow*) { BarbieriLists(); }},
        {"barbieri Spectropad", [](wxWindow*) { BarbieriLists(); }},
        {"TECHKON SpectroJet",
            [](wxWindow*) {
                FromLibrary(4611, 0, "TECHKON SpectroJet;2");
                FromLibrary(4612, 0,
                    "MeasurementConditionNames = M0\tM1\tM2\nIlluminantNames = D50\tD65\nObserverNames = 2\t10\n"
                    "PatchWidth = 6.5\nGapWidth = 1\nObserver = 10\nIllumination = D50");
            }},
        {"TECHKON SpectroDens", [](wxWindow*) { FromLibrary(4611, 0, "TECHKON SpectroDens;1"); }},
        {"eXact",
            [](wxWindow*) {
                FromLibrary(4612, 0, "MeasurementConditionNames = M0\tM1\tM2\nPatchCount = 5\nInstrumentation = eXact");
                FromLibrary(1017, 0, "The paper white is measured.");
            }},
        {"eye-one iO",
            [](wxWindow* w) {
                FromLibrary(4612, 0,
                    "MeasurementConditionNames = M0\tM1\tM2\nChartDimension = 30;30;2\nChartMeasure = 3;4;1;6.5\n"
                    "Instrumentation = eye-one iO");
                Click(w, 20144);
                FromLibrary(4613, 6, "", 8);
                FromLibrary(4613, 2, "2;0");
                FromLibrary(4613, 10, "10.0/20.0", 3);
                FromLibrary(4613, 8, "Corners taught", 1);
            }},
        {"eye-one pro 2",
            [](wxWindow*) {
                FromLibrary(4612, 0,
                    "SupportsRuler = true\nMeasurementConditionNames = M0\tM1\tM2\nMeasurementCondition = 0");
            }},
        {"eye-one iSis 2",
            [](wxWindow*) {
                // The joined string is a temporary that lives until the end of this whole
                // statement, so the pointer from c_str() is valid throughout the call.
                FromLibrary(4612, 0,
                    std::string(kConditions).append("MaxRows = 30\nRows = 12\nMaxCols = 20\nCols = 8\n"
                                                    "PatchWidth = 6.5\nPatchHeight = 6\nPage = 0\nPages = 3")
                        .c_str());
                FromLibrary(4613, 100, "1;3");
            }},
        {"Konica Minolta FD-9",
            [](wxWindow* w) {
                FromLibrary(4612, 0,
                    std::string(kConditions).append("Instrumentation = FD-9\nChartPages = 2;0").c_str());
                Act<wxRadioButton>(w, 20196, wxEVT_RADIOBUTTON, 1, [](wxRadioButton* r, int) { r->SetValue(true); });
            }},
        {"MYIRO-9", [](wxWindow*) { FromLibrary(4612, 0, kConditions); }},
    };
    // Created before the first wizard, so messages raised while a wizard is being built are
    // collected too.
    MvwxToolkitMessages toolkit;
    for (const Walk& walk : walks) {
        SCOPED_TRACE(walk.device);
        MvwxDeviceOptionsBaseDlg* wizard = Make(walk.device);
        // A fatal check, because the lines below use the pointer. It ends the whole test, so the
        // later devices are then not walked.
        ASSERT_NE(wizard, nullptr);
        wizard->Show(true);
        walk.drive(wizard);
        // The library's messages may have changed texts and shown or hidden controls, so the
        // window is fitted again and pending events are run before sizes are measured.
        wizard->Fit();
        MvwxPump(20);
        std::vector<std::string> rawKeys;
        std::vector<std::string> cut;
        Inspect(wizard, rawKeys, cut);
        EXPECT_EQ(rawKeys, std::vector<std::string>{});
        EXPECT_EQ(cut, std::vector<std::string>{});
        EXPECT_LE(wizard->GetSize().x, 1280);
        EXPECT_LE(wizard->GetSize().y, 800);
        wizard->Hide();
        // The wizard is released before the messages are taken, so anything reported during its
        // destruction still counts against this device, while its name is in the trace.
        holder.Reset();
        EXPECT_EQ(toolkit.Take(), std::vector<std::string>{});
    }
    // Checked once after the loop, since the missing keys add up over the devices. A key listed
    // here may come from any of the walks.
    EXPECT_EQ(MissingKeys(), std::vector<std::string>{}) << "keys the English string files lack";
}

}  // namespace
