// The written-out kernels of four inputs, tetrahedral in two layers of the fourth, 16-bit inputs through the curves.
#include "MvMath/MvLinkKernels.h"

namespace MvLinkDetail {

MV_LINK_WRITTEN_OUTPUTS(, In16Curve, 4, true)

}  // namespace MvLinkDetail
