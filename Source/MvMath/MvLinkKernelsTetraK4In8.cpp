// The written-out kernels of four inputs, tetrahedral in two layers of the fourth, 8-bit inputs.
#include "MvMath/MvLinkKernels.h"

namespace MvLinkDetail {

MV_LINK_WRITTEN_OUTPUTS(, In8, 4, true)

}  // namespace MvLinkDetail
