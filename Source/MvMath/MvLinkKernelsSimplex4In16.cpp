// The written-out kernels of four inputs in one simplex, 16-bit inputs without curves.
#include "MvMath/MvLinkKernels.h"

namespace MvLinkDetail {

MV_LINK_WRITTEN_OUTPUTS(, In16, 4, false)

}  // namespace MvLinkDetail
