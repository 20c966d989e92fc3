// The Larchet test binary: the FD-9 deliverable.
#include "MvLarchetTestProduct.h"

const MvLarchetTestProduct& LarchetTestProduct()
{
    static constexpr MvLarchetTestProduct product{"Konica Minolta FD-9", false, "MvLarchet", MV_TEST_PLUGIN_DIR};
    return product;
}
