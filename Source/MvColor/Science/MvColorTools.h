#pragma once

#include <vector>

#include "MvColor/Science/MvMatchSpectrum.h"
#include "MvCore/MvDefs.h"
#include "MvCore/MvString.h"
#include "MvData/MvArray.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvVector.h"

class MvProgress;

// Patch class bits of Classify. Device channels count as off at most the tolerance above
// 0 and as full at most the tolerance below their maximum.
constexpr int kPatchOneChannel = 0x1;
constexpr int kPatchPrimary = 0x2;
constexpr int kPatchTwoNoBlack = 0x4;
constexpr int kPatchTwoWithBlack = 0x8;
constexpr int kPatchThreeWithBlack = 0x10;
constexpr int kPatchAllExtreme = 0x20;  // every channel off or full: a cube corner
constexpr int kPatchAnyExtreme = 0x40;
constexpr int kPatchGray = 0x80;
constexpr int kPatchWhite = 0x100;       // paper
constexpr int kPatchEdge = 0x200;        // at most one channel neither off nor full
constexpr int kPatchHasFull = 0x400;
constexpr int kPatchFullPrimary = 0x800;
constexpr int kPatchFirstThree = 0x1000;  // no channel beyond the third on
constexpr int kPatchFirstFour = 0x2000;
constexpr int kPatchBlack = 0x4000;
constexpr int kPatch2C = 0x8000;
constexpr int kPatch3C = 0x10000;
constexpr int kPatch4C = 0x20000;
constexpr int kPatch5C = 0x40000;
constexpr int kPatch6C = 0x80000;
constexpr int kPatch1CPlusK = 0x100000;
constexpr int kPatch2CPlusK = 0x200000;
constexpr int kPatchSingleInkOrSolidBlack = 0x400000;
constexpr int kPatchWithin300 = 0x800000;  // total coverage up to 300 %
constexpr int kPatchWithin400 = 0x1000000;
constexpr int kPatchGrayBalance = 0x2000000;

// The class bits of one patch; the rule set follows the colour type ("RGB ", the other
// device types, everything else by its channel bounds). blackChannel < 0 takes channel
// 3 of a colour of four or more channels; a black channel outside the colour is MvErr::IndexError.
// An empty vector gives 0.
MV_EXPORT int Classify(const MvVector& color, double tolerance, int blackChannel);
// Columns whose Classify(tolerance, -1) shares a bit with mask.
MV_EXPORT int CountByClass(const MvMatrix& colors, int mask, double tolerance);

// Selections over a data set (one patch per column) that keep a companion matrix of the
// same patches and, when set, one text row per patch in step with it. The filter refers
// to the caller's objects, which each selection replaces in place.
class MV_EXPORT MvPatchFilter {
public:
    // Black channel 3 for "CMYK" data, else -1; no text rows.
    MvPatchFilter(MvMatrix* data, MvMatrix* companion);

    // Ascending indexes of the patches with a bit of include (any when 0) and none of
    // exclude (0: nothing excluded).
    MvArray<int> FindByClass(int includeMask, int excludeMask, double tolerance) const;
    void SelectByClass(int includeMask, int excludeMask, double tolerance);
    // Ascending indexes of the patches whose channel value lies in [low, high]; none for
    // a channel outside the data.
    MvArray<int> FindInChannelRange(int channel, double low, double high) const;
    void SelectByChannelRange(int channel, double low, double high);
    // The patches, in data order, that differ by at least min(tolerance, channel scale of
    // the data's type) from every patch kept before them, by the given difference method.
    // Progress, when given, is reported at most every 200 ms and ends with 1.
    MvArray<int> FindDistinct(double tolerance, int method, MvProgress* progress) const;
    void RemoveDuplicates(double tolerance, int method, MvProgress* progress);
    void Thin(double tolerance, int method, MvProgress* progress) { RemoveDuplicates(tolerance, method, progress); }
    // Data, companion (when another object) and text rows become the listed patches in
    // list order; indexes may repeat. An index outside the data is MvErr::IndexError.
    void KeepPatches(const MvArray<int>& patches);

    MvMatrix* mData;       // not owned
    MvMatrix* mCompanion;  // not owned; may be mData
    MvArray<MvArray<MvString>>* mTextRows = nullptr;  // not owned; null: none
    int mBlackChannel;
};

// Ascending indexes of the rows whose third field (empty when missing) contains text,
// ASCII letters compared without case.
MV_EXPORT MvArray<int> FindRowsWithText(const MvArray<MvArray<MvString>>& rows, const MvString& text);

// Entries of the FindPrimaries table: patch indexes or -1; entry 7 is always -1.
enum MvPrimaryEntry : int {
    kPrimaryCyan = 0,
    kPrimaryMagenta,
    kPrimaryYellow,
    kPrimaryBlack,
    kPrimaryRed,
    kPrimaryGreen,
    kPrimaryBlue,
    kPrimaryTableSize = 8
};

// The patches that stand for the cyan, magenta, yellow and black inks and the red, green
// and blue overprints of a measured set (any type that converts to Lab). Only patch i
// whose bit i mod 32 is set in mask takes part.
MV_EXPORT MvArray<int> FindPrimaries(const MvMatrix& colors, int mask);
// Which overprint of the three primaries a colour is: 0 red (magenta and yellow), 1
// green (cyan and yellow), 2 blue (cyan and magenta).
MV_EXPORT int ClassifySecondary(const MvVector& cyan, const MvVector& magenta, const MvVector& yellow,
    const MvVector& color);
// The device channels printing cyan, magenta, yellow and black (-1 when not found),
// judged by the measured colour of the patch nearest to each channel's solid.
MV_EXPORT void FindInkChannels(const MvMatrix& device, const MvMatrix& measured, int& cyan, int& magenta,
    int& yellow, int& black, int mask);

// Flags of FindChannelRamp.
constexpr int kRampUniqueValues = 1;  // one patch per channel value (the first)
constexpr int kRampSkipPaper = 2;     // no patch of channel value 0.01 or less

// The patches that print only the given channel (every other one at most 0.01), by
// rising value of that channel; equal values keep their data order.
MV_EXPORT MvArray<int> FindChannelRamp(const MvMatrix& data, int channel, int flags);

// The tone values of the ramp of one channel (FindChannelRamp, one patch per value) with
// one measured colour per patch, in percent by rising nominal value: nominal is the
// channel's device value (0 to 100), tone that of toneValue(paper, solid, colour, -1)
// between the ramp's first patch, which must be paper (at most 0.01), and its last,
// increase their difference. Empty without as many colours as patches or with fewer
// than three ramp patches.
struct MvToneValueCurve {
    std::vector<double> nominal;
    std::vector<double> increase;
    std::vector<double> tone;
};
using MvToneValueFunction
    = double (*)(const MvVector& paper, const MvVector& solid, const MvVector& color, int channel);
MV_EXPORT MvToneValueCurve ToneValueCurve(
    const MvMatrix& device, const MvMatrix& measured, int channel, MvToneValueFunction toneValue);

// The first patch whose channels of channelMask (bit k for channel k) are full and all
// others off, by the rule of Classify; -1 when none.
MV_EXPORT int FindSolidPatch(const MvMatrix& device, int channelMask, double tolerance);
// The solids and two-ink overprints of the cyan, magenta and yellow inks of
// FindInkChannels around the hue circle: cyan, blue, magenta, red, yellow, green. Those
// without a patch are left out; all are without the three inks.
MV_EXPORT MvArray<int> FindHueCorners(const MvMatrix& device, const MvMatrix& measured, double tolerance);

// Every corner of the device cube of the matrix's colour type has a patch nearer than
// 0.1; false for a matrix without columns.
MV_EXPORT bool CheckDeviceCubeCorners(const MvMatrix& device);
// Keeps the patches that use only the channels of the smaller ink type (or, for "GRAY",
// the neutral or black-only patches) and reduces the data to that type; the companion
// keeps its rows and the same patches. A target not smaller, a pair of types that does
// not reduce, or "GRAY" from a type without a black channel is MvErr::ArgErr and changes
// nothing.
MV_EXPORT void ReduceToColorType(MvMatrix& data, MvMatrix& companion, int colorType);
// Keeps the patches that are 0 wherever mask is not, drops those channels and retypes
// the data to the device type of the remaining channels. A mask hiding every channel is
// MvErr::DimMismatch and changes nothing.
MV_EXPORT void RestrictChannels(MvMatrix& data, MvMatrix& companion, const MvVector& mask);

// The names the ink models know these by.
inline int GetDeviceColorClass(const MvVector& color, double tolerance, int blackChannel)
{
    return Classify(color, tolerance, blackChannel);
}
inline int CountColorClass(const MvMatrix& colors, int mask, double tolerance)
{
    return CountByClass(colors, mask, tolerance);
}
inline MvArray<int> FindPatchesByText(const MvArray<MvArray<MvString>>& rows, const MvString& text)
{
    return FindRowsWithText(rows, text);
}
inline void FindProcessInks(const MvMatrix& device, const MvMatrix& measured, int& cyan, int& magenta, int& yellow,
    int& black, int mask)
{
    FindInkChannels(device, measured, cyan, magenta, yellow, black, mask);
}
inline void SelectByMask(MvMatrix& data, MvMatrix& companion, const MvVector& mask)
{
    RestrictChannels(data, companion, mask);
}
