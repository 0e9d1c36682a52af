// What the benchmarks that spawn themselves share: pinning the process to
// cores of its own, and the path of its own program.
#pragma once

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <string>

namespace bench {

// Pins the process to up to cores cores, from the one it runs on; the
// number taken, or 0 when it could not be pinned.
inline int pinToCores(int cores) {
    cpu_set_t allowed, pin;
    CPU_ZERO(&pin);
    sched_getaffinity(0, sizeof allowed, &allowed);
    // From the one it runs on, round to the first again: started on the
    // last core, it still gets as many as asked for.
    const int first = std::max(0, sched_getcpu());
    int taken = 0;
    for (int i = 0; i < CPU_SETSIZE && taken < cores; ++i) {
        const int cpu = (first + i) % CPU_SETSIZE;
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &pin);
            ++taken;
        }
    }
    return sched_setaffinity(0, sizeof pin, &pin) == 0 ? taken : 0;
}

// This program's file, for spawning it again (argv0 when unknown).
inline std::string selfProgram(const char* argv0) {
    char path[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, std::size_t(n)) : std::string(argv0);
}

}  // namespace bench
