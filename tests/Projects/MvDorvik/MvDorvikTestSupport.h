#pragma once

// Helpers of the data editor's GUI tests: the stand-in library with its recording, the
// folder of the test binary (the program's resources lie beside it), temporary program
// folders and the process state a test changes and restores.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <wx/toplevel.h>

#include "MvLanguage/MvLanguage.h"
#include "MvwxClasses/Foundation/MvAppLibrary.h"
#include "MvwxTestSupport.h"
#include "QuorvexLoader.h"

inline const QuorvexLibrary& StandIn() { return QuorvexLibrary::Get(MV_QUORVEX_LIBRARY); }

struct MvSentMessage {
    int32_t id;
    uint64_t target;
    uint64_t param;
    std::string text;
};

// What the front end sent to the library (direction 'A'), in order; ids filters them.
inline std::vector<MvSentMessage> SentToApp(const std::vector<int32_t>& ids = {})
{
    std::vector<MvSentMessage> out;
    for (int32_t i = 0; i < StandIn().GetCount(); ++i) {
        QuorvexTestMessage m{};
        StandIn().GetMessage(i, &m);
        if (m.direction != kQuorvexToApp)
            continue;
        bool wanted = ids.empty();
        for (int32_t id : ids)
            wanted = wanted || id == m.id;
        if (wanted)
            out.push_back({m.id, m.target, m.param, m.text ? m.text : ""});
    }
    return out;
}

inline std::vector<int32_t> SentIds(const std::vector<int32_t>& ids = {})
{
    std::vector<int32_t> out;
    for (const MvSentMessage& m : SentToApp(ids))
        out.push_back(m.id);
    return out;
}

inline std::string StoredPref(const char* key)
{
    char value[256] = {};
    return StandIn().GetStore(1013, key, value, sizeof value) < 0 ? std::string("<missing>") : std::string(value);
}

// The folder of the test binary, where the build copied the program's resources.
inline std::string TestBinaryFolder()
{
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    self[n > 0 ? n : 0] = 0;
    return std::filesystem::path(self).parent_path().string();
}

inline void WriteTextFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A fresh folder, removed with everything in it at the end.
class MvTempFolder {
public:
    MvTempFolder()
    {
        char pattern[] = "/tmp/mv-dorvik-XXXXXX";
        if (const char* made = mkdtemp(pattern))
            mPath = made;
    }
    ~MvTempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(mPath, ec);
    }
    MvTempFolder(const MvTempFolder&) = delete;
    MvTempFolder& operator=(const MvTempFolder&) = delete;

    const std::string& Path() const { return mPath; }
    std::string File(const std::string& name) const { return mPath + "/" + name; }
    // A resource of the program, copied from beside the test binary.
    void CopyResource(const std::string& name) const
    {
        std::filesystem::copy_file(TestBinaryFolder() + "/" + name, File(name));
    }
    // The stand-in library, named by a link file as beside the test binary.
    void LinkLibrary() const { WriteTextFile(File("libQuorvex.so.link"), std::string(MV_QUORVEX_LIBRARY) + "\n"); }

private:
    std::string mPath;
};

// The current folder, restored at the end.
class MvCurrentFolderScope {
public:
    explicit MvCurrentFolderScope(const std::string& folder = std::string())
    {
        char here[4096];
        if (getcwd(here, sizeof here))
            mSaved = here;
        if (!folder.empty() && chdir(folder.c_str()) != 0)
            mSaved.clear();
    }
    ~MvCurrentFolderScope()
    {
        if (!mSaved.empty() && chdir(mSaved.c_str()) != 0)
            mSaved.clear();
    }
    MvCurrentFolderScope(const MvCurrentFolderScope&) = delete;
    MvCurrentFolderScope& operator=(const MvCurrentFolderScope&) = delete;

private:
    std::string mSaved;
};

// A string database of the given texts in string-file form (none: empty), dropped again
// at the end.
class MvStringsScope {
public:
    explicit MvStringsScope(const std::string& text = std::string())
    {
        MvLanguage::DestroyInstance();
        MvLanguage::Get()->SetTextMode(1);
        if (!text.empty())
            MvLanguage::Get()->LoadText(MvString(text.c_str()), true);
    }
    ~MvStringsScope() { MvLanguage::DestroyInstance(); }
    MvStringsScope(const MvStringsScope&) = delete;
    MvStringsScope& operator=(const MvStringsScope&) = delete;
};

// One entry of a string file: key = { eng = "text" }.
inline std::string StringEntry(const std::string& key, const std::string& text)
{
    return key + " =\n{\n\teng = \"" + text + "\"\n}\n";
}

// The stand-in bound as the application object binds it, on its test face; what is set
// up between Bind and AppInit (responders, seeds) meets the first messages.
class MvStandInScope {
public:
    MvStandInScope()
    {
        ReleaseAppLibrary();
        StandIn().Reset();
        StandIn().SelectFace(1);
    }
    // Loads the library and calls AppInit, as the program's start-up does.
    void Start(const char* name = "Quillon8")
    {
        LoadAppLibrary(MV_QUORVEX_LIBRARY);
        InstallUIHandler(HandleUiCall);
        CallAppInit(name);
    }
    ~MvStandInScope()
    {
        InstallUIHandler(nullptr);
        CallAppDeInit();
        ReleaseAppLibrary();
        StandIn().Reset();
    }
    MvStandInScope(const MvStandInScope&) = delete;
    MvStandInScope& operator=(const MvStandInScope&) = delete;
};

// Destroys every top-level window that is left and waits until they are gone.
inline void DestroyTopLevelWindows()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (!window->IsBeingDeleted())
            window->Destroy();
    MvwxWaitFor([] { return wxTopLevelWindows.empty(); }, 5000);
    MvwxPump(20);
}
