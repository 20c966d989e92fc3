/*
 * Sorts colour patches, one per matrix column, by what their channel values say about them.
 * Classify turns a colour into a mask of kPatch bits, with separate rules for RGB, for percent
 * device channels and for the bounds of other types. MvPatchFilter lists patch indices by these
 * masks, by channel range or by colour distance, and KeepPatches shrinks its matrices to such a
 * list. The free functions find inks, ramps and solids by pairing device and measured data, whose
 * columns must match patch for patch. ReduceToColorType and RestrictChannels cut data to fewer
 * channels and drop the patches that do not fit.
 */
#include "MvColor/Science/MvColorTools.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "MvColor/Science/MvCIETools.h"
#include "MvColor/Science/MvColorDifference.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvMath/MvMathTools.h"
#include "MvSystem/MvSystem.h"
#include "MvTools/MvProgress.h"

namespace {

// Device channels in percent: off at most the tolerance above 0, full at most the
// tolerance below 100.
constexpr double kFullChannel = 100.0;
// The test is one-sided, so a slightly negative value still counts as off.
bool IsOff(double v, double t)
{
    return v <= t;
}
// One-sided as well: with t = 0.5 both 99.6 and 102 count as full.
bool IsFull(double v, double t)
{
    return kFullChannel - v <= t;
}

// The three bits every rule set derives from the number of channels at an extreme.
int ExtremeBits(int extremes, int n)
{
    int bits = 0;
    if (extremes >= n)
        bits |= kPatchAllExtreme;
    if (extremes >= 1)
        bits |= kPatchAnyExtreme;
    // At most one channel is away from its limits: 3 extremes in 4 channels set the edge bit but
    // not the all-extreme bit.
    if (extremes + 1 >= n)
        bits |= kPatchEdge;
    return bits;
}

// Counts the channels near 0 and near 255 and reads most bits from these counts, which are laid
// out for three channels. With t = 1, (255, 0, 0) gives off = 2 and full = 1, a full primary with
// each channel at an extreme. (128, 128, 128) gives 0 for both and is grey because its spread is
// 0.
int ClassifyRGB(const double* v, int n, double t)
{
    int off = 0;
    int full = 0;
    double lo = v[0];
    double hi = v[0];
    for (int i = 0; i < n; ++i) {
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
    if (off == 1)
        bits |= kPatch2C | kPatchTwoNoBlack;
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

// Decides from four numbers: off, full, on (channels above the tolerance) and last (the highest
// channel in use). With t = 0.5, CMYK (0, 0, 0, 100) has on = 1, last = k = 3 and a full black. It
// becomes black, grey and a solid ink, but not a primary, since that needs the channels from index
// 3 up to be off.
int ClassifyDevice(const double* v, int n, int type, double t, int k)
{
    bool hasBlack = false;
    double b = 0.0;
    // An index from the caller wins; without one, channel 3 is the black from four channels on.
    // With fewer channels k stays negative and b stays 0, so the tests for a black ink fail.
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
    const bool blackFull = hasBlack && IsFull(b, t);

    int off = 0;
    int full = 0;
    int last = -1;
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        sum += v[i];
        if (IsOff(v[i], t)) {
            ++off;
            continue;
        }
        last = i;
        if (IsFull(v[i], t))
            ++full;
    }
    const int on = n - off;
    int bits = ExtremeBits(off + full, n);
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

    // Three full channels of CMY make black without a black ink. This comes first because on is 3
    // here and the branches below deal with fewer inks.
    if (type == MvColorType::CMY && full == 3) {
        bits |= kPatchBlack;
    } else if (on == 1) {
        if (blackFull)
            bits |= kPatchBlack;
        if (full == 1)
            bits |= kPatchFullPrimary;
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
        if (blackFull)
            bits |= kPatchSingleInkOrSolidBlack;
        bits |= b <= t ? kPatchTwoNoBlack : kPatchTwoWithBlack;
    }
    if (on == 3 && b > t)
        bits |= kPatchThreeWithBlack;

    if (sum <= t + 300.0)
        bits |= kPatchWithin300;
    if (sum <= t + 400.0)
        bits |= kPatchWithin400;
    // last is -1 for paper, so paper passes both channel tests when the colour has enough
    // channels.
    if (n > 2 && last < 3)
        bits |= kPatchFirstThree;
    if (n > 3 && last <= 3)
        bits |= kPatchFirstFour;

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
        // In these other types a single ink is grey only when it is the black one. Leaving early
        // loses nothing, as the grey balance below needs three inks in use.
        if (int(std::max_element(v, v + n) - v) != k)
            return bits;
        bits |= kPatchGray;
    }

    // Grey balance: magenta and yellow within the band that a neutral three-colour grey
    // of this cyan needs.
    if (on == 3 && last < 3 && std::fabs(v[1] - v[2]) < 2.1) {
        // For c = 50, high is 50 - 6.25 = 43.75 and low is 43.75 - 12.5 = 31.25, so 40 in both
        // other channels is in balance while an equal 50 is not.
        const double c = v[0];
        const double high = c - 0.0025 * c * (100.0 - c);
        const double low = high - 0.25 * c;
        if (low < v[1] && v[1] < high && low < v[2] && v[2] < high)
            bits |= kPatchGrayBalance;
    }
    return bits;
}

// Counts the channels near their bounds, then adds black, white or grey for the types whose first
// channel is a lightness and whose neutrality can be read from one or two further channels.
int ClassifyByBounds(const double* v, int n, int type, double t)
{
    int extremes = 0;
    for (int i = 0; i < n; ++i)
        if (std::fabs(v[i] - MvColors::GetChannelMin(type, i)) <= t ||
            std::fabs(v[i] - MvColors::GetChannelMax(type, i)) <= t)
            ++extremes;
    int bits = ExtremeBits(extremes, n);
    int chroma = -1;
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
        // Neutrality takes two signed channels in these types: channel 1 is tested here and
        // channel 2 after the switch. The group above needs only channel 1, whatever the hue.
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
    // A neutral colour at lightness 0 or 100 gets the all-extreme bit even when its other channels
    // are not at their bounds.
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
    // RGB is taken first because its full value is 255, while the device rules measure full at
    // 100.
    if (type == MvColorType::RGB)
        return ClassifyRGB(v, n, tolerance);
    if (MvColors::IsDeviceColorType(type))
        return ClassifyDevice(v, n, type, tolerance, blackChannel);
    return ClassifyByBounds(v, n, type, tolerance);
}

// One bit shared with mask is enough to count a patch, so a mask of 0 counts none.
int CountByClass(const MvMatrix& colors, int mask, double tolerance)
{
    int count = 0;
    for (int j = 0; j < colors.GetCols(); ++j)
        if (Classify(colors.GetColumn(j), tolerance, -1) & mask)
            ++count;
    return count;
}

// Construction accepts null data, but finding and keeping patches dereferences it. KeepPatches
// changes both matrices in place, so they must stay alive while the filter is used.
MvPatchFilter::MvPatchFilter(MvMatrix* data, MvMatrix* companion) :
    mData(data), mCompanion(companion),
    mBlackChannel(data && data->GetColorType() == MvColorType::CMYK ? 3 : -1)
{
}

// A zero mask puts no condition on its side; otherwise a single common bit includes or excludes
// the patch.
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

// Both ends of the range count. A channel outside the data finds nothing, and SelectByChannelRange
// then keeps no patches.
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

// Walks the patches in order and keeps one when it is not close to an already kept one, so the
// first of a group survives and the order matters. For values 0, 0.8 and 1.6 with limit 1, 0.8 is
// dropped, while 1.6 stays because it is compared with 0 alone.
MvArray<int> MvPatchFilter::FindDistinct(double tolerance, int method, MvProgress* progress) const
{
    const MvColorDifference difference(method);
    const int type = mData->GetColorType();
    // Closeness is tested as strictly below this limit, so a tolerance of 0 keeps even identical
    // patches.
    const double limit = std::min(tolerance, MvColors::GetChannelScale(type));
    const int n = mData->GetCols() > 0 ? mData->GetCols() : 0;
    const int rows = mData->GetRows();
    // Within one colour type "Delta-Raw", and "Delta-Auto" outside the CIE types, are the
    // Euclidean distance of the values: compared straight on a patch-major copy.
    const bool euclidean =
        method == MvColorDiffMethod::Raw || (method == MvColorDiffMethod::Auto && !MvColors::IsCIEColorType(type));
    std::vector<double> values;
    MvArray<MvVector> columns;
    if (euclidean) {
        values.resize(size_t(n) * size_t(rows));
        // The source is indexed channel first, r * n + j, and is turned into j * rows + r so that
        // one comparison reads adjacent values.
        const double* v = mData->GetData();
        for (int j = 0; j < n; ++j)
            for (int r = 0; r < rows; ++r)
                values[size_t(j) * rows + r] = v[int64_t(r) * n + j];
    } else {
        columns.SetSize(n);
        for (int j = 0; j < n; ++j)
            columns[j] = mData->GetColumn(j);
    }
    auto close = [&](int i, int k) {
        if (!euclidean)
            return difference.DeltaE(columns.GetData()[i], columns.GetData()[k]) < limit;
        const double* a = values.data() + size_t(i) * rows;
        const double* b = values.data() + size_t(k) * rows;
        double sum = 0.0;
        for (int r = 0; r < rows; ++r)
            sum += (a[r] - b[r]) * (a[r] - b[r]);
        return std::sqrt(sum) < limit;
    };

    MvArray<int> kept;
    kept.SetSize(0, n);
    uint32_t clock = 0;
    for (int i = 0; i < n; ++i) {
        if (progress && GetElapsedClock(clock) > 200) {
            // A single patch reports 0 here, as n - 1 would be a zero divisor.
            progress->SetProgress(n > 1 ? double(i) / (n - 1) : 0.0);
            clock = GetClock();
        }
        bool distinct = true;
        // Fetched anew for each patch, because an Append may have moved the array.
        const int* k = kept.GetData();
        for (int r = 0, m = kept.GetSize(); r < m && distinct; ++r)
            distinct = !close(i, k[r]);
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

// Builds the reduced copies first and moves them into place at the end, since the indices refer to
// the old columns. The result follows the order of the list. An empty list leaves no patches, and
// companion needs a column for each listed index.
void MvPatchFilter::KeepPatches(const MvArray<int>& patches)
{
    const int m = patches.GetSize();
    // A companion that is the data matrix itself is replaced once, with the data; a second
    // replacement would overwrite the result.
    const bool ownCompanion = mCompanion && mCompanion != mData;
    MvMatrix data = mData->GetCols() > 0 ? MvMatrix(mData->GetRows(), m, mData->GetColorType()) : MvMatrix();
    MvMatrix companion;
    const bool copyCompanion = ownCompanion && mCompanion->GetCols() > 0;
    if (copyCompanion)
        companion = MvMatrix(mCompanion->GetRows(), m, mCompanion->GetColorType());
    MvArray<MvArray<MvString>> rows;
    if (mTextRows)
        rows = MvArray<MvArray<MvString>>(m);
    for (int j = 0; j < m; ++j) {
        const int d = patches[j];
        data.SetColumn(j, mData->GetColumn(d));
        if (copyCompanion)
            companion.SetColumn(j, mCompanion->GetColumn(d));
        // A text table shorter than the data leaves the rows beyond its end empty instead of being
        // read out of range.
        if (mTextRows && d >= 0 && d < mTextRows->GetSize())
            rows[j] = (*mTextRows)[d];
    }
    *mData = std::move(data);
    if (ownCompanion)
        *mCompanion = std::move(companion);
    if (mTextRows)
        *mTextRows = std::move(rows);
}

MvArray<int> FindRowsWithText(const MvArray<MvArray<MvString>>& rows, const MvString& text)
{
    MvArray<int> found;
    for (int i = 0; i < rows.GetSize(); ++i) {
        const MvArray<MvString>& row = rows[i];
        // The search covers the third field alone; a row with fewer fields is searched as an empty
        // string.
        const MvString field = row.GetSize() > 2 ? row[2] : MvString();
        if (field.Find(text.c_str(), 0, true) >= 0)
            found.Append(i);
    }
    return found;
}

namespace {

// The mask repeats after 32 patches, so bit 3 selects patches 3, 35, 67 and so on, and ~0 selects
// them all. The unsigned shift keeps bit 31 from spreading as a sign.
bool Selected(int mask, int patch) { return (unsigned(mask) >> (patch % 32)) & 1u; }

double Chroma(const MvMatrix& lab, int j) { return std::hypot(lab(1, j), lab(2, j)); }

bool InFirstFour(const MvArray<int>& table, int patch)
{
    for (int e = kPrimaryCyan; e <= kPrimaryBlack; ++e)
        if (table[e] == patch)
            return true;
    return false;
}

}  // namespace

// Fills a table of patch indices in which -1 means not found. Cyan, magenta and yellow come first,
// because the black search takes its neutrality limit from them and skips their patches, and the
// secondaries are judged against all three.
MvArray<int> FindPrimaries(const MvMatrix& colors, int mask)
{
    const MvMatrix lab = ColorConvert(MvColorType::Lab, colors);
    const int n = lab.GetCols();
    MvArray<int> table(kPrimaryTableSize, -1);
    // Scores in a*b*: the direction of each ink's hue, less the others' components.
    double cyanBest = 20.0;
    double magentaBest = 15.0;
    double yellowBest = 15.0;
    for (int j = 0; j < n; ++j) {
        if (!Selected(mask, j))
            continue;
        const double a = lab(1, j);
        const double b = lab(2, j);
        // Lab (55, -37, -50) gives g = 87, o = -62 and w = -68.5 and is a cyan candidate. A score
        // must beat the best so far and more than half of each other score; on a tie the earlier
        // patch stays.
        const double g = -a - b;
        const double o = a - std::fabs(b) / 2.0;
        const double w = b - std::fabs(a) / 2.0;
        if (g > cyanBest && g > o / 2.0 && g > w / 2.0) {
            table[kPrimaryCyan] = j;
            cyanBest = g;
        } else if (o > magentaBest && o > g / 2.0 && o > w / 2.0) {
            table[kPrimaryMagenta] = j;
            magentaBest = o;
        } else if (w > yellowBest && w > g / 2.0 && w > o / 2.0) {
            table[kPrimaryYellow] = j;
            yellowBest = w;
        }
    }
    double weakest = 100.0;
    for (int e = kPrimaryCyan; e <= kPrimaryYellow; ++e)
        if (table[e] >= 0)
            weakest = std::min(weakest, Chroma(lab, table[e]));
    // Black: the darkest nearly neutral patch within 50 of Lab 0.
    double bestDistance = 50.0;
    // With a weakest ink chroma of 60 the limit is 30, and it does not go below 15. Patches darker
    // than L* 10 are accepted at any chroma, as hue means little there.
    const double neutral = std::max(15.0, weakest / 2.0);
    for (int j = 0; j < n; ++j) {
        if (!Selected(mask, j) || InFirstFour(table, j))
            continue;
        if (Chroma(lab, j) < neutral || lab(0, j) < 10.0) {
            const double d = std::sqrt(lab(0, j) * lab(0, j) + lab(1, j) * lab(1, j) + lab(2, j) * lab(2, j));
            if (d < bestDistance) {
                table[kPrimaryBlack] = j;
                bestDistance = d;
            }
        }
    }
    if (table[kPrimaryCyan] < 0 || table[kPrimaryMagenta] < 0 || table[kPrimaryYellow] < 0)
        return table;
    // With three patches, or four including a black, no patch is left over for a secondary colour.
    if (n < 4 || (n == 4 && table[kPrimaryBlack] >= 0))
        return table;
    const MvVector cyan = colors.GetColumn(table[kPrimaryCyan]);
    const MvVector magenta = colors.GetColumn(table[kPrimaryMagenta]);
    const MvVector yellow = colors.GetColumn(table[kPrimaryYellow]);
    for (int j = 0; j < n; ++j) {
        if (!Selected(mask, j) || InFirstFour(table, j))
            continue;
        // The result 0..2 picks one of three consecutive slots from kPrimaryRed on, and the first
        // patch to reach a slot keeps it.
        int& entry = table[kPrimaryRed + ClassifySecondary(cyan, magenta, yellow, colors.GetColumn(j))];
        if (entry < 0)
            entry = j;
    }
    return table;
}

// Writes the colour, relative to the mean of the inks in a*b*, as a weighted sum of two inks; the
// pair with the largest smaller weight wins. For centred inks (-40, -40), (60, -20), (-20, 60) and
// colour (40, 40), magenta and yellow weigh 1 and 1, while both other pairs score -1, so the
// result is 0, red.
int ClassifySecondary(const MvVector& cyan, const MvVector& magenta, const MvVector& yellow, const MvVector& color)
{
    auto ab = [](const MvVector& v) { return ColorConvert(MvColorType::Lab, v).SubVector(1, 2); };
    const MvVector p[3] = {ab(cyan), ab(magenta), ab(yellow)};
    const MvVector mean = (p[0] + p[1] + p[2]) * (1.0 / 3.0);
    const MvVector centred[3] = {p[0] - mean, p[1] - mean, p[2] - mean};
    const MvVector x = ab(color) - mean;
    // Pairs in result order: red = magenta + yellow, green = cyan + yellow, blue = cyan + magenta.
    const int pairs[3][2] = {{1, 2}, {0, 2}, {0, 1}};
    int best = 0;
    double bestScore = 0.0;
    for (int r = 0; r < 3; ++r) {
        MvMatrix basis(2, 2);
        basis.SetColumn(0, centred[pairs[r][0]]);
        basis.SetColumn(1, centred[pairs[r][1]]);
        MvMatrix inverse;
        // A pseudo-inverse still yields weights when two centred inks lie on one line, where a
        // plain inverse does not exist.
        basis.PseudoInverse(inverse, 0, 1e-6);
        const MvVector w = inverse * x;
        const double score = std::min(w[0], w[1]);
        // The first pair is taken whatever its score, since the scores can be negative; on equal
        // scores the earlier pair stays.
        if (r == 0 || score > bestScore) {
            best = r;
            bestScore = score;
        }
    }
    return best;
}

// Collects one measured colour per device channel, that of the patch nearest to the channel's
// primary. Column j of solids therefore stands for channel j, so the patch indices from
// FindPrimaries are channel indices here and mask selects channels. An ink that is not found is
// returned as -1.
void FindInkChannels(const MvMatrix& device, const MvMatrix& measured, int& cyan, int& magenta, int& yellow,
    int& black, int mask)
{
    const int n = device.GetRows();
    MvMatrix solids(measured.GetRows(), n, measured.GetColorType());
    for (int j = 0; j < n; ++j) {
        const int nearest = device.FindNearestColumn(MvColors::GetPrimaryColor(device.GetColorType(), j));
        solids.SetColumn(j, measured.GetColumn(nearest));
    }
    const MvArray<int> table = FindPrimaries(solids, mask);
    cyan = table[kPrimaryCyan];
    magenta = table[kPrimaryMagenta];
    yellow = table[kPrimaryYellow];
    black = table[kPrimaryBlack];
}

// Lists the patches that use this channel alone, by insertion sort on its value. For values 50, 0,
// 100, 50 in patches 0 to 3 the ramp is 1, 0, 3, 2; with kRampUniqueValues it is 1, 0, 2.
MvArray<int> FindChannelRamp(const MvMatrix& data, int channel, int flags)
{
    const int rows = data.GetRows();
    const int cols = data.GetCols() > 0 ? data.GetCols() : 0;
    if (channel < 0 || channel >= rows)
        MV_RAISE(IndexError, "ramp channel outside the data");
    const double* v = data.GetData();
    MvArray<int> ramp;
    MvArray<double> values;  // channel value of each ramp entry, in step with ramp
    for (int j = 0; j < cols; ++j) {
        const double x = v[int64_t(channel) * cols + j];
        if ((flags & kRampSkipPaper) && x <= 0.01)
            continue;
        bool alone = true;
        for (int r = 0; r < rows && alone; ++r)
            alone = r == channel || std::fabs(v[int64_t(r) * cols + j]) <= 0.01;
        if (!alone)
            continue;
        const double* listed = values.GetData();
        const int m = values.GetSize();
        int at = 0;
        bool repeated = false;
        // The scan passes equal values before it stops at a larger one, so repeats are seen in
        // time and kept repeats stay in patch order. Equality is exact: 50 and 50.001 are two
        // steps.
        for (; at < m; ++at) {
            if ((flags & kRampUniqueValues) && listed[at] == x) {
                repeated = true;
                break;
            }
            if (listed[at] > x)
                break;
        }
        if (repeated)
            continue;
        ramp.InsertAt(at, j);
        values.InsertAt(at, x);
    }
    return ramp;
}

// Compares each ramp step with the first and last ramp patch as paper and solid, so the solid is
// the highest value present even if it is below 100. A nominal 50 whose tone value comes back as
// 0.68 is stored as tone 68 and increase 18.
MvToneValueCurve ToneValueCurve(
    const MvMatrix& device, const MvMatrix& measured, int channel, MvToneValueFunction toneValue)
{
    MvToneValueCurve curve;
    if (measured.GetCols() != device.GetCols())
        return curve;
    // Paper is not skipped, because the first ramp entry must supply it. The check below returns
    // an empty curve when there is no paper or no step between paper and solid.
    const MvArray<int> ramp = FindChannelRamp(device, channel, kRampUniqueValues);
    if (ramp.GetSize() < 3 || device(channel, ramp[0]) > 0.01)
        return curve;
    const MvVector paper = measured.GetColumn(ramp[0]);
    const MvVector solid = measured.GetColumn(ramp[ramp.GetSize() - 1]);
    for (int i = 0; i < ramp.GetSize(); ++i) {
        const double nominal = device(channel, ramp[i]) * 100.0 / kFullChannel;
        const double tone = toneValue(paper, solid, measured.GetColumn(ramp[i]), -1) * 100.0;
        curve.nominal.push_back(nominal);
        curve.tone.push_back(tone);
        curve.increase.push_back(tone - nominal);
    }
    return curve;
}

// Returns the first patch whose masked channels are full and whose others are off, or -1. Mask 6
// asks for channels 1 and 2 full, and mask 0 finds the paper.
int FindSolidPatch(const MvMatrix& device, int channelMask, double tolerance)
{
    for (int p = 0; p < device.GetCols(); ++p) {
        bool match = true;
        for (int k = 0; k < device.GetRows() && match; ++k) {
            // Channels from 32 up have no mask bit and must be off; the k < 32 test also keeps the
            // shift in range.
            const bool full = k < 32 && (channelMask >> k & 1) != 0;
            match = full ? IsFull(device(k, p), tolerance) : IsOff(device(k, p), tolerance);
        }
        if (match)
            return p;
    }
    return -1;
}

// Needs all three chromatic inks and otherwise returns an empty list. A corner without a matching
// patch is left out, so a position in the result does not identify the corner.
MvArray<int> FindHueCorners(const MvMatrix& device, const MvMatrix& measured, double tolerance)
{
    int cyan = -1, magenta = -1, yellow = -1, black = -1;
    FindInkChannels(device, measured, cyan, magenta, yellow, black, ~0);
    MvArray<int> corners;
    if (cyan < 0 || magenta < 0 || yellow < 0)
        return corners;
    const int c = 1 << cyan, m = 1 << magenta, y = 1 << yellow;
    // The order goes round the hue circle, with each overprint between its two inks.
    for (int mask : {c, c | m, m, m | y, y, y | c}) {
        const int p = FindSolidPatch(device, mask, tolerance);
        if (p >= 0)
            corners.Append(p);
    }
    return corners;
}

// Tries each combination of lowest and highest channel values, 2^n in all, such as 16 for four
// channels, and fails at the first one without a patch nearby.
bool CheckDeviceCubeCorners(const MvMatrix& device)
{
    if (device.GetCols() <= 0)
        return false;
    const int type = device.GetColorType();
    const MvVector lower = MvColors::GetMinVector(type);
    const MvVector range = MvColors::GetMaxVector(type) - lower;
    const int n = lower.GetDim();
    // The corner index is passed on as an int, and 2^30 corners still fit.
    if (n > 30)
        MV_RAISE(ArgErr, "too many channels for a cube corner check");
    for (int64_t i = 0; i < (int64_t(1) << n); ++i) {
        double distance = 0.0;
        device.FindNearestColumn(lower + Multiply(GridIndexToVector(int(i), n, 2), range), &distance);
        // Written as a negated comparison so that a distance that is not a number also fails.
        if (!(distance < 0.1))
            return false;
    }
    return true;
}

// Keeps the patches that the smaller type can express and rewrites them in it, with companion cut
// to the same patches. CMYK to CMY keeps (10, 20, 30, 0) and drops patches with black; CMYK to
// grey keeps (0, 0, 0, 40) as 40. The type checks come before any change, so a raised error leaves
// both matrices as they were.
void ReduceToColorType(MvMatrix& data, MvMatrix& companion, int colorType)
{
    const int from = data.GetColorType();
    if (MvColors::IsSameColorType(colorType, from)) {
        data.SetColorType(colorType);
        return;
    }
    const int n = data.GetRows();
    const int a = MvColors::GetDimension(colorType);
    const bool grayFromRGB = colorType == MvColorType::Gray && from == MvColorType::RGB;
    if (a >= n || !(grayFromRGB || (MvColors::IsInkColorType(colorType) && MvColors::IsInkColorType(from))))
        MV_RAISE(ArgErr, "colour type does not reduce to the target");
    const bool grayFromNeutral = colorType == MvColorType::Gray && (from == MvColorType::CMY || grayFromRGB);
    const bool grayFromBlack = colorType == MvColorType::Gray && !grayFromNeutral;
    if (grayFromBlack && n < 4)
        MV_RAISE(ArgErr, "no black channel to reduce to grey");

    const int cols = data.GetCols() > 0 ? data.GetCols() : 0;
    MvArray<int> kept;
    MvArray<MvVector> reduced;
    for (int j = 0; j < cols; ++j) {
        const MvVector v = data.GetColumn(j);
        bool stays = true;
        MvVector out;
        if (grayFromNeutral) {
            // Grey from CMY or RGB needs equal channels, since the conversion alone would also
            // turn a coloured patch into some grey.
            stays = v.Max() - v.Min() <= 0.01;
            if (stays)
                out = MvVector(1, colorType, ColorConvert(MvColorType::Gray, v)[0]);
        } else if (grayFromBlack) {
            for (int r = 0; r < n && stays; ++r)
                stays = r == 3 || std::fabs(v[r]) <= 0.01;
            out = MvVector(1, colorType, v[3]);
        } else {
            // Channels are cut from the end, so a patch stays only if the ones cut are practically
            // 0.
            for (int r = a; r < n && stays; ++r)
                stays = std::fabs(v[r]) <= 0.01;
            out = v.SubVector(0, a);
        }
        if (stays) {
            kept.Append(j);
            reduced.Append(out);
        }
    }
    MvMatrix result(a, kept.GetSize(), colorType);
    for (int k = 0; k < kept.GetSize(); ++k)
        result.SetColumn(k, reduced[k]);
    // The selection goes through a temporary because companion is both its source and its target.
    // When both names refer to one matrix, the assignment to data is the only one.
    if (&companion != &data) {
        MvMatrix other = SelectColumns(companion, kept);
        companion = std::move(other);
    }
    data = std::move(result);
}

// A nonzero mask entry removes its channel, along with the patches that use it. Mask (0, 0, 0, 1)
// on CMYK keeps the patches without black and leaves three channels.
void RestrictChannels(MvMatrix& data, MvMatrix& companion, const MvVector& mask)
{
    const int n = data.GetRows();
    if (mask.GetDim() != n)
        MV_RAISE(DimMismatch, "channel mask of another length");
    int remaining = 0;
    for (int r = 0; r < n; ++r)
        remaining += mask[r] == 0.0;
    if (remaining == 0)
        MV_RAISE(DimMismatch, "every channel masked");
    const int type = MvColors::DeviceColorType(remaining);
    const int cols = data.GetCols() > 0 ? data.GetCols() : 0;
    MvArray<int> kept;
    // With mask entries and channel values of 0 or more, the sum is 0 only if each masked channel
    // is 0. There is no tolerance here, unlike the 0.01 in ReduceToColorType.
    for (int j = 0; j < cols; ++j)
        if (DotProduct(mask, data.GetColumn(j)) == 0.0)
            kept.Append(j);
    // The remaining rows close up: with channel 1 masked out of four, source rows 0, 2 and 3
    // become 0, 1 and 2.
    MvMatrix result(remaining, kept.GetSize(), type);
    for (int k = 0; k < kept.GetSize(); ++k)
        for (int r = 0, out = 0; r < n; ++r)
            if (mask[r] == 0.0)
                result.GetValueRef(out++, k) = data(r, kept[k]);
    if (&companion != &data) {
        MvMatrix other = SelectColumns(companion, kept);
        companion = std::move(other);
    }
    data = std::move(result);
}
