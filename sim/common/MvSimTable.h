#pragma once

// The part of the simulated scanning-table SDKs (sim/i1iO64, sim/i1iO364) that both
// generations share, and its test control. A table is named by its kit prefix ("i1iO",
// "i1iO3") and coupled to its head simulation through the head's kit keys ("i1Pro",
// "i1Pro3"): registering the extensions adds the table's options (prefix "I1T_" or
// "I1PRO3T_") to the head's device and global options and switches the head's
// connection status to the table's values (attached 5, open 15 unless a test sets
// others). MvSimKit::Reset forgets the registration and puts the head home at (0, 0);
// MvSimKit::InstrumentSwapped gives the head its own connection status back.
//
// The chart scan: for each row the simulation calls the row-begin callback (2110 stops),
// makes the head hold the row's samples (the scripted count of that attempt, else the
// column count; sample k of row r is generated as patch r x columns + k), calls the
// row-end callback and repeats the row on 2111, goes on on 0 and stops on 2110, which
// ends the scan with 66 (eIncompleteScan).

#include <functional>
#include <string>
#include <vector>

#include "MvSimKit.h"

namespace MvSimTable {

struct Position {
    float x = 0.0f;
    float y = 0.0f;
};

// What a table simulation tells the shared part about itself.
struct Table {
    std::string name;          // kit prefix of the table, "i1iO" or "i1iO3"
    std::string head;          // kit prefix of the head simulation, "i1Pro" or "i1Pro3"
    std::string optionPrefix;  // "I1T_" or "I1PRO3T_"
    // The head holds count samples per result index, numbered on from firstSample.
    std::function<void(int count, int firstSample)> measureRow;
};

// Nominal times (MvSimKit::Wait), in ms: a move of the head, and a row's scan, short
// enough that a chart of forty rows reads in a few seconds, as the other simulated chart
// readers read theirs.
constexpr int kMoveMs = 400;
constexpr int kRowMs = 50;
// Row callback answers.
constexpr int kGoOn = 0;
constexpr int kStop = 2110;
constexpr int kRepeatRow = 2111;
constexpr int kIncompleteScan = 66;

// ---- used by the table simulations ----
MV_SIM_EXPORT int RegisterExtensions(const Table& table, const std::string& function);
MV_SIM_EXPORT Position GetPosition(const Table& table);
MV_SIM_EXPORT void SetPosition(const Table& table, Position position);
MV_SIM_EXPORT void MoveHome(const Table& table);
MV_SIM_EXPORT int ScanChart(const Table& table, int rows, int columns, const std::function<int(unsigned row)>& rowBegin,
    const std::function<int(unsigned row)>& rowEnd);

// ---- test control, by table name ----
MV_SIM_EXPORT Position CurrentPosition(const std::string& table);
MV_SIM_EXPORT void PlaceHead(const std::string& table, Position position);
// The samples the head recognises on attempt (0 first) of row.
MV_SIM_EXPORT void SetRowSamples(const std::string& table, int row, int attempt, int count);
// Connection status values the head reports once the extensions are registered.
MV_SIM_EXPORT void SetTableStatus(const std::string& head, int attached, int open);
// The row-begin and row-end callbacks of the last scan, in order: "begin r" / "end r = answer".
MV_SIM_EXPORT std::vector<std::string> RowLog(const std::string& table);

}  // namespace MvSimTable
