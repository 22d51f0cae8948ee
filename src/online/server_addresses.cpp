/*
 * Splits the configured text into a list of addresses and picks the one to connect to. A followed
 * address takes precedence over the list until moveOn drops it. Whether an address may be followed
 * is decided by comparing its host and scheme with the list's entries.
 */
#include "online/server_addresses.h"

#include <algorithm>
#include <cctype>

namespace parvanta {
namespace {

bool isSecure(const std::string& address) { return address.rfind("wss://", 0) == 0; }

std::size_t schemeLength(const std::string& address) {
    if (isSecure(address)) return 6;
    if (address.rfind("ws://", 0) == 0) return 5;
    return 0;
}

}  // namespace

ServerAddresses::ServerAddresses(const std::string& list) {
    std::string one;
    const auto take = [&] {
        // Skips the empty pieces between neighbouring separators, so "a, b" gives two addresses,
        // not three.
        if (!one.empty()) list_.push_back(one);
        one.clear();
    };
    for (const char c : list) {
        if (c == ',' || std::isspace(static_cast<unsigned char>(c))) take();
        else one += c;
    }
    // The last address has no separator after it to store it.
    take();
}

const std::string& ServerAddresses::current() const {
    // Static because a reference is returned: a local string would be gone by then.
    static const std::string none;
    if (!followed_.empty()) return followed_;
    return list_.empty() ? none : list_[index_];
}

bool ServerAddresses::moveOn() {
    // Dropped even when the list has a single address, so false still means that current() is back
    // on the list.
    followed_.clear();
    if (list_.size() < 2) return false;
    index_ = (index_ + 1) % list_.size();
    return true;
}

std::string ServerAddresses::hostOf(const std::string& address) {
    const std::size_t start = schemeLength(address);
    if (start == 0) return "";
    const std::size_t end = std::min(address.find_first_of("/?#", start), address.size());
    std::string authority = address.substr(start, end - start);
    if (authority.find('@') != std::string::npos) return "";
    std::string host;
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string::npos) return "";
        // An IPv6 host has colons of its own, so it is cut after the bracket: "[::1]:8080" gives
        // "[::1]".
        host = authority.substr(0, close + 1);
    } else {
        host = authority.substr(0, authority.find(':'));
    }
    std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return std::tolower(c); });
    return host;
}

bool ServerAddresses::trusts(const std::string& address) const {
    const std::string host = hostOf(address);
    if (host.empty()) return false;
    return std::any_of(list_.begin(), list_.end(), [&](const std::string& known) {
        return hostOf(known) == host && (isSecure(address) || !isSecure(known));
    });
}

}  // namespace parvanta
