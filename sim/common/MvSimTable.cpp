/*
 * Plays a table that moves a measuring head over a chart, keeping positions, options, status and
 * row logs as text in the MvSimKit values. RegisterExtensions writes the head's table options and
 * status; ScanChart then walks the rows, has table.measureRow take the readings and lets the
 * caller's callbacks stop the scan or repeat a row. SetRowSamples prepares a scan's reading counts
 * beforehand, and RowLog tells afterwards how it went. MvSimKit::Reset clears these values.
 */
#include "MvSimTable.h"

#include <charconv>
#include <cstdio>
#include <mutex>
#include <vector>

namespace MvSimTable {
namespace {

std::string PositionText(Position position)
{
    // Three decimals are kept, so 12.5 and 3 are stored as "12.500;3.000" and finer differences
    // are lost.
    char text[64];
    std::snprintf(text, sizeof text, "%.3f;%.3f", double(position.x), double(position.y));
    return text;
}

// Text without a semicolon gives a default Position, and a part that does not parse leaves its
// coordinate at the default.
Position ParsePosition(const std::string& text)
{
    Position position;
    const size_t split = text.find(';');
    if (split == std::string::npos)
        return position;
    std::from_chars(text.data(), text.data() + split, position.x);
    std::from_chars(text.data() + split + 1, text.data() + text.size(), position.y);
    return position;
}

std::string PositionKey(const std::string& table) { return table + "/position"; }
std::string RowLogKey(const std::string& table) { return table + "/rowLog"; }
// Shared by SetRowSamples and ScanChart, which must agree on the key: row 2, attempt 1 of table
// "T" is "T/rowSamples/2/1". Both numbers count from 0.
std::string RowSamplesKey(const std::string& table, int row, int attempt)
{
    return table + "/rowSamples/" + std::to_string(row) + "/" + std::to_string(attempt);
}

// Options the extensions add to the head, with their values on a fresh table.
const std::pair<const char*, const char*> kTableOptions[] = {
    {"EnableElectrostaticFoil", "0"}, {"HoldPosition", "0"}, {"IsVisorCoordinate", "0"}, {"PatchLength", "0"},
    {"ScanChartScanSpeed", "0"}, {"ScanChartGapSize", "0"}, {"SuggestedMinScanSpeed", "20"},
    {"SuggestedMaxScanSpeed", "80"}, {"SerialNumber", "T100200"}, {"FirmwareVersion", "1.4.0"},
    {"HWAppearance", "iO"},
};

// The head's "LastError" texts of a failed table call, as the head SDK keeps them.
int Fail(const Table& table, const char* function, int code, const char* name)
{
    // Hands the code back unchanged, so a caller can record the error and return it in one
    // statement.
    MvSimKit::SetValue(table.head + "/global/LastErrorNumber", std::to_string(code));
    MvSimKit::SetValue(table.head + "/global/LastError", name);
    MvSimKit::SetValue(table.head + "/global/LastErrorText", std::string(function) + " failed: " + name);
    return code;
}

}  // namespace

int RegisterExtensions(const Table& table, const std::string& function)
{
    // A scripted failure leaves before anything is written, so the head's values stay as they
    // were.
    if (const int code = MvSimKit::Enter(function, ""))
        return code;
    for (const auto& [key, value] : kTableOptions)
        MvSimKit::SetValue(table.head + "/option/" + table.optionPrefix + key, value);
    MvSimKit::SetValue(table.head + "/global/" + table.optionPrefix + "SDKVersion", "2.1.0.77");
    // A status set before registering is kept; only a head without one gets these values.
    if (!MvSimKit::FindValue(table.head + "/table/openStatus"))
        SetTableStatus(table.head, 5, 15);
    // Taken off the table, the head is a hand-held again until a table registers anew.
    MvSimKit::AddSwapHook(table.name, [head = table.head] {
        // The hook owns a copy of the head's name because it can run long after this call has
        // ended. With openStatus gone, the next registration writes the status afresh.
        MvSimKit::RemoveValue(head + "/table/attachedStatus");
        MvSimKit::RemoveValue(head + "/table/openStatus");
    });
    return 0;
}

Position GetPosition(const Table& table) { return CurrentPosition(table.name); }

// Takes the same nominal time for any distance, and the old position stays readable until the wait
// is over. PlaceHead sets it at once.
void SetPosition(const Table& table, Position position)
{
    MvSimKit::Wait(kMoveMs);
    PlaceHead(table.name, position);
}

void MoveHome(const Table& table) { SetPosition(table, Position{}); }

int ScanChart(const Table& table, int rows, int columns, const std::function<int(unsigned row)>& rowBegin,
    const std::function<int(unsigned row)>& rowEnd)
{
    std::vector<std::string> log;
    // Called on every way out, so RowLog also shows a stopped scan. The text replaces that of the
    // scan before.
    auto store = [&] {
        std::string text;
        for (const std::string& line : log)
            text += line + "\n";
        MvSimKit::SetValue(RowLogKey(table.name), text);
    };
    for (int row = 0; row < rows; ++row) {
        // Repeats have no limit: the row is measured again for as long as rowEnd answers
        // kRepeatRow.
        for (int attempt = 0;; ++attempt) {
            const int begin = rowBegin(unsigned(row));
            // Logged before the stop is tested, so a scan stopped by rowBegin ends on a "begin"
            // line with no "end" after it.
            log.push_back("begin " + std::to_string(row));
            if (begin == kStop) {
                store();
                return Fail(table, "ScanChart", kIncompleteScan, "eIncompleteScan");
            }
            MvSimKit::Wait(kRowMs);
            // The row gives columns readings unless a count was set for this very attempt. The
            // second argument is the row's first patch, 20 for row 2 of 10 columns, however many
            // readings earlier rows gave.
            table.measureRow(MvSimKit::GetInt(RowSamplesKey(table.name, row, attempt), columns), row * columns);
            const int end = rowEnd(unsigned(row));
            log.push_back("end " + std::to_string(row) + " = " + std::to_string(end));
            if (end == kStop) {
                store();
                return Fail(table, "ScanChart", kIncompleteScan, "eIncompleteScan");
            }
            if (end != kRepeatRow)
                break;
        }
    }
    store();
    return 0;
}

Position CurrentPosition(const std::string& table) { return ParsePosition(MvSimKit::GetValue(PositionKey(table), "0;0")); }
void PlaceHead(const std::string& table, Position position) { MvSimKit::SetValue(PositionKey(table), PositionText(position)); }

void SetRowSamples(const std::string& table, int row, int attempt, int count)
{
    MvSimKit::SetInt(RowSamplesKey(table, row, attempt), count);
}

void SetTableStatus(const std::string& head, int attached, int open)
{
    MvSimKit::SetInt(head + "/table/attachedStatus", attached);
    MvSimKit::SetInt(head + "/table/openStatus", open);
}

std::vector<std::string> RowLog(const std::string& table)
{
    std::vector<std::string> lines;
    const std::string text = MvSimKit::GetValue(RowLogKey(table));
    size_t start = 0;
    // Each stored line ends in a newline, so "begin 0" and "end 0 = 0" come back as two entries
    // without an empty third. With no log the list is empty.
    for (size_t end = text.find('\n'); end != std::string::npos; start = end + 1, end = text.find('\n', start))
        lines.push_back(text.substr(start, end - start));
    return lines;
}

}  // namespace MvSimTable
