// The Fernwick test binary: the MYIRO-9 deliverable.
#include "MvLarchetTestProduct.h"

const MvLarchetTestProduct& LarchetTestProduct()
{
    static constexpr MvLarchetTestProduct product{"MYIRO-9", true, "MvFernwick", MV_TEST_PLUGIN_DIR};
    return product;
}
