// Every picture that a layout or window of the data editor names by file is shipped: it
// is in the program's resources, copied beside the binary, and loads as an image. The
// names are the picture literals of the sources (layouts, windows, the front-end
// library), so a name added without its picture fails here.
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/log.h>

#include "MvDorvikChromeSupport.h"

namespace {

// The picture names in the sources of the folder and its sub-folders.
std::set<std::string> NamedPictures(const std::filesystem::path& folder)
{
    static const std::regex literal(R"re("([A-Za-z0-9_.-]+\.(png|gif|tif|jpg|bmp))")re");
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string extension = entry.path().extension().string();
        if (extension != ".cpp" && extension != ".h")
            continue;
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);)
            for (std::sregex_iterator it(line.begin(), line.end(), literal), end; it != end; ++it)
                names.insert((*it)[1].str());
    }
    return names;
}

TEST(MvDorvikPictures, EveryPictureTheSourcesNameIsShippedAndLoads)
{
    std::set<std::string> names;
    for (const char* folder : {"Source/Projects/MvDorvik", "Source/MvwxClasses"})
        names.merge(NamedPictures(std::filesystem::path(MV_SOURCE_DIR) / folder));
    ASSERT_GT(names.size(), 40u) << "the scan found the layouts' pictures";
    wxLogNull quiet; // a picture that does not load is reported below, not in a box
    std::string missing;
    for (const std::string& name : names) {
        const std::filesystem::path source = std::filesystem::path(MV_SOURCE_DIR) / "Source/Projects/MvDorvik/Resources" / name;
        const std::filesystem::path program = std::filesystem::path(MV_DORVIK_PROGRAM).parent_path() / name;
        if (!std::filesystem::exists(source))
            missing += "\n  " + name + ": not in the resources";
        else if (!wxImage(program.string()).IsOk())
            missing += "\n  " + name + ": does not load beside the program";
        else if (!wxImage((MvDorvikResourceFolder() / name).string()).IsOk())
            missing += "\n  " + name + ": does not load beside the tests";
    }
    EXPECT_EQ(missing, "");
}

} // namespace
