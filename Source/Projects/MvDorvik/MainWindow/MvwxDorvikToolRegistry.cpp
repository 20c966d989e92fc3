/*
 * Holds one table of tool rows, with at most one row per command id, and a single report factory.
 * Registration fills them and the lookups read them.
 */
#include "Projects/MvDorvik/MainWindow/MvwxDorvikToolRegistry.h"

#include <vector>

namespace {

std::vector<MvwxDorvikToolRow>& Rows()
{
    static std::vector<MvwxDorvikToolRow> rows;
    return rows;
}

} // namespace

void MvwxRegisterDorvikTool(const MvwxDorvikToolRow& row)
{
    std::vector<MvwxDorvikToolRow>& rows = Rows();
    for (auto it = rows.begin(); it != rows.end(); ++it) {
        if (it->commandId == row.commandId) {
            rows.erase(it);
            break;
        }
    }
    if (row.factory)
        rows.push_back(row);
}

// The result points into the vector, so it holds only until the next registration. Rows are tried
// in order and the first match wins.
const MvwxDorvikToolRow* MvwxFindDorvikTool(int id)
{
    for (const MvwxDorvikToolRow& row : Rows())
        if (row.commandId == id || (row.buttonId != 0 && row.buttonId == id))
            return &row;
    return nullptr;
}

namespace {
MvwxDorvikReportFactory gReportFactory = nullptr;
}

void MvwxRegisterDorvikReport(MvwxDorvikReportFactory factory)
{
    gReportFactory = factory;
}

MvwxDorvikReportFactory MvwxGetDorvikReport()
{
    return gReportFactory;
}
