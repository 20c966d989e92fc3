/*
 * Answers casts by its own name before asking the parent class, and derives both dimensions from
 * the colour types that subclasses report through virtual calls.
 */
#include "MvColor/Science/MvColorTypeTrafo.h"

#include "MvColor/Science/MvColors.h"

void* MvColorTypeTrafo::Cast(const char* className)
{
    if (ClassNameEquals(className, kClassName))
        return static_cast<void*>(this);
    return MvTrafo::Cast(className);
}

int MvColorTypeTrafo::GetSrcDim() const { return MvColors::GetDimension(GetSrcColorType()); }

int MvColorTypeTrafo::GetDstDim(int srcDim) const
{
    const int dst = GetDstColorType(GetSrcColorType());
    return dst != 0 ? MvColors::GetDimension(dst) : MvTrafo::GetDstDim(srcDim);
}
