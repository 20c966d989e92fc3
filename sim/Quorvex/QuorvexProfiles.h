#pragma once

// The installed profiles and their colours for the data view's reference profile.
#include <string>
#include <vector>

#include "MvMath/MvMatrix.h"

// The paths of the installed profiles for device colours of that type (0: every one), in
// the order of the colour library's profile list.
std::vector<std::string> QvInstalledProfiles(int deviceType);
// The first entry of a reference profile list: a heading, never a profile to choose.
constexpr const char* kQvProfileHeading = "---------------";
// The reference profiles offered for a set of those device values: the heading with the
// name of its device colours, then the installed profiles for them.
std::vector<std::string> QvReferenceProfiles(const MvMatrix& device, const std::string& deviceSpace);
// The Lab colours the profile gives the device values (one colour per column); false with
// the reason in error when the profile cannot be read or is for other device colours.
bool QvProfileLab(const std::string& path, const MvMatrix& device, MvMatrix& lab, std::string& error);
