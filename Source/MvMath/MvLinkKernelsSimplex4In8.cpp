// The written-out kernels of four inputs in one simplex, 8-bit inputs.
#include "MvMath/MvLinkKernels.h"

namespace MvLinkDetail {

MV_LINK_WRITTEN_OUTPUTS(, In8, 4, false)

}  // namespace MvLinkDetail
