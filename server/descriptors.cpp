/*
 * Reads and raises the process's descriptor limit, counts what is open, and works out how many
 * connections may be held. The count taken at rest goes into DescriptorBudget, which subtracts it
 * and the spare from the soft limit at each call.
 */
#include "descriptors.h"

#include <dirent.h>
#include <sys/resource.h>

#include <fstream>

namespace parvanta::server {

namespace {

// RLIM_INFINITY cannot be set as a soft limit for descriptors: the kernel
// refuses more than nr_open.
rlim_t kernelCap() {
    std::ifstream in("/proc/sys/fs/nr_open");
    unsigned long long cap = 0;
    if (in >> cap && cap > 0) return static_cast<rlim_t>(cap);
    // Used when the file cannot be read or does not hold a positive number.
    return 1024 * 1024;
}

}  // namespace

DescriptorLimit raiseDescriptorLimit() {
    DescriptorLimit result;
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return result;
    result.before = static_cast<std::size_t>(limit.rlim_cur);
    rlimit wanted = limit;
    wanted.rlim_cur = limit.rlim_max == RLIM_INFINITY ? kernelCap() : limit.rlim_max;
    if (wanted.rlim_cur > limit.rlim_cur) setrlimit(RLIMIT_NOFILE, &wanted);
    // Read back rather than assumed: if the raise was refused, soft still shows the limit in
    // force.
    getrlimit(RLIMIT_NOFILE, &limit);
    result.soft = static_cast<std::size_t>(limit.rlim_cur);
    result.hard = static_cast<std::size_t>(limit.rlim_max);
    return result;
}

long long descriptorsInUse() {
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) return -1;
    long long count = 0;
    while (const dirent* entry = readdir(dir))
        if (entry->d_name[0] != '.') ++count;
    closedir(dir);
    // With descriptors 0, 1 and 2 open, the loop counts 4 and this returns 3.
    return count - 1;  // the directory's own
}

std::size_t DescriptorBudget::usable() const {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return static_cast<std::size_t>(-1);
    const std::size_t soft = static_cast<std::size_t>(limit.rlim_cur);
    const std::size_t kept = atRest_ + kSpareDescriptors;
    // The comparison keeps the unsigned subtraction from wrapping. With a soft limit of 1024 and
    // 20 at rest, 28 are kept and 996 remain.
    return soft > kept ? soft - kept : 0;
}

}  // namespace parvanta::server
