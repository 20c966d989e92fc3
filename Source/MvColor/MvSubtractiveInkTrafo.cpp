/*
 * Gives the ink mixing model a print order of its own. Transform passes the stored order to Mix,
 * while Overprint works out the colour of a single ink laid over what is beneath it.
 */
#include "MvColor/MvSubtractiveInkTrafo.h"

namespace {

// Amounts at or below this (0.1 %) leave the colour below as it is.
constexpr double kMinAmount = 0.001;

// A leading part such as {0, 1} counts as the identity too, and so does an empty order.
bool IsIdentity(const MvArray<int>& order)
{
    for (int p = 0; p < order.GetSize(); ++p)
        if (order[p] != p)
            return false;
    return true;
}

}  // namespace

MV_IMPLEMENT_CLASS(MvSubtractiveInkTrafo, MvMixInkTrafo)

MvSubtractiveInkTrafo::MvSubtractiveInkTrafo() = default;

MvSubtractiveInkTrafo::~MvSubtractiveInkTrafo() = default;

MvVector MvSubtractiveInkTrafo::Transform(const MvVector& in, MvTrafoInfo** /*info*/)
{
    MvVector out;
    return Mix(out, in, mInkOrder);
}

MvString& MvSubtractiveInkTrafo::Dump(MvString& out) const
{
    MvString text;
    MvMixInkTrafo::Dump(text);
    text += "Ink Order: ";
    if (mInkOrder.IsEmpty())
        text += "-";
    for (int p = 0; p < mInkOrder.GetSize(); ++p) {
        if (p > 0)
            text += " / ";
        text += MvString().SetInt(mInkOrder[p]);
    }
    text += "\n";
    // Replaces what out held before instead of appending to it.
    out = text;
    return out;
}

MvVector& MvSubtractiveInkTrafo::Overprint(MvVector& out, const MvVector& under, int ink, double amount,
    const MvVector& inkColor) const
{
    if (amount <= kMinAmount) {
        out = under;
        return out;
    }
    MvVector tone = inkColor;
    if (tone.GetDim() <= 0)
        GetToneColor(tone, ink, amount);
    // The amount scales the ink's opacity, so opacity 0.8 at amount 0.5 prints with 0.4. The ink's
    // own colour goes in beside the tone colour.
    out = OverprintLayer(under, tone, GetPaper(), GetOpacity(ink) * amount, GetInkColor(ink), GetSubstrParam(ink),
        GetInkPaper(ink));
    return out;
}

void MvSubtractiveInkTrafo::SetInkOrder(const MvArray<int>& order)
{
    if (IsIdentity(order))
        mInkOrder = MvArray<int>();
    else
        mInkOrder = order;
}
