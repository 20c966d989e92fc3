// bin/MvTechkonService: the simulated Techkon device service for the TECHKON devices of
// the measuring program. Listens on 127.0.0.1, port 20102 unless --port says otherwise,
// until SIGTERM or SIGINT.
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "MvTechkonService.h"

namespace {

// Set by the signal handler: only a lock-free atomic may be written there.
std::atomic<bool> gStop{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void Stop(int) { gStop.store(true, std::memory_order_relaxed); }

int Usage()
{
    std::fprintf(stderr, "usage: MvTechkonService [--port N]   (N from 1 to 65535, 0: any free port; default 20102)\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    int port = 20102;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        std::string value;
        if (arg == "--port" && i + 1 < argc)
            value = argv[++i];
        else if (arg.rfind("--port=", 0) == 0)
            value = arg.substr(7);
        else
            return Usage();
        char* end = nullptr;
        const long number = std::strtol(value.c_str(), &end, 10);
        if (value.empty() || *end || number < 0 || number > 65535)
            return Usage();
        port = int(number);
    }
    struct sigaction action {};
    action.sa_handler = Stop;  // no SA_RESTART: the wait ends with the signal
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    MvTechkonService service(port);
    if (!service.Listening()) {
        std::fprintf(stderr, "MvTechkonService: cannot listen on 127.0.0.1:%d: %s\n", port, std::strerror(errno));
        return 1;
    }
    // The port on a line of its own, so a caller that asked for any port learns which.
    std::printf("MvTechkonService listening on 127.0.0.1:%d\n", service.Port());
    std::fflush(stdout);
    service.Run(gStop);
    return 0;
}
