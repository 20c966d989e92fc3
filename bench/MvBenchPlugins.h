#pragma once

// The plug-in folder of the build (MV_PLUGIN_DIR) loaded by one module manager, as a host
// loads it, for benchmarks that measure through plug-in deliverables.
#include <cstdio>
#include <cstdlib>

#include "MvCore/MvError.h"
#include "MvTools/MvModuleMgr.h"
#include "Mvio/MvFileSpec.h"

// Made on the first call; the program exits when no plug-in registered module.
inline MvModuleMgr& MvBenchPluginManager(const char* module)
{
    static MvModuleMgr* manager = [] {
        auto* m = new MvModuleMgr;
        try {
            MvFileSpec folder;
            folder.SetPath(MV_PLUGIN_DIR);
            m->LoadLibraries(folder, 1);
        } catch (const MvError& e) {
            std::fprintf(stderr, "loading %s: %s\n", MV_PLUGIN_DIR, e.GetMessage() ? e.GetMessage() : "");
        }
        return m;
    }();
    if (manager->FindModule(module) < 0) {
        std::fprintf(stderr, "no \"%s\" in %s\n", module, MV_PLUGIN_DIR);
        std::exit(1);
    }
    return *manager;
}
