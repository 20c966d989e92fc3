/*
 * Turns the SDK's C functions into calls on the shared table simulation, with the SDK's handle,
 * position and callback types left open as template parameters. A call on the open device is first
 * entered in the kit, where a non-zero code ends it and becomes its answer, and is then checked
 * for an open device before it reaches MvSimTable. Registration skips both steps and goes straight
 * to the shared part. No state is held here: position and status values live behind MvSimTable and
 * MvSimKit, so the macro's functions stay plain forwards.
 */
#pragma once

// The functions of a simulated scanning-table SDK (sim/i1iO64, sim/i1iO364) over the
// shared table simulation (MvSimTable.h), written once for both generations: the table
// and the head SDK's connection status are template arguments, the SDK's names come
// from its function prefix. A simulation writes
//     using Sdk = MvSimTableSdk<&I1_GetConnectionStatus, &Table>;
//     MV_SIM_TABLE_SDK(I1_, Sdk)
// and MV_SIM_TABLE_SDK defines the extern "C" functions of the SDK header, whose types
// carry the same prefix (I1_ResultType, I1_DeviceHandle, I1_TablePosition, ...).

#include <cstdint>
#include <string>

#include "MvSimKit.h"
#include "MvSimTable.h"

// The table is passed as a function returning a reference, not as an object, so it is fetched on
// use and this template needs no table at static initialisation. The members are static; no
// instance is needed.
template <auto connectionStatus, const MvSimTable::Table& (*table)()>
struct MvSimTableSdk {
    // Answers given by the checks below: 2 for a null output pointer, 10 for missing callbacks or
    // a row or column count below 1, 11 when the head's status is not the open value.
    static constexpr int kBadBuffer = 2;
    static constexpr int kInvalidArgument = 10;
    static constexpr int kDeviceNotOpen = 11;

    // 0 when the handle names the open instrument on its table.
    template <class Handle>
    static int CheckOpen(Handle handle)
    {
        // The open value is looked up afresh on every call, for head "i1Pro" under
        // "i1Pro/table/openStatus", so a test can change it between calls. With no value stored
        // the comparison is against -1, and a head answering anything else counts as not open.
        const int open = MvSimKit::GetInt(table().head + "/table/openStatus", -1);
        return connectionStatus(handle) == open ? 0 : kDeviceNotOpen;
    }

    // Works for any type with x and y, and gives the kit the argument text of a position.
    template <class Position>
    static std::string Text(Position position)
    {
        return MvSimKit::Args(position.x, position.y);
    }

    static int RegisterExtensions(const char* function) { return MvSimTable::RegisterExtensions(table(), function); }

    // The null check comes before the open check, so a null position answers 2 even on a closed
    // device. On any failure *position is left untouched.
    template <class Handle, class Position>
    static int GetPosition(const char* function, Handle handle, Position* position)
    {
        if (const int code = MvSimKit::Enter(function, ""))
            return code;
        if (!position)
            return kBadBuffer;
        if (const int code = CheckOpen(handle))
            return code;
        // Inside this template Position is the SDK's own type, so the shared one needs its
        // namespace. The brace initialisation relies on the SDK type declaring x before y.
        const MvSimTable::Position current = MvSimTable::GetPosition(table());
        *position = Position{current.x, current.y};
        return 0;
    }

    // Coordinates are passed on without a range check here.
    template <class Handle, class Position>
    static int SetPosition(const char* function, Handle handle, Position position)
    {
        if (const int code = MvSimKit::Enter(function, Text(position)))
            return code;
        if (const int code = CheckOpen(handle))
            return code;
        MvSimTable::SetPosition(table(), MvSimTable::Position{position.x, position.y});
        return 0;
    }

    template <class Handle>
    static int MoveHome(const char* function, Handle handle)
    {
        if (const int code = MvSimKit::Enter(function, ""))
            return code;
        if (const int code = CheckOpen(handle))
            return code;
        MvSimTable::MoveHome(table());
        return 0;
    }

    // The three corners go into the recorded arguments but not into the scan; the shared part gets
    // rows, columns and the callbacks.
    template <class Handle, class Position, class RowCallback>
    static int ScanChart(const char* function, Handle handle, Position corner0, Position corner1, Position corner2,
        int32_t rows, int32_t columns, RowCallback rowBegin, RowCallback rowEnd, void* context)
    {
        if (const int code =
                MvSimKit::Enter(function, MvSimKit::Args(Text(corner0), Text(corner1), Text(corner2), rows, columns)))
            return code;
        if (const int code = CheckOpen(handle))
            return code;
        // Tested after the open check, so zero rows on a closed device answer 11, not 10.
        if (!rowBegin || !rowEnd || rows < 1 || columns < 1)
            return kInvalidArgument;
        // The lambdas add the handle and context that the shared part does not know. They capture
        // this call's parameters by reference and must not be kept beyond its return.
        return MvSimTable::ScanChart(
            table(), rows, columns, [&](unsigned row) { return rowBegin(handle, row, context); },
            [&](unsigned row) { return rowEnd(handle, row, context); });
    }
};

// The table SDK's extern "C" functions, named and typed by prefix, passed on to Sdk.
#define MV_SIM_TABLE_SDK(prefix, Sdk)                                                                              \
    extern "C" {                                                                                                   \
    prefix##ResultType prefix##RegisterTableExtensions()                                                           \
    {                                                                                                              \
        return Sdk::RegisterExtensions(#prefix "RegisterTableExtensions");                                         \
    }                                                                                                              \
    prefix##ResultType prefix##GetPosition(prefix##DeviceHandle handle, prefix##TablePosition* position)           \
    {                                                                                                              \
        return Sdk::GetPosition(#prefix "GetPosition", handle, position);                                          \
    }                                                                                                              \
    prefix##ResultType prefix##SetPosition(prefix##DeviceHandle handle, prefix##TablePosition position)            \
    {                                                                                                              \
        return Sdk::SetPosition(#prefix "SetPosition", handle, position);                                          \
    }                                                                                                              \
    prefix##ResultType prefix##MoveToHomePosition(prefix##DeviceHandle handle)                                     \
    {                                                                                                              \
        return Sdk::MoveHome(#prefix "MoveToHomePosition", handle);                                                \
    }                                                                                                              \
    prefix##ResultType prefix##ScanChart(prefix##DeviceHandle handle, prefix##TablePosition corner0,               \
        prefix##TablePosition corner1, prefix##TablePosition corner2, int32_t rows, int32_t columns,               \
        prefix##ScanRowCallback rowBegin, prefix##ScanRowCallback rowEnd, void* context)                           \
    {                                                                                                              \
        return Sdk::ScanChart(                                                                                     \
            #prefix "ScanChart", handle, corner0, corner1, corner2, rows, columns, rowBegin, rowEnd, context);     \
    }                                                                                                              \
    }
