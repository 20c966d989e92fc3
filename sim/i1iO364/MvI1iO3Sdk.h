#pragma once

// The i1iO 3 table SDK as the Tabulex plug-in calls it: the functions of i1iO364.dll, linked
// by name beside the i1Pro 3 SDK (MvI1Pro3Sdk.h), whose device handle they take. Every
// function answers a signed 32-bit code, 0 for success. The table's options are i1Pro
// device options with the prefix "I1PRO3T_". On this platform libi1iO364.so, the simulation in
// this folder, implements it.

#include "MvI1Pro3Sdk.h"

extern "C" {

// A head position on the table in mm, passed by value: x first.
struct I1PRO3_TablePosition {
    float x;
    float y;
};

// Answers of the row callbacks of I1PRO3_ScanChart.
constexpr int32_t kI1Pro3ScanGoOn = 0;
constexpr int32_t kI1Pro3ScanStop = 2110;
constexpr int32_t kI1Pro3ScanRepeatRow = 2111;
// I1PRO3_RegisterTableExtensions when the i1Pro 3 library is too old for the table.
constexpr int32_t kI1Pro3TableNeedsNewerLibrary = 2006;

// Called at the start and at the end of every row of a chart scan.
using I1PRO3_ScanRowCallback = int32_t (*)(I1PRO3_DeviceHandle handle, uint32_t row, void* context);

// Adds the table's options to the i1Pro 3 SDK; once per process before any table call.
MV_I1PRO3_API I1PRO3_ResultType I1PRO3_RegisterTableExtensions();
MV_I1PRO3_API I1PRO3_ResultType I1PRO3_GetPosition(I1PRO3_DeviceHandle handle, I1PRO3_TablePosition* position);
MV_I1PRO3_API I1PRO3_ResultType I1PRO3_SetPosition(I1PRO3_DeviceHandle handle, I1PRO3_TablePosition position);
MV_I1PRO3_API I1PRO3_ResultType I1PRO3_MoveToHomePosition(I1PRO3_DeviceHandle handle);
// Scans the chart whose corner patches are given (corner 1 ends corner 0's column,
// corner 2 ends corner 1's row) row by row, calling back around every row.
MV_I1PRO3_API I1PRO3_ResultType I1PRO3_ScanChart(I1PRO3_DeviceHandle handle, I1PRO3_TablePosition corner0, I1PRO3_TablePosition corner1,
    I1PRO3_TablePosition corner2, int32_t rows, int32_t columns, I1PRO3_ScanRowCallback rowBegin, I1PRO3_ScanRowCallback rowEnd,
    void* context);

}  // extern "C"
