// Message boxes answered by the test hook, a box placed on the virtual screen, and the
// choosers built from request texts (never shown).
#include "MvwxClasses/Foundation/MvwxBase.h"

#include <dlfcn.h>

#include <functional>
#include <memory>

#include <gtest/gtest.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/timer.h>
#include <wx/modalhook.h>

#include "MvCore/MvError.h"
#include "MvLanguage/MvLanguage.h"
#include "MvTestSupport.h"
#include "MvwxTestSupport.h"

namespace {

// Answers a message box after looking at it.
class InspectBox : public wxExpectModalBase<wxMessageDialog, InspectBox> {
public:
    explicit InspectBox(std::function<int(wxMessageDialog*)> look) : mLook(std::move(look)) { }

protected:
    // The hook hands in the box instead of showing it, and the value returned here becomes the
    // result of its ShowModal. The callback can therefore check the box and choose the answer in
    // one go.
    int OnInvoked(wxMessageDialog* box) const override { return mLook(box); }

private:
    std::function<int(wxMessageDialog*)> mLook;
};

TEST(MvwxStrings, ConvertThroughUtf8)
{
    // The texts cover UTF-8 sequences of two, three and four bytes. The literal is split before
    // the "e" because a hex escape takes in every hex digit that follows, and "e" is one.
    const char* texts[] = {"", "plain", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC", "\xF0\x9F\x8E\xA8 colour"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const wxString wide = MvwxToWxString(text);
        EXPECT_EQ(wide, wxString::FromUTF8(text));
        EXPECT_EQ(MvwxToMvString(wide), text);
    }
    // Two bytes must become one character; a conversion byte by byte would give two.
    EXPECT_EQ(MvwxToWxString("\xC3\xA4").length(), 1u);
    EXPECT_EQ(MvwxToFileSpec(wxString::FromUTF8("/tmp/Farbe \xC3\xA4.txt")).GetFileName(), "Farbe \xC3\xA4.txt");
}

TEST(MvwxMessageBox, LabelsFollowTheStyle)
{
    // The standard labels depend on the toolkit and language, so they are read from real dialogs
    // and not written into the cases.
    wxMessageDialog plain(nullptr, "m", "c", wxYES_NO | wxCANCEL);
    const wxString stdYes = plain.GetYesLabel(), stdNo = plain.GetNoLabel(), stdCancel = plain.GetCancelLabel();
    wxMessageDialog plainOk(nullptr, "m", "c", wxOK | wxCANCEL);
    const wxString stdOk = plainOk.GetOKLabel();
    // Labels are separated by "|" and go to the buttons the style has: yes, no and an optional
    // cancel, or OK and cancel. "A|B|C" names three buttons, "Keep|Discard" leaves Cancel
    // standard. A box with OK alone ignores them, and an empty part, as in "Keep|", leaves every
    // button standard.
    struct Case {
        long style;
        const char* labels;
        wxString yes, no, ok, cancel;
        int answer;
    } cases[] = {
        {wxYES_NO, "Keep|Discard", "Keep", "Discard", stdOk, stdCancel, wxID_YES},
        {wxYES_NO, "Keep|Discard", "Keep", "Discard", stdOk, stdCancel, wxID_NO},
        {wxYES_NO | wxCANCEL, "Keep|Discard", "Keep", "Discard", stdOk, stdCancel, wxID_CANCEL},
        {wxYES_NO | wxCANCEL, "A|B|C", "A", "B", stdOk, "C", wxID_CANCEL},
        {wxOK, "Go|Stop", stdYes, stdNo, stdOk, stdCancel, wxID_OK},
        {wxOK | wxCANCEL, "Go|Stop", stdYes, stdNo, "Go", "Stop", wxID_OK},
        {wxYES_NO, "Keep|", stdYes, stdNo, stdOk, stdCancel, wxID_YES},
        {wxYES_NO, "", stdYes, stdNo, stdOk, stdCancel, wxID_NO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.style << " " << c.labels << " " << c.answer);
        int result = 0;
        // wxTEST_DIALOG runs the call with the inspector waiting for the box, and the test fails
        // if no such box comes up.
        wxTEST_DIALOG(result = MvwxMessageBox(nullptr, "Save the chart?", "Chart", c.style, wxPoint(-1, -1), c.labels),
            InspectBox([&](wxMessageDialog* box) {
                EXPECT_EQ(box->GetYesLabel(), c.yes);
                EXPECT_EQ(box->GetNoLabel(), c.no);
                EXPECT_EQ(box->GetOKLabel(), c.ok);
                EXPECT_EQ(box->GetCancelLabel(), c.cancel);
                // The mask drops style bits other than the buttons, so the comparison covers
                // exactly the set that was asked for.
                EXPECT_EQ(box->GetMessageDialogStyle() & (wxYES_NO | wxOK | wxCANCEL), c.style);
                return c.answer;
            }));
        // The result is the wxID_ value of the button, not the wxYES or wxOK flag that
        // wxMessageBox returns.
        EXPECT_EQ(result, c.answer);
    }
}

TEST(MvwxMessageBox, CaptionAndTextsAndHelp)
{
    // Starts with a text no box has, so an empty caption later on proves that the inspector ran
    // and set it.
    wxString caption = "unset", message;
    wxTEST_DIALOG(MvwxMessageBox(nullptr, "Farbe \xC3\xA4", "", wxOK),
        InspectBox([&](wxMessageDialog* box) {
            caption = box->GetCaption();
            message = box->GetMessage();
            return wxID_OK;
        }));
    EXPECT_EQ(caption, ""); // no "Application" text in the string database
    EXPECT_EQ(message, wxString::FromUTF8("Farbe \xC3\xA4"));
    int result = 0;
    // A caption of its own is used as it is, converted from UTF-8, and the Help answer is passed
    // on to the caller like any other.
    wxTEST_DIALOG(result = MvwxMessageBox(nullptr, "m", "Gr\xC3\xBC\xC3\x9F" "e", wxOK | wxHELP, wxPoint(100, -1)),
        InspectBox([&](wxMessageDialog* box) {
            caption = box->GetCaption();
            return wxID_HELP;
        }));
    EXPECT_EQ(result, wxID_HELP);
    EXPECT_EQ(caption, wxString::FromUTF8("Gr\xC3\xBC\xC3\x9F" "e"));
}

TEST(MvwxStringDatabase, CaptionAndColourTexts)
{
    // The empty caption comes from the "Application" entry. When its text equals the key itself,
    // it counts as not translated and the caption stays empty.
    struct Case {
        const char* application;
        const char* caption;
    } cases[] = {{"Chart Studio", "Chart Studio"}, {"Application", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.application);
        MvLanguage* db = MvLanguage::Get();
        db->SetLanguage(0);
        // Loads three entries as source text: the caption under test, a colour that can be read
        // and one that cannot.
        db->LoadText(MvString("Application =\n{\n\teng = ") + c.application
                + "\n}\nPatchColour =\n{\n\teng = 10 20 30 40\n}\nBadColour =\n{\n\teng = red\n}\n",
            true);
        wxString caption = "unset";
        wxTEST_DIALOG(MvwxMessageBox(nullptr, "m", "", wxOK), InspectBox([&](wxMessageDialog* box) {
            caption = box->GetCaption();
            return wxID_OK;
        }));
        EXPECT_EQ(caption, c.caption);
        // The database text wins over the default passed in, so the result is 10 20 30 40 and not
        // 1 2 3.
        EXPECT_EQ(MvwxColourFromStrings("PatchColour", "1 2 3"), wxColour(10, 20, 30, 40));
        // An unreadable database text falls back to the default text.
        EXPECT_EQ(MvwxColourFromStrings("BadColour", "1 2 3"), wxColour(1, 2, 3, 255));
        // The instance is shared by the whole program. Dropping it gives the next round a fresh
        // database and keeps these texts away from tests that expect none.
        MvLanguage::DestroyInstance();
    }
}

// A box shown for real on the virtual screen: the hook notes it and lets it show, a
// timer of its loop reads its place and answers it through the native dialog.
class BoxWatcher : public wxTimer, public wxModalDialogHook {
public:
    BoxWatcher()
    {
        // Registers the hook and starts the timer before the box exists. MvwxMessageBox blocks in
        // its own modal loop, so the first tick is handled there.
        Register();
        StartOnce(10);
    }
    // Without this the hook list would keep a pointer to a destroyed object.
    ~BoxWatcher() override { Unregister(); }

    // wxID_NONE lets the dialog go on and show itself; another value would be taken as its answer
    // and it would never appear.
    int Enter(wxDialog* dialog) override
    {
        box = dialog;
        return wxID_NONE;
    }
    void Exit(wxDialog*) override { }

    void Notify() override
    {
        ++ticks;
        // The one-shot timer is started again until the box has a native handle and 30 ticks of 10
        // ms have passed, which gives the window manager about 0.3 seconds to place it. The
        // waiting is limited to 300 ticks.
        if (!box || !box->GetHandle() || ticks < 30) {
            if (ticks < 300) {
                StartOnce(10);
                return;
            }
        } else {
            using GetPosition = void (*)(void*, int*, int*);
            // The GTK function is looked up among the libraries already loaded, so the test needs
            // no GTK headers. The static keeps the result for later watchers.
            static const auto get = reinterpret_cast<GetPosition>(dlsym(RTLD_DEFAULT, "gtk_window_get_position"));
            if (get)
                get(box->GetHandle(), &position.x, &position.y);
        }
        using Response = void (*)(void*, int);
        // Answers the native dialog as if its button had been pressed, which ends the modal loop
        // and lets MvwxMessageBox return.
        static const auto respond = reinterpret_cast<Response>(dlsym(RTLD_DEFAULT, "gtk_dialog_response"));
        if (respond && box && box->GetHandle())
            respond(box->GetHandle(), -5); // OK
    }
    wxDialog* box = nullptr;
    // A place no box is expected to have: if it is still there afterwards, the position was never
    // read.
    wxPoint position{-99, -99};
    int ticks = 0;
};

// The first box asks for no place and shows where the system puts it. The others then check that
// -1 in one coordinate keeps the system's value: (100, -1) appears at x 100 and the system's y.
TEST(MvwxMessageBox, TheBoxAppearsAtTheRequestedPoint)
{
    wxPoint system;
    {
        // The inner scope ends this watcher, so its hook is gone before the next box opens.
        BoxWatcher free;
        EXPECT_EQ(MvwxMessageBox(nullptr, "where", "Place", wxOK, wxPoint(-1, -1)), wxID_OK);
        system = free.position;
    }
    ASSERT_NE(system, wxPoint(-99, -99));
    struct Case {
        wxPoint requested, expected;
    } cases[] = {
        {{100, 120}, {100, 120}},
        {{100, -1}, {100, system.y}},
        {{-1, 90}, {system.x, 90}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.requested.x << "," << c.requested.y);
        BoxWatcher watcher;
        MvwxMessageBox(nullptr, "where", "Place", wxOK, c.requested);
        EXPECT_EQ(watcher.position, c.expected);
    }
}

TEST(MvwxFileRequest, FilterFromTheDefaultFile)
{
    const char* wildcard = "Text (*.txt)|*.txt|All (*.*)|*.*";
    // With more than one filter, a file name whose extension occurs in a filter loses it and
    // selects that filter: "m.icc" becomes "m" with index 1, counted from 0 over the pairs of
    // label and pattern. Part of an extension is enough, so "a.tx" finds "*.txt". Without a match
    // the name stays whole and the index is -1.
    struct Case {
        const char* file;
        const char* wildcard;
        const char* folder;
        const char* outFile;
        const char* outFolder;
        int filterIndex;
    } cases[] = {
        {"chart.txt", wildcard, "C:\\Data", "chart", "C:\\Data/", 0},
        {"chart.cgats", wildcard, "C:\\Data", "chart.cgats", "C:\\Data/", -1},
        {"a.tx", wildcard, "/data/", "a", "/data/", 0},
        {"chart.txt", "Text (*.txt)|*.txt", "/data", "chart.txt", "/data", -1},
        {"chart", wildcard, "/data", "chart", "/data/", -1},
        {"", wildcard, "/data", "", "/data", -1},
        {"m.icc", "Text|*.txt|Profiles|*.icc;*.icm|All|*.*", "C:\\x\\", "m", "C:\\x\\", 1},
        {"name.", wildcard, "", "name.", "", -1},
    };
    // The folder gets a closing "/" unless it is empty or already ends in a slash or backslash.
    // With a single filter or no file name the request passes through unchanged, as "/data" shows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // A request is one text with fields separated by tabs: message, file, wildcard and folder.
        const MvString request = MvString("ignored\t") + c.file + "\t" + c.wildcard + "\t" + c.folder;
        const MvwxFileRequest r = MvwxParseFileRequest(request);
        EXPECT_EQ(r.file, c.outFile);
        EXPECT_EQ(r.folder, c.outFolder);
        EXPECT_EQ(r.wildcard, c.wildcard);
        EXPECT_EQ(r.filterIndex, c.filterIndex);
    }
    // Missing trailing fields are empty.
    const MvwxFileRequest few = MvwxParseFileRequest("x\tchart.txt");
    EXPECT_EQ(few.file, "chart.txt");
    EXPECT_TRUE(few.wildcard.IsEmpty());
    EXPECT_TRUE(few.folder.IsEmpty());
    // An empty request selects no filter; -1 is the value for that throughout.
    EXPECT_EQ(MvwxParseFileRequest("").filterIndex, -1);
}

TEST(MvwxFileRequest, ChoosersCarryTheRequest)
{
    MvTempDir dir;
    const MvString folder = dir.Path().string().c_str();
    // The leading tab leaves the message empty, so the choosers below have to find a title of
    // their own.
    const MvString request = MvString("\tchart.icc\tText (*.txt)|*.txt|Profiles (*.icc)|*.icc\t") + folder;
    struct Case {
        bool save;
        long style;
    } cases[] = {{true, 0x8006}, {false, 0x8001}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.save);
        std::unique_ptr<MvwxFileDialog> dialog(MvwxCreateOpenSaveDialog(c.save, request, nullptr));
        // Just the low 16 bits are compared, since general window styles above them may be set as
        // well.
        EXPECT_EQ(dialog->GetWindowStyle() & 0xFFFF, c.style);
        EXPECT_EQ(dialog->GetName(), "filedlg");
        // Without a message the chooser still has a title.
        EXPECT_EQ(dialog->GetMessage(), c.save ? "Save File" : "Open File");
        // The directory may carry the closing slash added by the parser, so its beginning is
        // compared.
        EXPECT_EQ(dialog->GetDirectory().Left(folder.GetLength()), wxString(folder.c_str()));
        EXPECT_EQ(dialog->GetWildcard(), "Text (*.txt)|*.txt|Profiles (*.icc)|*.icc");
        // The extension of "chart.icc" belongs to the second filter, which has index 1.
        EXPECT_EQ(dialog->GetFilterIndex(), 1);
        // Destroy arranges for the deletion itself, so the pointer must give up ownership or the
        // dialog would be deleted twice. The unique_ptr covers an exception thrown before this
        // point.
        dialog->Destroy();
        dialog.release();
    }
    MvwxFileDialog* several = MvwxCreateFileDialog(nullptr, request, kMvwxOpenFilesDialogStyle);
    EXPECT_EQ(several->GetWindowStyle() & 0xFFFF, 0x8201);
    several->Destroy();
    // The request's message is the title.
    MvwxFileDialog* titled = MvwxCreateFileDialog(nullptr, "Select a chart\tchart.txt\t\t" + folder, kMvwxOpenDialogStyle);
    EXPECT_EQ(titled->GetMessage(), "Select a chart");
    titled->Destroy();

    // A request for a folder has two fields, the message and the starting folder. The second may
    // be missing, as with the bare chooser below.
    wxDirDialog* chooser = MvwxCreateDirDialog(MvString("Pick a folder\t") + folder, nullptr);
    EXPECT_EQ(chooser->GetMessage(), "Pick a folder");
    EXPECT_EQ(chooser->GetName(), "wxDirCtrl");
    EXPECT_EQ(chooser->GetWindowStyle() & 0xFFFF, 0x8100);
    chooser->Destroy();
    wxDirDialog* bare = MvwxCreateDirDialog("Only a message", nullptr);
    EXPECT_EQ(bare->GetMessage(), "Only a message");
    bare->Destroy();
    MvwxPump(20);
}

// A chooser opens in its folder when that exists, else in the folder of a default file
// given with its path, else in the user's documents: never in the program's own folder,
// where the programs run.
TEST(MvwxFileDialog, OpensWhereTheDataLiesOrInTheDocuments)
{
    MvTempDir dir;
    const wxString folder = wxString::FromUTF8(dir.Path().string());
    // Asks for the documents folder in the way of the program, so the expected value fits the
    // machine the test runs on.
    const wxString documents = MvwxToWxString(MvFileSpec(MvString(), MvFolder::Documents).GetFolder());
    struct Case {
        wxString folder;
        wxString file;
        wxString expected;
    };
    // The order of choice: the folder if it exists, then the folder in the file's path if that
    // exists, then the documents. A plain "chart.txt" names no folder and so leads to the
    // documents, as does a path into a folder that is not there.
    const Case cases[] = {
        {folder, "chart.txt", folder},
        {folder + "/missing", "chart.txt", documents},
        {wxString(), folder + "/chart.txt", folder},
        {wxString(), "chart.txt", documents},
        {folder + "/missing", "/nowhere/chart.txt", documents},
    };
    // Folders compared without a trailing separator.
    const auto bare = [](wxString path) {
        // The length check keeps a lone "/" from being cut down to nothing.
        while (path.length() > 1 && path.EndsWith("/"))
            path.RemoveLast();
        return path;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.folder + " | " + c.file).utf8_string());
        EXPECT_EQ(bare(MvwxFileDialog::FolderFor(c.folder, c.file)), bare(c.expected));
    }
    // A message is taken as the title unchanged. Without one the save flag decides between the two
    // standard titles, and further flags make no difference.
    EXPECT_EQ(MvwxFileDialog::TitleFor("Export the chart", wxFD_SAVE), "Export the chart");
    EXPECT_EQ(MvwxFileDialog::TitleFor(wxString(), wxFD_SAVE | wxFD_OVERWRITE_PROMPT), "Save File");
    EXPECT_EQ(MvwxFileDialog::TitleFor(wxString(), wxFD_OPEN | wxFD_MULTIPLE), "Open File");
}

}  // namespace
