/*
 * Physical memory from sysconf, lowered by any smaller cgroup limit, and a division that turns a
 * byte count into a room count, with 0 standing for unknown memory in both.
 */
#include "room_table_size.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>

namespace parvanta::server {

std::size_t roomTableSizeFor(std::uint64_t memoryBytes) {
    if (memoryBytes == 0) return kFewestRooms * 10;  // unknown: the size this server always had
    // 1 GiB gives 2048 rooms; 256 MiB gives 512, which the clamp raises to 1000.
    const std::uint64_t rooms = memoryBytes / 4 / kRoomCostBytes;
    return static_cast<std::size_t>(std::clamp<std::uint64_t>(rooms, kFewestRooms, kMostRooms));
}

std::uint64_t usableMemoryBytes() {
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    std::uint64_t memory = pages > 0 && pageSize > 0 ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize) : 0;
    // cgroup v2 says "max" when unlimited; v1 a huge number.
    for (const char* path : {"/sys/fs/cgroup/memory.max", "/sys/fs/cgroup/memory/memory.limit_in_bytes"}) {
        std::ifstream limit(path);
        std::string text;
        if (!(limit >> text) || text == "max") continue;
        try {
            // Text that is no number, or too large for the type, throws, and the bound found so
            // far stays.
            const std::uint64_t bound = std::stoull(text);
            if (bound > 0 && (memory == 0 || bound < memory)) memory = bound;
        } catch (const std::exception&) {
        }
    }
    return memory;
}

}  // namespace parvanta::server
