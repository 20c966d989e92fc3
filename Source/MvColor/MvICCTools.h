#pragma once

// Free functions between ICC profiles and the rest of the colour library: the channel
// names of a profile, its embedded CxF document and characterization data, its 'Info'
// database, named-colour profiles made from charts, and the colour records of colour
// swatch files.

#include <cstdint>

#include "MvColor/MvChannelNames.h"
#include "MvCore/MvDefs.h"
#include "MvCore/MvString.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvVector.h"

class MvColorChart;
class MvColorChartInfo;
class MvDataBase;
class MvICCProfileBasic;

// ReadProfileTargetData flags.
constexpr int kMvTargetTrg2First = 1;   // try 'trg2' before 'targ'
constexpr int kMvTargetCIEData = 2;     // the measured data instead of the device data
constexpr int kMvTargetCxFFallback = 4; // without a data tag, the embedded CxF document

// One colour of a colour swatch file: the colour space id (0 RGB, 1 HSB, 2 CMYK, 7 Lab,
// 8 Gray) and four 16-bit values.
struct MvSwatchRecord {
    uint16_t space = 0;
    uint16_t values[4] = {0, 0, 0, 0};
};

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

// A swatch colour as a vector (dimension 0 for an unknown space), and back (other colour
// types are written as CMYK).
MV_EXPORT MvVector SwatchRecordToVector(const MvSwatchRecord& record);
MV_EXPORT void VectorToSwatchRecord(MvSwatchRecord& record, const MvVector& vector);
inline MvVector ACOColorToVector(const MvSwatchRecord& record) { return SwatchRecordToVector(record); }
inline void ToPhotoshopColor(MvSwatchRecord& record, const MvVector& vector) { VectorToSwatchRecord(record, vector); }
