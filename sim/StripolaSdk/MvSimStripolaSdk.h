#pragma once

// Test control of the simulated Barbieri SDK (libSpeclib64.so). Every call is logged in
// the simulated-SDK kit as "Speclib_Ord<n>(args)"; job-record arguments are logged as
// "job", except that ordinal 17 logs the scan area it finds in the record
// ("Speclib_Ord17(ax, ay, 0)", numbers as the stream prints them). MvSimKit::Reset
// restores the defaults: an attached "Spectro LFP 2 RT" (model type 3), DOC mode off,
// reflection only, head at (0, 0), home (40, 60), maximum (6000, 4000), no handlers,
// no abort pending, aperture 0 mm, every call succeeding. A host that names the device
// entry the operator chose (MvSimKit::SetChosenDevice) has that entry's model attached
// instead: "Spectro LFP 2 RT" for "barbieri Spectro LFP", "Spectro LFP Sqb" (an LFP qb)
// for "barbieri Spectro LFP qb", "Spectropad R" for "barbieri Spectropad", each with a
// serial number and module of its own.
//
// What the functions do beyond their results:
// - 67, 69, 718 install the handlers (null removes them); 334 sets the text 188 answers.
// - 42 remembers the job file path; 34 reads that file ("key=value" lines, the job file
//   the plug-in writes), fills patches per line, lines per page, patches and pages of the
//   record, clears its corners, reports the polarisation filter and makes a new result
//   table; a file it cannot read, or counts out of range (more than 20,000 patches or
//   1,000 per line, no line), fail. The text it read is JobText().
// - 75/76 answer the head position, 77 sets it, 78 adds to it.
// - 17 answers the scripted auto-positioning attempts in order (then 1): before an
//   attempt answers, its message, when it has one, goes to the error handler.
// - 166 fills the records of chart line (current page - 1) * lines per page + line with
//   Spectrum(patch) and calls the line callback for each; a line error scripted for that
//   chart line goes to the error handler first, a scripted abort requests an abort. The
//   samples a host hands (MvSimKit::SetSamples) are met in the instrument's order: a table
//   instrument's head meets the whole chart, sample k being patch k; a Spectropad measures
//   the row it is given, sample k being its patch k. While a host plays the operator
//   (MvSimKit::SetOperator), the operator draws the Spectropad over the row first; an
//   operator who gives up leaves the line failed.
// - 306 sets and clears the abort request that 233 answers; 16 sets the aperture 147
//   answers.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "MvSimKit.h"
#include "MvStripolaSdk.h"

namespace MvSimSpeclib {

// The next count calls of the ordinal's function (for example "Speclib_Ord155") answer
// value instead of their own result (count -1: every call until Reset).
MV_SIM_EXPORT void ScriptResult(const std::string& function, int count, int value);

MV_SIM_EXPORT void SetInstrumentName(const std::string& name);
MV_SIM_EXPORT void SetDocMode(bool on);
MV_SIM_EXPORT void SetSupports(bool reflection, bool transmission);
MV_SIM_EXPORT void SetPosition(int x, int y);
MV_SIM_EXPORT std::pair<int, int> Position();
MV_SIM_EXPORT void SetHome(int x, int y);
MV_SIM_EXPORT void SetMaxPosition(int x, int y);
MV_SIM_EXPORT void SetPolarisationFilter(bool on);  // reported by the next parse
MV_SIM_EXPORT double Aperture();

// Auto positioning: one (result, message) per attempt; an empty message sends none.
MV_SIM_EXPORT void ScriptAutoPositioning(const std::vector<std::pair<int, std::string>>& attempts);

// Line measurement: before chart line g answers, text goes to the error handler.
MV_SIM_EXPORT void ScriptLineError(int chartLine, const std::string& text);
// Before chart line g answers, an abort is requested (as the user's stop button does).
MV_SIM_EXPORT void ScriptLineAbort(int chartLine);
// Value 0 of the spectrum of that patch (index over the whole chart) becomes value.
MV_SIM_EXPORT void SetPeakValue(int patch, double value);
// The spectrum the simulation measures for a patch (index over the whole chart).
MV_SIM_EXPORT std::vector<double> Spectrum(int patch);
// The same, where the host's sample of that index is what the instrument meets there.
MV_SIM_EXPORT std::vector<double> Measured(int patch, int sample);
// Runs at the end of each line measurement, while the plug-in waits for the SDK (as the
// host's polling does); an empty function removes it.
MV_SIM_EXPORT void SetLineHook(std::function<void(int chartLine)> hook);
// Calls of the line callback and how many of them answered 1.
MV_SIM_EXPORT int LineCallbacks();
MV_SIM_EXPORT int LineCallbacksTaken();

// The handlers the plug-in installed: each call delivers text as the SDK does, and
// answers what the handler answered; -1 when none is installed.
MV_SIM_EXPORT int RaiseError(const std::string& text);
MV_SIM_EXPORT int RaiseWarningBox(const std::string& text);
MV_SIM_EXPORT bool HasErrorHandler();
MV_SIM_EXPORT bool HasWarningBoxHandler();
MV_SIM_EXPORT bool HasLineCallback();
MV_SIM_EXPORT bool AbortPending();

// The job record the plug-in handed over last (any ordinal that takes one); null before.
MV_SIM_EXPORT const StripolaJobRecord* LastJob();
MV_SIM_EXPORT std::string JobText();     // the job file the last parse read
MV_SIM_EXPORT std::string JobPath();     // the path ordinal 42 was given
MV_SIM_EXPORT std::string WorkingPath(); // the folder ordinal 334 was given

}  // namespace MvSimSpeclib
