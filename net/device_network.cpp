/*
 * Builds one realtime client whose WebSocket traffic and keep-alive ticks share the given network
 * thread, and hands it back by its concrete type, which gives null when another kind of client is
 * installed.
 */
#include "device_network.h"

#include <memory>

#include "beast_transport.h"
#include "platform/reachability.h"

namespace parvanta {

void installNetworkClient(Device& device, NetworkThread& thread, const std::string& url) {
    auto transport = std::make_shared<BeastTransport>(thread);
    device.install<RealtimeClient>(std::make_shared<NetworkRealtimeClient>(transport, url, thread.makeKeepAliveTimer()));
    device.install<Reachability>(std::make_shared<HeadlessReachability>(true));
}

NetworkRealtimeClient* networkClientOf(Device& device) {
    return dynamic_cast<NetworkRealtimeClient*>(device.find<RealtimeClient>());
}

}  // namespace parvanta
