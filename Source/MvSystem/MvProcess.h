#pragma once

// Starting other programs: an argument vector, never a shell, so no text of the caller's
// can become a command.
#include <cstdint>

#include "MvCore/MvDefs.h"
#include "MvCore/MvString.h"
#include "MvData/MvArray.h"

// Starts arguments[0] (looked up in PATH) with the arguments in folder (a system path;
// the current folder when empty); a fallback that is not empty is started the same way
// when the first program fails to start or ends with a status other than 0. 0 when
// started, else the errno of the last start tried.
using MvProcessLauncher = int (*)(
    const MvArray<MvString>& arguments, const MvArray<MvString>& fallback, const MvString& folder);

// The default: posix_spawnp; the child gets a process group of its own, the standard
// streams and no other descriptor of this process, and is reaped when it ends.
MV_EXPORT int SpawnDetached(
    const MvArray<MvString>& arguments, const MvArray<MvString>& fallback, const MvString& folder);
// Null restores SpawnDetached (tests record the argument vectors instead).
MV_EXPORT void SetProcessLauncher(MvProcessLauncher launcher);

// Starts the program through the launcher without waiting for it and logs the start
// (category 0). An empty argument vector is MvErr::ArgErr; a failed start raises
// ThrowSystemError with its errno and the context posix_spawnp "<program>", the program
// being the last one tried. Returns 0.
MV_EXPORT int32_t RunProcess(const MvArray<MvString>& arguments, const MvString& folder,
    const MvArray<MvString>& fallback = MvArray<MvString>());
