// Every load client holds a socket: a process needs a descriptor for each
// of its clients and a few of its own, so the soft limit is raised to the
// hard one before the load processes are forked (they inherit it).
#pragma once

#include <sys/resource.h>

#include <string>

namespace parvanta::load {

// Empty when every process can hold `perProcess` descriptors, else why not.
inline std::string raiseDescriptorLimit(long perProcess) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return "cannot read the descriptor limit";
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
        ::getrlimit(RLIMIT_NOFILE, &limit);
    }
    if (limit.rlim_cur != RLIM_INFINITY && static_cast<long>(limit.rlim_cur) < perProcess)
        return "each load process needs " + std::to_string(perProcess) + " descriptors but ulimit -n allows " +
               std::to_string(static_cast<long>(limit.rlim_cur)) + " (hard limit " +
               std::to_string(static_cast<long>(limit.rlim_max)) + "): raise it or use more --procs";
    return "";
}

}  // namespace parvanta::load
