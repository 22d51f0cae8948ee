// The addresses of the realtime service as this device knows them: one
// server, or every process of a deployment (given as one text, the
// addresses apart by commas or spaces). The device connects to one at a
// time; when that one is lost, the next connection goes to the next address,
// so a process that stopped costs its players a reconnection and no more.
//
// A process may answer a join with the address of the process that holds
// the room. The hello that follows carries the identity secret, so such an
// address is followed only when it is on a host of the list: a deployment's
// processes run on its own machines, while a hostile or mistaken answer
// could name any. A wss:// address is never traded for a ws:// one, which
// would send the secret in the clear.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace parvanta {

class ServerAddresses {
public:
    explicit ServerAddresses(const std::string& list);

    // Where the next connection goes: the followed address, else the list's
    // current one ("" when the list is empty).
    const std::string& current() const;
    const std::vector<std::string>& list() const { return list_; }
    // The connection to current() was lost: the next one tries the next
    // address of the list. False when there is no other to try.
    bool moveOn();
    // Whether `address` belongs to this deployment (see above).
    bool trusts(const std::string& address) const;
    // The next connection goes to `address` (trusted by the caller).
    void follow(const std::string& address) { followed_ = address; }

    // The host of a ws:// or wss:// address, lower case, without port;
    // "" when it is not such an address or names a user ("ws://a@b").
    static std::string hostOf(const std::string& address);

private:
    std::vector<std::string> list_;
    std::size_t index_ = 0;
    std::string followed_;
};

}  // namespace parvanta
