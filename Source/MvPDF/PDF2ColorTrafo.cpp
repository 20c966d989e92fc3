// Colour spaces as colour types and transforms: families, channel names, the conversion
// of PDF component values and the tint chains of Separation and DeviceN spaces.
#include "MvPDF/PDF2ColorTrafo.h"

#include "MvColor/Science/MvColorTrafoTools.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvMath/MvTrafoList.h"
#include "MvPDF/PDFFunctionTrafo.h"
#include "MvPDF/PDFTools.h"

namespace {

constexpr int kGray = MV_FOURCC('G', 'R', 'A', 'Y');
constexpr int kRGB = MV_FOURCC('R', 'G', 'B', ' ');
constexpr int kCMYK = MV_FOURCC('C', 'M', 'Y', 'K');
constexpr int kLab = MV_FOURCC('L', 'a', 'b', ' ');

// CollectChannelNames gives these names to DeviceRGB, but a DeviceN space can list them too;
// Transform then scales such channels to 255 instead of 100.
bool IsRGBName(const MvString& name)
{
    return MvChannelNames::NamesEqual(name, "RGB_R") || MvChannelNames::NamesEqual(name, "RGB_G")
        || MvChannelNames::NamesEqual(name, "RGB_B");
}

}  // namespace

// Accepts both spellings of a colour space, a bare name or an array that starts with one. Anything
// else is an error if required, otherwise null.
PDFName PDFTools::GetColorSpaceFamily(const PDFObj& cs, bool required)
{
    const PDFObjKind kind = cs.GetKind();
    if (kind == pdfArray && cs.GetArraySize() > 0) {
        const PDFObj first = cs.GetArrayItem(0);
        if (first.GetKind() == pdfName)
            return first.GetName();
    }
    if (kind == pdfName)
        return cs.GetName();
    if (required)
        MV_PDF_RAISE(pdfErrColorSpace, "");
    return nullptr;
}

// A family without a branch here leaves names as the caller passed it, so start with an empty
// array, as GetChannelNames does, to tell that case apart.
void PDFTools::CollectChannelNames(const PDFObj& cs, MvArray<MvString>& names)
{
    if (cs.IsNull()) {
        names.SetSize(0);
        return;
    }
    const PDFName family = GetColorSpaceFamily(cs, true);
    if (family == pdfName_Separation || family == pdfName_DeviceN) {
        const PDFObj e = cs.GetArrayItem(1);
        if (e.GetKind() == pdfArray) {
            const int k = e.GetArraySize();
            // Filled aside and assigned at the end, so names stays whole if an element raises an
            // error.
            MvArray<MvString> out;
            for (int i = 0; i < k; ++i)
                out.Append(MvString(e.GetArrayItem(i).GetName()));
            names = out;
        } else {
            MvArray<MvString> out;
            out.Append(MvString(e.GetName()));
            names = out;
        }
    } else if (family == pdfName_DeviceCMYK) {
        names = MvArray<MvString>();
        for (const char* n : {"Cyan", "Magenta", "Yellow", "Black"})
            names.Append(n);
    } else if (family == pdfName_DeviceRGB) {
        names = MvArray<MvString>();
        for (const char* n : {"RGB_R", "RGB_G", "RGB_B"})
            names.Append(n);
    } else if (family == pdfName_Lab) {
        names = MvArray<MvString>();
        for (const char* n : {"Lab_L", "Lab_a", "Lab_b"})
            names.Append(n);
    }
}

MvChannelNames PDFTools::GetChannelNames(const PDFObj& cs)
{
    MvArray<MvString> names;
    CollectChannelNames(cs, names);
    return MvChannelNames(names);
}

// Relies on the array layout of Separation and DeviceN: family, names, alternate space, tint
// function. The chain takes ink values to normalised ones, through the function to components of
// the alternate space, and from there to colour values. Of the names only their number matters, as
// it picks the n-colour type. The caller owns the returned list.
MvTrafoList* PDFTools::CreateTintTrafo(const PDFObj& cs)
{
    const PDFObj alternate = cs.GetArrayItem(2);
    MvArray<MvString> names;
    CollectChannelNames(cs, names);
    const int n = MvColors::DeviceNColorType(names.GetSize());
    MvObjectPtr<MvTrafoList> list;
    list.Adopt(new MvTrafoList);
    list->Append(new MvColor2NormTrafo(n), true);
    list->Append(cs.GetArrayItem(3).CreateFunction(nullptr, false), true);
    // The function already yields Lab numbers here, so they are marked as Lab, and the last step
    // passes them on unscaled.
    if (GetColorType(alternate, 0) == kLab)
        list->Append(new MvSetColorTypeTrafo(0, kLab), true);
    list->Append(new PDF2ColorTrafo(alternate), true);
    return list.Detach();
}

PDF2ColorTrafo::PDF2ColorTrafo(const PDFObj& cs) : MvNorm2ColorTrafo(0)
{
    int t = PDFTools::GetColorType(cs, 0);
    // Calibrated RGB and gray arrays that got no type above are handled like the device spaces,
    // without using their calibration entries.
    if (t == 0 && cs.GetKind() == pdfArray && cs.GetArraySize() > 0) {
        const PDFObj first = cs.GetArrayItem(0);
        if (first.IsName(pdfName_CalRGB))
            t = kRGB;
        else if (first.IsName(pdfName_CalGray))
            t = kGray;
    }
    // Transform needs names for n-colour types only, to choose the scale of each channel.
    if (MvColors::IsNColorType(t))
        mChannelNames = PDFTools::GetChannelNames(cs);
    mType = t;
    SetColorType(t);
}

PDF2ColorTrafo::~PDF2ColorTrafo() = default;

MvVector PDF2ColorTrafo::Transform(const MvVector& in, MvTrafoInfo** info)
{
    if (mType == kRGB || mType == kCMYK)
        return MvNorm2ColorTrafo::Transform(in, info);
    if (MvColors::IsNColorType(mType)) {
        if (mChannelNames.GetCount() == 0)
            return MvNorm2ColorTrafo::Transform(in, info);
        MvVector out(in);
        // A value of 0.5 becomes 50 for an ink channel and 127.5 for one named RGB_R.
        for (int i = 0; i < in.GetDim(); ++i)
            out[i] = in[i] * (IsRGBName(mChannelNames.GetName(i)) ? 255.0 : 100.0);
        return out;
    }
    // PDF gray counts light and the result counts ink: 0.25 turns into 0.75 here, which the base
    // class scales to 75. An empty vector skips the inversion.
    if (mType == kGray) {
        MvVector g(in);
        if (g.GetDim() > 0)
            g[0] = 1.0 - g[0];
        return MvNorm2ColorTrafo::Transform(g, info);
    }
    MvVector out(in);
    // The numbers stay as they are; the type is set only if it is known and fits the dimension.
    // Three values become a Lab colour, while four would keep the type they came with.
    if (mType != 0 && MvColors::GetDimension(mType) == out.GetDim())
        out.SetColorType(mType);
    return out;
}
