// The written-out tetrahedral kernels of three inputs, 16-bit inputs through the curves.
#include "MvMath/MvLinkKernels.h"

namespace MvLinkDetail {

MV_LINK_WRITTEN_OUTPUTS(, In16Curve, 3, false)

}  // namespace MvLinkDetail
