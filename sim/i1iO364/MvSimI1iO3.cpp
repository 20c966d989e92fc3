// The simulated i1iO 3 table SDK: the functions of MvI1iO3Sdk.h over the shared table
// simulation of the kit (MvSimTable.h), coupled to the simulated i1Pro 3 SDK.
#include "MvI1iO3Sdk.h"
#include "MvSimI1Pro3.h"
#include "MvSimTable.h"

namespace {

constexpr I1PRO3_ResultType kBadBuffer = 2;
constexpr I1PRO3_ResultType kDeviceNotOpen = 11;

const MvSimTable::Table& Table()
{
    static const MvSimTable::Table table{"i1iO3", "i1Pro3", "I1PRO3T_", &MvSimI1Pro3::SetMeasuredSamples};
    return table;
}

// 0 when the handle names the open instrument.
I1PRO3_ResultType CheckOpen(I1PRO3_DeviceHandle handle)
{
    return I1PRO3_GetConnectionStatus(handle) == MvSimKit::GetInt("i1Pro3/table/openStatus", -1) ? 0 : kDeviceNotOpen;
}

std::string Text(I1PRO3_TablePosition position) { return MvSimKit::Args(position.x, position.y); }

}  // namespace

extern "C" {

I1PRO3_ResultType I1PRO3_RegisterTableExtensions() { return MvSimTable::RegisterExtensions(Table(), "I1PRO3_RegisterTableExtensions"); }

I1PRO3_ResultType I1PRO3_GetPosition(I1PRO3_DeviceHandle handle, I1PRO3_TablePosition* position)
{
    if (const I1PRO3_ResultType code = MvSimKit::Enter("I1PRO3_GetPosition", ""))
        return code;
    if (!position)
        return kBadBuffer;
    if (const I1PRO3_ResultType code = CheckOpen(handle))
        return code;
    const MvSimTable::Position current = MvSimTable::GetPosition(Table());
    *position = I1PRO3_TablePosition{current.x, current.y};
    return 0;
}

I1PRO3_ResultType I1PRO3_SetPosition(I1PRO3_DeviceHandle handle, I1PRO3_TablePosition position)
{
    if (const I1PRO3_ResultType code = MvSimKit::Enter("I1PRO3_SetPosition", Text(position)))
        return code;
    if (const I1PRO3_ResultType code = CheckOpen(handle))
        return code;
    MvSimTable::SetPosition(Table(), MvSimTable::Position{position.x, position.y});
    return 0;
}

I1PRO3_ResultType I1PRO3_MoveToHomePosition(I1PRO3_DeviceHandle handle)
{
    if (const I1PRO3_ResultType code = MvSimKit::Enter("I1PRO3_MoveToHomePosition", ""))
        return code;
    if (const I1PRO3_ResultType code = CheckOpen(handle))
        return code;
    MvSimTable::MoveHome(Table());
    return 0;
}

I1PRO3_ResultType I1PRO3_ScanChart(I1PRO3_DeviceHandle handle, I1PRO3_TablePosition corner0, I1PRO3_TablePosition corner1,
    I1PRO3_TablePosition corner2, int32_t rows, int32_t columns, I1PRO3_ScanRowCallback rowBegin, I1PRO3_ScanRowCallback rowEnd,
    void* context)
{
    if (const I1PRO3_ResultType code = MvSimKit::Enter("I1PRO3_ScanChart",
            MvSimKit::Args(Text(corner0), Text(corner1), Text(corner2), rows, columns)))
        return code;
    if (const I1PRO3_ResultType code = CheckOpen(handle))
        return code;
    if (!rowBegin || !rowEnd || rows < 1 || columns < 1)
        return 10;  // eInvalidArgument
    return MvSimTable::ScanChart(
        Table(), rows, columns, [&](unsigned row) { return rowBegin(handle, row, context); },
        [&](unsigned row) { return rowEnd(handle, row, context); });
}

}  // extern "C"
