/*
 * Holds the one display back end of the process, chosen on first use and replaceable later. The
 * mutex guards the owning pointer but not the use of the returned reference. The generation count
 * rises with every installation or choice, so callers can notice a change. The simulation pointer
 * is separate: setting it leaves the count alone.
 */
#include "MvSystem/MvDisplayBackEnd.h"

#include <atomic>
#include <memory>
#include <mutex>

#include "MvSystem/MvMemoryDisplay.h"
#include "MvSystem/MvSysfsDisplay.h"
#include "MvSystem/MvX11Display.h"

namespace {

std::mutex gBackEndMutex;
std::unique_ptr<MvDisplayBackEnd> gBackEnd;
std::atomic<uint32_t> gGeneration{0};
std::atomic<MvDisplayBackEnd*> gSimulation{nullptr};

std::unique_ptr<MvDisplayBackEnd> ChooseBackEnd()
{
    if (MvDisplayBackEnd* x11 = NewX11Display())
        return std::unique_ptr<MvDisplayBackEnd>(x11);
    auto sysfs = std::make_unique<MvSysfsDisplay>();
    if (sysfs->HasConnectedMonitor())
        return sysfs;
    return std::make_unique<MvMemoryDisplay>();
}

}  // namespace

MvDisplayBackEnd::~MvDisplayBackEnd() = default;

MvDisplayBackEnd& GetDisplayBackEnd()
{
    const std::lock_guard<std::mutex> lock(gBackEndMutex);
    if (!gBackEnd) {
        gBackEnd = ChooseBackEnd();
        gGeneration.fetch_add(1);
    }
    return *gBackEnd;
}

void SetDisplayBackEnd(MvDisplayBackEnd* adopted)
{
    // Outlives the lock below, so the old back end's destructor runs with the mutex free.
    std::unique_ptr<MvDisplayBackEnd> old;
    {
        const std::lock_guard<std::mutex> lock(gBackEndMutex);
        old = std::move(gBackEnd);
        gBackEnd.reset(adopted);
        gGeneration.fetch_add(1);
    }
}

uint32_t GetDisplayBackEndGeneration() { return gGeneration.load(); }

void SetSimulationBackEnd(MvDisplayBackEnd* backEnd) { gSimulation.store(backEnd); }

MvDisplayBackEnd* GetSimulationBackEnd() { return gSimulation.load(); }
