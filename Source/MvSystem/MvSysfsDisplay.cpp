#include "MvSystem/MvSysfsDisplay.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include "MvCore/MvError.h"

namespace {

// The largest EDID: 128 extension blocks of 128 bytes behind the base block.
constexpr int kMaxEdidBytes = 129 * 128;
// "status", "enabled" and the mode list are a few hundred bytes at most.
constexpr int kMaxTextBytes = 4096;

// Up to maxBytes of a file into out; false (out empty) when it cannot be opened or read.
bool ReadSmallFile(const MvString& path, int maxBytes, MvArray<uint8_t>& out)
{
    out.RemoveAll();
    if (maxBytes < 0)
        return false;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Sysfs attributes report a size of 4096 whatever they hold: read until the end.
    std::vector<uint8_t> buffer(static_cast<size_t>(maxBytes));
    size_t filled = 0;
    bool ok = true;
    while (filled < buffer.size()) {
        const ssize_t n = read(fd, buffer.data() + filled, buffer.size() - filled);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        if (n == 0)
            break;
        filled += size_t(n);
    }
    close(fd);
    if (!ok)
        return false;
    out.SetSize(int(filled));
    if (filled > 0)
        std::copy(buffer.begin(), buffer.begin() + std::ptrdiff_t(filled), out.GetData());
    return true;
}

// The connector part of "card<N>-<connector>", or empty for other entries ("card0",
// "version", "renderD128").
std::string ConnectorName(const std::string& entry)
{
    if (entry.compare(0, 4, "card") != 0)
        return std::string();
    size_t i = 4;
    while (i < entry.size() && entry[i] >= '0' && entry[i] <= '9')
        ++i;
    if (i == 4 || i + 1 >= entry.size() || entry[i] != '-')
        return std::string();
    return entry.substr(i + 1);
}

std::string ReadText(const std::string& path)
{
    MvArray<uint8_t> bytes;
    if (!ReadSmallFile(path.c_str(), kMaxTextBytes, bytes) || bytes.IsEmpty())
        return std::string();
    return std::string(reinterpret_cast<const char*>(bytes.GetData()), size_t(bytes.GetSize()));
}

std::string FirstLine(const std::string& text)
{
    const size_t end = text.find_first_of("\r\n");
    std::string line = text.substr(0, end);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
        line.pop_back();
    return line;
}

// "1920x1080" (possibly followed by "i" or other text) into width and height; 0 x 0 when
// the line is no mode.
void ParseMode(const std::string& line, int32_t& width, int32_t& height)
{
    width = height = 0;
    const char* p = line.data();
    const char* end = p + line.size();
    int32_t w = 0;
    int32_t h = 0;
    auto r = std::from_chars(p, end, w);
    if (r.ec != std::errc() || r.ptr == end || *r.ptr != 'x')
        return;
    r = std::from_chars(r.ptr + 1, end, h);
    if (r.ec != std::errc() || w <= 0 || h <= 0)
        return;
    width = w;
    height = h;
}

struct Connector {
    std::string entry;
    std::string name;
};

// The connected, enabled connectors in name order.
std::vector<Connector> ListConnectors(const MvString& root)
{
    std::vector<Connector> found;
    DIR* dir = opendir(root.c_str());
    if (!dir)
        return found;
    while (const dirent* d = readdir(dir)) {
        const std::string entry = d->d_name;
        std::string name = ConnectorName(entry);
        if (name.empty())
            continue;
        const std::string base = std::string(root.c_str()) + "/" + entry + "/";
        if (FirstLine(ReadText(base + "status")) != "connected")
            continue;
        if (FirstLine(ReadText(base + "enabled")) == "disabled")
            continue;
        found.push_back({entry, std::move(name)});
    }
    closedir(dir);
    std::sort(found.begin(), found.end(), [](const Connector& a, const Connector& b) { return a.entry < b.entry; });
    return found;
}

[[noreturn]] void RaiseNoGamma(const MvString& deviceName)
{
    MV_RAISE(VideocardHasNoGammaTable,
             MvString::Format("no gamma ramp access for \"%s\" through sysfs", deviceName.c_str()).c_str());
}

}  // namespace

MvSysfsDisplay::MvSysfsDisplay(const MvString& root) : mRoot(root) {}

void MvSysfsDisplay::EnumMonitors(MvArray<MvDisplayMonitor>& out)
{
    out.RemoveAll();
    int32_t left = 0;
    for (const Connector& connector : ListConnectors(mRoot)) {
        const std::string base = std::string(mRoot.c_str()) + "/" + connector.entry + "/";
        int32_t width = 0;
        int32_t height = 0;
        ParseMode(FirstLine(ReadText(base + "modes")), width, height);
        MvDisplayMonitor monitor;
        // Widths come from the kernel's mode list; a desktop beyond 2^31 pixels is not real.
        const int64_t right = int64_t(left) + width;
        monitor.mMonitorRect = MvRect(left, 0, int32_t(std::min<int64_t>(right, INT32_MAX)), height);
        monitor.mWorkRect = monitor.mMonitorRect;
        monitor.mDeviceName = connector.name.c_str();
        monitor.mMonitorDeviceName = connector.entry.c_str();
        monitor.mPrimary = out.IsEmpty();
        ReadSmallFile((base + "edid").c_str(), kMaxEdidBytes, monitor.mEdid);
        left = monitor.mMonitorRect.right;
        out.Append(monitor);
    }
}

void MvSysfsDisplay::ReadGammaRamp(const MvString& deviceName, uint16_t*) { RaiseNoGamma(deviceName); }

void MvSysfsDisplay::WriteGammaRamp(const MvString& deviceName, const uint16_t*) { RaiseNoGamma(deviceName); }

bool MvSysfsDisplay::HasConnectedMonitor() { return !ListConnectors(mRoot).empty(); }
