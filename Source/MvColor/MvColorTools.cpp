/*
 * Turns a colour into patch class bits and picks patches of a data set by those bits, by a
 * channel's range or by mutual distance. Classify chooses one of three rule sets from the colour
 * type, and all three take their extreme bits from one helper. In the filter a selection first
 * collects column indexes without changing anything, then hands them to KeepPatches, which
 * rewrites data, companion and text rows together. Indexes found before such a rewrite no longer
 * fit the data after it.
 */
#include "MvColor/MvColorTools.h"

#include <algorithm>
#include <cmath>

#include "MvColor/MvColorDifference.h"
#include "MvColor/MvColors.h"
#include "MvCore/MvError.h"
#include "MvSystem/MvSystem.h"
#include "MvTools/MvProgress.h"

namespace {

// The three bits every rule set derives from the number of channels at an extreme.
int ExtremeBits(int extremes, int n)
{
    int bits = 0;
    if (extremes >= n)
        bits |= kPatchAllExtreme;
    if (extremes >= 1)
        bits |= kPatchAnyExtreme;
    // One channel short of all still counts as an edge: with n = 4, three extremes set the any and
    // edge bits, four set all three. With n = 1 the edge bit is set even for a mid-tone.
    if (extremes + 1 >= n)
        bits |= kPatchEdge;
    return bits;
}

int ClassifyRGB(const double* v, int n, double t)
{
    int off = 0;
    int full = 0;
    double lo = v[0];
    double hi = v[0];
    for (int i = 0; i < n; ++i) {
        // Off is tested first, so a channel is counted once even when a wide tolerance makes both
        // ends overlap.
        if (v[i] <= t)
            ++off;
        else if (255.0 - v[i] <= t)
            ++full;
        lo = std::min(lo, v[i]);
        hi = std::max(hi, v[i]);
    }
    int bits = ExtremeBits(off + full, n);
    if (off > 0 && full > 0)
        bits |= kPatchHasFull;
    if (full == 3)
        bits |= kPatchWhite;
    if (off == 3)
        bits |= kPatchBlack;
    // Example: 255, 255, 0 has off = 1 and full = 2, so it is a two-channel patch, a cube corner
    // and has a full channel.
    if (off == 1)
        bits |= kPatch2C | kPatchTwoNoBlack;
    // White passes here too and carries the three-channel bit besides its own.
    if (off == 0)
        bits |= kPatch3C;
    if (off == 2) {
        bits |= kPatchOneChannel | kPatchPrimary;
        if (full == 1)
            bits |= kPatchFullPrimary;
    }
    // An RGB colour never exceeds 300 % nor uses a fourth channel; neutral ones are grey.
    constexpr int kAlways = kPatchWithin400 | kPatchWithin300 | kPatchFirstFour | kPatchFirstThree;
    if (hi - lo <= t)
        return bits | kAlways | kPatchGray | kPatchGrayBalance;
    return bits | kAlways;
}

int ClassifyDevice(const double* v, int n, int type, double t, int k)
{
    bool hasBlack = false;
    double b = 0.0;
    // When no black channel is found, k stays negative and b stays 0. The blackFull tests then
    // fail, and k != last holds for every single ink.
    if (k >= 0) {
        if (k >= n)
            MV_RAISE(IndexError, "black channel outside the colour");
        hasBlack = true;
        b = v[k];
    } else if (n >= 4) {
        k = 3;
        hasBlack = true;
        b = v[3];
    }
    const bool blackFull = hasBlack && 100.0 - b <= t;

    int off = 0;
    int full = 0;
    int last = -1;
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        sum += v[i];
        if (v[i] <= t) {
            ++off;
            continue;
        }
        // Ends as the highest channel that is on, or -1 for paper; the later tests on last rely on
        // this.
        last = i;
        if (100.0 - v[i] <= t)
            ++full;
    }
    const int on = n - off;
    int bits = ExtremeBits(off + full, n);
    // Paper also has last < 3, but full > 0 rules it out. Solid black alone in channel 3 fails on
    // last.
    if (on < 3 && full > 0 && last < 3)
        bits |= kPatchHasFull;
    switch (on) {
    case 0: bits |= kPatchWhite; break;
    case 1: bits |= kPatchOneChannel; break;
    case 2: bits |= kPatch2C | (hasBlack && b > 0.0 ? kPatch1CPlusK : 0); break;
    case 3: bits |= kPatch3C | (hasBlack && b > 0.0 ? kPatch2CPlusK : 0); break;
    case 4: bits |= kPatch4C; break;
    case 5: bits |= kPatch5C; break;
    case 6: bits |= kPatch6C; break;
    default: break;
    }

    if (type == MvColorType::CMY && full == 3) {
        bits |= kPatchBlack;
    } else if (on == 1) {
        if (blackFull)
            bits |= kPatchBlack;
        if (full == 1)
            bits |= kPatchFullPrimary;
        // A single ink is a primary only among the first three channels: 100 % cyan in CMYK
        // passes, black alone does not.
        bool onlyFirstThree = true;
        for (int i = 3; i < n; ++i)
            onlyFirstThree = onlyFirstThree && v[i] <= t;
        if (n < 4 || onlyFirstThree)
            bits |= kPatchPrimary;
        // A single black below full is a tint, not a solid.
        if (blackFull || k != last)
            bits |= kPatchSingleInkOrSolidBlack;
    } else if (on == 0) {
        bits |= kPatchSingleInkOrSolidBlack;
    } else if (on == 2) {
        // A tint over full black keeps the solid-black bit: 50, 0, 0, 100 gets it together with
        // kPatchTwoWithBlack.
        if (blackFull)
            bits |= kPatchSingleInkOrSolidBlack;
        bits |= b <= t ? kPatchTwoNoBlack : kPatchTwoWithBlack;
    }
    if (on == 3 && b > t)
        bits |= kPatchThreeWithBlack;

    // The tolerance widens the limit once for the whole sum, not per channel: at 1, a total of 301
    // still passes.
    if (sum <= t + 300.0)
        bits |= kPatchWithin300;
    if (sum <= t + 400.0)
        bits |= kPatchWithin400;
    // With last = -1 paper passes both tests, provided there are enough channels.
    if (n > 2 && last < 3)
        bits |= kPatchFirstThree;
    if (n > 3 && last <= 3)
        bits |= kPatchFirstFour;

    // What counts as grey depends on the type: near-equal amounts for CMY, nothing but black for
    // CMYK. Other ink sets accept paper or the black channel alone.
    if (type == MvColorType::Gray) {
        bits |= kPatchGray;
    } else if (type == MvColorType::CMY) {
        if (*std::max_element(v, v + n) - *std::min_element(v, v + n) <= t)
            bits |= kPatchGray;
    } else if (type == MvColorType::CMYK) {
        if (std::max({v[0], v[1], v[2]}) <= t)
            bits |= kPatchGray;
    } else if (on == 0) {
        bits |= kPatchGray;
    } else if (on == 1) {
        // Leaving early loses nothing, because the grey balance test below needs three channels
        // on.
        if (int(std::max_element(v, v + n) - v) != k)
            return bits;
        bits |= kPatchGray;
    }

    // Grey balance: magenta and yellow within the band that a neutral three-colour grey
    // of this cyan needs.
    if (on == 3 && last < 3 && std::fabs(v[1] - v[2]) < 2.1) {
        // Example: cyan 50 gives high = 50 - 6.25 = 43.75 and low = 43.75 - 12.5 = 31.25. So 50,
        // 38, 38 is balanced, while 50, 50, 50 is not.
        const double c = v[0];
        const double high = c - 0.0025 * c * (100.0 - c);
        const double low = high - 0.25 * c;
        if (low < v[1] && v[1] < high && low < v[2] && v[2] < high)
            bits |= kPatchGrayBalance;
    }
    return bits;
}

int ClassifyByBounds(const double* v, int n, int type, double t)
{
    int extremes = 0;
    for (int i = 0; i < n; ++i)
        if (std::fabs(v[i] - MvColors::GetChannelMin(type, i)) <= t ||
            std::fabs(v[i] - MvColors::GetChannelMax(type, i)) <= t)
            ++extremes;
    int bits = ExtremeBits(extremes, n);
    int chroma = -1;
    // chroma is the last channel that must be near 0 for a neutral. Types with a chroma channel
    // need only channel 1; for the opponent types channel 1 is tested here and channel 2 after the
    // switch. Other types return with their extreme bits alone.
    switch (type) {
    case MvColorType::LCh:
    case MvColorType::LChu:
    case MvColorType::JCh:
    case MvColorType::Lcsh:
        chroma = 1;
        break;
    case MvColorType::Lab:
    case MvColorType::DLab:
    case MvColorType::Jab:
    case MvColorType::Lcs:
    case MvColorType::Luv:
        if (n > 1 && std::fabs(v[1]) <= t)
            chroma = 2;
        else
            return bits;
        break;
    default:
        return bits;
    }
    if (chroma >= n || std::fabs(v[chroma]) > t)
        return bits;
    // A neutral at either end of lightness gets kPatchAllExtreme outright, whatever the count of
    // channels at their bounds gave.
    if (std::fabs(v[0]) <= t)
        return bits | kPatchBlack | kPatchGray | kPatchAllExtreme;
    if (std::fabs(100.0 - v[0]) <= t)
        return bits | kPatchWhite | kPatchGray | kPatchAllExtreme;
    return bits | kPatchGray;
}

}  // namespace

int Classify(const MvVector& color, double tolerance, int blackChannel)
{
    const int n = color.GetDim();
    if (n < 1)
        return 0;
    const int type = color.GetColorType();
    const double* v = color.GetBuffer();
    // RGB must be tested first: its full value is 255, whereas ClassifyDevice measures against
    // 100.
    if (type == MvColorType::RGB)
        return ClassifyRGB(v, n, tolerance);
    if (MvColors::IsDeviceColorType(type))
        return ClassifyDevice(v, n, type, tolerance, blackChannel);
    return ClassifyByBounds(v, n, type, tolerance);
}

int CountByClass(const MvMatrix& colors, int mask, double tolerance)
{
    int count = 0;
    for (int j = 0; j < colors.GetCols(); ++j)
        if (Classify(colors.GetColumn(j), tolerance, -1) & mask)
            ++count;
    return count;
}

// The black channel is worked out once, here; data of another type assigned later does not change
// it. Null data is accepted by the constructor, but the selections dereference it.
MvPatchFilter::MvPatchFilter(MvMatrix* data, MvMatrix* companion) :
    mData(data), mCompanion(companion),
    mBlackChannel(data && data->GetColorType() == MvColorType::CMYK ? 3 : -1)
{
}

MvArray<int> MvPatchFilter::FindByClass(int includeMask, int excludeMask, double tolerance) const
{
    MvArray<int> found;
    for (int j = 0; j < mData->GetCols(); ++j) {
        const int c = Classify(mData->GetColumn(j), tolerance, mBlackChannel);
        if ((includeMask == 0 || (c & includeMask)) && (excludeMask == 0 || !(c & excludeMask)))
            found.Append(j);
    }
    return found;
}

void MvPatchFilter::SelectByClass(int includeMask, int excludeMask, double tolerance)
{
    KeepPatches(FindByClass(includeMask, excludeMask, tolerance));
}

MvArray<int> MvPatchFilter::FindInChannelRange(int channel, double low, double high) const
{
    MvArray<int> found;
    if (channel < 0 || channel >= mData->GetRows())
        return found;
    for (int j = 0; j < mData->GetCols(); ++j) {
        const double x = (*mData)(channel, j);
        if (x >= low && x <= high)
            found.Append(j);
    }
    return found;
}

void MvPatchFilter::SelectByChannelRange(int channel, double low, double high)
{
    KeepPatches(FindInChannelRange(channel, low, high));
}

MvArray<int> MvPatchFilter::FindDistinct(double tolerance, int method, MvProgress* progress) const
{
    const MvColorDifference difference(method);
    const double limit = std::min(tolerance, MvColors::GetChannelScale(mData->GetColorType()));
    const int n = mData->GetCols();
    MvArray<MvVector> columns(n);
    // Columns are unpacked once because the loop below may compare up to n(n - 1)/2 pairs.
    for (int j = 0; j < n; ++j)
        columns[j] = mData->GetColumn(j);
    const MvVector* column = columns.GetData();

    MvArray<int> kept;
    kept.SetSize(0, n);
    uint32_t clock = 0;
    for (int i = 0; i < n; ++i) {
        if (progress && GetElapsedClock(clock) > 200) {
            progress->SetProgress(n > 1 ? double(i) / (n - 1) : 0.0);
            clock = GetClock();
        }
        bool distinct = true;
        const int* k = kept.GetData();
        // Only kept patches are compared, so the data order matters. With limit 1 and patches at
        // 0, 0.6 and 1.2 along a line, the second is dropped and the third stays, being 1.2 from
        // the first. A NaN difference fails the < test and so counts as distinct.
        for (int r = 0, m = kept.GetSize(); r < m && distinct; ++r)
            distinct = !(difference.DeltaE(column[i], column[k[r]]) < limit);
        if (distinct)
            kept.Append(i);
    }
    if (progress)
        progress->SetProgress(1.0);
    return kept;
}

void MvPatchFilter::RemoveDuplicates(double tolerance, int method, MvProgress* progress)
{
    KeepPatches(FindDistinct(tolerance, method, progress));
}

void MvPatchFilter::KeepPatches(const MvArray<int>& patches)
{
    const int m = patches.GetSize();
    // When companion and data are one object it is rewritten once, as data.
    const bool ownCompanion = mCompanion && mCompanion != mData;
    MvMatrix data = mData->GetCols() > 0 ? MvMatrix(mData->GetRows(), m, mData->GetColorType()) : MvMatrix();
    MvMatrix companion;
    const bool copyCompanion = ownCompanion && mCompanion->GetCols() > 0;
    if (copyCompanion)
        companion = MvMatrix(mCompanion->GetRows(), m, mCompanion->GetColorType());
    MvArray<MvArray<MvString>> rows;
    if (mTextRows)
        rows = MvArray<MvArray<MvString>>(m);
    // The results are gathered in new objects and moved in only after the loop. Indexes therefore
    // keep referring to the old columns, and an error from a bad index leaves the caller's objects
    // unchanged.
    for (int j = 0; j < m; ++j) {
        const int d = patches[j];
        data.SetColumn(j, mData->GetColumn(d));
        if (copyCompanion)
            companion.SetColumn(j, mCompanion->GetColumn(d));
        // There may be fewer text rows than patches; a patch without one gets an empty row.
        if (mTextRows && d >= 0 && d < mTextRows->GetSize())
            rows[j] = (*mTextRows)[d];
    }
    *mData = std::move(data);
    if (ownCompanion)
        *mCompanion = std::move(companion);
    if (mTextRows)
        *mTextRows = std::move(rows);
}

// Where rows run in step with the patches, the result can be passed to KeepPatches as it is.
MvArray<int> FindRowsWithText(const MvArray<MvArray<MvString>>& rows, const MvString& text)
{
    MvArray<int> found;
    for (int i = 0; i < rows.GetSize(); ++i) {
        const MvArray<MvString>& row = rows[i];
        const MvString field = row.GetSize() > 2 ? row[2] : MvString();
        if (field.Find(text.c_str(), 0, true) >= 0)
            found.Append(i);
    }
    return found;
}
