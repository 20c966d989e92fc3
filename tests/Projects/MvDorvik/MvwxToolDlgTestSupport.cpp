/*
 * Drives tool dialogs in tests from both ends: as the library, by pushing messages and building
 * replies for responders, and as the user, by pressing controls and closing windows. What a dialog
 * sent is read back as text lines and compared with the lines each action expects. File choosers
 * are answered from a prepared list instead of being shown, through a modal hook that decides the
 * result and a reader that supplies the path.
 */
#include "MvwxToolDlgTestSupport.h"

#include <wx/filedlg.h>
#include <wx/radiobut.h>

#include "MvLanguage/MvLanguage.h"
#include "MvSystem/MvSystem.h"
#include "MvwxDorvikMainTestSupport.h"

namespace MvToolTest {

std::vector<std::string> Sent()
{
    return SentWithoutReads();
}

std::vector<std::string> SentLessSettings()
{
    std::vector<std::string> out;
    // The search from position 0 is a prefix test; the space after the number keeps longer ids
    // that start with 1013 in the list.
    for (const std::string& line : Sent())
        if (line.rfind("1013 ", 0) != 0)
            out.push_back(line);
    return out;
}

void FromLibrary(int32_t id, uint64_t param, const std::string& text, uint64_t target)
{
    HandleUiCall(id, 0, text.c_str(), param, target);
}

QuorvexTestReply Progress(uint64_t param)
{
    return {5495, kQuorvexReplyTargetFromTarget, 0, param, 0, nullptr};
}
// The reply keeps the pointer, not a copy, so the text must outlive its use in a responder.
QuorvexTestReply Warning(const char* text)
{
    return {5493, kQuorvexReplyTargetFromTarget, 0, 0, 0, text};
}
QuorvexTestReply Status(const char* text)
{
    return {5567, kQuorvexReplyTargetFromTarget, 0, 0, 0, text};
}

void LoadStrings(const std::string& pairs)
{
    MvLanguage::Get()->LoadText(MvDorvikTest::StringFile(pairs).c_str(), true);
}

bool IsRecordedMissing(const char* key)
{
    const MvLanguage* db = MvLanguage::Get();
    // The index is negative when there is no file of missing strings, so it is tested before
    // GetFile uses it.
    return db->GetMissingStringsIndex() >= 0
        && db->GetFile(db->GetMissingStringsIndex()).GetEntries().Exists(MvString(key) + "/eng");
}

void Select(wxWindow* parent, int id)
{
    auto* radio = dynamic_cast<wxRadioButton*>(parent->FindWindow(id));
    // Also fails when the id belongs to another kind of control. The assertion leaves only this
    // function; the calling test goes on.
    ASSERT_NE(radio, nullptr) << "no radio button " << id;
    radio->SetValue(true);
    // SetValue sends no event, so the one a user's click would cause is built and sent by hand.
    wxCommandEvent event(wxEVT_RADIOBUTTON, id);
    event.SetEventObject(radio);
    event.SetInt(1);
    radio->ProcessWindowEvent(event);
}

std::vector<ToolAction> WaysOut()
{
    const std::string closed = "5496 4711 0 0 ";
    // The Cancel button is expected to send the closing line twice, the other three ways once.
    return {
        {"Cancel button", [](wxDialog* d) { Click(d, wxID_CANCEL); }, {closed, closed}},
        {"close box", [](wxDialog* d) { d->Close(); }, {closed}},
        {"12 from the library", [](wxDialog*) { FromLibrary(12); }, {closed}},
        {"1101 from the library", [](wxDialog*) { FromLibrary(1101); }, {closed}},
    };
}

void ExpectActions(const std::function<wxDialog*()>& make, const std::vector<ToolAction>& actions)
{
    for (const ToolAction& action : actions) {
        SCOPED_TRACE(action.how);
        wxDialog* dialog = make();
        // Drops what the constructor sent, so the comparison covers the action alone. Destroy
        // comes after Sent() for the same reason. A fresh dialog is made for each action.
        DialogStandIn().Reset();
        EXPECT_EQ(RunModal(dialog, [&] { action.act(dialog); }), action.result);
        EXPECT_EQ(Sent(), action.sent);
        dialog->Destroy();
    }
}

QuorvexTestReply LibraryReply(int32_t id, const char* text, uint64_t param, uint64_t param2)
{
    return {id, kQuorvexReplyTargetFromTarget, 0, param, param2, text};
}

void FromLibraryWith(int32_t id, uint64_t param, uint64_t param2, const std::string& text)
{
    HandleUiCall(id, param2, text.c_str(), param, kOwner);
}

namespace {
// Lets the static reader, which is given no object, find the current answers. Only one
// ChooserAnswers may live at a time, as the constructor overwrites this and the destructor clears
// it.
ChooserAnswers* gChooserAnswers = nullptr;
} // namespace

ChooserAnswers::ChooserAnswers(std::vector<Answer> answers) : mAnswers(std::move(answers))
{
    gChooserAnswers = this;
    mOld = MvwxSetChooserReader(Read);
    Register();
}

ChooserAnswers::~ChooserAnswers()
{
    Unregister();
    MvwxSetChooserReader(mOld);
    gChooserAnswers = nullptr;
}

int ChooserAnswers::Enter(wxDialog* dialog)
{
    auto* chooser = dynamic_cast<wxFileDialog*>(dialog);
    // wxID_NONE tells the modal hook to let the dialog run normally; another value becomes its
    // result without showing it.
    if (!chooser)
        return wxID_NONE;
    shown.push_back({std::string(chooser->GetDirectory().utf8_str()),
        std::string(chooser->GetFilename().utf8_str()), std::string(chooser->GetWildcard().utf8_str()),
        std::string(chooser->GetName().utf8_str()), chooser->GetWindowStyle()});
    mCurrent = Answer{};
    // The chooser has just been added to shown, so the first one takes answer 0. With two answers,
    // a third chooser keeps the empty one and is cancelled, as is any with an empty path.
    if (shown.size() <= mAnswers.size())
        mCurrent = mAnswers[shown.size() - 1];
    return mCurrent.path.empty() ? wxID_CANCEL : wxID_OK;
}

MvwxChooserChoice ChooserAnswers::Read(wxDialog*)
{
    MvwxChooserChoice choice;
    if (gChooserAnswers) {
        choice.paths.Add(wxString::FromUTF8(gChooserAnswers->mCurrent.path));
        choice.filterIndex = gChooserAnswers->mCurrent.filter;
    }
    return choice;
}

void ToolDialogTest::TearDown()
{
    DialogTest::TearDown();
    SetShellLauncher(nullptr);
    MvLanguage::DestroyInstance();
}

} // namespace MvToolTest
