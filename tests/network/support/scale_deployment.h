// Several parvanta-server processes of one deployment for a test, and
// headless game devices that each know the whole list of their addresses
// (tools/sim/online_devices.h), on one shared clock. The processes are
// started with `extraArgs(index)`; a test of the shared directory gives them
// the Redis flags, a test of a lost process needs none.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/device_network.h"
#include "network/support/server_process.h"
#include "online_devices.h"

namespace parvanta::testing {

class ScaleDeployment {
public:
    using Flags = std::function<std::vector<std::string>(int index)>;

    ScaleDeployment(int processes, double speed, const Flags& extraArgs = {}) : devices_(speed) {
        for (int i = 0; i < processes; ++i)
            servers_.push_back(std::make_unique<ServerProcess>(extraArgs ? extraArgs(i) : std::vector<std::string>{}));
    }

    ServerProcess& server(int index) { return *servers_[static_cast<std::size_t>(index)]; }
    sim::OnlineDevices& devices() { return devices_; }

    // Every process's address, starting at process `first`.
    std::string addressesFrom(int first) const {
        std::string list;
        for (std::size_t i = 0; i < servers_.size(); ++i)
            list += (list.empty() ? "" : ",") + servers_[(static_cast<std::size_t>(first) + i) % servers_.size()]->url();
        return list;
    }

    // A device whose first connection goes to process `first`.
    sim::OnlineMember& addDevice(const std::string& name, int first, std::uint64_t seed) {
        const std::string addresses = addressesFrom(first);
        return devices_.add(seed, [this, addresses](Device& device) { installNetworkClient(device, network_, addresses); },
                            name);
    }

    bool allInMenu(double seconds) {
        return devices_.runUntil(
            [this] {
                for (std::size_t i = 0; i < devices_.size(); ++i)
                    if (!devices_[i].inMenu()) return false;
                return true;
            },
            seconds);
    }

    template <class Call>
    static auto on(sim::OnlineMember& member, Call call) {
        Device::Scope scope(member.device());
        return call();
    }

private:
    // In this order so that the devices go first, then the network thread
    // their transports use, then the servers.
    std::vector<std::unique_ptr<ServerProcess>> servers_;
    NetworkThread network_;
    sim::OnlineDevices devices_;
};

}  // namespace parvanta::testing
