// The written-out tetrahedral kernels of three inputs, 8-bit inputs.
#include "MvMath/MvLinkKernels.h"

namespace MvLinkDetail {

MV_LINK_WRITTEN_OUTPUTS(, In8, 3, false)

}  // namespace MvLinkDetail
