#pragma once

// The main window's tests on the stand-in library: a fixture that binds the test face and
// runs in the folder of the program's resources, the recorder's messages, and small test
// windows that answer the class names of the data view and the comparison window.
#include <unistd.h>

#include <string>
#include <vector>

#include <functional>

#include <gtest/gtest.h>
#include <wx/modalhook.h>
#include <wx/testing.h>

#include "MvLanguage/MvLanguage.h"
#include "MvSystem/MvSystem.h"
#include "MvwxClasses/Foundation/MvAppLibrary.h"
#include "MvwxClasses/Foundation/Mvwx.h"
#include "MvwxTestSupport.h"
#include "Projects/MvDorvik/MainWindow/MvwxDorvikCompanions.h"
#include "Projects/MvDorvik/MainWindow/MvwxDorvikMainDlg.h"
#include "Projects/MvDorvik/MainWindow/MvwxDorvikToolRows.h"
#include "QuorvexLoader.h"

namespace MvDorvikTest {

constexpr uint64_t kMainId = 4711;

inline const QuorvexLibrary& StandIn()
{
    return QuorvexLibrary::Get(MV_QUORVEX_LIBRARY);
}

struct Sent {
    int32_t id;
    uint64_t target;
    uint64_t param;
    uint64_t param2;
    std::string text;
    bool operator==(const Sent& o) const
    {
        return id == o.id && target == o.target && param == o.param && param2 == o.param2 && text == o.text;
    }
};

inline std::ostream& operator<<(std::ostream& out, const Sent& m)
{
    return out << "{" << m.id << " T" << m.target << " P" << static_cast<int64_t>(m.param) << " P2"
               << m.param2 << " \"" << m.text << "\"}";
}

// Every message the front end sent to the library since the last reset.
inline std::vector<Sent> SentToApp()
{
    std::vector<Sent> out;
    for (int32_t i = 0; i < StandIn().GetCount(); ++i) {
        QuorvexTestMessage m{};
        StandIn().GetMessage(i, &m);
        if (m.direction == kQuorvexToApp)
            out.push_back({m.id, m.target, m.param, m.param2, m.text ? m.text : ""});
    }
    return out;
}

inline std::vector<Sent> SentWithId(int32_t id)
{
    std::vector<Sent> out;
    for (const Sent& m : SentToApp())
        if (m.id == id)
            out.push_back(m);
    return out;
}

// The texts of the reads (Param 0) or writes (Param 1) of a store.
inline std::vector<std::string> StoreTexts(int32_t store, uint64_t param)
{
    std::vector<std::string> out;
    for (const Sent& m : SentWithId(store))
        if (m.param == param)
            out.push_back(m.text);
    return out;
}

inline std::string Stored(int32_t store, const char* key)
{
    char value[512];
    return StandIn().GetStore(store, key, value, sizeof value) < 0 ? std::string("<missing>")
                                                                   : std::string(value);
}

inline void Reply(int32_t id, const QuorvexTestMatch* match, std::vector<QuorvexTestReply> replies)
{
    StandIn().AddResponder(id, match, replies.data(), static_cast<int32_t>(replies.size()));
}

// A string file in English from "key|text|key|text...".
inline std::string StringFile(const std::string& pairs)
{
    std::string out = "_DBInfo =\n{\n\tLanguage = eng\n}\n";
    size_t pos = 0;
    while (pos < pairs.size()) {
        size_t bar = pairs.find('|', pos);
        const std::string key = pairs.substr(pos, bar - pos);
        pos = bar + 1;
        bar = pairs.find('|', pos);
        const std::string text = pairs.substr(pos, bar == std::string::npos ? std::string::npos : bar - pos);
        pos = bar == std::string::npos ? pairs.size() : bar + 1;
        out += "\"" + key + "\" =\n{\n\teng = \"" + text + "\"\n}\n";
    }
    return out;
}

// The folder of the test binary, where the program's resources are copied.
inline std::string TestFolder()
{
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    self[n > 0 ? n : 0] = 0;
    const std::string path(self);
    return path.substr(0, path.rfind('/'));
}

// Waits until the top-level window's endpoint has left the bus (it is deleted then).
inline bool WaitUntilGone(const MvCommObject* endpoint)
{
    return MvwxWaitFor([endpoint] { return !IsCommObjectRegistered(endpoint); }, 5000);
}

// Destroys a top-level window of the bus and pumps until it is really gone.
inline void DestroyAndWait(MvwxWinBase* window)
{
    if (!window || !IsCommObjectRegistered(window))
        return;
    window->GetWindow()->Destroy();
    WaitUntilGone(window);
}

// Records what the shell is asked to open (nothing is run) until it goes.
class ShellRecorder {
public:
    ShellRecorder()
    {
        Opened().clear();
        SetShellLauncher([](const MvString& target) {
            Opened().push_back(target.c_str());
            return 42; // the shell's success
        });
    }
    ~ShellRecorder() { SetShellLauncher(nullptr); }
    ShellRecorder(const ShellRecorder&) = delete;
    ShellRecorder& operator=(const ShellRecorder&) = delete;
    static std::vector<std::string>& Opened()
    {
        static std::vector<std::string> opened;
        return opened;
    }
};

// A modal dialog of class T looked at, then answered with what look returns.
template <class T> class Inspect : public wxExpectModalBase<T, Inspect<T>> {
public:
    explicit Inspect(std::function<int(T*)> look) : mLook(std::move(look)) { }

protected:
    int OnInvoked(T* dialog) const override { return mLook(dialog); }

private:
    std::function<int(T*)> mLook;
};

// The main window with the tool menu's pop-up counted instead of shown (it is modal).
class PopupCountingMain : public MvwxDorvikMainDlg {
public:
    using MvwxDorvikMainDlg::MvwxDorvikMainDlg;
    void PopupToolMenu() override { ++popups; }
    int popups = 0;
};

// A data view stand-in: answers the view's class name and records what it is asked.
class TestView : public MvwxFrame, public MvwxDorvikViewLink {
public:
    explicit TestView(uint64_t commId) :
        MvwxFrame(commId, nullptr, wxID_ANY, "View", wxPoint(50, 50), wxSize(200, 150))
    {
    }
    void* Cast(const char* className) override
    {
        if (className && std::string(className) == MvwxDorvikViewLink::kClassName)
            return this;
        return MvwxFrame::Cast(className);
    }
    void SelectDataSet(int historyIndex, int dataIndex) override
    {
        calls.push_back("SelectDataSet " + std::to_string(historyIndex) + " " + std::to_string(dataIndex));
    }
    void SelectDataSetByName(const MvString& name) override
    {
        calls.push_back(std::string("SelectDataSetByName ") + name.c_str());
    }
    void SaveViewGeometry() override { calls.push_back("SaveViewGeometry"); }
    bool IsToolDialogOpen() override { return toolDialogOpen; }
    void ShowHelp(const MvString& topic) override
    {
        calls.push_back(std::string("ShowHelp ") + topic.c_str());
    }
    void OnMenuCommand(wxCommandEvent& event) override
    {
        calls.push_back("OnMenuCommand " + std::to_string(event.GetId()));
    }
    void ApplyPreferences() override { calls.push_back("ApplyPreferences"); }

    std::vector<std::string> calls;
    bool toolDialogOpen = false;
};

// A comparison-window stand-in.
class TestCompare : public MvwxFrame, public MvwxDorvikCmpLink {
public:
    explicit TestCompare(uint64_t commId) :
        MvwxFrame(commId, nullptr, wxID_ANY, "Compare", wxPoint(60, 60), wxSize(200, 150))
    {
    }
    void* Cast(const char* className) override
    {
        if (className && std::string(className) == MvwxDorvikCmpLink::kClassName)
            return this;
        return MvwxFrame::Cast(className);
    }
    void SaveCmpGeometry() override { calls.push_back("SaveCmpGeometry"); }
    void ShowHelp(const MvString& topic) override
    {
        calls.push_back(std::string("ShowHelp ") + topic.c_str());
    }

    std::vector<std::string> calls;
};

// The program's rows, registered for one test and removed again.
class RegisteredTools {
public:
    RegisteredTools() { MvwxRegisterDorvikTools(); }
    ~RegisteredTools()
    {
        int count = 0;
        const MvwxDorvikToolRow* rows = MvwxDorvikToolRows(&count);
        for (int i = 0; i < count; ++i) {
            MvwxDorvikToolRow row = rows[i];
            row.factory = nullptr;
            MvwxRegisterDorvikTool(row);
        }
        MvwxRegisterDorvikReport(nullptr);
    }
    RegisteredTools(const RegisteredTools&) = delete;
    RegisteredTools& operator=(const RegisteredTools&) = delete;
};

// Rebinds the stand-in with its own program instead of the test face and asks it for the
// main window (5482): the main window's comm id, 0 when none came.
inline uint64_t StartDefaultMode()
{
    InstallUIHandler(nullptr);
    CallAppDeInit();
    StandIn().SelectFace(0);
    InstallUIHandler(HandleUiCall);
    CallAppInit("Quillon8");
    struct MainId : MvCommObject {
        MainId() : MvCommObject(0, true) { }
        void HandleMessage(const MvAppMessage& m) override
        {
            if (m.Id == 5482)
                id = m.Param;
        }
        uint64_t id = 0;
    } watcher;
    watcher.SendToApp(MvAppMessage(5482, 0, 0, MvString(), 0));
    return watcher.id;
}

// Binds the test face of the stand-in and runs in the resources' folder. Every window a
// test opens through Track is destroyed, and pumped until gone, before the library goes.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char cwd[4096];
        mOldFolder = getcwd(cwd, sizeof cwd) ? cwd : "";
        ASSERT_EQ(chdir(TestFolder().c_str()), 0);
        LoadAppLibrary(MV_QUORVEX_LIBRARY);
        ASSERT_TRUE(IsAppLibraryLoaded());
        StandIn().SelectFace(1);
        InstallUIHandler(HandleUiCall);
        CallAppInit("Quillon8");
        StandIn().UsePreset(kQuorvexPresetCloseEcho);
    }
    void TearDown() override
    {
        for (auto it = mWindows.rbegin(); it != mWindows.rend(); ++it)
            DestroyAndWait(*it);
        mWindows.clear();
        MvwxPump(20);
        SetShellLauncher(nullptr);
        InstallUIHandler(nullptr);
        CallAppDeInit();
        ReleaseAppLibrary();
        MvLanguage::DestroyInstance();
        if (!mOldFolder.empty())
            (void)chdir(mOldFolder.c_str());
    }

    template <class W> W* Track(W* window)
    {
        mWindows.push_back(window);
        return window;
    }

    MvwxDorvikMainDlg* OpenMain() { return Track(new MvwxDorvikMainDlg(nullptr, kMainId)); }

private:
    std::vector<MvwxWinBase*> mWindows;
    std::string mOldFolder;
};

} // namespace MvDorvikTest
