// Whether the device has any network route (mobile data or a local network),
// as the device itself reports it; no request is sent. A device with a local
// network but no route to the game's servers still counts as reachable: the
// login then tries to go online and the menu waits for the service.
#pragma once

namespace parvanta {

class Reachability {
public:
    virtual ~Reachability() = default;
    virtual bool isReachable() = 0;
};

// A fixed answer, for headless devices (unreachable unless told otherwise)
// and for a native build whose network state is a setting.
class HeadlessReachability final : public Reachability {
public:
    explicit HeadlessReachability(bool reachable = false) : reachable_(reachable) {}
    bool isReachable() override { return reachable_; }
    void setReachable(bool reachable) { reachable_ = reachable; }

private:
    bool reachable_;
};

// The current device's answer; a device without a Reachability installed has
// no network.
bool deviceIsReachable();

}  // namespace parvanta
