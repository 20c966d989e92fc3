#pragma once

#include <cstdint>

#include "MvColor/Science/MvCIETrafo.h"
#include "MvCore/MvDefs.h"
#include "MvData/MvArray.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvVector.h"

class MvDataBase;

// MvCIETrafo extended with device colours: RGB, HSV, HLS, CMY, CMYK, GRAY, the n-colour
// ink types ("1CLR".."FCLR" and the "mc" family), status densities "DENS" and the
// normalised "nm" types. Convert walks from the input's type to the wanted one through
// single steps, each a virtual operation, so that a subclass replaces one step (the RGB
// model, the black generation) and keeps the route. Channel ranges: RGB 0..255; CMY,
// CMYK, GRAY and n-colour channels 0..100; HSV and HLS hue 0..360, the others 0..100.
// Device values are not clipped.
//
// The class name (what Write stores under "Type") stays "MvCIETrafo"; casts by this
// class's own name succeed.
//
// Threads: Convert only reads the object; SetInkColor and the setters must not run while
// another thread converts with it.
class MV_EXPORT MvColorTrafo : public MvCIETrafo {
public:
    static constexpr const char* kClassName = "MvColorTrafo";
    void* Cast(const char* className) override;

    MvColorTrafo(int srcColorType, int dstColorType);
    ~MvColorTrafo() override;

    // "SrcType" and "DstType" hold colour type names; both the display names Write stores
    // and four-character codes are read. A missing key reads as type 0. On error nothing
    // changes.
    void Read(MvDataBase& db) override;
    void Write(MvDataBase& db) const override;
    // Option 1 (works channel by channel), when still unset, becomes 1 when the source
    // or the destination type is a normalised type, else 0.
    int GetOption(int index) override;
    // in expressed in dstType (0: the destination type, or the source type when that is
    // 0 too). An input without colour class counts as of the source type. MvErr::WrongDataType
    // (WrongDataType) when a type on the way has no step or 100 steps do not reach
    // dstType; errors of the steps pass through.
    MvVector Convert(int dstType, const MvVector& in) const override;

    // The steps of the route. Each fills out and returns it; out and in may be the same
    // object.
    // Signed square of RGB / 255 through the fixed primaries, times the white point.
    virtual MvVector& RGBToXYZ(MvVector& out, const MvVector& in) const;
    // The inverse; a white-point channel of 0 is MvErr::DivZero. No clipping.
    virtual MvVector& XYZToRGB(MvVector& out, const MvVector& in) const;
    virtual MvVector& RGBToCMY(MvVector& out, const MvVector& in) const;
    virtual MvVector& CMYToRGB(MvVector& out, const MvVector& in) const;
    virtual MvVector& CMYToGray(MvVector& out, const MvVector& in) const;  // (3 C + 4 M + Y) / 8
    virtual MvVector& GrayToCMY(MvVector& out, const MvVector& in) const;
    // Black generation and its inverse through MvColorSeparationBase.
    virtual MvVector& CMYToCMYK(MvVector& out, const MvVector& in) const;
    virtual MvVector& CMYKToCMY(MvVector& out, const MvVector& in) const;
    // A copy retyped to colorType with that type's channel count (new channels 0).
    virtual MvVector& CMYKToNColor(MvVector& out, const MvVector& in, int colorType) const;
    // Every channel's ink screened onto the result: the ink colour set for it, else the
    // built-in ink of the channel (cyan, magenta, yellow, black, orange, green, violet,
    // then black).
    virtual MvVector& NColorToCMYK(MvVector& out, const MvVector& in) const;
    virtual MvVector& NColorToCMY(MvVector& out, const MvVector& in) const;
    virtual MvVector& NColorToNColor(MvVector& out, const MvVector& in, int colorType) const;
    // Stores color, converted to "CMYK" and limited to 0..100, as the colour of ink
    // index; the table grows with empty entries. A colour of type 0 is ignored; a
    // negative index, or one beyond the largest channel count, is MvErr::IndexError.
    virtual void SetInkColor(int index, const MvVector& color);

    // One entry per ink: a "CMYK" colour, or an empty vector for an ink without colour.
    const MvArray<MvVector>& GetInkTable() const { return mInks; }

private:
    // One step of the route from w's type towards dstType; w is replaced.
    void Step(int dstType, MvVector& w) const;
    void MixInks(const MvVector& in, bool withBlack, double mix[4]) const;

    MvArray<MvVector> mInks;
};

// The transform behind ColorConvert, also built as a local object wherever a conversion
// needs its own light source. It differs from MvColorTrafo only in option 1.
class MV_EXPORT MvDefaultColorTrafo : public MvColorTrafo {
public:
    static constexpr const char* kClassName = "MvDefaultColorTrafo";
    void* Cast(const char* className) override;

    MvDefaultColorTrafo(int srcColorType, int dstColorType);
    ~MvDefaultColorTrafo() override;

    // Option 1, when still unset, becomes 1 when the source type is not 0 and equals the
    // destination type, else 0.
    int GetOption(int index) override;
};

// The process-wide default transform (types 0, no inks, D50), built once on first use
// and never changed; any thread may convert with it.
MV_EXPORT const MvDefaultColorTrafo& GetSharedColorTrafo();

// A copy when in already has dstType, else the shared transform's Convert. "nm" as
// dstType (the class code) scales every channel to 0..1 between the bounds of the
// input's own type.
MV_EXPORT MvVector ColorConvert(int dstType, const MvVector& in);
// The same column by column; a copy when the matrix already has dstType.
MV_EXPORT MvMatrix ColorConvert(int dstType, const MvMatrix& in);
inline MvVector& ColorConvert(MvVector& out, int dstType, const MvVector& in)
{
    out = ColorConvert(dstType, in);
    return out;
}
inline MvMatrix& ColorConvert(MvMatrix& out, int dstType, const MvMatrix& in)
{
    out = ColorConvert(dstType, in);
    return out;
}

// Channels scaled to 0..1 between the bounds of the colour's type, typed as the "nm"
// type of its channel count; a colour already normalised or without colour class is
// copied and retyped. An empty colour stays empty with type 0; more than 28520 channels
// is MvErr::DimMismatch.
MV_EXPORT MvVector ColorToNorm(const MvVector& color);
// The inverse into colorType: that type's channel count, channels the input lacks 0. A
// type without colour class or the bare "nm" class code only retypes a copy.
MV_EXPORT MvVector NormToColor(const MvVector& values, int colorType);
inline MvVector& ColorToNorm(MvVector& out, const MvVector& color)
{
    out = ColorToNorm(color);
    return out;
}
inline MvVector& NormToColor(MvVector& out, const MvVector& values, int colorType)
{
    out = NormToColor(values, colorType);
    return out;
}

// ColorToNorm as a transform: colour type in, its "nm" type out. Read and Write are
// those of MvTrafo (the colour type is not stored). Option 1 reads 1 while unset.
class MV_EXPORT MvColor2NormTrafo : public MvColorTypeTrafo {
    MV_DECLARE_CLASS(MvColor2NormTrafo)
public:
    explicit MvColor2NormTrafo(int colorType);
    ~MvColor2NormTrafo() override;

    // Also the channel bounds; the same type again changes nothing. A type whose channel
    // count has no "nm" type is MvErr::DimMismatch.
    void SetColorType(int colorType);
    int GetColorType() const { return mColorType; }
    int GetNormColorType() const { return mNormType; }

    int GetSrcColorType() const override;                  // the colour type
    int GetDstColorType(int srcColorType) const override;  // the "nm" type
    int GetOption(int index) override;
    // out[i] = (in[i] - min[i]) / range[i], typed as the "nm" type; an input with more
    // channels than the type is MvErr::IndexError.
    MvVector Transform(const MvVector& in, MvTrafoInfo** info) override;
    using MvColorTypeTrafo::ApplyMatrix;
    // Transform's values for every column, row by row (these two classes; others column
    // by column).
    MvMatrix ApplyMatrix(const MvMatrix& in, MvProgress* progress) override;

protected:
    int32_t mColorType = 0;
    int32_t mNormType = 0;
    MvVector mMin;    // channel minima of the colour type
    MvVector mRange;  // channel maxima minus minima
};

// NormToColor as a transform: the "nm" type in, the colour type out.
class MV_EXPORT MvNorm2ColorTrafo : public MvColor2NormTrafo {
    MV_DECLARE_CLASS(MvNorm2ColorTrafo)
public:
    explicit MvNorm2ColorTrafo(int colorType);
    ~MvNorm2ColorTrafo() override;

    int GetSrcColorType() const override;                  // the "nm" type
    int GetDstColorType(int srcColorType) const override;  // the colour type
    // out[i] = min[i] + range[i] x in[i], typed as the colour type.
    MvVector Transform(const MvVector& in, MvTrafoInfo** info) override;
};
