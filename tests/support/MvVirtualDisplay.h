#pragma once

// Moving a program that needs the toolkit onto a virtual X server of its own.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Run directly, the program runs itself again under xvfb-run (never on the desktop's
// display) with the same arguments; a program already started so (MV_XVFB_CHILD set, as
// CTest starts the GUI binaries) goes on. The server number search starts at a number of
// its own so that parallel programs rarely meet. Returns when xvfb-run cannot start.
inline void MvEnsureVirtualDisplay(int argc, char** argv)
{
    if (std::getenv("MV_XVFB_CHILD"))
        return;
    setenv("MV_XVFB_CHILD", "1", 1);
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return;
    self[n] = 0;
    std::string server = std::to_string(100 + getpid() % 800);
    std::vector<std::string> args{"xvfb-run", "-a", "-n", server, "-s", "-screen 0 1280x1024x24", self};
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    std::vector<char*> raw;
    for (std::string& a : args)
        raw.push_back(a.data());
    raw.push_back(nullptr);
    execvp("xvfb-run", raw.data());
    std::perror("xvfb-run");
}
