// The preferences: settings shown and written, the title limit, the logo with its
// refusals, the messages of OK and the silence of Cancel, and the bare layout stub.
#include "Projects/MvDorvik/MainWindow/MvwxQuillonPrefsDlg.h"

#include <cstdio>
#include <unistd.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/radiobox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>

#include "../MvDorvikDialogsTestSupport.h"
#include "MvLanguage/MvLanguage.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxTestSupport.h"
#include "Projects/MvDorvik/Common/MvDorvikMessageIds.h"

namespace {

// Shows up as the 77 in the expected message lines below; the dialog takes this id over from its
// owner.
constexpr uint64_t kOwnerId = 77;

// The main window as the preferences see it: a comm id and whether its view shows density.
class Owner : public MvwxFrame, public MvwxDorvikPrefsOwner {
public:
    // The density answer is fixed at construction, so a test that needs the other answer makes a
    // second owner.
    explicit Owner(bool density) :
        MvwxFrame(kOwnerId, nullptr, wxID_ANY, "Main", wxPoint(10, 10), wxSize(300, 200)), mDensity(density)
    {
    }
    bool IsViewDensityShown() override { return mDensity; }
    bool mDensity;
};

class PrefsDlg : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        mOwner = new Owner(false);
        mOwner->Show();
    }
    void TearDown() override
    {
        // The dialog goes before its owner, and a null pointer means that the test has already
        // disposed of it.
        if (mDialog)
            mDialog->Destroy();
        mOwner->Destroy();
        DialogTest::TearDown();
    }
    // Settings must be seeded before this call to be shown. The new dialog replaces the one in
    // mDialog without destroying it, so a loop has to destroy the old one first.
    MvwxQuillonPrefsDlg* Make(wxWindow* owner = nullptr)
    {
        mDialog = new MvwxQuillonPrefsDlg(owner ? owner : mOwner);
        return mDialog;
    }
    void Seed(const char* key, const char* value) { DialogStandIn().SeedStore(1013, key, value); }
    // A picture file in the test's temporary folder.
    std::string WriteImage(const char* name, int width, int height, wxBitmapType type)
    {
        // The process id in the name keeps test programs that run at the same time from
        // overwriting each other's pictures.
        const std::string path = std::string(P_tmpdir) + "/" + std::to_string(getpid()) + "-" + name;
        wxImage image(width, height);
        image.SetRGB(wxRect(0, 0, width, height), 200, 40, 40);
        // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
        EXPECT_TRUE(image.SaveFile(path, type));
        mFiles.push_back(path);
        return path;
    }
    // Runs after TearDown, so the pictures exist for as long as a dialog may refer to them.
    ~PrefsDlg() override
    {
        for (const std::string& f : mFiles)
            std::remove(f.c_str());
    }

    Owner* mOwner = nullptr;
    MvwxQuillonPrefsDlg* mDialog = nullptr;
    std::vector<std::string> mFiles;
};

TEST_F(PrefsDlg, DensityModeShownOnRadioBoxAndChoice)
{
    // The stored number splits into a 0x100 part, which sets the choice, and a low part, which
    // picks the radio item: 1, 3, 0 and 5 give items 0, 1, 2 and 3. So 259 = 0x103 is item 1 with
    // choice 1. An unknown low part falls back to 1 while the 0x100 part survives: 263 = 0x107
    // becomes 0x101.
    const struct {
        const char* stored;
        int item;
        int choice;
        int32_t shown; // what OK would send
    } cases[] = {
        {nullptr, 0, 0, 1}, {"259", 1, 1, 0x103}, {"0", 2, 0, 0}, {"261", 3, 1, 0x105},
        {"7", 0, 0, 1}, {"263", 0, 1, 0x101},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "unset");
        // A null row seeds nothing. It has to come first, since a value from an earlier row would
        // still be in the store.
        if (c.stored)
            Seed("DensityMode", c.stored);
        MvwxQuillonPrefsDlg* dialog = Make();
        EXPECT_EQ(dialog->mDensityRadio->GetSelection(), c.item);
        EXPECT_EQ(dialog->mDensityChoice->GetSelection(), c.choice);
        EXPECT_EQ(dialog->GetDensityMode(), c.shown);
        mDialog->Destroy();
        // Cleared so that TearDown doesn't destroy the dialog again.
        mDialog = nullptr;
    }
}

TEST_F(PrefsDlg, ReportSettingsShownAndWritten)
{
    // Unset and unknown values both end as PDF and dE76. OK writes what the controls show, so the
    // stored 99 and 5 are replaced by 14 and 2, not kept.
    const struct {
        const char* format;
        const char* deltaE;
        bool pdf, xml;
        int deltaEItem;
        const char* writtenFormat;
        const char* writtenDeltaE;
    } cases[] = {
        {nullptr, nullptr, true, false, 0, "14", "2"},
        {"27", "8", false, true, 1, "27", "8"},
        {"99", "5", true, false, 0, "14", "2"}, // neither: the layout's choice stays
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format ? c.format : "unset");
        if (c.format) {
            Seed("ReportFormat", c.format);
            Seed("ReportDeltaEMethod", c.deltaE);
        }
        MvwxQuillonPrefsDlg* dialog = Make();
        EXPECT_EQ(dialog->mPdfRadio->GetValue(), c.pdf);
        EXPECT_EQ(dialog->mXmlRadio->GetValue(), c.xml);
        EXPECT_EQ(dialog->mDeltaEChoice->GetSelection(), c.deltaEItem);
        EXPECT_EQ(dialog->mDeltaEChoice->GetStringSelection(), c.deltaEItem ? "dE2000" : "dE76");
        // The click runs inside the modal loop; outside it there would be no loop for OK to end.
        EXPECT_EQ(RunModal(dialog, [&] { Click(dialog, wxID_OK); }), wxID_OK);
        EXPECT_EQ(StoredSetting("ReportFormat"), c.writtenFormat);
        EXPECT_EQ(StoredSetting("ReportDeltaEMethod"), c.writtenDeltaE);
        mDialog->Destroy();
        mDialog = nullptr;
    }
}

TEST_F(PrefsDlg, OkWritesAndSendsInOrder)
{
    Seed("ReportTitle", "Proof");
    const std::string logo = WriteImage("logo.jpg", 20, 10, wxBITMAP_TYPE_JPEG);
    Seed("ReportLogoPath", logo.c_str());
    MvwxQuillonPrefsDlg* dialog = Make();
    EXPECT_EQ(dialog->CommId, kOwnerId);
    // The dialog has read title and logo by now, so clearing the record and the stores leaves just
    // the traffic caused by OK. The next store entry must follow this call or it would be lost as
    // well.
    DialogStandIn().Reset(); // the stores too
    DialogStandIn().SeedStore(1018, "TviActive", "C M Y");
    dialog->mUnitChoice->SetSelection(1);
    dialog->mColorSpaceChoice->SetSelection(1);
    dialog->mAlwaysXyzCheck->SetValue(false);
    // ChangeValue sets the text without raising a text event, unlike SetValue.
    dialog->mPathText->ChangeValue("/tmp/reports");
    dialog->mXmlRadio->SetValue(true);
    dialog->mDeltaEChoice->SetSelection(1);
    dialog->mAutoLaunchCheck->SetValue(false);
    dialog->mDensityRadio->SetSelection(3);
    dialog->mDensityChoice->SetSelection(1);
    EXPECT_EQ(RunModal(dialog, [&] { Click(dialog, wxID_OK); }), wxID_OK);
    // Each line begins with message id, target and parameter, and the order is part of the check.
    // Settings come first, then the messages to the owner. 261 is 0x105: radio item 3 gives 5 and
    // the second choice adds 0x100. Title and logo path are not among the settings written; they
    // travel as 5592 and 5593, with the values read before the stores were cleared.
    const std::vector<std::string> expected = {
        "1013 -1 1 0 GeneralSettings/LengthUnitIdx = 1",
        "1013 -1 1 0 GeneralSettings/LengthUnitStr = Inch",
        "1013 -1 1 0 GeneralSettings/DefaultColorSpaceIdx = 1",
        "1013 -1 1 0 GeneralSettings/DefaultColorSpaceStr = LCh",
        "1013 -1 1 0 TVAlwaysUseXYZ = false",
        "1013 -1 1 0 ReportPath = /tmp/reports",
        "1013 -1 1 0 ReportFormat = 27",
        "1013 -1 1 0 ReportDeltaEMethod = 8",
        "1013 -1 1 0 ReportAutoLaunch = false",
        "3012 0 1 0 LCh",
        "5572 77 261 0 ",
        "5576 77 0 0 ",
        "5575 77 32768 0 C M Y",
        "5593 77 0 0 " + logo,
        "5592 77 0 0 Proof",
    };
    EXPECT_EQ(SentWithoutReads(), expected);
}

TEST_F(PrefsDlg, ColourSpaceMessageOnlyWithoutDensityView)
{
    // The fixture's own owner answers false, so this second one supplies the density view.
    auto* densityOwner = new Owner(true);
    struct Case {
        const char* name;
        wxWindow* owner;
        bool sends;
    };
    const Case cases[] = {{"view shows density", densityOwner, false}, {"view shows colour", mOwner, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MvwxQuillonPrefsDlg* dialog = Make(c.owner);
        // Construction can send messages of its own; clearing here leaves those of OK to be
        // counted.
        DialogStandIn().Reset();
        RunModal(dialog, [&] { Click(dialog, wxID_OK); });
        EXPECT_EQ(SentToLibrary(3012).size(), c.sends ? 1u : 0u);
        // The density mode is sent in both cases; the owner's view decides just about 3012.
        EXPECT_EQ(SentToLibrary(5572).size(), 1u);
        mDialog->Destroy();
        mDialog = nullptr;
    }
    // Destroyed after the loop, when the dialog that used it as owner has been destroyed.
    densityOwner->Destroy();
}

TEST_F(PrefsDlg, CancelAfterEditsWritesAndSendsNothing)
{
    struct Case {
        const char* how;
        std::function<void(MvwxQuillonPrefsDlg*)> end;
    };
    const Case cases[] = {
        {"Cancel", [](MvwxQuillonPrefsDlg* d) { Click(d, wxID_CANCEL); }},
        {"close box", [](MvwxQuillonPrefsDlg* d) { d->Close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        MvwxQuillonPrefsDlg* dialog = Make();
        DialogStandIn().Reset();
        // The edits happen while the dialog is modal, as a user's would, so handlers that react to
        // them run before the dialog ends. None of them may write or send early.
        const int result = RunModal(dialog, [&] {
            dialog->mTitleText->SetValue("Edited");
            dialog->mUnitChoice->SetSelection(1);
            dialog->mXmlRadio->SetValue(true);
            Click(dialog, MvDkPrefsAlwaysXyz);
            c.end(dialog);
        });
        // Cancel ends with wxID_CLOSE here, the same as the close box; the bare stub returns
        // wxID_CANCEL instead.
        EXPECT_EQ(result, wxID_CLOSE);
        EXPECT_EQ(SentWithoutReads(), std::vector<std::string>());
        mDialog->Destroy();
        mDialog = nullptr;
    }
}

TEST_F(PrefsDlg, TitleLimitedToFiftyCharacters)
{
    // Code points, not bytes: each "ü" takes two bytes in UTF-8.
    std::string sixty;
    for (int i = 0; i < 60; ++i)
        sixty += "\xC3\xBC";
    Seed("ReportTitle", "Short");
    MvwxQuillonPrefsDlg* dialog = Make();
    EXPECT_EQ(dialog->mTitleText->GetValue(), "Short");
    // 50 less the five characters of "Short".
    EXPECT_EQ(dialog->mRemainingText->GetLabel(), "45");
    // The text also arrives by message, addressed to the owner's id, and must pass the same limit
    // as typing.
    BroadcastMessage(MvAppMessage(5592, kOwnerId, 0, sixty.c_str(), 0));
    // The message holds 60 characters in 120 bytes. A cut at 50 bytes would leave 25 characters, a
    // cut at 50 characters leaves nothing remaining.
    EXPECT_EQ(dialog->mTitleText->GetValue().length(), 50u);
    EXPECT_EQ(dialog->mTitleText->GetValue(), wxString::FromUTF8(sixty.c_str()).Left(50));
    EXPECT_EQ(dialog->mRemainingText->GetLabel(), "0");
    // Messages for another window are not taken; Target 0 is.
    BroadcastMessage(MvAppMessage(5592, kOwnerId + 1, 0, "Other", 0));
    EXPECT_EQ(dialog->mRemainingText->GetLabel(), "0");
    BroadcastMessage(MvAppMessage(5592, 0, 0, "Twelve chars", 0));
    EXPECT_EQ(dialog->mTitleText->GetValue(), "Twelve chars");
    // 50 less 12. The counter rises again, so it follows the present text and not the longest one
    // seen.
    EXPECT_EQ(dialog->mRemainingText->GetLabel(), "38");
    // A stored title beyond the limit is cut like a typed one.
    mDialog->Destroy();
    Seed("ReportTitle", sixty.c_str());
    dialog = Make();
    EXPECT_EQ(dialog->mTitleText->GetValue().length(), 50u);
    EXPECT_EQ(dialog->mRemainingText->GetLabel(), "0");
}

TEST_F(PrefsDlg, ResetButtonsAskTheLibrary)
{
    MvwxQuillonPrefsDlg* dialog = Make();
    // Removes what construction sent, such as the message for the default logo.
    DialogStandIn().Reset();
    Click(dialog, MvDkPrefsTitleReset);
    Click(dialog, MvDkPrefsLogoReset);
    // Parameter 1 with an empty text is the request for the default. OK uses the same two ids with
    // parameter 0 and the current text.
    const std::vector<std::string> expected = {"5592 77 1 0 ", "5593 77 1 0 "};
    EXPECT_EQ(SentWithoutReads(), expected);
}

TEST_F(PrefsDlg, MissingLogoFallsBackToTheDefault)
{
    const struct {
        const char* name;
        const char* stored;
    } cases[] = {{"empty", nullptr}, {"missing file", "/nonexistent/logo.tif"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stored)
            Seed("ReportLogoPath", c.stored);
        DialogStandIn().Reset();
        MvwxQuillonPrefsDlg* dialog = Make();
        const std::vector<QuorvexTestMessage> logos = SentToLibrary(5593);
        // The fallback is announced once, by the constructor itself; the dialog has not been shown
        // or clicked.
        ASSERT_EQ(logos.size(), 1u);
        const std::string path = logos[0].text;
        EXPECT_EQ(logos[0].target, kOwnerId);
        EXPECT_EQ(logos[0].param, 0u);
        // Just the file name is compared, since the folder depends on where the test program lies.
        EXPECT_EQ(path.substr(path.rfind('/') + 1), "ReportLogo.tif");
        EXPECT_EQ(access(path.c_str(), R_OK), 0) << "the program's own logo beside it";
        EXPECT_EQ(std::string(dialog->GetLogoFile().GetPath().c_str()), path);
        ASSERT_TRUE(dialog->mLogoPreview->GetBitmap().IsOk());
        // 64 x 32 scaled into 48 x 48 keeping its proportions.
        EXPECT_EQ(dialog->mLogoPreview->GetBitmap().GetSize(), wxSize(48, 24));
        EXPECT_EQ(dialog->mLogoPreview->GetToolTipText(), path);
        EXPECT_EQ(dialog->mLogoName->GetToolTipText(), path);
        // The visible name is kept to 50 characters at most, so the tooltips are what carries the
        // full path.
        EXPECT_LE(dialog->mLogoName->GetLabel().length(), 50u);
        mDialog->Destroy();
        mDialog = nullptr;
    }
}

TEST_F(PrefsDlg, LogoFromLibraryRefusedOrShown)
{
    // The shapes test both directions of scaling into 48 by 48: 96 by 24 is halved to 48 by 12,
    // while 10 by 40 grows by 1.2 to 12 by 48.
    const std::string wide = WriteImage("wide.jpg", 96, 24, wxBITMAP_TYPE_JPEG);
    const std::string tall = WriteImage("tall.bmp", 10, 40, wxBITMAP_TYPE_BMP);
    const std::string png = WriteImage("logo.png", 16, 16, wxBITMAP_TYPE_PNG);
    const std::string broken = std::string(P_tmpdir) + "/" + std::to_string(getpid()) + "-broken.tif";
    {
        // The ending is an accepted one, so this file gets past the check of the name and fails on
        // its contents.
        FILE* f = std::fopen(broken.c_str(), "wb");
        std::fputs("not an image", f);
        std::fclose(f);
        mFiles.push_back(broken);
    }
    struct Case {
        std::string path;
        const char* box;     // null: no box
        const char* caption;
        bool alert; // exclamation icon, else the error icon
        wxSize shown;        // the preview afterwards
    };
    // The order matters: the refused rows expect the 48 by 12 preview left by the first row. The
    // last row shows that a good picture is still taken after several refusals. The .psd file is
    // not created by the test, so its refusal rests on the name alone.
    const Case cases[] = {
        {wide, nullptr, nullptr, false, wxSize(48, 12)},
        {png, "Portable Network Graphics file format not supported!", "Alert", true, wxSize(48, 12)},
        {"/tmp/picture.psd", "PhotoShop Data format not supported", "Alert", true, wxSize(48, 12)},
        {broken, "Image is not OK!", "Error", false, wxSize(48, 12)},
        {P_tmpdir, "Image is not OK!", "Error", false, wxSize(48, 12)}, // a folder is never opened
        {tall, nullptr, nullptr, false, wxSize(12, 48)},
    };
    MvwxQuillonPrefsDlg* dialog = Make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        DialogStandIn().Reset();
        // Taken before the message is sent, to prove that a refusal leaves the path as it was.
        const MvString before = dialog->GetLogoFile().GetPath();
        wxString message, caption;
        long style = 0;
        auto send = [&] { BroadcastMessage(MvAppMessage(5593, kOwnerId, 0, c.path.c_str(), 0)); };
        if (c.box) {
            // The hook answers the modal box in place of a user; without it the broadcast would
            // wait inside the box. Message, caption and style are copied out because the box is
            // gone once the hook has returned.
            wxTEST_DIALOG(send(), InspectModal<wxMessageDialog>([&](wxMessageDialog* box) {
                message = box->GetMessage();
                caption = box->GetTitle();
                style = box->GetMessageDialogStyle();
                return wxID_OK;
            }));
            EXPECT_EQ(message, c.box);
            EXPECT_EQ(caption, c.caption);
            EXPECT_TRUE(style & (c.alert ? wxICON_EXCLAMATION : wxICON_ERROR));
            EXPECT_EQ(std::string(dialog->GetLogoFile().GetPath().c_str()), before.c_str()) << "the logo stays";
            // A refusal is reported to the library with parameter -1 and no path.
            EXPECT_EQ(SentWithoutReads(), std::vector<std::string>{"5593 77 -1 0 "});
        } else {
            send();
            EXPECT_EQ(std::string(dialog->GetLogoFile().GetPath().c_str()), c.path);
            // An accepted logo is not sent back, as it came from the library in the first place.
            EXPECT_EQ(SentWithoutReads(), std::vector<std::string>());
        }
        EXPECT_EQ(dialog->mLogoPreview->GetBitmap().GetSize(), c.shown);
    }
    // A reset comes back as an empty path: the program's own logo, without a box.
    DialogStandIn().Reset();
    // The dialog shows the tall picture at this point, so the 48 by 24 below proves that the
    // default was really loaded.
    BroadcastMessage(MvAppMessage(5593, kOwnerId, 0, "", 0));
    const std::string path = dialog->GetLogoFile().GetPath().c_str();
    EXPECT_EQ(path.substr(path.rfind('/') + 1), "ReportLogo.tif");
    EXPECT_EQ(dialog->mLogoPreview->GetBitmap().GetSize(), wxSize(48, 24));
    EXPECT_EQ(SentWithoutReads(), std::vector<std::string>());
}

TEST_F(PrefsDlg, ToneValueInfoFollowsTheCheckBox)
{
    Seed("TVAlwaysUseXYZ", "false");
    MvwxQuillonPrefsDlg* dialog = Make();
    EXPECT_FALSE(dialog->mAlwaysXyzCheck->GetValue());
    // No translation is loaded, so the label shows the text key itself, which tells the two infos
    // apart.
    EXPECT_EQ(dialog->mToneInfoText->GetLabel(), "TVUseSpectralInfo");
    dialog->mAlwaysXyzCheck->SetValue(true);
    wxCommandEvent toggled(wxEVT_CHECKBOX, MvDkPrefsAlwaysXyz);
    toggled.SetEventObject(dialog->mAlwaysXyzCheck);
    // SetValue raised no event. Processing this one by hand starts at the check box and, as it is
    // a command event, passes up to the dialog if the box doesn't handle it.
    dialog->mAlwaysXyzCheck->ProcessWindowEvent(toggled);
    EXPECT_EQ(dialog->mToneInfoText->GetLabel(), "TVUseXYZInfo");
}

TEST_F(PrefsDlg, CaptionsLocalisedButNotTheUsersTexts)
{
    // The "Proof" entry is a trap: the stored report title has the same text as this key, so a
    // dialog that localised its text fields would show "Changed".
    MvLanguage::Get()->LoadText("GSLengthUnit =\n{\n\teng = Length unit\n}\n"
                                "Proof =\n{\n\teng = Changed\n}\n"
                                "Millimeter =\n{\n\teng = millimetre\n}\n",
        true);
    Seed("ReportTitle", "Proof");
    Seed("GeneralSettings/LengthUnitIdx", "7"); // no such item: the first stays
    // Counted from 0, so 3 is the last of the four items, Yxy.
    Seed("GeneralSettings/DefaultColorSpaceIdx", "3");
    MvwxQuillonPrefsDlg* dialog = Make();
    // The captions were set during construction and must stay as they are without the language
    // instance.
    MvLanguage::DestroyInstance();
    EXPECT_NE(dialog->FindWindowByLabel("Length unit", dialog), nullptr);
    EXPECT_EQ(dialog->mTitleText->GetValue(), "Proof");
    EXPECT_EQ(dialog->mUnitChoice->GetSelection(), 0);
    EXPECT_EQ(dialog->mUnitChoice->GetString(0), "millimetre");
    // No entry was loaded for this item, so it keeps its own text while its neighbour is
    // translated.
    EXPECT_EQ(dialog->mUnitChoice->GetString(1), "Inch");
    EXPECT_EQ(dialog->mColorSpaceChoice->GetCount(), 4u);
    EXPECT_EQ(dialog->mColorSpaceChoice->GetStringSelection(), "Yxy");
    // The colour space choice is at least as wide as the unit choice, so both line up; the wider
    // best size wins.
    EXPECT_EQ(dialog->mColorSpaceChoice->GetSize().x, std::max(dialog->mUnitChoice->GetBestSize().x,
        dialog->mColorSpaceChoice->GetBestSize().x));
    EXPECT_EQ(dialog->GetTitle(), "Preferences");
    EXPECT_EQ(dialog->mDensityRadio->GetItemToolTip(1)->GetTip(), "In use mainly in America");
}

TEST_F(PrefsDlg, ProgramStringFileCaptionsEveryControl)
{
    char self[4096];
    // readlink adds no terminator, so one byte is kept free for it. On failure n is -1 and the
    // path becomes an empty string.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    self[n > 0 ? n : 0] = 0;
    // Cuts off the program's name; the string file is expected in the same folder.
    const std::string folder = std::string(self).substr(0, std::string(self).rfind('/'));
    MvLanguage::Get()->LoadFile((folder + "/MvStrings-UTF8.txt").c_str(), true);
    MvwxQuillonPrefsDlg* dialog = Make();
    MvLanguage::DestroyInstance();
    dialog->SetSize(dialog->GetSizer()->ComputeFittingWindowSize(dialog)); // as ShowModal does
    dialog->Show();
    // Lets the window be laid out and painted before the screen is captured.
    MvwxPump(300);
    MvwxSaveArtefact(MvwxCaptureScreen(), "MvDorvik-preferences");
    const std::vector<std::string> status = {"Status E", "Status T", "Status A", "Maximum"};
    // Fatal on a mismatch, because the loop below reads items by index.
    ASSERT_EQ(dialog->mDensityRadio->GetCount(), status.size());
    for (unsigned i = 0; i < status.size(); ++i)
        EXPECT_EQ(dialog->mDensityRadio->GetString(i), status[i]);
    for (const char* text : {"Length unit", "Default color space", "Report folder", "Report format",
             "Color difference", "Report title", "Characters left", "Logo"})
        EXPECT_NE(dialog->FindWindowByLabel(text, dialog), nullptr) << text;
    EXPECT_EQ(dialog->mAlwaysXyzCheck->GetLabel(), "Always calculate tone values from XYZ");
    // Just the mention of XYZ is checked, which leaves the wording of the string file free to
    // change.
    EXPECT_NE(dialog->mToneInfoText->GetLabel().Find("XYZ"), wxNOT_FOUND)
        << dialog->mToneInfoText->GetLabel();
}

TEST_F(PrefsDlg, StubOnlyPassesEventsOn)
{
    struct Case {
        const char* how;
        std::function<void(wxDialog*)> act;
        int result;
    };
    // The stub has the layout without the behaviour: the standard buttons end it with their own
    // ids, and the title reset, which makes the full dialog send 5592, leaves it open.
    const Case cases[] = {
        {"OK", [](wxDialog* d) { Click(d, wxID_OK); }, wxID_OK},
        {"Cancel", [](wxDialog* d) { Click(d, wxID_CANCEL); }, wxID_CANCEL},
        {"close box", [](wxDialog* d) { d->Close(); }, wxID_CLOSE},
        {"title reset", [](wxDialog* d) { Click(d, MvDkPrefsTitleReset); }, kStillOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        auto* stub = new MvwxQuillonPrefsDlgStub(mOwner, wxID_ANY, "Stub");
        // The stub doesn't take the owner's id over, unlike the full dialog.
        EXPECT_EQ(stub->CommId, 0u);
        DialogStandIn().Reset();
        EXPECT_EQ(RunModal(stub, [&] { c.act(stub); }), c.result);
        EXPECT_EQ(SentWithoutReads(), std::vector<std::string>());
        stub->Destroy();
    }
}

TEST_F(PrefsDlg, CancelledLogoChooserChangesNothing)
{
    MvwxQuillonPrefsDlg* dialog = Make();
    // Copied before the chooser opens, for the comparison at the end.
    const MvString logo = dialog->GetLogoFile().GetPath();
    wxString startFile;
    // The hook stands in for the user. The file name is read inside it, since the chooser exists
    // just for the length of the click.
    wxTEST_DIALOG(Click(dialog, MvDkPrefsLogoLoad), InspectModal<wxFileDialog>([&](wxFileDialog* d) {
        startFile = d->GetFilename();
        EXPECT_EQ(d->GetWildcard(), "TIFF|*.tif;*.tiff|JPEG|*.jpg;*jpeg|GIF|*.gif");
        EXPECT_TRUE(d->HasFlag(wxFD_OPEN));
        return wxID_CANCEL;
    }));
    // No logo was stored, so the chooser starts from the default one that the dialog is showing.
    EXPECT_EQ(startFile, "ReportLogo.tif");
    EXPECT_STREQ(dialog->GetLogoFile().GetPath().c_str(), logo.c_str());
}

} // namespace
