#pragma once

// The data editor's file lists: the charts of the installed packages (Open Predefined) and
// the files the default mode opened last (Open Recent), kept in its settings.
#include <string>
#include <vector>

#include "QuorvexCore.h"

// The chart files of the colour folder (".ti3") and of the reference charts (".cie"),
// each folder's files by name.
std::vector<std::string> QvPredefinedCharts();
// Newest first.
std::vector<std::string> QvRecentFiles(QvContext& c);
// The path moves to the front of the recent files.
void QvRememberRecent(QvContext& c, const std::string& path);
// The recent files emptied.
void QvForgetRecent(QvContext& c);
