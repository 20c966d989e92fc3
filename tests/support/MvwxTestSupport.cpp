/*
 * Gives GUI tests their tools on X11: waiting while toolkit events run, drawing or capturing
 * images and reading their pixels, collecting toolkit warnings from standard error, and driving
 * separately started programs. The program runner passes a script and a log path to its child
 * through environment variables, then polls that log with MvCompareExchange until a line or the
 * exit shows up. The window helpers open their own X connections, find windows by title and send
 * them synthetic events, so they also reach windows of other processes. Waits built on MvwxWaitFor
 * dispatch toolkit events; the others just sleep between looks.
 */
#include "MvwxTestSupport.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Lowest set bit and width of a colour mask of the X visual.
int MaskShift(unsigned long mask)
{
    // A mask of 0xff0000 gives 16. The test on mask itself ends the loop for a zero mask, which
    // gives 0.
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

struct LogLine {
    std::vector<std::string> fields; // six numbers and the quoted text
};

// Splits "A 1 5482 0 0 0 "text"" into its six words and the text with its quotes.
bool SplitLine(const std::string& line, LogLine& out)
{
    out.fields.clear();
    size_t pos = 0;
    for (int i = 0; i < 6; ++i) {
        // Runs of spaces between the words count as one separator.
        while (pos < line.size() && line[pos] == ' ')
            ++pos;
        const size_t end = line.find(' ', pos);
        // Fewer than six words make the line malformed: "not a line" fails on the fourth turn.
        if (pos >= line.size())
            return false;
        out.fields.push_back(line.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        pos = end == std::string::npos ? line.size() : end + 1;
    }
    // What follows the sixth word is kept whole, spaces and quotes included. A line without text
    // gets an empty quoted one, so success means exactly seven fields.
    out.fields.push_back(pos < line.size() ? line.substr(pos) : std::string("\"\""));
    return true;
}

// Compares field by field: "*" accepts anything, "$name" takes the value it first meets and must
// equal it from then on, and other fields must be the same text. Both lines must come from a
// successful SplitLine, as the fields are indexed in parallel.
bool MatchLine(const LogLine& expected, const LogLine& actual, std::map<std::string, std::string>& bound)
{
    // Bindings go into a copy that replaces bound after the last field has matched. Otherwise a
    // line that fails halfway would leave its values behind and spoil the comparison with the next
    // log line.
    std::map<std::string, std::string> trial = bound;
    for (size_t i = 0; i < expected.fields.size(); ++i) {
        const std::string& e = expected.fields[i];
        const std::string& a = actual.fields[i];
        if (e == "*")
            continue;
        if (e.size() > 1 && e[0] == '$') {
            // emplace leaves an existing entry alone and returns it, so one call serves both the
            // first binding and the later check.
            auto [it, added] = trial.emplace(e, a);
            if (!added && it->second != a)
                return false;
            continue;
        }
        if (e != a)
            return false;
    }
    bound = trial;
    return true;
}

// Skips empty lines and those starting with "#". A file that does not exist yet gives an empty
// list, which lets callers poll for a log before the program has created it.
std::vector<std::string> ReadLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#')
            lines.push_back(line);
    return lines;
}

} // namespace

// Asks the condition before looking at the clock, so even a timeout of 0 checks it once.
bool MvwxWaitFor(const std::function<bool()>& done, int timeoutMs)
{
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (Clock::now() >= end)
            return false;
        // Dispatches the pending events; a condition that depends on painting or on a deferred
        // deletion could not come true without this.
        wxYield();
        wxMilliSleep(5);
    }
    return true;
}

void MvwxPump(int ms)
{
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    // The clock is the condition here. The extra second keeps the wait's own limit from ending it
    // first.
    MvwxWaitFor([&] { return Clock::now() >= end; }, ms + 1000);
}

// Redirects descriptor 2 itself to a temporary file, so that text written by C libraries is caught
// as well as the program's own. A null mFile marks an object whose redirection failed; Take and
// the destructor then do nothing.
MvwxToolkitMessages::MvwxToolkitMessages()
{
    // Text buffered so far belongs to the old target and must leave before the descriptor changes.
    std::fflush(stderr);
    FILE* file = std::tmpfile();
    if (!file)
        return;
    mFile = file;
    mSaved = dup(STDERR_FILENO);
    if (mSaved < 0 || dup2(fileno(file), STDERR_FILENO) < 0) {
        if (mSaved >= 0)
            close(mSaved);
        mSaved = -1;
        std::fclose(file);
        mFile = nullptr;
    }
}

MvwxToolkitMessages::~MvwxToolkitMessages()
{
    if (!mFile)
        return;
    // Passes on the last captured text while mSaved is still open; the messages it returns are
    // dropped.
    Take();
    std::fflush(stderr);
    dup2(mSaved, STDERR_FILENO);
    close(mSaved);
    std::fclose(static_cast<FILE*>(mFile));
}

// Returns the warnings and criticals written since the previous call, as "Gtk-CRITICAL: text", and
// forwards all new text to the real standard error.
std::vector<std::string> MvwxToolkitMessages::Take()
{
    std::vector<std::string> messages;
    if (!mFile)
        return messages;
    std::fflush(stderr);
    // The new text, passed on to the real standard error as it came.
    std::string text;
    char buffer[4096];
    ssize_t n = 0;
    // The duplicated descriptor shares its file offset with standard error. pread leaves that
    // offset at the end, where writing goes on, and mRead remembers how far earlier calls have
    // read.
    while ((n = pread(fileno(static_cast<FILE*>(mFile)), buffer, sizeof buffer, mRead)) > 0) {
        text.append(buffer, static_cast<size_t>(n));
        mRead += n;
    }
    // write may take just part of the text, so the rest is offered again. An error ends the
    // forwarding, but the text is still parsed below.
    for (size_t done = 0; done < text.size();) {
        const ssize_t written = write(mSaved, text.data() + done, text.size() - done);
        if (written <= 0)
            break;
        done += static_cast<size_t>(written);
    }
    // GLib's form: "(program:pid): Gtk-CRITICAL **: hh:mm:ss.mmm: text".
    std::istringstream lines(mPartial + text);
    mPartial.clear();
    std::string one;
    while (std::getline(lines, one)) {
        // Reaching the end of the stream with a line in hand means that it had no newline. The
        // piece is put in front of the next call's text; if that call brings no new text, the
        // piece is taken as a whole line.
        if (lines.eof() && !text.empty() && text.back() != '\n') {
            mPartial = one; // the rest of the line comes later
            break;
        }
        // For "(app:12): Gtk-CRITICAL **: 10:11:12.123: text", open is 7 and the source starts at
        // 10. Lines without this frame are skipped.
        const size_t open = one.rfind("(", 0) == 0 ? one.find("): ") : std::string::npos;
        const size_t stars = open == std::string::npos ? std::string::npos : one.find(" **: ", open);
        if (stars == std::string::npos)
            continue;
        const std::string source = one.substr(open + 3, stars - open - 3);
        if (!source.ends_with("-CRITICAL") && !source.ends_with("-WARNING"))
            continue;
        std::string rest = one.substr(stars + 5);
        // Recognises the time by its separators at 2, 5 and 8; the length test comes first to keep
        // those indexes inside the string. In "10:11:12.123: text" the first colon followed by a
        // space ends the time, which leaves "text".
        const bool stamped = rest.size() > 14 && rest[2] == ':' && rest[5] == ':' && rest[8] == '.';
        if (const size_t colon = stamped ? rest.find(": ") : std::string::npos; colon != std::string::npos)
            rest = rest.substr(colon + 2);
        messages.push_back(source + ": " + rest);
    }
    return messages;
}

// After Destroy the pointer is compared with the list entries but not followed, as the window may
// already be deleted. A null window counts as gone.
bool MvwxDestroyAndWait(wxWindow* window, int timeoutMs)
{
    if (!window)
        return true;
    window->Destroy();
    // A child is deleted at once; a top-level window waits in the pending-delete list
    // until the next idle pass.
    return MvwxWaitFor(
        [window] { return !wxPendingDelete.Member(window) && !wxTopLevelWindows.Find(window); }, timeoutMs);
}

wxImage MvwxDrawToImage(
    int width, int height, const std::function<void(wxDC&)>& draw, const wxColour& background)
{
    wxBitmap bitmap(width, height, 24);
    {
        // The DC lives in an inner block so that the bitmap is no longer selected into it when it
        // is converted.
        wxMemoryDC dc(bitmap);
        dc.SetBackground(wxBrush(background));
        dc.Clear();
        draw(dc);
    }
    return bitmap.ConvertToImage();
}

wxColour MvwxPixel(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// Reads the root window over a connection of its own. Without a display or a shot the image is
// invalid, which MvwxIsOneColour reports as one colour.
wxImage MvwxCaptureScreen()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return wxImage();
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    XImage* shot = XGetImage(display, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    wxImage image;
    if (shot) {
        // The memory need not be cleared, since the loops below write every byte of it.
        image.Create(attributes.width, attributes.height, false);
        // With a red mask of 0xff0000 the shift is 16, so the pixel 0xdc141e gives 0xdc, red 220.
        // Channels eight bits wide come out directly as 0 to 255.
        const int rs = MaskShift(shot->red_mask);
        const int gs = MaskShift(shot->green_mask);
        const int bs = MaskShift(shot->blue_mask);
        unsigned char* out = image.GetData();
        for (int y = 0; y < attributes.height; ++y)
            for (int x = 0; x < attributes.width; ++x) {
                const unsigned long p = XGetPixel(shot, x, y);
                *out++ = static_cast<unsigned char>((p & shot->red_mask) >> rs);
                *out++ = static_cast<unsigned char>((p & shot->green_mask) >> gs);
                *out++ = static_cast<unsigned char>((p & shot->blue_mask) >> bs);
            }
        XDestroyImage(shot);
    }
    XCloseDisplay(display);
    return image;
}

bool MvwxIsOneColour(const wxImage& image)
{
    // An invalid image counts as blank, so a failed capture also fails a test that expects
    // something drawn.
    if (!image.IsOk())
        return true;
    const unsigned char* p = image.GetData();
    const size_t n = size_t(image.GetWidth()) * image.GetHeight();
    // Each pixel is compared with the first one, so an image of a single pixel is of one colour.
    for (size_t i = 1; i < n; ++i)
        if (p[3 * i] != p[0] || p[3 * i + 1] != p[1] || p[3 * i + 2] != p[2])
            return false;
    return true;
}

// Returns the path of the written file, or an empty string when the image is invalid or cannot be
// saved.
std::string MvwxSaveArtefact(const wxImage& image, const std::string& name)
{
    if (!image.IsOk())
        return std::string();
    std::error_code ec;
    // The error code form does not throw; if the folder cannot be made, the save below fails and
    // reports it.
    std::filesystem::create_directories(MV_GUI_ARTEFACT_DIR, ec);
    const std::string path = std::string(MV_GUI_ARTEFACT_DIR) + "/" + name + ".png";
    // Saving needs a PNG handler, which is added here when none is registered; wxImage then owns
    // it.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    return image.SaveFile(path, wxBITMAP_TYPE_PNG) ? path : std::string();
}

// Looks for the expected lines as an ordered subsequence of the log and returns an empty string on
// success, else the line at fault. Each one takes the first match after its predecessor's; log
// lines that do not match or cannot be split are passed over.
std::string MvCompareExchange(const std::vector<std::string>& log, const std::vector<std::string>& expected)
{
    std::map<std::string, std::string> bound;
    // Shared by all expected lines and not set back, so a log line is used once at most and order
    // counts.
    size_t at = 0;
    for (const std::string& want : expected) {
        LogLine e;
        if (!SplitLine(want, e))
            return "malformed expected line: " + want;
        bool found = false;
        while (at < log.size() && !found) {
            LogLine a;
            if (SplitLine(log[at++], a))
                found = MatchLine(e, a, bound);
        }
        if (!found)
            return "not in the log (in this order): " + want;
    }
    return std::string();
}

MvBlackBoxProgram::MvBlackBoxProgram(
    std::string program, std::vector<std::string> args, const std::string& script) :
    mProgram(std::move(program)),
    mArgs(std::move(args))
{
    // mkdtemp replaces the X characters in place, so the pattern has to be a writable array.
    char pattern[] = "/tmp/mv-blackbox-XXXXXX";
    if (const char* made = mkdtemp(pattern))
        mFolder = made;
    // Start looks for this file, so an empty script means that the child gets no script variable.
    if (!script.empty() && !mFolder.empty()) {
        std::ofstream out(mFolder + "/script.txt");
        out << script;
    }
}

MvBlackBoxProgram::~MvBlackBoxProgram()
{
    // The child must have ended before its folder, with the log it writes, is removed.
    Stop();
    std::error_code ec;
    if (!mFolder.empty())
        std::filesystem::remove_all(mFolder, ec);
}

bool MvBlackBoxProgram::Start()
{
    // The constructor could not make its folder, so there is no place for a log.
    if (mFolder.empty())
        return false;
    // The child inherits the environment except for QUORVEX_ variables, so that settings of the
    // surrounding run do not mix with the two set here.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("QUORVEX_", 0) != 0)
            env.push_back(*e);
    env.push_back("QUORVEX_LOG=" + mFolder + "/log.txt");
    if (std::filesystem::exists(mFolder + "/script.txt"))
        env.push_back("QUORVEX_SCRIPT=" + mFolder + "/script.txt");
    std::vector<char*> argv{mProgram.data()};
    for (std::string& a : mArgs)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // The pointers are collected once env has its last entry, because a growing vector moves its
    // strings and would leave them dangling.
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    return posix_spawn(&mPid, mProgram.c_str(), nullptr, nullptr, argv.data(), envp.data()) == 0;
}

std::vector<std::string> MvBlackBoxProgram::LogLines() const
{
    return ReadLines(mFolder + "/log.txt");
}

// Compares against the whole log on each turn, so a line written before the call is found too.
bool MvBlackBoxProgram::WaitForLine(const std::string& pattern, int timeoutMs)
{
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (MvCompareExchange(LogLines(), {pattern}).empty())
            return true;
        if (Clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Returns true once, when the child is reaped. status gets the raw wait status, to be decoded with
// WIFEXITED and its relatives.
bool MvBlackBoxProgram::WaitForExit(int timeoutMs, int* status)
{
    if (mPid <= 0)
        return false;
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int s = 0;
        if (waitpid(mPid, &s, WNOHANG) == mPid) {
            // A reaped process id can be given to another process; clearing it keeps Stop from
            // signalling a stranger.
            mPid = -1;
            if (status)
                *status = s;
            return true;
        }
        if (Clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void MvBlackBoxProgram::Stop()
{
    if (mPid <= 0)
        return;
    kill(mPid, SIGTERM);
    // The child has five seconds to end on SIGTERM. SIGKILL cannot be ignored, and the second wait
    // reaps the child.
    if (!WaitForExit(5000, nullptr)) {
        kill(mPid, SIGKILL);
        WaitForExit(5000, nullptr);
    }
}

namespace {

// The program of that name on PATH, empty when none.
std::string OnPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        // An empty entry in PATH stands for the current directory.
        const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

// True once a window manager announces itself on the root window.
bool HasWindowManager(Display* display)
{
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The call also succeeds when the property is absent, with a count of 0, so the count decides.
    const bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                           AnyPropertyType, &type, &format, &count, &after, &data)
            == Success
        && count == 1;
    if (data)
        XFree(data);
    return found;
}

} // namespace

// Ends with either mPid set to a manager that has taken the screen or mMissing telling why there
// is none.
MvwxWindowManager::MvwxWindowManager()
{
    // Each with the option that keeps it from a session manager.
    const std::pair<const char*, const char*> managers[] = {{"icewm", "--replace"}, {"openbox", "--sm-disable"}};
    std::string program, option;
    // The first manager found on PATH wins, so icewm is preferred to openbox.
    for (const auto& [name, opt] : managers) {
        program = OnPath(name);
        option = opt;
        if (!program.empty())
            break;
    }
    if (program.empty()) {
        mMissing = "no window manager installed (icewm or openbox; scripts/deps installs icewm)";
        return;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        mMissing = "no X display";
        return;
    }
    // A property left by an earlier manager on this server would answer at once.
    XDeleteProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False));
    // Makes the server carry out the deletion before the manager starts; a request still queued
    // could erase the new manager's own property.
    XSync(display, False);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = {program, option};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const bool spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (spawned) {
        const auto end = Clock::now() + std::chrono::seconds(10);
        while (!HasWindowManager(display) && Clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // The loop ends on success or on time, so the question is asked once more to tell which.
        if (HasWindowManager(display))
            mPid = pid;
        else {
            // A manager that did not announce itself is ended and reaped here, since the
            // destructor acts on mPid alone.
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            mMissing = program + " did not take the screen";
        }
    } else
        mMissing = program + " did not start";
    XCloseDisplay(display);
}

MvwxWindowManager::~MvwxWindowManager()
{
    if (mPid <= 0)
        return;
    kill(mPid, SIGTERM);
    // 100 turns of 50 ms give the manager about five seconds to leave before it is killed.
    for (int i = 0; i < 100; ++i) {
        if (waitpid(mPid, nullptr, WNOHANG) == mPid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(mPid, SIGKILL);
    waitpid(mPid, nullptr, 0);
}

namespace {

// The shown window with that title below window, 0 when there is none.
Window FindShown(Display* display, Window window, const std::string& title)
{
    // Searches the tree depth first, because a window manager usually puts a program's window
    // inside a frame of its own, below the root's direct children. A window with the right title
    // that is not viewable is passed over, and its children are still searched.
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        const bool match = title == name;
        XFree(name);
        XWindowAttributes attributes{};
        if (match && XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable)
            return window;
    }
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found; ++i)
            found = FindShown(display, children[i], title);
        if (children)
            XFree(children);
    }
    return found;
}

} // namespace

unsigned long MvwxFindShownWindow(void* display, const std::string& title)
{
    Display* d = static_cast<Display*>(display);
    // A null connection gives 0, like a missing window, so callers may pass one without checking
    // it.
    return d ? FindShown(d, DefaultRootWindow(d), title) : 0;
}

namespace {

// Looks at the root's direct children alone: menus are override-redirect windows, which a window
// manager does not put into a frame.
bool MenuShown(Display* display)
{
    const Atom typeAtom = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    const Atom menuTypes[] = {XInternAtom(display, "_NET_WM_WINDOW_TYPE_POPUP_MENU", False),
        XInternAtom(display, "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU", False),
        XInternAtom(display, "_NET_WM_WINDOW_TYPE_MENU", False)};
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    bool shown = false;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return false;
    for (unsigned i = 0; i < count && !shown; ++i) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable
            || !attributes.override_redirect)
            continue;
        Atom type = 0;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, children[i], typeAtom, 0, 1, False, XA_ATOM, &type, &format, &items,
                &after, &data) == Success && data) {
            // Xlib hands out 32-bit properties as longs, so the value can be read as an Atom. A
            // property of another type gives no items.
            if (items == 1)
                for (const Atom menu : menuTypes)
                    shown = shown || *reinterpret_cast<Atom*>(data) == menu;
            XFree(data);
        }
    }
    if (children)
        XFree(children);
    return shown;
}

} // namespace

// Looks once before the first sleep, so a timeout of 0 still gives an answer. It runs no toolkit
// events and therefore does not help a menu of the calling thread to appear.
bool MvwxWaitForMenu(int timeoutMs)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    bool shown = false;
    for (int waited = 0; !(shown = MenuShown(display)) && waited < timeoutMs; waited += 50)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    XCloseDisplay(display);
    return shown;
}

namespace {

// This overload is chosen for the void* member of the class below, while a Display* picks the
// recursive search above.
Window FindShown(void* display, const std::string& title) { return MvwxFindShownWindow(display, title); }

} // namespace

// The connection may be null; the methods then return false, as their loops do not run or no
// window is found.
MvwxScreenUser::MvwxScreenUser() : mDisplay(XOpenDisplay(nullptr)) { }

MvwxScreenUser::~MvwxScreenUser()
{
    if (mDisplay)
        XCloseDisplay(static_cast<Display*>(mDisplay));
}

// Writes size just when the window is found, and size may be null.
bool MvwxScreenUser::WaitFor(const std::string& title, int timeoutMs, wxSize* size)
{
    for (int waited = 0; mDisplay && waited < timeoutMs; waited += 50) {
        if (const Window w = FindShown(mDisplay, title)) {
            XWindowAttributes attributes{};
            XGetWindowAttributes(static_cast<Display*>(mDisplay), w, &attributes);
            if (size)
                *size = wxSize(attributes.width, attributes.height);
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// A window that is hidden but still exists counts as gone, since the search accepts viewable ones
// alone. Without a connection the answer is false, so a missing display does not pass for a closed
// window.
bool MvwxScreenUser::Gone(const std::string& title, int timeoutMs)
{
    for (int waited = 0; mDisplay && waited < timeoutMs; waited += 50) {
        if (!FindShown(mDisplay, title))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Sends a left click straight to the window without moving the real pointer. True means that the
// events were sent, not that the program acted on them.
bool MvwxScreenUser::Click(const std::string& title, int x, int y)
{
    Display* display = static_cast<Display*>(mDisplay);
    const Window w = FindShown(mDisplay, title);
    if (!w)
        return false;
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, w, &attributes);
    // Negative coordinates count from the right or bottom edge: x = -10 in a window 300 wide gives
    // 290.
    const int px = x < 0 ? attributes.width + x : x;
    const int py = y < 0 ? attributes.height + y : y;
    int rootX = 0;
    int rootY = 0;
    Window child = 0;
    XTranslateCoordinates(display, w, DefaultRootWindow(display), px, py, &rootX, &rootY, &child);
    // The pointer events share their leading fields (XCrossingEvent, XMotionEvent and
    // XButtonEvent lay them out alike up to same_screen).
    const auto send = [&](int type, long mask, unsigned state) {
        XEvent e{};
        e.xbutton.type = type;
        e.xbutton.send_event = True;
        e.xbutton.display = display;
        e.xbutton.window = w;
        e.xbutton.root = DefaultRootWindow(display);
        e.xbutton.x = px;
        e.xbutton.y = py;
        e.xbutton.x_root = rootX;
        e.xbutton.y_root = rootY;
        e.xbutton.same_screen = True;
        if (type == EnterNotify) {
            e.xcrossing.mode = NotifyNormal;
            e.xcrossing.detail = NotifyNonlinear;
            e.xcrossing.focus = True;
        } else if (type != MotionNotify) {
            e.xbutton.button = Button1;
            // X reports the buttons as they were just before the event, so the press carries 0 and
            // the release Button1Mask.
            e.xbutton.state = state;
        }
        XSendEvent(display, w, True, mask, &e);
        // Sends the event at once; a press left in the buffer would arrive together with its
        // release, without the pause between them.
        XFlush(display);
    };
    // Follows the order of a real pointer, which enters and moves before it presses, so that
    // widgets tracking the pointer know it is over them.
    send(EnterNotify, EnterWindowMask, 0);
    send(MotionNotify, PointerMotionMask, 0);
    send(ButtonPress, ButtonPressMask, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    send(ButtonRelease, ButtonReleaseMask, Button1Mask);
    return true;
}

// Asks the program to close the window, as a window manager's close button does. The program may
// refuse or show a question first, so use Gone to see the result.
bool MvwxScreenUser::Close(const std::string& title)
{
    Display* display = static_cast<Display*>(mDisplay);
    const Window w = FindShown(mDisplay, title);
    if (!w)
        return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = w;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the message goes to the client that created the window.
    XSendEvent(display, w, False, NoEventMask, &event);
    XFlush(display);
    return true;
}
