/*
 * Gives a parent process a stream of promises to check: a step's number goes out only after its
 * save succeeded, so a kill between the two leaves the disk one step ahead.
 */
#include "save_loop.h"

#include <cstdlib>
#include <unistd.h>

#include "crash_record.h"

namespace parvanta::crashcheck {

void runSaveLoop(const std::string& folder, int ackFd) {
    Device device(folderDevice(folder));
    Device::Scope scope(device);
    MyPlayerData data;
    for (long long step = startRecord(data) + 1;; ++step) {
        if (!data.updateUserData(stepChanges(step))) std::_Exit(3);  // a save failed on a healthy disk
        const std::string line = std::to_string(step) + "\n";
        if (::write(ackFd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) std::_Exit(4);
        device.log().clear();
    }
}

}  // namespace parvanta::crashcheck
