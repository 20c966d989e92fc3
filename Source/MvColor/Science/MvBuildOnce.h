#pragma once

#include "MvSystem/MvThreads.h"

// The guard of a process-wide table that is built on first use: a ticket spin lock whose
// release sets the done flag, so later callers take no lock and waiting callers pass as
// soon as the table stands. Put the guard's state in a function-local static next to the
// function-local static it protects:
//
//     static MvBuildOnceFlag flag;  // constant-initialised
//     const MvBuildOnceGuard guard(flag);
//     static const MvMatrix table = BuildTable();
//     return table;
//
// A build that throws leaves the flag clear; the next caller builds again.
struct MvBuildOnceFlag {
    int serving = 1;
    int next = 0;
    bool done = false;
};

class MvBuildOnceGuard {
public:
    explicit MvBuildOnceGuard(MvBuildOnceFlag& flag) :
        mLock(&flag.serving, &flag.next, 0, 0, &flag.done, true)
    {
    }
    MvBuildOnceGuard(const MvBuildOnceGuard&) = delete;
    MvBuildOnceGuard& operator=(const MvBuildOnceGuard&) = delete;

private:
    MvSpinLock mLock;
};
