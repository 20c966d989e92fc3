// The support file: plain text that a user sends along with a question, one section per
// subject so that it reads without tools.
#include "QuorvexSupport.h"

#include <filesystem>
#include <fstream>
#include <system_error>

bool QvWriteSupportData(const std::string& path, const std::string& program, const std::string& settings,
    const std::deque<std::string>& messages, std::string& error)
{
    if (path.empty()) {
        error = "no file name";
        return false;
    }
    // Written beside the target and renamed over it: a failed write leaves the old file.
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << "[Versions]\n"
            << "Program: " << program << "\n"
            << "Application library: Quorvex " << MV_SUITE_VERSION << " (default mode)\n"
            << "Colour library: MvColorLib " << MV_SUITE_VERSION << "\n"
            << "\n[Settings]\n"
            << settings << (settings.empty() || settings.back() == '\n' ? "" : "\n")
            << "\n[Messages]\n";
        for (const std::string& line : messages)
            out << line << "\n";
        out.flush();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temp, ignored);
            error = "the file " + path + " cannot be written";
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        error = "the file " + path + " cannot be written";
        return false;
    }
    return true;
}
