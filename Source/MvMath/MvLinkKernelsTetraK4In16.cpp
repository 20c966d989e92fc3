// The written-out kernels of four inputs, tetrahedral in two layers of the fourth, 16-bit inputs without curves.
#include "MvMath/MvLinkKernels.h"

namespace MvLinkDetail {

MV_LINK_WRITTEN_OUTPUTS(, In16, 4, true)

}  // namespace MvLinkDetail
