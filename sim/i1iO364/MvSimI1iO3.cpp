// The simulated i1iO 3 table SDK: the functions of MvI1iO3Sdk.h over the shared table
// simulation of the kit (MvSimTableSdk.h), coupled to the simulated i1Pro 3 SDK.
#include "MvI1iO3Sdk.h"
#include "MvSimI1Pro3.h"
#include "MvSimTableSdk.h"

namespace {

const MvSimTable::Table& Table()
{
    static const MvSimTable::Table table{"i1iO3", "i1Pro3", "I1PRO3T_", &MvSimI1Pro3::SetMeasuredSamples};
    return table;
}

using Sdk = MvSimTableSdk<&I1PRO3_GetConnectionStatus, &Table>;

}  // namespace

MV_SIM_TABLE_SDK(I1PRO3_, Sdk)
