#pragma once

// The File menu's exports of one data set: its device values with Lab, XYZ or densities
// (and Lab) as CGATS text.
#include <cstdint>
#include <string>

struct QvDataSet;

// Whether the set holds what the export command (5512 Lab, 5513 XYZ, 5514 and 5566
// densities) needs.
bool QvCanExport(const QvDataSet& set, int32_t command);
// Writes the export; false with the reason in error.
bool QvExport(const QvDataSet& set, int32_t command, const std::string& path, bool addLab, std::string& error);
