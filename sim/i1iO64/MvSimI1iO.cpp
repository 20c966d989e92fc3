// The simulated i1iO table SDK: the functions of MvI1iOSdk.h over the shared table
// simulation of the kit (MvSimTableSdk.h), coupled to the simulated i1Pro SDK.
#include "MvI1iOSdk.h"
#include "MvSimI1Pro.h"
#include "MvSimTableSdk.h"

namespace {

const MvSimTable::Table& Table()
{
    static const MvSimTable::Table table{"i1iO", "i1Pro", "I1T_", &MvSimI1Pro::SetMeasuredSamples};
    return table;
}

using Sdk = MvSimTableSdk<&I1_GetConnectionStatus, &Table>;

}  // namespace

MV_SIM_TABLE_SDK(I1_, Sdk)
