#pragma once

// What the dialog tests share: the stand-in library on its test face with its
// recording, a parent frame per test, modal runs that cannot hang, a user's clicks and
// choices, and a recorder that answers message boxes.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/testing.h>

#include "QuorvexLoader.h"

class wxDialog;
class wxWindow;

const QuorvexLibrary& DialogStandIn();

// The messages the front end sent to the library, in order; with an id only those.
std::vector<QuorvexTestMessage> SentToLibrary(int32_t id = -1);
// A user setting as the stand-in stores it; "<missing>" when it has none.
std::string StoredSetting(const char* key);
// Replies to every request with that id (and Param2, Param when given).
void Respond(int32_t id, const std::vector<QuorvexTestReply>& replies, int64_t param2 = -1, int64_t param = -1);

// A modal box of class T shown inside a wxTEST_DIALOG: look decides the answer.
template <class T>
class InspectModal : public wxExpectModalBase<T, InspectModal<T>> {
public:
    explicit InspectModal(std::function<int(T*)> look) : mLook(std::move(look)) { }

protected:
    int OnInvoked(T* dialog) const override { return mLook(dialog); }

private:
    std::function<int(T*)> mLook;
};

// One sent message in a comparable form: "id target param param2 text", the numbers as
// signed 64-bit values.
std::string Describe(const QuorvexTestMessage& message);
// The messages sent to the library, less the reads of the settings stores.
std::vector<std::string> SentWithoutReads();

// ShowModal with step run inside the modal loop; a dialog that step left open is ended
// with kStillOpen, so a test never waits on a box.
constexpr int kStillOpen = 4711;
int RunModal(wxDialog* dialog, const std::function<void()>& step);

// A click on the control with that id under parent, delivered as the toolkit does.
void Click(wxWindow* parent, int id);
// The check box with that id set or cleared by a user.
void Check(wxWindow* parent, int id, bool on);
// Selects entry index of the choice id, which raises its event with the index.
void Choose(wxWindow* parent, int id, int index);

// Every message box shown while it lives is answered with answer at once and recorded;
// other modal dialogs run as usual.
class BoxRecorder : public wxModalDialogHook {
public:
    struct Box {
        std::string caption;
        std::string message;
        long style;
        wxWindow* parent;
    };
    explicit BoxRecorder(int answer = wxID_OK) : mAnswer(answer) { Register(); }
    ~BoxRecorder() override { Unregister(); }
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

    std::vector<Box> boxes;
    std::function<void()> look; // run as each box appears

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog*) override { }

private:
    int mAnswer;
};

// The stand-in on its test face (or in its default mode) for each test, a parent frame, and the frame destroyed
// and its events drained before the next test.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    int mFace = 1; // the stand-in's test face; 0 its default mode
    wxFrame* mParent = nullptr;
};
