// Which WebSocket upgrades the server takes: on the one realtime path
// (wire::kRealtimePath), from a native client (which sends no Origin), from
// the page this server serves itself (an Origin naming the request's Host),
// or from an origin the operator allowed with --allowed-origin. A browser
// sends the Origin of the page that opens the socket, so this keeps another
// site's page from playing through a visitor's browser.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "metrics.h"

namespace parvanta::server {

struct UpgradeRequest {
    std::string_view target;  // path and query, as in the request line
    std::optional<std::string_view> origin;  // absent: no Origin header
    std::string_view host;                   // the Host header, empty when missing
};

// Nothing when the upgrade is taken, else why not. `allowedOrigins` holds
// origins as normalizeOrigin gives them.
std::optional<RefusedUpgrade> checkUpgrade(const UpgradeRequest& request, const std::vector<std::string>& allowedOrigins);

// "scheme://host[:port]" in lower case, with a default port (80 for http,
// 443 for https) and one trailing "/" dropped; nothing for text that is not
// an http or https origin.
std::optional<std::string> normalizeOrigin(std::string_view text);

}  // namespace parvanta::server
