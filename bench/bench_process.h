// What the benchmarks that spawn themselves share: pinning the process to
// cores of its own, the path of its own program, and drawing from a pack.
#pragma once

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <string>

#include "render/pictures.h"
#include "runtime/files.h"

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

// Draws from the picture pack of folder for an output of width x height;
// false, with why on standard error after who, when there is none.
inline bool usePackOf(const std::string& folder, int width, int height, const char* who) {
    std::string why;
    auto pack = render::openPackFor(rt::diskFiles(), folder, width, height, &why);
    if (!pack) {
        std::cerr << who << ": " << why << "\n";
        return false;
    }
    render::usePicturePack(std::move(pack));
    return true;
}

}  // namespace bench
