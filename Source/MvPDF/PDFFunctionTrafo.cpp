// PDF functions as transforms: the factory, the sampled, exponential and stitching
// functions and arrays of functions; the calculator is in PDFFunctionType4.cpp.
#include "MvPDF/PDFFunctionTrafo.h"

#include <algorithm>
#include <cmath>

#include "MvCore/MvError.h"
#include "MvPDF/PDFComplexObject.h"
#include "MvPDF/PDFDoc.h"
#include "MvTools/MvBitStream.h"

namespace {

// Builds PDF function objects from their descriptions and evaluates them as vector transforms.
// Create checks nesting and count, picks a class by FunctionType and calls its SetFunction; for
// dictionary types that first reads Domain and Range in the base class, then precomputes what
// Apply needs. Stitching functions and arrays create their sub-functions through Create again and
// own them in a PDFFunctionList, where a null entry marks an unknown type. SetFunction must have
// finished before Apply runs, since Apply relies on the stored counts and vectors. MapBraceStream
// prepares calculator programs for the object parser.
void Release(PDFFunctionTrafo* f)
{
    if (f)
        f->Release();
}

// Functions made by one top-level factory call: sub-functions shared by reference are
// made once per use, so a tree that names each level twice would double per level.
constexpr int kMaxFunctions = 10000;
// Thread-local, so factory calls on different threads count separately. Create resets it at depth
// 0 and the nested calls add to it.
thread_local int gFunctionsMade = 0;

}  // namespace

PDFFunctionTrafo* PDFObj::CreateFunction(MvStream* trace, bool takeOver) const
{
    // Depth 0 starts a new count of functions. The caller owns the returned reference, which is
    // null for a function type without a class here.
    return PDFFunctionTrafo::Create(*this, trace, takeOver, 0);
}

PDFFunctionTrafo::~PDFFunctionTrafo() = default;

PDFFunctionTrafo* PDFFunctionTrafo::Create(const PDFObj& function, MvStream* trace, bool takeOver, int depth)
{
    // The reference is taken before any check, so a trace handed over with takeOver is let go
    // again when a check raises or the type is unknown.
    MvObjectPtr<MvStream> traceRef;
    if (trace) {
        if (takeOver)
            traceRef.Adopt(trace);
        else
            traceRef = trace;
    }
    // A function that contains itself through references ends here: depths 0 to 32 pass, 33
    // raises.
    if (depth > kMaxDepth)
        MV_PDF_RAISE(pdfErrInvalidData, "Functions nested too deep");
    if (depth == 0)
        gFunctionsMade = 0;
    // Counted before the type is known, so entries of unknown type use up the allowance too.
    if (++gFunctionsMade > kMaxFunctions)
        MV_PDF_RAISE(pdfErrInvalidData, "Too many functions");
    // Holds the new object while SetFunction runs; if that raises, the half-built function is
    // released.
    MvObjectPtr<PDFFunctionTrafo> f;
    if (function.GetKind() == pdfArray) {
        f.Adopt(new PDFFunctionArrayTrafo);
    } else {
        const PDFObj type = function.GetDictEntry(pdfName_FunctionType);
        if (type.GetKind() != pdfInt && type.GetKind() != pdfReal)
            MV_PDF_RAISE(pdfErrExpectedNumber, "pdfErrExpectedNumber");
        switch (type.GetInt()) {
        case 0:
            f.Adopt(new PDFFunctionType0Trafo);
            break;
        case 2:
            f.Adopt(new PDFFunctionType2Trafo);
            break;
        case 3:
            f.Adopt(new PDFFunctionType3Trafo);
            break;
        case 4:
            f.Adopt(new PDFFunctionType4Trafo);
            break;
        default:
            return nullptr;  // type 1 and unknown types: no function, no error
        }
    }
    // Trace and depth must be in place before SetFunction: stitching functions and arrays create
    // their children there with mDepth + 1. The children get no trace of their own.
    f->mTrace = traceRef;
    f->mDepth = depth;
    f->SetFunction(function);
    return f.Detach();
}

void PDFFunctionTrafo::SetDocument(MvObject* document, bool takeOver)
{
    // The calculator's trace casts this object to PDFDoc to print operands, so a traced type 4
    // function needs a PDFDoc here.
    if (takeOver)
        mDocument.Adopt(document);
    else
        mDocument = document;
}

MvVector PDFFunctionTrafo::NumbersOf(const PDFObj& array)
{
    const int count = array.GetArraySize();
    MvVector v(count);
    for (int i = 0; i < count; ++i)
        v[i] = array.GetArrayItem(i).GetReal();
    return v;
}

void PDFFunctionTrafo::SetFunction(const PDFObj& function)
{
    // Subclasses for dictionary functions call this first, because they size their own tables from
    // mM and mN.
    const PDFObj domain = function.GetDictEntry(pdfName_Domain);
    if (domain.GetKind() != pdfArray)
        domain.ThrowExpected(pdfArray);
    mDomain = NumbersOf(domain);
    // Two limits per input: a Domain of 4 numbers gives mM = 2. An odd last number is not counted.
    mM = mDomain.GetDim() / 2;
    const PDFObj range = function.GetDictEntry(pdfName_Range);
    if (!range.IsNull()) {
        mRange = NumbersOf(range.GetAs(pdfArray));
        mN = mRange.GetDim() / 2;
    } else {
        // An empty Range means no clipping in ClipToRange. mN is left alone here; types 2 and 3
        // find their output count elsewhere.
        mRange = MvVector();
    }
}

MvVector PDFFunctionTrafo::ClipToIntervals(const MvVector& limits, const MvVector& in)
{
    MvVector out(in);
    const int dim = in.GetDim();
    // Surplus limits are allowed; just the first 2 x dim are read.
    if (limits.GetDim() < 2 * dim)
        MV_RAISE(IndexError, "fewer limits than values");
    const double* l = limits.GetBuffer();
    for (int j = 0; j < dim; ++j) {
        const double a = l[2 * j];
        const double b = l[2 * j + 1];
        const double v = in[j];
        // Sorting the pair lets reversed limits work: limits 1 and 0 hold 1.5 down to 1. A NaN
        // fails both comparisons below and passes through unchanged.
        const double lo = std::min(a, b);
        const double hi = std::max(a, b);
        if (v < lo)
            out[j] = lo;
        else if (v > hi)
            out[j] = hi;
    }
    return out;
}

MvVector& PDFFunctionTrafo::ClipToRange(MvVector& out, const MvVector& in) const
{
    // out and in may be the same vector, as the callers here pass them: ClipToIntervals builds its
    // result in a separate copy before the assignment.
    out = mRange.GetDim() > 0 ? ClipToIntervals(mRange, in) : in;
    return out;
}

// ---- Type 0

MvPDFLutTrafo::MvPDFLutTrafo() : MvTrafoLutTrafo(kMvWeightsSimplexLinearFourth) {}

void MvPDFLutTrafo::LoadSamples(const PDFObj& function, int m, int n, const MvVector* decode)
{
    const int bps = function.GetDictEntry(pdfName_BitsPerSample).GetInt();
    if (bps != 1 && bps != 2 && bps != 4 && bps != 8 && bps != 12 && bps != 16 && bps != 24 && bps != 32)
        MV_PDF_RAISE(pdfErrExpectedNumber, "Bad BitsPerSample");
    // The limit on m also keeps the index array below, with its kMaxInputs entries, large enough.
    if (m < 1 || m > kMaxInputs || n < 1 || n > kMaxOutputs)
        MV_PDF_RAISE(pdfErrExpectedNumber, "Bad sampled function size");
    const PDFObj size = function.GetDictEntry(pdfName_Size);
    MvArray<int> sizes;
    int64_t nodes = 1;
    for (int i = 0; i < m; ++i) {
        const int s = size.GetArrayItem(i).GetInt();
        if (s < 1)
            MV_PDF_RAISE(pdfErrExpectedNumber, "Bad Size");
        nodes *= s;  // at most kMaxValues before, times below 2^31: no overflow
        // Checked inside the loop, before the next factor is multiplied in; this keeps the product
        // small and stops an oversized table before Setup is asked for it.
        if (nodes * n > kMaxValues)
            MV_PDF_RAISE(pdfErrExpectedNumber, "Sample table too large");
        sizes.Append(s);
    }
    // The largest sample, which scales to 1.0: 255 for 8 bits. The shift is done in 64 bits
    // because 1 << 32 does not fit in 32.
    const double maximum = double((uint64_t(1) << bps) - 1);
    MvObjectPtr<MvStream> data;
    data.Adopt(function.OpenStreamData(1, 0));
    Setup(m, n, 0, 0, sizes, kMvLutPrecomputed);
    mSizes = sizes;
    auto* values = reinterpret_cast<double*>(GetCLUT().GetData());
    MvBitStream bits;
    bits.SetStream(data.Get(), false);
    // Stream order: input 0 fastest; grid order: the last input fastest.
    int index[kMaxInputs] = {};
    // Turns false when the stream runs out. The node being read is still stored, then the loop
    // ends without raising an error here.
    bool complete = true;
    for (int64_t p = 0; p < nodes && complete; ++p) {
        int64_t w = 0;
        // Position of the node in grid order. With sizes 2 and 3, the second node of the stream
        // has index (1, 0) and lands at (0 x 2 + 1) x 3 + 0 = 3.
        for (int i = 0; i < m; ++i)
            w = w * sizes[i] + index[i];
        double* node = values + w * n;
        for (int k = 0; k < n; ++k) {
            bool got = true;
            const uint32_t v = bits.ReadBits(bps, &got);
            complete = complete && got;
            node[k] = double(v) / maximum;
            // Decode is affine, so it may be applied to the nodes instead of the result.
            if (decode)
                node[k] = (*decode)[2 * k] + node[k] * ((*decode)[2 * k + 1] - (*decode)[2 * k]);
        }
        // Counts up like an odometer: input 0 advances, and a wheel that reaches its size returns
        // to 0 and carries into the next. Sizes 2 and 3 give (0,0), (1,0), (0,1) and so on.
        for (int i = 0; i < m && ++index[i] == sizes[i]; ++i)
            index[i] = 0;
    }
}

void PDFFunctionType0Trafo::SetFunction(const PDFObj& function)
{
    PDFFunctionTrafo::SetFunction(function);
    const PDFObj decode = function.GetDictEntry(pdfName_Decode);
    // Decode has one pair per output, so Range must have been read already. Without Range the
    // factory's new object still has mN = 0, and LoadSamples raises for it.
    mDecode = MvVector(2 * mN);
    for (int i = 0; i < 2 * mN; ++i)
        mDecode[i] = decode.IsNull() ? mRange[i] : decode.GetArrayItem(i).GetReal();
    // The nodes hold decoded values: Decode[2i] + sample / (2^bps - 1) x (Decode[2i+1] - Decode[2i]).
    mLut.LoadSamples(function, mM, mN, &mDecode);
    // Interpolation stays between node values: when Decode lies within Range (the
    // default), no result can leave it and clipping is skipped.
    mClip = false;
    for (int i = 0; i < 2 * mN; ++i) {
        // 2 * (i / 2) is the start of the pair that i belongs to: i = 3 compares with Range
        // entries 2 and 3.
        const double lo = std::min(mRange[2 * (i / 2)], mRange[2 * (i / 2) + 1]);
        const double hi = std::max(mRange[2 * (i / 2)], mRange[2 * (i / 2) + 1]);
        // Written as a negated test so that a NaN in Decode turns clipping on as well.
        if (!(mDecode[i] >= lo && mDecode[i] <= hi))
            mClip = true;
    }
    const MvArray<int>& sizes = mLut.GetSizes();
    const PDFObj encode = function.GetDictEntry(pdfName_Encode);
    mEncode = MvVector(2 * mM);
    for (int j = 0; j < mM; ++j) {
        mEncode[2 * j] = encode.IsNull() ? 0.0 : encode.GetArrayItem(2 * j).GetReal();
        // By default the whole grid is used: Size 5 encodes to 0..4.
        mEncode[2 * j + 1] = encode.IsNull() ? double(sizes[j] - 1) : encode.GetArrayItem(2 * j + 1).GetReal();
    }
    // Per input: the slope of the encoding and the last grid index, so Apply divides once.
    mSlope = MvVector(mM);
    mTop = MvVector(mM);
    // With the default encoding over increasing domains the grid spans Domain exactly:
    // the table then takes the inputs through its own input range, which clamps to the
    // border cells as clipping to Domain does.
    mDirect = true;
    for (int j = 0; j < mM; ++j) {
        // Domain 0..2 with Encode 0..4 gives a slope of 2. A Domain of zero width divides by zero
        // here, but Apply leaves the slope out in that case.
        mSlope[j] = (mEncode[2 * j + 1] - mEncode[2 * j]) / (mDomain[2 * j + 1] - mDomain[2 * j]);
        mTop[j] = double(sizes[j] - 1);
        if (!(mDomain[2 * j] < mDomain[2 * j + 1]) || mEncode[2 * j] != 0.0 || mEncode[2 * j + 1] != mTop[j])
            mDirect = false;
    }
    bool unit = true;
    // True when Domain is 0 1 for each input, since j % 2 runs 0, 1, 0, 1.
    for (int j = 0; j < 2 * mM; ++j)
        unit = unit && mDomain[j] == double(j % 2);
    if (mDirect && !unit) {  // a unit domain needs no range: the table's own cube
        MvVector lo(mM);
        MvVector hi(mM);
        for (int j = 0; j < mM; ++j) {
            lo[j] = mDomain[2 * j];
            hi[j] = mDomain[2 * j + 1];
        }
        mLut.SetInputRange(lo, hi);
    }
}

MvVector PDFFunctionType0Trafo::Apply(const MvVector& in, MvTrafoInfo** info)
{
    // Once per spot colour, but kept to the lookup itself: clipping, encoding and decoding
    // run over the raw values of vectors made here.
    const int dim = in.GetDim();
    // This check and the next together leave exactly mM inputs, so the loops below stay inside the
    // vectors sized by mM.
    if (mDomain.GetDim() < 2 * dim)
        MV_RAISE(IndexError, "more inputs than Domain pairs");
    if (dim < mM)
        MV_RAISE(IndexError, "fewer inputs than the function has");
    const double* range = mRange.GetBuffer();
    const bool clip = mClip;
    // The table maps Domain to the grid itself here, so clipping and encoding by hand are not
    // needed.
    if (mDirect && dim == mM) {
        MvVector y = mLut.Apply(in, info);
        if (clip) {
            double* yv = y.GetBuffer();  // a vector of our own
            for (int i = 0; i < mN; ++i)
                yv[i] = std::clamp(yv[i], std::min(range[2 * i], range[2 * i + 1]), std::max(range[2 * i], range[2 * i + 1]));
        }
        return y;
    }
    const double* x = in.GetBuffer();
    const double* domain = mDomain.GetBuffer();
    const double* encode = mEncode.GetBuffer();
    const double* slope = mSlope.GetBuffer();
    const double* top = mTop.GetBuffer();
    MvVector e(mM);
    double* ev = e.GetBuffer();
    for (int j = 0; j < mM; ++j) {
        const double d0 = domain[2 * j];
        const double d1 = domain[2 * j + 1];
        const double v0 = std::clamp(x[j], std::min(d0, d1), std::max(d0, d1));
        double v = encode[2 * j];
        // With a Domain of zero width the slope is unusable, and the start of Encode is the
        // answer.
        if (!(d0 == d1 && d1 == v0))
            v += (v0 - d0) * slope[j];
        // Encode may point outside the grid, so the position is held to 0..Size - 1.
        v = std::clamp(v, 0.0, top[j]);
        // The table expects 0..1 per input. With Domain 0..2, Encode 0..4 and x = 0.5, v is 1 and
        // the table gets 1 / 4 = 0.25. Size 1 has top 0, and dividing would give 0 / 0.
        ev[j] = top[j] > 0.0 ? v / top[j] : v;
    }
    MvVector y = mLut.Apply(e, info);
    if (clip) {
        double* yv = y.GetBuffer();
        for (int i = 0; i < mN; ++i)
            yv[i] = std::clamp(yv[i], std::min(range[2 * i], range[2 * i + 1]), std::max(range[2 * i], range[2 * i + 1]));
    }
    return y;
}

// ---- Type 2

void PDFFunctionType2Trafo::SetFunction(const PDFObj& function)
{
    PDFFunctionTrafo::SetFunction(function);
    const PDFObj c0 = function.GetDictEntry(pdfName_C0);
    const PDFObj c1 = function.GetDictEntry(pdfName_C1);
    // Defaults of one output running from 0 to 1.
    mC0 = c0.IsNull() ? MvVector(1, 0, 0.0) : NumbersOf(c0);
    mC1 = c1.IsNull() ? MvVector(1, 0, 1.0) : NumbersOf(c1);
    const PDFObj exponent = function.GetDictEntry(pdfName_N);
    if (exponent.GetKind() != pdfInt && exponent.GetKind() != pdfReal)
        MV_PDF_RAISE(pdfErrExpectedNumber, "pdfErrExpectedNumber");
    mExponent = exponent.GetReal();
    // The length of C0 decides the number of outputs, replacing a count taken from Range.
    mN = mC0.GetDim();
    // A stitching function merges the ranges of its parts, so one is derived here when none is
    // given: C0 = 1 and C1 = 0.2 yield 0.2..1.
    if (mRange.GetDim() == 0) {
        mRange = MvVector(2 * mN);
        for (int j = 0; j < mN; ++j) {
            mRange[2 * j] = std::min(mC0[j], mC1[j]);
            mRange[2 * j + 1] = std::max(mC0[j], mC1[j]);
        }
    }
}

MvVector PDFFunctionType2Trafo::Apply(const MvVector& in, MvTrafoInfo** /*info*/)
{
    // Just the first input is used, after clipping; in must hold at least one value.
    const double x = ClipToIntervals(mDomain, in)[0];
    const double p = std::pow(x, mExponent);
    MvVector out(mN);
    // With C0 = 1, C1 = 0.2, exponent 2 and x = 0.5, p is 0.25 and the result 1 + 0.25 x (-0.8) =
    // 0.8.
    for (int i = 0; i < mN; ++i)
        out[i] = mC0[i] + p * (mC1[i] - mC0[i]);
    return ClipToRange(out, out);
}

// ---- Lists of sub-functions

PDFFunctionList::~PDFFunctionList() { Clear(); }

void PDFFunctionList::Clear()
{
    // Entries may be null, which Release accepts.
    for (PDFFunctionTrafo* f : mFunctions)
        Release(f);
    mFunctions.clear();
}

void PDFFunctionList::Append(PDFFunctionTrafo* function)
{
    // The list owns the reference from the moment of the call. If the vector cannot grow, the
    // function is released here because nobody else would do it.
    try {
        mFunctions.push_back(function);
    } catch (...) {
        Release(function);
        throw;
    }
}

// ---- Type 3

void PDFFunctionType3Trafo::SetFunction(const PDFObj& function)
{
    PDFFunctionTrafo::SetFunction(function);
    const PDFObj functions = function.GetDictEntry(pdfName_Functions);
    const int k = functions.GetArraySize();
    mFunctions.Clear();
    // Null results are stored too, so that index i keeps matching Bounds and Encode.
    for (int i = 0; i < k; ++i)
        mFunctions.Append(Create(functions.GetArrayItem(i), nullptr, false, mDepth + 1));
    const PDFObj bounds = function.GetDictEntry(pdfName_Bounds);
    // Domain's ends are added around Bounds so that piece i runs from mBounds[i] to mBounds[i +
    // 1]. Domain 0..1 with Bounds 0.3 and 0.7 gives 0, 0.3, 0.7, 1.
    mBounds = MvVector(k + 1);
    mBounds[0] = mDomain[0];
    for (int i = 1; i < k; ++i)
        mBounds[i] = bounds.GetArrayItem(i - 1).GetReal();
    mBounds[k] = mDomain[1];
    const PDFObj encode = function.GetDictEntry(pdfName_Encode).GetAs(pdfArray);
    mEncode = MvVector(2 * k);
    for (int i = 0; i < 2 * k; ++i)
        mEncode[i] = encode.GetArrayItem(i).GetReal();
    // The first sub-function, when known, sets the output count over one taken from Range.
    if (k > 0 && mFunctions.At(0))
        mN = mFunctions.At(0)->GetDstDim(0);
    if (mRange.GetDim() == 0) {
        // The widest range of the sub-functions, output by output; unknown ones left out.
        mRange = MvVector(2 * mN);
        bool first = true;
        for (int i = 0; i < k; ++i) {
            const PDFFunctionTrafo* f = mFunctions.At(i);
            if (!f)
                continue;
            const MvVector& r = f->GetRange();
            for (int w = 0; w < mN; ++w) {
                mRange[2 * w] = first ? r[2 * w] : std::min(mRange[2 * w], r[2 * w]);
                mRange[2 * w + 1] = first ? r[2 * w + 1] : std::max(mRange[2 * w + 1], r[2 * w + 1]);
            }
            first = false;
        }
        // No sub-function is known, so there is nothing to clip to.
        if (first)
            mRange = MvVector();
    }
}

MvVector PDFFunctionType3Trafo::Apply(const MvVector& in, MvTrafoInfo** info)
{
    MvVector v = ClipToIntervals(mDomain, in);
    const double d = v[0];
    const int k = mFunctions.GetCount();
    int i = 0;
    // Searching downward puts a value equal to a bound into the upper piece: with 0, 0.3, 0.7, 1
    // the input 0.3 selects piece 1. Domain's upper end falls into the last piece, and anything
    // below the first inner bound keeps i = 0.
    for (int b = k - 1; b >= 1; --b) {
        if (d >= mBounds[b]) {
            i = b;
            break;
        }
    }
    double e = mEncode[2 * i];
    // Maps the piece linearly onto its Encode pair: 0.5 in 0.3..0.7 with Encode 0 1 gives 0.2 x 1
    // / 0.4 = 0.5. A piece of zero width would divide 0 by 0, so it takes the start of Encode.
    if (!(mBounds[i] == mBounds[i + 1] && mBounds[i + 1] == d))
        e += (d - mBounds[i]) * (mEncode[2 * i + 1] - mEncode[2 * i]) / (mBounds[i + 1] - mBounds[i]);
    v[0] = e;
    // A piece of unknown type hands on the encoded input as its result.
    MvVector out = mFunctions.At(i) ? mFunctions.At(i)->Apply(v, info) : v;
    return ClipToRange(out, out);
}

// ---- Arrays of functions

void PDFFunctionArrayTrafo::SetFunction(const PDFObj& function)
{
    // The base SetFunction is not called, as it insists on a Domain entry; the counts and limits
    // are gathered from the elements instead.
    mFunctions.Clear();
    mN = 0;
    mM = 0;
    mDomain = MvVector();
    mRange = MvVector();
    const int count = function.GetArraySize();
    if (count > 256)
        MV_PDF_RAISE(pdfErrInvalidData, "Too many functions");
    MvArray<double> range;
    for (int i = 0; i < count; ++i) {
        PDFFunctionTrafo* f = Create(function.GetArrayItem(i), nullptr, false, mDepth + 1);
        mFunctions.Append(f);
        if (!f)
            continue;  // unknown types add no outputs
        mN += f->GetDstDim(0);
        for (int j = 0; j < f->GetRange().GetDim(); ++j)
            range.Append(f->GetRange()[j]);
        // Inputs and Domain come from the first known element that has a Domain.
        if (mDomain.GetDim() == 0) {
            mDomain = f->GetDomain();
            mM = f->GetSrcDim();
        }
    }
    // The ranges are joined in the order of the outputs.
    mRange = MvVector(range.GetSize(), 0, range.GetData());
}

MvVector PDFFunctionArrayTrafo::Apply(const MvVector& in, MvTrafoInfo** info)
{
    MvVector out(mN);
    int at = 0;
    for (int i = 0; i < mFunctions.GetCount(); ++i) {
        PDFFunctionTrafo* f = mFunctions.At(i);
        if (!f)
            continue;
        // Each known element sees the full input, and the results are laid end to end.
        const MvVector part = f->Apply(in, info);
        for (int j = 0; j < part.GetDim(); ++j) {
            // An element may return more values than it announced; the vector then grows.
            if (at >= out.GetDim())
                out.SetDim(at + 1);
            out[at++] = part[j];
        }
    }
    return out;
}

// ---- Brace mapping

void MapBraceStream::Read(void* dest, int64_t count, int64_t* got)
{
    MvStream* source = GetStream();
    // Without a source neither dest nor got is touched.
    if (!source)
        return;
    // One byte beyond the limit tells a program that is too long from one that ends there.
    int64_t n = 0;
    // mDelivered is at most kMaxBytes here, because the check below raises otherwise, so the
    // amount asked for cannot turn negative.
    source->Read(dest, std::min(count, kMaxBytes + 1 - mDelivered), &n);
    mDelivered += n;
    if (mDelivered > kMaxBytes)
        MV_PDF_RAISE(pdfErrSyntax,
            MvString::Format("calculator program longer than %lld bytes", static_cast<long long>(kMaxBytes)));
    auto* bytes = static_cast<char*>(dest);
    // Just the n bytes delivered are mapped; the rest of dest is left as it was.
    for (int64_t i = 0; i < n; ++i) {
        if (bytes[i] == '{')
            bytes[i] = '[';
        else if (bytes[i] == '}')
            bytes[i] = ']';
    }
    if (got)
        *got = n;
}
