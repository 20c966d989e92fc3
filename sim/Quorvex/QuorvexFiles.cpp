/*
 * Lists chart files found on disk and keeps the recent files as one settings text, one path to a
 * line. QvRecentFiles splits that text, and QvRememberRecent reads it through the same function,
 * changes the list and writes the whole text back.
 */
#include "QuorvexFiles.h"

#include <algorithm>

#include "MvCore/MvString.h"
#include "MvData/MvArray.h"
#include "MvSystem/MvSystem.h"
#include "Mvio/MvIterateDir.h"

namespace {

// Where the reference charts of the colour measurement package are installed.
constexpr const char* kReferenceCharts = "/usr/share/color/argyll/ref/";
constexpr const char* kRecentKey = "Quorvex/RecentFiles";
// The main window's recent entries have the ids 10102 to 10201.
constexpr size_t kRecentLimit = 100;

// Appends one folder's matches, sorted among themselves only, so the folders stay in the order of
// the calls.
void AddCharts(std::vector<std::string>& charts, const MvString& folder, const char* extension)
{
    MvIterateDirGetFiles walk(0);
    walk.Iterate(MvFileSpec(folder), 1, false);
    std::vector<std::string> found;
    for (int i = 0; i < walk.GetFileCount(); ++i) {
        const MvFileSpec file = walk.GetFile(i);
        if (file.GetExtension().CompareNoCase(extension) == 0)
            found.push_back(file.GetPath().c_str());
    }
    std::sort(found.begin(), found.end());
    charts.insert(charts.end(), found.begin(), found.end());
}

} // namespace

std::vector<std::string> QvPredefinedCharts()
{
    std::vector<std::string> charts;
    AddCharts(charts, GetProfileFolder() + "/", "ti3");
    AddCharts(charts, kReferenceCharts, "cie");
    return charts;
}

std::vector<std::string> QvRecentFiles(QvContext& c)
{
    std::string value;
    std::vector<std::string> files;
    if (!c.GetStore(QvId::AppDataValue, kRecentKey, value))
        return files;
    size_t start = 0;
    while (start < value.size()) {
        // The last path has no line break after it, so find gives npos and the size takes its
        // place. For "a\nb" the ends are 1 and 3, and start then becomes 4, which ends the loop.
        const size_t end = std::min(value.find('\n', start), value.size());
        if (end > start)
            files.push_back(value.substr(start, end - start));
        start = end + 1;
    }
    return files;
}

void QvRememberRecent(QvContext& c, const std::string& path)
{
    std::vector<std::string> files = QvRecentFiles(c);
    // The old entry goes before the new one is put in front, so a path opened again moves up and
    // is not listed twice.
    files.erase(std::remove(files.begin(), files.end(), path), files.end());
    files.insert(files.begin(), path);
    if (files.size() > kRecentLimit)
        files.resize(kRecentLimit);
    std::string value;
    for (const std::string& file : files)
        value += (value.empty() ? "" : "\n") + file;
    c.SetStore(QvId::AppDataValue, kRecentKey, value);
}

void QvForgetRecent(QvContext& c) { c.SetStore(QvId::AppDataValue, kRecentKey, {}); }
