#pragma once

// The harness of the GUI tests: waiting on the toolkit's event loop, pixels of memory
// DCs and of the screen, and the black-box runner that starts a program on the stand-in
// library and compares its message log with an expected exchange.
#include <sys/types.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/image.h>

class wxDC;
class wxWindow;

// Yields to the toolkit until done() holds or the time is up; false on time-out.
bool MvwxWaitFor(const std::function<bool()>& done, int timeoutMs = 5000);

// Processes pending events for about ms milliseconds.
void MvwxPump(int ms);

// Destroys the window and runs the toolkit until it is deleted: its queued events are
// handled or dropped while the caller's state still lives. False on time-out.
bool MvwxDestroyAndWait(wxWindow* window, int timeoutMs = 5000);

// What draw paints on a memory DC of that size over the background.
wxImage MvwxDrawToImage(
    int width, int height, const std::function<void(wxDC&)>& draw, const wxColour& background = *wxWHITE);
wxColour MvwxPixel(const wxImage& image, int x, int y);

// The root window of the X display as an image; an empty one without a display.
wxImage MvwxCaptureScreen();
// True for an empty image too: nothing to see.
bool MvwxIsOneColour(const wxImage& image);
// A PNG file under the build folder's GUI artefacts; the path written, empty on failure.
std::string MvwxSaveArtefact(const wxImage& image, const std::string& name);

// The toolkit's criticals and warnings (GLib's "Gtk-CRITICAL **: ..." lines) while it
// lives: the process's standard error goes through a file, passed on to the real one at
// each Take, where the messages are picked out as "Gtk-CRITICAL: text". (GTK logs through
// GLib's structured writer, which offers no handler a test could install and remove.)
class MvwxToolkitMessages {
public:
    MvwxToolkitMessages();
    ~MvwxToolkitMessages();
    MvwxToolkitMessages(const MvwxToolkitMessages&) = delete;
    MvwxToolkitMessages& operator=(const MvwxToolkitMessages&) = delete;
    // False when standard error could not be redirected: nothing is recorded then.
    bool Recording() const { return mFile != nullptr; }
    // The messages that came since the last call.
    std::vector<std::string> Take();

private:
    void* mFile = nullptr; // FILE*
    int mSaved = -1;       // the real standard error
    off_t mRead = 0;
    std::string mPartial;
};

// One line of the exchange as the stand-in logs it: direction ('A' to the library, 'U'
// to the front end), depth, Id, Target, Param, Param2 and the quoted, escaped Text.
// Expected lines use the same form; a field "$name" binds to the first value it meets
// and must agree afterwards, "*" matches anything. The expected lines must appear in
// the log in their order; other lines between them (idle ticks, comments) are allowed.
// Empty when the log matches, otherwise what is missing.
std::string MvCompareExchange(const std::vector<std::string>& log, const std::vector<std::string>& expected);

// A window manager on the test's X server, for tests of frames and their placement: the
// first of a short list that is installed, started on $DISPLAY and stopped at the end.
// Running() is false when none is installed or none took the screen.
class MvwxWindowManager {
public:
    MvwxWindowManager();
    ~MvwxWindowManager();
    MvwxWindowManager(const MvwxWindowManager&) = delete;
    MvwxWindowManager& operator=(const MvwxWindowManager&) = delete;
    bool Running() const { return mPid > 0; }
    // Why Running() is false, for a test's skip message.
    const std::string& Missing() const { return mMissing; }

private:
    pid_t mPid = -1;
    std::string mMissing;
};

// A program run on the stand-in library with its log (QUORVEX_LOG) and, when given, a
// script (QUORVEX_SCRIPT) in a fresh folder. Stopped (SIGTERM, then SIGKILL) when still
// running at the end.
class MvBlackBoxProgram {
public:
    MvBlackBoxProgram(std::string program, std::vector<std::string> args, const std::string& script = {});
    ~MvBlackBoxProgram();
    MvBlackBoxProgram(const MvBlackBoxProgram&) = delete;
    MvBlackBoxProgram& operator=(const MvBlackBoxProgram&) = delete;

    bool Start();
    // The log's message lines so far (comments left out).
    std::vector<std::string> LogLines() const;
    // Waits until a message line of the log matches the pattern (MvCompareExchange form).
    bool WaitForLine(const std::string& pattern, int timeoutMs);
    // The exit status as waitpid gives it; false on time-out.
    bool WaitForExit(int timeoutMs, int* status);
    void Stop();
    const std::string& Folder() const { return mFolder; }

private:
    std::string mProgram;
    std::vector<std::string> mArgs;
    std::string mFolder;
    pid_t mPid = -1;
};

// The shown top-level X window (a Window) with that title on the display (a Display*),
// 0 when there is none.
unsigned long MvwxFindShownWindow(void* display, const std::string& title);

// Waits until a menu's popup is shown on the display (an override-redirect window of a
// menu's type); false when none appeared in the time.
bool MvwxWaitForMenu(int timeoutMs = 5000);

// An operator at the X display, on the top-level windows of another process found by
// their title: waits for them, clicks into them and closes them as a window manager's
// close box does. Every call is false without a display or the window.
class MvwxScreenUser {
public:
    MvwxScreenUser();
    ~MvwxScreenUser();
    MvwxScreenUser(const MvwxScreenUser&) = delete;
    MvwxScreenUser& operator=(const MvwxScreenUser&) = delete;

    // Waits until a window with the title is shown; its size then.
    bool WaitFor(const std::string& title, int timeoutMs, wxSize* size = nullptr);
    // Waits until no window with the title is shown.
    bool Gone(const std::string& title, int timeoutMs);
    // A click of the first button at x, y of the window; negative values count from the
    // right or bottom edge. The pointer enters and moves there first, so the widget under
    // it knows it.
    bool Click(const std::string& title, int x, int y);
    bool Close(const std::string& title);

private:
    void* mDisplay = nullptr; // Display*
};
