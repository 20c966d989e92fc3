#pragma once

// Free functions between ICC profiles and the rest of the colour library: the channel
// names of a profile, its embedded CxF document and characterization data, its 'Info'
// database, named-colour profiles made from charts, and colours through one profile.
// The colour records of colour swatch files are declared with the charts.

#include <cstdint>

#include "MvColor/Charts/MvColorCharts.h"
#include "MvColor/Science/MvChannelNames.h"
#include "MvCore/MvDefs.h"
#include "MvCore/MvString.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvVector.h"

class MvColorChart;
class MvColorChartInfo;
class MvDataBase;
class MvICCProfile;
class MvICCProfileBasic;

// ReadProfileTargetData flags.
constexpr int kMvTargetTrg2First = 1;   // try 'trg2' before 'targ'
constexpr int kMvTargetCIEData = 2;     // the measured data instead of the device data
constexpr int kMvTargetCxFFallback = 4; // without a data tag, the embedded CxF document

// The channel names of the colour space (of a device link's output with useLinkOutput):
// CMY, CMYK, Gray and RGB by name, n-colour spaces from the colorant table. Any other
// space is MvErr::WrongDataType with throwIfUnknown, else an empty list.
MV_EXPORT MvChannelNames GetColorantNames(MvICCProfileBasic& profile, bool useLinkOutput, bool throwIfUnknown);

// The text of the 'CxF ' tag, inflated when the tag is 'ZXML' (through the module
// "FlateDecode"); empty without the tag.
MV_EXPORT MvString GetEmbeddedCxFText(MvICCProfileBasic& profile);
inline MvString GetProfileCxFText(MvICCProfileBasic& profile) { return GetEmbeddedCxFText(profile); }

// The characterization data of the profile (columns are patches) with the chart header
// into chartInfo when given; empty when the profile holds none. Errors of the data tag's
// CGATS text pass out; the CxF fallback swallows its errors.
MV_EXPORT MvMatrix ReadProfileTargetData(MvICCProfileBasic& profile, int flags, MvColorChartInfo* chartInfo);

// The key/value text of the 'Info' tag; empty without one.
MV_EXPORT MvDataBase GetInfoDataBase(MvICCProfileBasic& profile);

// Makes the profile a named-colour profile of the chart's colours.
MV_EXPORT void MakeNamedColorProfile(MvICCProfileBasic& profile, const MvColorChart& chart);

// The colours through one profile by the rendering intent: device colours of its colour
// space to Lab, Lab to its device colours. With compensateBlack the profile's BPC black
// (GetBPCBlackPoint) is scaled in XYZ onto the zero black of the PCS (device to Lab), or
// the zero black onto it (Lab to device), the D50 white staying; two steps so take one
// profile's black onto the other's. Colours neither Lab nor of the profile's colour space
// are `MvErr::WrongDataType`, a profile without a transform that way (named colours)
// `MvErr::TrafoCreationErr`.
MV_EXPORT MvMatrix ConvertThroughProfile(
    MvICCProfile& profile, int intent, bool compensateBlack, const MvMatrix& colors);
