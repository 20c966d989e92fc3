#pragma once

// The i1iO table SDK as the Tabulor plug-in calls it: the functions of i1iO64.dll, linked
// by name beside the i1Pro SDK (MvI1ProSdk.h), whose device handle they take. Every
// function answers a signed 32-bit code, 0 for success. The table's options are i1Pro
// device options with the prefix "I1T_". On this platform libi1iO64.so, the simulation in
// this folder, implements it.

#include "MvI1ProSdk.h"

extern "C" {

// A head position on the table in mm, passed by value: x first.
struct I1_TablePosition {
    float x;
    float y;
};

// Answers of the row callbacks of I1_ScanChart.
constexpr int32_t kI1ScanGoOn = 0;
constexpr int32_t kI1ScanStop = 2110;
constexpr int32_t kI1ScanRepeatRow = 2111;
// I1_RegisterTableExtensions when the i1Pro library is too old for the table.
constexpr int32_t kI1TableNeedsNewerLibrary = 2006;

// Called at the start and at the end of every row of a chart scan.
using I1_ScanRowCallback = int32_t (*)(I1_DeviceHandle handle, uint32_t row, void* context);

// Adds the table's options to the i1Pro SDK; once per process before any table call.
MV_I1PRO_API I1_ResultType I1_RegisterTableExtensions();
MV_I1PRO_API I1_ResultType I1_GetPosition(I1_DeviceHandle handle, I1_TablePosition* position);
MV_I1PRO_API I1_ResultType I1_SetPosition(I1_DeviceHandle handle, I1_TablePosition position);
MV_I1PRO_API I1_ResultType I1_MoveToHomePosition(I1_DeviceHandle handle);
// Scans the chart whose corner patches are given (corner 1 ends corner 0's column,
// corner 2 ends corner 1's row) row by row, calling back around every row.
MV_I1PRO_API I1_ResultType I1_ScanChart(I1_DeviceHandle handle, I1_TablePosition corner0, I1_TablePosition corner1,
    I1_TablePosition corner2, int32_t rows, int32_t columns, I1_ScanRowCallback rowBegin, I1_ScanRowCallback rowEnd,
    void* context);

}  // extern "C"
