#pragma once

#include <cstdint>

// The message numbers that the measuring program's own windows send or handle, besides
// those of the front-end foundation (MvMessageIds.h).
enum MvScanletMessageId : int32_t {
    MvScMeasuredEntry = 2313, // an overview row, the end of a row list, or a row clicked
    MvScShowOverview = 2315, // the overview asks for its rows
    MvScTransferIds = 2316, // transfer (Param 0) or average (Param 1) the chosen rows
    MvScDeleteIds = 2317, // delete the chosen rows; the library's question back
    MvScOverviewInfo = 2318, // chosen rows out; save path (Param 0) or notice (Param 2) in
    MvScOverviewClosed = 2319, // the overview was closed through its close box
    MvScPatchInfo = 3012, // patch name, reference type and values, entry text
    MvScPatchCommand = 3013, // current patch, typed value, entry text
};
