#pragma once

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
// 3 of a colour of four or more channels; a black channel outside the colour is error 7.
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
    // list order; indexes may repeat. An index outside the data is error 7.
    void KeepPatches(const MvArray<int>& patches);

    MvMatrix* mData;       // not owned
    MvMatrix* mCompanion;  // not owned; may be mData
    MvArray<MvArray<MvString>>* mTextRows = nullptr;  // not owned; null: none
    int mBlackChannel;
};

// Ascending indexes of the rows whose third field (empty when missing) contains text,
// ASCII letters compared without case.
MV_EXPORT MvArray<int> FindRowsWithText(const MvArray<MvArray<MvString>>& rows, const MvString& text);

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
