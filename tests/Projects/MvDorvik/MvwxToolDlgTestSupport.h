#pragma once

// What the tool dialog tests share, over the dialog tests' stand-in fixture: the owner's
// comm id, the messages sent as comparable lines, a recorder of the message boxes shown
// meanwhile, string fixtures, and the user's actions on a dialog.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "MvDorvikDialogsTestSupport.h"
#include "MvwxClasses/Foundation/MvAppLibrary.h"
#include "MvwxClasses/Foundation/MvCommObject.h"
#include "MvwxClasses/Foundation/Mvwx.h"

class wxDialog;
class wxWindow;

namespace MvToolTest {

// The main window's comm id, which a tool dialog shares.
constexpr uint64_t kOwner = 4711;

// The messages sent since the last reset, less the reads of the settings stores, as
// "id target param param2 text".
std::vector<std::string> Sent();
// The same less the writes of the settings too.
std::vector<std::string> SentLessSettings();
// A message from the library, delivered through the front end's UI handler.
void FromLibrary(
    int32_t id, uint64_t param = 0, const std::string& text = std::string(), uint64_t target = kOwner);
// Replies of the stand-in to the next requests with that id: progress, a warning, a status.
QuorvexTestReply Progress(uint64_t param);
QuorvexTestReply Warning(const char* text);
QuorvexTestReply Status(const char* text);

// The shared recorder and check-box action of the dialog tests.
using ::BoxRecorder;
using ::Check;
using ::Choose;

// The string database for a test from "key|text|key|text..."; recorded as missing: Missing.
void LoadStrings(const std::string& pairs);
bool IsRecordedMissing(const char* key);

// A user's action on a dialog.
void Select(wxWindow* parent, int id);

// One way of using a tool dialog, what it sends meanwhile and the modal result.
struct ToolAction {
    const char* how;
    std::function<void(wxDialog*)> act;
    std::vector<std::string> sent;
    int result = 5001; // the close step's code
};
// The user's ways out of every tool dialog besides Start: the cancel button, the close
// box, Escape's cancel command is the same button; the library's 12 and 1101.
std::vector<ToolAction> WaysOut();
// Runs each action on a fresh dialog of make, modally, and compares what it sent.
void ExpectActions(const std::function<wxDialog*()>& make, const std::vector<ToolAction>& actions);

// A reply of the stand-in to its request's Target with the fields given, and a message
// from the library with a Param2.
QuorvexTestReply LibraryReply(int32_t id, const char* text, uint64_t param = 0, uint64_t param2 = 0);
void FromLibraryWith(int32_t id, uint64_t param, uint64_t param2, const std::string& text = std::string());

// Answers the file choosers shown while it lives, in turn: OK with the next answer's path
// and filter (an empty path cancels; without answers left every chooser is cancelled),
// recording what each chooser showed.
class ChooserAnswers : public wxModalDialogHook {
public:
    struct Answer {
        std::string path;
        int filter = 0;
    };
    struct Shown {
        std::string folder, file, wildcard, name; // the chooser shows the system's own title
        long style;
    };
    explicit ChooserAnswers(std::vector<Answer> answers);
    ~ChooserAnswers() override;
    ChooserAnswers(const ChooserAnswers&) = delete;
    ChooserAnswers& operator=(const ChooserAnswers&) = delete;

    std::vector<Shown> shown;

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog*) override { }

private:
    static MvwxChooserChoice Read(wxDialog*);

    std::vector<Answer> mAnswers;
    Answer mCurrent;
    MvwxChooserReader mOld = nullptr;
};

// The stand-in's test face, a parent frame, the string database and the shell restored.
class ToolDialogTest : public DialogTest {
protected:
    void TearDown() override;
};

// Answers each modal dialog of class T with what look returns, counting them; other
// modal dialogs run as usual.
template <class T> class ModalAnswer : public wxModalDialogHook {
public:
    explicit ModalAnswer(std::function<int(T*)> look) : mLook(std::move(look)) { Register(); }
    ~ModalAnswer() override { Unregister(); }
    ModalAnswer(const ModalAnswer&) = delete;
    ModalAnswer& operator=(const ModalAnswer&) = delete;

    int shown = 0;

protected:
    int Enter(wxDialog* dialog) override
    {
        T* answered = dynamic_cast<T*>(dialog);
        if (!answered)
            return wxID_NONE;
        ++shown;
        return mLook(answered);
    }
    void Exit(wxDialog*) override { }

private:
    std::function<int(T*)> mLook;
};

// Lets each modal dialog of class T run its own loop, with act run inside it as a user's
// steps; a dialog that act left open is ended with kStillOpen, so a test never waits on
// it. Counts them and keeps the code each ended with; other modal dialogs run as usual.
template <class T> class ModalRun : public wxModalDialogHook {
public:
    explicit ModalRun(std::function<void(T*)> act) : mAct(std::move(act)) { Register(); }
    ~ModalRun() override { Unregister(); }
    ModalRun(const ModalRun&) = delete;
    ModalRun& operator=(const ModalRun&) = delete;

    int shown = 0;
    std::vector<int> results;

protected:
    int Enter(wxDialog* dialog) override
    {
        T* run = dynamic_cast<T*>(dialog);
        if (!run)
            return wxID_NONE;
        ++shown;
        run->CallAfter([this, run] {
            mAct(run);
            if (run->IsModal())
                run->EndModal(kStillOpen);
        });
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override
    {
        if (T* run = dynamic_cast<T*>(dialog))
            results.push_back(run->GetReturnCode());
    }

private:
    std::function<void(T*)> mAct;
};

} // namespace MvToolTest
