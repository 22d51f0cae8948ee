// Puts the network on a device: a NetworkRealtimeClient over a BeastTransport
// on the given network thread as its RealtimeClient, and a reachability that
// says the network is there. Call it before installApp, which fills in only
// what is missing (a device without it plays offline).
#pragma once

#include <string>

#include "network_thread.h"
#include "online/network_realtime_client.h"
#include "platform/device.h"

namespace parvanta {

// `url` is the realtime server's address, e.g. "ws://127.0.0.1:8080/ws".
// `thread` must outlive the device's use of the network (the simulator keeps
// one for all its devices).
void installNetworkClient(Device& device, NetworkThread& thread, const std::string& url);

// The device's network client, or null when it has none (or is offline-only).
NetworkRealtimeClient* networkClientOf(Device& device);

}  // namespace parvanta
