// Headless devices with the whole game and the native network client, on
// one shared clock at a fixed speed-up (tools/sim/online_devices.h),
// against a real parvanta-server of their own.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "net/device_network.h"
#include "network/support/server_process.h"
#include "online_devices.h"

namespace parvanta::testing {

class NetworkDevices : public ::testing::Test {
protected:
    // `speed`: virtual seconds per real second; the devices' seeds count up
    // from `firstSeed`.
    NetworkDevices(double speed, std::uint64_t firstSeed) : firstSeed_(firstSeed), devices_(speed) {}

    sim::OnlineMember& addDevice(const std::string& name) {
        const std::uint64_t seed = firstSeed_ + devices_.size();
        return devices_.add(seed, [this](Device& device) { installNetworkClient(device, network_, server_.url()); },
                            name);
    }

    // `call` run as `member`'s device.
    template <class Call>
    auto on(sim::OnlineMember& member, Call call) {
        Device::Scope scope(member.device());
        return call();
    }

private:
    std::uint64_t firstSeed_;

protected:
    // Declared in this order so that the devices go first, then the network
    // thread their transports use, then the server.
    ServerProcess server_;
    NetworkThread network_;
    sim::OnlineDevices devices_;
};

}  // namespace parvanta::testing
