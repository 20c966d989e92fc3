#pragma once

// A chart of measured patches as a measuring program writes it: the reference's device
// values beside the readings and the CIE values computed from them, under a header that
// says what took the readings, when and how.
#include "MvColor/Charts/MvColorCharts.h"
#include "MvCore/MvString.h"
#include "MvTools/MvDate.h"

struct MvMeasurementHeader {
    MvString originator; // the measuring program
    MvString instrument; // the instrument's display name
    MvString serialNumber; // empty when the instrument gives none
    MvString condition; // the measurement condition ("M0" to "M3"), empty when it has none
    MvDate measured; // the time the chart was measured
    // The reference chart measured (its file name), its description and printing
    // conditions; each empty when unknown.
    MvString chart;
    MvString descriptor;
    MvString printConditions;
};

// The chart of device values (columns are patches) and their readings: spectral readings
// get Lab (D50, 2 degree observer) beside them. Patch names and row length come from the
// reference's header, and the header names the chart (TARGET_TYPE), its DESCRIPTOR and
// PRINT_CONDITIONS; the reference's other keywords (originator, date, colour
// representation) do not describe the measurement and are left out. COLOR_REP names the
// columns written.
// MvError ArgErr when the counts of patches differ or there are none.
MV_EXPORT MvColorChart MakeMeasurementChart(const MvMatrix& device, const MvMatrix& readings,
    const MvColorChartInfo* reference, const MvMeasurementHeader& header);

// The CGATS colour representation of the data sets: the device space's name, then "LAB"
// and "XYZ" for the CIE sets, joined by '_' ("CMYK_LAB"); empty when none has a name.
MV_EXPORT MvString ColorRepresentation(const MvArray<MvMatrix>& sets);
