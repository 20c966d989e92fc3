#pragma once

// The patch popup's edits of one data set: every data set's column of a patch and its
// fields taken, removed, inserted or given new colour values.
#include <string>
#include <vector>

#include "MvData/MvArray.h"
#include "MvMath/MvVector.h"

struct QvDataSet;

// One patch of every data set of a chart, for copy, cut and paste.
struct QvPatchCopy {
    std::vector<MvVector> columns; // one per data set, in the chart's order
    MvArray<MvString> fields;
};

QvPatchCopy QvCopyPatch(const QvDataSet& set, int patch);
void QvRemovePatch(QvDataSet& set, int patch);
// Inserts before index at (the patch count appends); false when the copy's data sets do
// not match the set's.
bool QvInsertPatch(QvDataSet& set, int at, const QvPatchCopy& copy);
// The patch's measured colour from "L* a* b*" text, in every colorimetric data set of the
// set; false with the reason in error.
bool QvSetPatchLab(QvDataSet& set, int patch, const std::string& text, std::string& error);
