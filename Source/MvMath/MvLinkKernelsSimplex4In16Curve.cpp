// The written-out kernels of four inputs in one simplex, 16-bit inputs through the curves.
#include "MvMath/MvLinkKernels.h"

namespace MvLinkDetail {

MV_LINK_WRITTEN_OUTPUTS(, In16Curve, 4, false)

}  // namespace MvLinkDetail
