// Every text that the windows of the data editor look up in the string files, from their
// own layouts and from those of the front-end library, is a key of the English string
// file: no window shows a raw key. The walk covers the main window, the views, every
// tool dialog with all of its pages, and the texts the proof label draws. (The
// diagnostic and globals dialogs show their texts as they are and look nothing up.)
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/radiobox.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/dcmemory.h>
#include <wx/tglbtn.h>

#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"
#include "MvwxDorvikMainTestSupport.h"
#include "Projects/MvDorvik/ColorEditor/MvwxColorEditorDlg.h"
#include "Projects/MvDorvik/Common/MvwxDorvikSplashDlg.h"
#include "Projects/MvDorvik/MainWindow/MvwxDorvikCmpDlg.h"
#include "Projects/MvDorvik/MainWindow/MvwxDorvikLogDlg.h"
#include "Projects/MvDorvik/MainWindow/MvwxDorvikToolRegistry.h"
#include "Projects/MvDorvik/MainWindow/MvwxDorvikToolRows.h"
#include "Projects/MvDorvik/MainWindow/MvwxDorvikViewDlg.h"
#include "Projects/MvDorvik/MainWindow/MvwxMiniSpectrumDlg.h"
#include "Projects/MvDorvik/MainWindow/MvwxQuillonPrefsDlg.h"
#include "Projects/MvDorvik/Printing/MvwxLabelPreviewPanel.h"

using namespace MvDorvikTest;

namespace {

// A text to look up: one with a letter in it (numbers and signs are no keys), and no path.
bool IsKeyLike(const wxString& text)
{
    if (text.Contains("/"))
        return false;
    for (wxUniChar c : text)
        if (c.IsAscii() && std::isalpha(static_cast<int>(c.GetValue())))
            return true;
    return false;
}

// The texts of the window and everything below it, as its layouts gave them: labels,
// the items of choices and radio boxes, the page texts of books. Each with the class and
// id of its control, for the failure message.
void Collect(wxWindow* window, std::set<std::pair<std::string, std::string>>& texts)
{
    auto add = [&texts, window](const wxString& text) {
        if (IsKeyLike(text))
            texts.insert({text.ToStdString(),
                wxString(window->GetClassInfo()->GetClassName()).ToStdString() + " "
                    + std::to_string(window->GetId())});
    };
    if (dynamic_cast<wxStaticText*>(window) || dynamic_cast<wxCheckBox*>(window)
        || dynamic_cast<wxRadioButton*>(window) || dynamic_cast<wxStaticBox*>(window)
        || dynamic_cast<wxToggleButton*>(window)
        || (dynamic_cast<wxButton*>(window) && !window->GetLabel().empty()))
        add(window->GetLabel());
    if (auto* radio = dynamic_cast<wxRadioBox*>(window)) {
        add(radio->GetLabel());
        for (unsigned i = 0; i < radio->GetCount(); ++i)
            add(radio->GetString(i));
    } else if (auto* items = dynamic_cast<wxChoice*>(window)) {
        for (unsigned i = 0; i < items->GetCount(); ++i)
            add(items->GetString(i));
    }
    if (auto* book = dynamic_cast<wxBookCtrlBase*>(window))
        for (size_t i = 0; i < book->GetPageCount(); ++i)
            add(book->GetPageText(i));
    for (wxWindow* child : window->GetChildren())
        Collect(child, texts);
}

TEST_F(MainWindowTest, EveryKeyOfTheLayoutsHasAnEnglishText)
{
    // Without string files every control shows what its layout looks up.
    MvLanguage::DestroyInstance();
    MvLanguage::Get()->SetTextMode(1);
    MvwxDorvikMainDlg* main = OpenMain();
    std::vector<wxWindow*> windows = {main};
    auto* view = Track(new MvwxDorvikViewDlg(main, 9101));
    windows.push_back(view);
    windows.push_back(Track(new MvwxDorvikCmpDlg(main, 9102)));
    windows.push_back(Track(new MvwxMiniSpectrumDlg(view, 9103)));
    auto* prefs = new MvwxQuillonPrefsDlg(main);
    windows.push_back(prefs);
    windows.push_back(MvwxDorvikLogDlg::GetInstance());
    windows.push_back(MvwxDorvikSplashDlg::GetInstance());
    auto* editor = new MvwxColorEditorDlg(9104, main, "Colour Editor");
    windows.push_back(editor);
    std::set<std::pair<std::string, std::string>> texts;
    for (wxWindow* window : windows)
        Collect(window, texts);
    // Every tool dialog the launcher opens, each page of its books among its children;
    // the program registers them at start-up.
    RegisteredTools registered;
    int count = 0;
    const MvwxDorvikToolRow* rows = MvwxDorvikToolRows(&count);
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(rows[i].titleKey);
        wxDialog* tool = rows[i].factory(9110 + uint64_t(i), main, rows[i].titleKey);
        ASSERT_NE(tool, nullptr);
        Collect(tool, texts);
        tool->Destroy();
        MvwxPump(5);
    }
    wxDialog* report = MvwxGetDorvikReport()(9150, main, "ReportDlgTitle", "Report.pdf", 0);
    Collect(report, texts);
    report->Destroy();
    prefs->Destroy();
    editor->Destroy();
    MvwxDorvikLogDlg::DestroyInstance();
    MvwxDorvikSplashDlg::DestroyInstance();
    ASSERT_GT(texts.size(), 100u) << "the walk found the layouts' controls";

    MvLanguage::DestroyInstance();
    MvLanguage* strings = MvLanguage::Get();
    strings->SetTextMode(1);
    strings->LoadFile((TestFolder() + "/MvStrings-UTF8.txt").c_str(), true);
    const MvString absent("\x01");
    // Texts the windows show as they are: the toolkit's stock label, the channel letters
    // of the L, C, h sliders, the smoothing methods by the library's own names, and a
    // count put into its looked-up text.
    const std::set<std::string> literal = {"&Close", "L", "C", "h", "Default", "Model (Gradients)",
        "Model (Solids)", "Resulting chart has 0 primaries"};
    std::string missing;
    for (const auto& [text, control] : texts)
        if (!literal.count(text) && strings->GetString(MvString(text.c_str()), absent, false) == absent)
            missing += "\n  \"" + text + "\" (" + control + ")";
    EXPECT_EQ(missing, "") << "keys the English string file lacks";
}

// The proof label draws its texts: the job entries' labels (the key followed by
// "Short"), the headers, the verdicts and the signature line all have English texts.
// Only the reference index stays without one: the label leaves it out while it has none.
// (Categories without a name are measured under "Proof" alone and never drawn.)
TEST_F(MainWindowTest, TheProofLabelDrawsTextsNotKeys)
{
    MvLanguage::DestroyInstance();
    MvLanguage* strings = MvLanguage::Get();
    strings->LoadFile((TestFolder() + "/MvStrings-UTF8.txt").c_str(), true);
    MvwxDorvikMainDlg* main = OpenMain();
    auto missingKeys = [strings] {
        std::set<std::string> keys;
        if (strings->GetMissingStringsIndex() >= 0) {
            const MvDataBase& entries = strings->GetFile(strings->GetMissingStringsIndex()).GetEntries();
            for (int i = 0; i < entries.GetCount(); ++i)
                keys.insert(entries.GetKeyAt(i).c_str());
        }
        return keys;
    };
    const std::set<std::string> before = missingKeys();
    auto* label = new MvwxLabelPreviewPanel(main, wxID_ANY);
    MvDataBase results;
    for (const auto& [field, value] : std::vector<std::pair<const char*, const char*>>{
             {"0/Name", "Paper"}, {"0/Limit", "3"}, {"0/Result", "1"}, {"0/Quality", "50"}, {"0/Score", "1"}})
        results.SetString(field, value);
    label->SetResults(results.ToString());
    MvDataBase job;
    for (const MvProofJobField& field : kProofJobFields)
        job.SetString(field.key, "x");
    job.SetInt("ProofReferenceIdx", 1);
    label->SetJobInfo(job);
    for (int type : {0, 7}) {
        SCOPED_TRACE(type);
        label->SetProofType(type);
        wxBitmap bitmap(800, 600);
        wxMemoryDC dc(bitmap);
        label->Draw(dc, 0);
    }
    label->Destroy();
    std::string missing;
    for (const std::string& key : missingKeys())
        if (!before.count(key) && key != "ProofReferenceIdxShort" && key != "Proof")
            missing += "\n  \"" + key + "\"";
    EXPECT_EQ(missing, "") << "keys the label looked up that the English string file lacks";
}

} // namespace
