// The simulated i1iO table SDK: the functions of MvI1iOSdk.h over the shared table
// simulation of the kit (MvSimTable.h), coupled to the simulated i1Pro SDK.
#include "MvI1iOSdk.h"
#include "MvSimI1Pro.h"
#include "MvSimTable.h"

namespace {

constexpr I1_ResultType kBadBuffer = 2;
constexpr I1_ResultType kDeviceNotOpen = 11;

const MvSimTable::Table& Table()
{
    static const MvSimTable::Table table{"i1iO", "i1Pro", "I1T_", &MvSimI1Pro::SetMeasuredSamples};
    return table;
}

// 0 when the handle names the open instrument.
I1_ResultType CheckOpen(I1_DeviceHandle handle)
{
    return I1_GetConnectionStatus(handle) == MvSimKit::GetInt("i1Pro/table/openStatus", -1) ? 0 : kDeviceNotOpen;
}

std::string Text(I1_TablePosition position) { return MvSimKit::Args(position.x, position.y); }

}  // namespace

extern "C" {

I1_ResultType I1_RegisterTableExtensions() { return MvSimTable::RegisterExtensions(Table(), "I1_RegisterTableExtensions"); }

I1_ResultType I1_GetPosition(I1_DeviceHandle handle, I1_TablePosition* position)
{
    if (const I1_ResultType code = MvSimKit::Enter("I1_GetPosition", ""))
        return code;
    if (!position)
        return kBadBuffer;
    if (const I1_ResultType code = CheckOpen(handle))
        return code;
    const MvSimTable::Position current = MvSimTable::GetPosition(Table());
    *position = I1_TablePosition{current.x, current.y};
    return 0;
}

I1_ResultType I1_SetPosition(I1_DeviceHandle handle, I1_TablePosition position)
{
    if (const I1_ResultType code = MvSimKit::Enter("I1_SetPosition", Text(position)))
        return code;
    if (const I1_ResultType code = CheckOpen(handle))
        return code;
    MvSimTable::SetPosition(Table(), MvSimTable::Position{position.x, position.y});
    return 0;
}

I1_ResultType I1_MoveToHomePosition(I1_DeviceHandle handle)
{
    if (const I1_ResultType code = MvSimKit::Enter("I1_MoveToHomePosition", ""))
        return code;
    if (const I1_ResultType code = CheckOpen(handle))
        return code;
    MvSimTable::MoveHome(Table());
    return 0;
}

I1_ResultType I1_ScanChart(I1_DeviceHandle handle, I1_TablePosition corner0, I1_TablePosition corner1,
    I1_TablePosition corner2, int32_t rows, int32_t columns, I1_ScanRowCallback rowBegin, I1_ScanRowCallback rowEnd,
    void* context)
{
    if (const I1_ResultType code = MvSimKit::Enter("I1_ScanChart",
            MvSimKit::Args(Text(corner0), Text(corner1), Text(corner2), rows, columns)))
        return code;
    if (const I1_ResultType code = CheckOpen(handle))
        return code;
    if (!rowBegin || !rowEnd || rows < 1 || columns < 1)
        return 10;  // eInvalidArgument
    return MvSimTable::ScanChart(
        Table(), rows, columns, [&](unsigned row) { return rowBegin(handle, row, context); },
        [&](unsigned row) { return rowEnd(handle, row, context); });
}

}  // extern "C"
