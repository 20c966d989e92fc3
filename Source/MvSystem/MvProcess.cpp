#include "MvSystem/MvProcess.h"

#include <atomic>
#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "MvCore/MvError.h"
#include "MvCore/MvLog.h"

extern char** environ;

namespace {

std::atomic<MvProcessLauncher> gLauncher{nullptr};

using Arguments = std::vector<std::string>;

// A copy of the environment taken on the caller's thread: the reaping thread starts the
// fallback later, when another thread may be changing environ (setenv is not thread-safe).
Arguments CopyEnvironment()
{
    Arguments texts;
    for (char** entry = environ; entry && *entry; ++entry)
        texts.emplace_back(*entry);
    return texts;
}

std::vector<char*> Pointers(Arguments& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

Arguments Copy(const MvArray<MvString>& arguments)
{
    Arguments texts;
    for (int i = 0; i < arguments.GetSize(); ++i)
        texts.emplace_back(arguments[i].c_str());
    return texts;
}

// The child starts with default signal handling, no blocked signal, its own process
// group (a terminal's Ctrl+C on this program does not reach it), the standard streams
// of this process and no other descriptor, whether or not it was opened close-on-exec.
int Spawn(Arguments arguments, Arguments environment, const std::string& folder, pid_t* pid)
{
    const std::vector<char*> argv = Pointers(arguments);
    const std::vector<char*> envp = Pointers(environment);
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_init(&actions);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigfillset(&defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    const int result = posix_spawnp(pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return result;
}

// 0 or the errno of the start, written to the log.
int StartLogged(Arguments arguments, const Arguments& environment, const std::string& folder, pid_t* pid)
{
    const int result = Spawn(std::move(arguments), environment, folder, pid);
    if (result == 0)
        LogPrintf(0, "Process started: %u", unsigned(*pid));
    else
        LogPrintf(0, "Process failed to start: %u", unsigned(result));
    return result;
}

bool EndedWell(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int SpawnDetached(const MvArray<MvString>& arguments, const MvArray<MvString>& fallback, const MvString& folder)
{
    const std::string where = folder.c_str();
    Arguments second = Copy(fallback);
    Arguments environment = CopyEnvironment();
    pid_t pid = -1;
    int result = StartLogged(Copy(arguments), environment, where, &pid);
    if (result != 0 && !second.empty()) {
        result = StartLogged(second, environment, where, &pid);
        second.clear();
    }
    if (result == 0) {
        // Reaps the child; when it fails and the fallback is still due, starts and reaps that.
        std::thread([pid, where, second = std::move(second), environment = std::move(environment)] {
            if (EndedWell(pid) || second.empty())
                return;
            pid_t next = -1;
            if (Spawn(second, environment, where, &next) == 0)
                EndedWell(next);
        }).detach();
    }
    return result;
}

void SetProcessLauncher(MvProcessLauncher launcher)
{
    gLauncher.store(launcher);
}

int32_t RunProcess(const MvArray<MvString>& arguments, const MvString& folder, const MvArray<MvString>& fallback)
{
    if (arguments.IsEmpty())
        MV_RAISE(ArgErr, "RunProcess: no program");
    const MvProcessLauncher launcher = gLauncher.load();
    const int result = launcher ? launcher(arguments, fallback, folder) : SpawnDetached(arguments, fallback, folder);
    if (result != 0) {
        const MvString& program = fallback.IsEmpty() ? arguments[0] : fallback[0];
        ThrowSystemError(unsigned(result), MvString::Format("posix_spawnp \"%s\"", program.c_str()).c_str());
    }
    return 0;
}
