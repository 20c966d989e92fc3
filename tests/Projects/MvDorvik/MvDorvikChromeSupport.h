#pragma once

// Helpers of the chrome tests: a folder with a chosen set of the program's pictures as
// the current directory, string-database texts for one test, and a frame per test.
#include <unistd.h>

#include <filesystem>
#include <initializer_list>
#include <string>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>

#include "MvLanguage/MvLanguage.h"
#include "MvTestSupport.h"
#include "MvwxTestSupport.h"

// The program's resources are copied beside the test binary.
inline std::filesystem::path MvDorvikResourceFolder()
{
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    self[n > 0 ? n : 0] = 0;
    return std::filesystem::path(self).parent_path();
}

// A fresh current directory holding only the named pictures; the previous one is back
// afterwards.
class MvPictureFolder {
public:
    explicit MvPictureFolder(std::initializer_list<const char*> pictures)
    {
        for (const char* name : pictures)
            std::filesystem::copy_file(MvDorvikResourceFolder() / name, mDir.Path() / name);
        mPrevious = std::filesystem::current_path();
        std::filesystem::current_path(mDir.Path());
    }
    ~MvPictureFolder() { std::filesystem::current_path(mPrevious); }
    MvPictureFolder(const MvPictureFolder&) = delete;
    MvPictureFolder& operator=(const MvPictureFolder&) = delete;

private:
    MvTempDir mDir;
    std::filesystem::path mPrevious;
};

// The process-wide string database, empty at the start and at the end of a test.
class MvStringsScope {
public:
    MvStringsScope() { MvLanguage::DestroyInstance(); }
    ~MvStringsScope() { MvLanguage::DestroyInstance(); }
    MvStringsScope(const MvStringsScope&) = delete;
    MvStringsScope& operator=(const MvStringsScope&) = delete;

    // key = text entries in English.
    void Add(std::initializer_list<std::pair<const char*, const char*>> entries)
    {
        std::string text = "_DBInfo =\n{\n\tLanguage = eng\n}\n";
        for (const auto& [key, value] : entries)
            text += "\"" + std::string(key) + "\" =\n{\n\teng = \"" + value + "\"\n}\n";
        MvLanguage::Get()->LoadText(MvString(text.c_str()), true);
        MvLanguage::Get()->SetLanguage(0);
    }
};

// A shown frame of its own for every test, destroyed and gone before the fixture is.
class MvChromeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "chrome", wxDefaultPosition, wxSize(800, 600));
        frame->Show();
    }
    void TearDown() override
    {
        frame->Destroy();
        MvwxWaitFor([] { return wxPendingDelete.IsEmpty(); });
    }
    MvStringsScope strings;
    wxFrame* frame = nullptr;
};

inline bool MvNear(const wxColour& a, const wxColour& b, int tolerance = 8)
{
    return std::abs(a.Red() - b.Red()) <= tolerance && std::abs(a.Green() - b.Green()) <= tolerance &&
        std::abs(a.Blue() - b.Blue()) <= tolerance;
}

// The smallest rectangle holding every pixel that differs from background; empty when
// none does.
inline wxRect MvInkBox(const wxImage& image, const wxColour& background)
{
    int left = image.GetWidth(), top = image.GetHeight(), right = -1, bottom = -1;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (!MvNear(MvwxPixel(image, x, y), background, 24)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return right < 0 ? wxRect() : wxRect(left, top, right - left + 1, bottom - top + 1);
}

inline void PrintTo(const wxColour& c, std::ostream* os)
{
    *os << "(" << int(c.Red()) << ", " << int(c.Green()) << ", " << int(c.Blue()) << ")";
}
