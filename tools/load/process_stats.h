// What /proc tells of another process on this machine: its resident memory
// and the CPU time it has used, read before and after a run.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>

namespace parvanta::load {

// VmRSS of /proc/<pid>/status in kB, -1 when it cannot be read.
inline long processRssKb(long pid) {
    if (pid <= 0) return -1;
    std::FILE* file = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    if (!file) return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, file))
        if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1) break;
    std::fclose(file);
    return kb;
}

// User plus system CPU seconds of every thread of the process, -1 when
// /proc/<pid>/stat cannot be read. Fields 14 and 15 follow the command
// name, which is in parentheses and may itself hold spaces.
inline double processCpuSeconds(long pid) {
    if (pid <= 0) return -1;
    std::FILE* file = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (!file) return -1;
    char text[1024];
    const std::size_t length = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    text[length] = '\0';
    const std::string stat(text);
    const auto close = stat.rfind(')');
    unsigned long long user = 0, system = 0;
    if (close == std::string::npos ||
        std::sscanf(stat.c_str() + close + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &user,
                    &system) != 2)
        return -1;
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace parvanta::load
