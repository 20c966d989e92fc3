/*
 * Exercises the process-wide slot for the display back end. Installing a back end hands over
 * ownership and changes a generation number, while fetching the installed one leaves that number
 * alone. Emptying the slot with null makes the next GetDisplayBackEnd choose a back end itself,
 * and both tests end by emptying it.
 */
#include "MvSystem/MvDisplayBackEnd.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "MvSystem/MvMemoryDisplay.h"
#include "MvTestSupport.h"

TEST(MvDisplayBackEnd, InstalledBackEndIsUsedUntilReplaced)
{
    MvMemoryDisplay* display = new MvMemoryDisplay();
    const uint32_t before = GetDisplayBackEndGeneration();
    SetDisplayBackEnd(display);
    EXPECT_NE(GetDisplayBackEndGeneration(), before);
    EXPECT_EQ(&GetDisplayBackEnd(), display);
    const uint32_t installed = GetDisplayBackEndGeneration();
    GetDisplayBackEnd();
    EXPECT_EQ(GetDisplayBackEndGeneration(), installed);
    SetDisplayBackEnd(nullptr);  // deletes it (LeakSanitizer checks)
}

TEST(MvDisplayBackEnd, WithoutAnX11DisplayAnotherBackEndIsChosen)
{
    std::optional<std::string> saved;
    if (const char* old = std::getenv("DISPLAY"))
        saved = old;
    unsetenv("DISPLAY");
    // With the slot emptied, the next fetch has to choose under the changed environment.
    SetDisplayBackEnd(nullptr);
    const std::string name = GetDisplayBackEnd().GetName();
    EXPECT_TRUE(name == "Sysfs" || name == "Memory") << name;
    MvArray<MvDisplayMonitor> monitors;
    GetDisplayBackEnd().EnumMonitors(monitors);  // whatever this machine has, without errors
    SetDisplayBackEnd(nullptr);
    if (saved)
        setenv("DISPLAY", saved->c_str(), 1);
}
