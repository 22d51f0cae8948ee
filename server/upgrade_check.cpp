#include "upgrade_check.h"

#include <algorithm>
#include <cctype>

#include "wire/realtime_codec.h"

namespace parvanta::server {

namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

bool endsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

std::string_view pathOf(std::string_view target) { return target.substr(0, target.find('?')); }

// True when the origin (normalized) names the host and port the request was
// sent to: the page came from this server. The scheme is not compared: behind
// a proxy that ends TLS the page is https and the request reaches us plain.
bool isSameOrigin(const std::string& origin, std::string_view host) {
    if (host.empty()) return false;
    const std::size_t colon = origin.find("://");
    const std::string scheme = origin.substr(0, colon);
    std::string theirs = lower(host);
    if (scheme == "http" && endsWith(theirs, ":80")) theirs.resize(theirs.size() - 3);
    if (scheme == "https" && endsWith(theirs, ":443")) theirs.resize(theirs.size() - 4);
    return origin.substr(colon + 3) == theirs;
}

}  // namespace

std::optional<std::string> normalizeOrigin(std::string_view text) {
    if (endsWith(text, "/")) text.remove_suffix(1);
    std::string origin = lower(text);
    const std::size_t colon = origin.find("://");
    if (colon == std::string::npos) return std::nullopt;
    const std::string scheme = origin.substr(0, colon);
    std::string authority = origin.substr(colon + 3);
    if (scheme != "http" && scheme != "https") return std::nullopt;
    const bool plainAuthority = std::all_of(authority.begin(), authority.end(), [](unsigned char c) {
        return c > 0x20 && c < 0x7F && c != '/' && c != '?' && c != '#' && c != '@' && c != '\\';
    });
    if (authority.empty() || authority.front() == ':' || !plainAuthority) return std::nullopt;
    if (scheme == "http" && endsWith(authority, ":80")) authority.resize(authority.size() - 3);
    if (scheme == "https" && endsWith(authority, ":443")) authority.resize(authority.size() - 4);
    return scheme + "://" + authority;
}

std::optional<RefusedUpgrade> checkUpgrade(const UpgradeRequest& request, const std::vector<std::string>& allowedOrigins) {
    if (pathOf(request.target) != wire::kRealtimePath) return RefusedUpgrade::Path;
    if (!request.origin) return std::nullopt;
    const std::optional<std::string> origin = normalizeOrigin(*request.origin);
    if (!origin) return RefusedUpgrade::Origin;  // "null" (a sandboxed page, a file) among others
    if (isSameOrigin(*origin, request.host)) return std::nullopt;
    if (std::find(allowedOrigins.begin(), allowedOrigins.end(), *origin) != allowedOrigins.end()) return std::nullopt;
    return RefusedUpgrade::Origin;
}

}  // namespace parvanta::server
