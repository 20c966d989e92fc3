#pragma once

// One set of test objects serves the Larchet and the Fernwick binary; each binary links
// the small source that names its product (MvLarchetTestProduct.cpp,
// MvFernwickTestProduct.cpp).
struct MvLarchetTestProduct {
    const char* deviceName;  // the display name the plug-in registers
    bool showsMyiroName;     // the instrument's product name reads "MYIRO-9"
    const char* pluginFile;  // the plug-in library's base name
    const char* pluginDir;   // the binary's staged plug-in folder (MV_TEST_PLUGIN_DIR)
};
const MvLarchetTestProduct& LarchetTestProduct();
