// Stream filter chains over the base library's filters and the host's filter modules,
// the short keys of inline images, and the colour-space queries the chains need.
#include "MvPDF/PDFTools.h"

#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvPDF/PDFComplexObject.h"
#include "MvPDF/PDFFilterModules.h"
#include "Mvio/MvFilter.h"

namespace {

// Turns a stream's Filter and DecodeParms entries into a linked chain of filters, for reading or
// for writing. Both directions first map a name to a FilterKind, then create the stage and
// configure it through its module interface. BuildDecodeChain passes each entry to
// AddDecodeFilter, which wraps the stream built so far; BuildEncodeChain wraps a target the same
// way. Stream references are handed from stage to stage, so the outermost filter ends up holding
// the rest. The colour-space queries supply component counts and type codes for encoder set-up and
// for estimating fax rows.
enum class FilterKind { None, ASCIIHex, ASCII85, Flate, LZW, DCT, RunLength, JPX, CCITT };

// The filter names of a stream, in full and abbreviated.
FilterKind KindOf(PDFName name)
{
    if (name == pdfName_ASCIIHexDecode || name == pdfName_AHx)
        return FilterKind::ASCIIHex;
    if (name == pdfName_ASCII85Decode || name == pdfName_A85)
        return FilterKind::ASCII85;
    if (name == pdfName_FlateDecode || name == pdfName_Fl)
        return FilterKind::Flate;
    if (name == pdfName_LZWDecode || name == pdfName_LZW)
        return FilterKind::LZW;
    if (name == pdfName_DCTDecode || name == pdfName_DCT)
        return FilterKind::DCT;
    if (name == pdfName_RunLengthDecode || name == pdfName_RL)
        return FilterKind::RunLength;
    if (name == pdfName_JPXDecode)
        return FilterKind::JPX;
    if (name == pdfName_CCITTFaxDecode || name == pdfName_CCF)
        return FilterKind::CCITT;
    // A null or unknown name ends here; CreateDecodeFilter turns None into an error,
    // CreateEncodeFilter into a null result.
    return FilterKind::None;
}

// Returns a module's filter with one reference for the caller, and raises instead of returning
// null.
MvFilter* CreateModuleFilter(const char* moduleName)
{
    MvObjectPtr<MvObject> object;
    // The object is held before the cast so that the raise below releases it; Detach then passes
    // that same reference on to the caller.
    object.Adopt(CreatePDFModule(moduleName));
    auto* filter = MvCast<MvFilter>(object.Get());
    if (!filter)
        MV_RAISE(CreateObjectErr, MvString("module is no stream filter: ") + moduleName);
    object.Detach();
    return filter;
}

// Asks the filter for an interface by class name. Cast returns a bare void*, so it must answer
// with a pointer to exactly that Interface; callers test for null and then skip the configuration.
template <class Interface>
Interface* ModuleInterface(MvFilter* filter)
{
    return static_cast<Interface*>(filter->Cast(Interface::kClassName));
}

// An entry when it is an integer, else the default.
int IntEntry(const PDFObj& dict, PDFName key, int defaultValue)
{
    const PDFObj v = dict.GetDictEntry(key);
    return v.GetKind() == pdfInt ? v.GetInt() : defaultValue;
}

// An image entry (or its abbreviation) when it is an integer, else 0.
int ImageInt(const PDFObj& dict, PDFName key)
{
    const PDFObj v = PDFTools::GetImageEntry(dict, key, true);
    return v.GetKind() == pdfInt ? v.GetInt() : 0;
}

// For sizes of zero or more: 0 stays 0, 1 gives 8, 8 stays 8 and 9 gives 16.
int64_t RoundUpTo8(int64_t bits) { return (bits + 7) / 8 * 8; }

// The base library's decoders that expand their input ("z" of ASCII85 gives four bytes
// for one, a RunLength run 128 for two) stop at the cap of the filter modules, so a small
// stream cannot decode into gigabytes.
constexpr int64_t kMaxDecodedBytes = int64_t(256) << 20;

// Adds a running output total to a base decoder without changing how it decodes.
template <class Base>
class CappedDecode : public Base {
public:
    void Read(void* dest, int64_t count, int64_t* got = nullptr) override
    {
        // The count goes to a local first because got may be null while the total still needs it.
        int64_t n = 0;
        Base::Read(dest, count, &n);
        mProduced += n;
        // Checked after the base has filled dest, so the total can pass the cap by up to one read
        // before the error. Exactly kMaxDecodedBytes is still accepted.
        if (mProduced > kMaxDecodedBytes)
            MV_PDF_RAISE(pdfErrInvalidData, "Decoded stream too long");
        if (got)
            *got = n;
    }
    void SetStream(MvStream* stream, bool adopt = false) override
    {
        Base::SetStream(stream, adopt);
        // The total belongs to one stream, so a filter given a new source starts counting from
        // zero.
        mProduced = 0;
    }

private:
    int64_t mProduced = 0;
};

}  // namespace

MvFilter* PDFTools::CreateDecodeFilter(PDFName name)
{
    switch (KindOf(name)) {
    case FilterKind::ASCIIHex:
        // Needs no cap: two hex digits make one byte, so the output cannot outgrow the input.
        return new ASCIIHexDecode;
    case FilterKind::ASCII85:
        return new CappedDecode<ASCII85Decode>;
    case FilterKind::RunLength:
        return new CappedDecode<RunLengthDecode>;
    case FilterKind::Flate:
        return CreateModuleFilter("FlateDecode");
    case FilterKind::LZW:
        return CreateModuleFilter("LZWDecode");
    case FilterKind::DCT:
        return CreateModuleFilter("DCTDecode");
    case FilterKind::JPX:
        return CreateModuleFilter("JPXDecode");
    case FilterKind::CCITT:
        return CreateModuleFilter("CCITTFaxDecode");
    case FilterKind::None:
        break;
    }
    MV_PDF_RAISE(pdfErrFilterNotAvailable, MvString("Filter not available: ") + (name ? name : ""));
}

// Puts one decoding stage on top of source and returns the new outermost filter, which is the
// predictor rather than the decoder when one is added. The reference to source is taken over at
// once, so it is released even if creating or configuring the stage raises. dict serves only the
// fax row estimate.
MvStream* PDFTools::AddDecodeFilter(PDFName name, const PDFObj& parms, const PDFObj& dict, MvStream* source)
{
    MvObjectPtr<MvStream> input;
    input.Adopt(source);  // the caller's reference
    MvObjectPtr<MvFilter> f;
    f.Adopt(CreateDecodeFilter(name));
    // Without adoption, input keeps its own reference and drops it on return, leaving the filter
    // to hold the source.
    f->SetStream(input.Get(), false);
    const FilterKind kind = KindOf(name);
    const bool hasParms = parms.GetKind() == pdfDict && parms.GetDictSize() > 0;
    if (kind == FilterKind::LZW && hasParms) {
        const PDFObj early = parms.GetDictEntry(pdfName_EarlyChange);
        // 1 is the decoder's initial setting, so only another integer needs a call; a missing or
        // non-integer entry keeps that default.
        if (early.GetKind() == pdfInt && early.GetInt() != 1)
            if (auto* lzw = ModuleInterface<MvLZWDecodeModule>(f.Get()))
                lzw->Configure(early.GetInt());
    }
    // Any non-empty parameter dictionary adds the stage, even one without a Predictor entry, which
    // is then configured as 1.
    if ((kind == FilterKind::Flate || kind == FilterKind::LZW) && hasParms) {
        MvObjectPtr<MvFilter> predictor;
        predictor.Adopt(CreateModuleFilter("PredictorDecode"));
        if (auto* p = ModuleInterface<MvPredictorDecodeModule>(predictor.Get()))
            p->Configure(IntEntry(parms, pdfName_Predictor, 1), IntEntry(parms, pdfName_Colors, 1),
                IntEntry(parms, pdfName_Columns, 1), IntEntry(parms, pdfName_BitsPerComponent, 8));
        // Done after Configure, which can raise: until here f still owns the decoder. Data now
        // runs from source through the decoder to the predictor, and f must become the predictor
        // so that the return hands out the outer stage.
        predictor->SetStream(f.Detach(), true);
        f = std::move(predictor);
    }
    if (kind == FilterKind::CCITT) {
        int columns = 1728;
        int rows = 0;
        int k = 0;
        bool blackIs1 = false;
        if (parms.GetKind() == pdfDict) {
            rows = parms.GetDictInt(pdfName_Rows, 0);
            columns = parms.GetDictInt(pdfName_Columns, 1728);
            k = parms.GetDictInt(pdfName_K, 0);
            blackIs1 = parms.GetDictBool(pdfName_BlackIs1, false);
        }
        // Without a row count, one is estimated from the image's size in bits. With 1 component, 1
        // bit, width 100 and height 50, a row takes 104 bits; at 200 columns that makes 104 * 50 /
        // 200 = 26 rows, and at 100 columns 104 * 50 / 104 = 50.
        if (rows == 0 && dict.GetKind() == pdfDict) {
            const int64_t width = ImageInt(dict, pdfName_Width);
            const int64_t height = ImageInt(dict, pdfName_Height);
            const int64_t bpc = ImageInt(dict, pdfName_BitsPerComponent);
            PDFObj cs = dict.GetDictEntry(pdfName__Mv_INLINECOLORSPACE);
            if (cs.IsNull())
                cs = ExpandInlineColorSpace(GetImageEntry(dict, pdfName_ColorSpace, true));
            // GetComponentCount raises for a null space, hence the test; a count of 0 makes the
            // estimate 0 too.
            const int64_t n = cs.IsNull() ? 0 : GetComponentCount(cs);
            const int64_t bits = RoundUpTo8(n * bpc * width);
            const int64_t cols = RoundUpTo8(columns);
            // Columns of 0 (or less) give no estimate rather than a division by zero;
            // the 64-bit products cannot overflow for 32-bit factors of this size.
            if (cols > 0 && width >= 0 && height >= 0 && bpc >= 0) {
                const int64_t estimate = bits * height / cols;
                // An estimate too large for int falls back to 0, the same value as no row count.
                rows = estimate > INT32_MAX ? 0 : int(estimate);
            }
        }
        if (auto* ccitt = ModuleInterface<MvCCITTFaxDecodeModule>(f.Get()))
            ccitt->Configure(columns, rows, k, !blackIs1);
    }
    return f.Detach();
}

// Applies the filters in array order, so the last one is outermost and is what the caller reads
// from. For [ASCII85Decode FlateDecode], source feeds ASCII85, which feeds Flate. The reference to
// source is taken over in every case; a null filter or an empty array gives source itself back.
MvStream* PDFTools::BuildDecodeChain(MvStream* source, const PDFObj& filter, const PDFObj& parms, const PDFObj& dict)
{
    MvObjectPtr<MvStream> current;
    current.Adopt(source);
    const PDFObjKind kind = filter.GetKind();
    if (kind == pdfNull)
        return current.Detach();
    if (kind == pdfName) {
        // A single filter name may still come with an array of parameters, of which the first item
        // applies.
        const PDFObj p = parms.GetKind() == pdfArray ? parms.GetArrayItem(0) : parms;
        return AddDecodeFilter(filter.GetName(), p, dict, current.Detach());
    }
    if (kind != pdfArray)
        ThrowPDFError(pdfErrBadFilterName, "pdfErrBadFilterName", PDFErrorAt::kToolsFile, PDFErrorAt::kDecodeFilterName);
    const int k = filter.GetArraySize();
    const bool parmsArray = parms.GetKind() == pdfArray;
    for (int i = 0; i < k; ++i) {
        // A lone parameter object can belong only to a lone filter; with several filters and no
        // array, each stage gets null parameters.
        const PDFObj p = parmsArray ? parms.GetArrayItem(i) : k == 1 ? parms : PDFObj();
        const PDFObj entry = filter.GetArrayItem(i);
        if (entry.GetKind() != pdfName)
            MV_PDF_RAISE(pdfErrExpectedName, "pdfErrExpectedName");
        // Detach empties current before the call, so if AddDecodeFilter raises, the stream is
        // released once, by that method alone.
        current.Adopt(AddDecodeFilter(entry.GetName(), p, dict, current.Detach()));
    }
    return current.Detach();
}

// Null means there is no encoder for the name, as for LZW, ASCII85, RunLength and CCITT; callers
// must test for it.
MvFilter* PDFTools::CreateEncodeFilter(PDFName name)
{
    switch (KindOf(name)) {
    case FilterKind::ASCIIHex:
        return new ASCIIHexEncode;
    case FilterKind::Flate:
        return CreateModuleFilter("FlateEncode");
    case FilterKind::DCT:
        return CreateModuleFilter("DCTEncode");
    case FilterKind::JPX:
        return CreateModuleFilter("JPXEncode");
    default:
        return nullptr;
    }
}

// Wraps target so that its data can be decoded in the order of the filter array. For
// [ASCIIHexDecode FlateDecode], writes enter Flate, pass to ASCIIHex and then reach target. On
// success the result holds the caller's reference to target. An array naming a filter without an
// encoder gives null and leaves that reference with the caller; a single such name gives target
// back unwrapped.
MvStream* PDFTools::BuildEncodeChain(MvStream* target, const PDFObj& filter, const PDFObj& dict, int flags)
{
    auto setUp = [&](MvFilter* f, PDFName name) {
        if (KindOf(name) == FilterKind::DCT)
            SetUpDCTEncoder(f, dict);
        else if (KindOf(name) == FilterKind::JPX)
            SetUpJPXEncoder(f, dict, (flags & 2) != 0);
    };
    const PDFObjKind kind = filter.GetKind();
    if (kind == pdfNull)
        return target;
    if (kind == pdfName) {
        MvFilter* f = CreateEncodeFilter(filter.GetName());
        if (!f)
            return target;
        MvObjectPtr<MvFilter> held;
        // Releases the encoder if setUp raises; target is adopted only afterwards.
        held.Adopt(f);
        setUp(f, filter.GetName());
        f->SetStream(target, true);
        return held.Detach();
    }
    if (kind != pdfArray)
        ThrowPDFError(pdfErrBadFilterName, "pdfErrBadFilterName", PDFErrorAt::kToolsFile, PDFErrorAt::kEncodeFilterName);
    const int k = filter.GetArraySize();
    // Check every entry before the chain takes the caller's reference.
    for (int i = 0; i < k; ++i) {
        const PDFObj entry = filter.GetArrayItem(i);
        if (entry.GetKind() != pdfName)
            MV_PDF_RAISE(pdfErrExpectedName, "pdfErrExpectedName");
        const FilterKind f = KindOf(entry.GetName());
        // These kinds must match the cases of CreateEncodeFilter, since the loop below uses its
        // result without a null test.
        if (f != FilterKind::ASCIIHex && f != FilterKind::Flate && f != FilterKind::DCT && f != FilterKind::JPX)
            return nullptr;
    }
    MvObjectPtr<MvStream> current;
    current.Adopt(target);
    for (int i = 0; i < k; ++i) {
        const PDFName name = filter.GetArrayItem(i).GetName();
        MvObjectPtr<MvFilter> f;
        f.Adopt(CreateEncodeFilter(name));
        setUp(f.Get(), name);
        f->SetStream(current.Detach(), true);
        current.Adopt(f.Detach());
    }
    return current.Detach();
}

// Returns false, leaving the encoder unconfigured, when a size, the colour type or the component
// count is 0. An Indexed space does so: it counts 1 component but has no colour type. Sizes may
// use abbreviated keys, the colour space only its full key.
bool PDFTools::SetUpDCTEncoder(MvFilter* encoder, const PDFObj& dict)
{
    const int width = ImageInt(dict, pdfName_Width);
    const int height = ImageInt(dict, pdfName_Height);
    const PDFObj cs = dict.GetDictEntry(pdfName_ColorSpace);
    const int type = GetColorType(cs, 0);
    const int n = GetComponentCount(cs);
    const int quality = dict.GetDictInt(pdfName__Mv_DCTQUALITY, 90);
    if (!width || !height || !type || !n)
        return false;
    if (auto* dct = ModuleInterface<MvDCTEncodeModule>(encoder))
        dct->Configure(width, height, n, type, quality);
    return true;
}

// Follows the same conditions as SetUpDCTEncoder, but with a fixed quality of 90; flag comes from
// bit 2 of BuildEncodeChain's flags.
bool PDFTools::SetUpJPXEncoder(MvFilter* encoder, const PDFObj& dict, bool flag)
{
    const int width = ImageInt(dict, pdfName_Width);
    const int height = ImageInt(dict, pdfName_Height);
    const PDFObj cs = dict.GetDictEntry(pdfName_ColorSpace);
    const int type = GetColorType(cs, 0);
    const int n = GetComponentCount(cs);
    if (!width || !height || !type || !n)
        return false;
    if (auto* jpx = ModuleInterface<MvJPXEncodeModule>(encoder))
        jpx->Configure(width, height, n, type, 90, flag);
    return true;
}

// A key without a short form comes back unchanged, so GetImageEntry's second lookup then just
// repeats the first.
PDFName PDFTools::InlineImageKey(PDFName key)
{
    static const PDFName table[][2] = {{pdfName_BitsPerComponent, pdfName_BPC}, {pdfName_ColorSpace, pdfName_CS},
        {pdfName_Decode, pdfName_D}, {pdfName_DecodeParms, pdfName_DP}, {pdfName_Filter, pdfName_F},
        {pdfName_Height, pdfName_H}, {pdfName_ImageMask, pdfName_IM}, {pdfName_Interpolate, pdfName_I},
        {pdfName_Width, pdfName_W}, {pdfName_Length, pdfName_L}};
    for (const auto& row : table)
        if (row[0] == key)
            return row[1];
    return key;
}

PDFObj PDFTools::GetImageEntry(const PDFObj& dict, PDFName key, bool abbreviated)
{
    PDFObj v = dict.GetDictEntry(key);
    // The full key wins; the short one is tried only when the full one yields null.
    if (abbreviated && v.IsNull())
        v = dict.GetDictEntry(InlineImageKey(key));
    return v;
}

PDFObj PDFTools::ExpandInlineColorSpace(const PDFObj& cs)
{
    if (cs.GetKind() == pdfName) {
        const PDFName name = cs.GetName();
        if (name == pdfName_G)
            return PDFObj::MakeName(pdfName_DeviceGray, true);
        if (name == pdfName_RGB)
            return PDFObj::MakeName(pdfName_DeviceRGB, true);
        if (name == pdfName_CMYK)
            return PDFObj::MakeName(pdfName_DeviceCMYK, true);
        return cs;
    }
    // Replaces the item in the caller's own array, not in a copy. Only the family name is
    // expanded: in [/I /RGB ...] the base stays /RGB.
    if (cs.GetKind() == pdfArray && cs.GetArrayItem(0).IsName(pdfName_I))
        cs.SetArrayItem(0, PDFObj::MakeName(pdfName_Indexed, true));
    return cs;
}

// Reduces [/DeviceRGB] to /DeviceRGB so that the queries below handle both spellings in their name
// branch. Longer arrays, and single items that are not names, pass through.
PDFObj PDFTools::UnwrapColorSpace(const PDFObj& cs)
{
    if (cs.GetKind() == pdfArray && cs.GetArraySize() == 1) {
        const PDFObj first = cs.GetArrayItem(0);
        if (first.GetKind() == pdfName)
            return first;
    }
    return cs;
}

// Gives the four-character code of a space, or 0 where there is none, as for Pattern and Indexed.
// Outside callers start with depth 0.
int PDFTools::GetColorType(const PDFObj& space, int depth)
{
    // Alternate entries can refer back to their own space; the limit ends such a loop with an
    // error instead of exhausting the stack.
    if (depth > 100)
        MV_PDF_RAISE(pdfErrInvalidData, "Invalid colorspace");
    const PDFObj cs = UnwrapColorSpace(space);
    if (cs.GetKind() == pdfName) {
        const PDFName name = cs.GetName();
        if (name == pdfName_DeviceGray)
            return MV_FOURCC('G', 'R', 'A', 'Y');
        if (name == pdfName_DeviceRGB)
            return MV_FOURCC('R', 'G', 'B', ' ');
        if (name == pdfName_DeviceCMYK)
            return MV_FOURCC('C', 'M', 'Y', 'K');
        return 0;
    }
    if (cs.GetKind() != pdfArray)
        return 0;
    const PDFObj first = cs.GetArrayItem(0);
    // A first item that is not a name leaves family null, which matches no family and ends in 0.
    const PDFName family = first.GetKind() == pdfName ? first.GetName() : nullptr;
    if (family == pdfName_ICCBased) {
        const PDFObj s = cs.GetArrayItem(1);
        const PDFObj alternate = s.GetDictEntry(pdfName_Alternate);
        // Alternate takes precedence over N, which is consulted only when there is no Alternate.
        if (!alternate.IsNull())
            return GetColorType(alternate, depth + 1);
        switch (s.GetDictEntry(pdfName_N).GetInt()) {
        case 1:
            return MV_FOURCC('G', 'R', 'A', 'Y');
        case 3:
            return MV_FOURCC('R', 'G', 'B', ' ');
        case 4:
            return MV_FOURCC('C', 'M', 'Y', 'K');
        default:
            return 0;
        }
    }
    if (family == pdfName_CalRGB)
        return MV_FOURCC('R', 'G', 'B', ' ');
    if (family == pdfName_CalGray)
        return MV_FOURCC('G', 'R', 'A', 'Y');
    if (family == pdfName_Lab)
        return MV_FOURCC('L', 'a', 'b', ' ');
    if (family == pdfName_Separation)
        return MV_FOURCC('1', 'C', 'L', 'R');
    if (family == pdfName_DeviceN)
        return MvColors::DeviceNColorType(cs.GetArrayItem(1).GetArraySize());
    return 0;
}

// Counts the values stored per pixel, so Indexed is 1 whatever its base space has. ICCBased uses N
// directly and ignores Alternate, unlike GetColorType.
int PDFTools::GetComponentCount(const PDFObj& space)
{
    const PDFObj cs = UnwrapColorSpace(space);
    if (cs.GetKind() == pdfName) {
        const PDFName name = cs.GetName();
        if (name == pdfName_DeviceGray || name == pdfName_Pattern)
            return 1;
        if (name == pdfName_DeviceRGB)
            return 3;
        if (name == pdfName_DeviceCMYK)
            return 4;
    } else if (cs.GetKind() == pdfArray) {
        const PDFName family = cs.GetArrayItem(0).GetName();
        if (family == pdfName_Lab || family == pdfName_CalRGB)
            return 3;
        if (family == pdfName_CalGray || family == pdfName_Indexed || family == pdfName_Pattern
            || family == pdfName_Separation)
            return 1;
        if (family == pdfName_ICCBased)
            return cs.GetArrayItem(1).GetDictEntry(pdfName_N).GetInt();
        if (family == pdfName_DeviceN)
            return cs.GetArrayItem(1).GetArraySize();
    }
    // Null spaces and unlisted names or families end here, so a caller that may have no colour
    // space must check first, as AddDecodeFilter does.
    ThrowPDFError(pdfErrExpectedBoolean, "MvUndefProc", PDFErrorAt::kToolsFile, PDFErrorAt::kComponentCount);
}
