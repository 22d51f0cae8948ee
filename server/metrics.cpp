#include "metrics.h"

namespace parvanta::server {

const char* reasonName(RefusedReason reason) {
    switch (reason) {
    case RefusedReason::TooLarge: return "too_large";
    case RefusedReason::Malformed: return "malformed";
    case RefusedReason::Flood: return "flood";
    case RefusedReason::NotText: return "not_text";
    case RefusedReason::SlowReader: return "slow_reader";
    case RefusedReason::Count: break;
    }
    return "other";
}

namespace {

void metric(std::string& out, const char* name, const char* type, const char* help, long long value) {
    out += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n" + name + " " +
           std::to_string(value) + "\n";
}

}  // namespace

std::string Metrics::render() const {
    std::string out;
    const auto load = [](const auto& counter) { return static_cast<long long>(counter.load(std::memory_order_relaxed)); };
    metric(out, "parvanta_connections", "gauge", "Open WebSocket connections.", load(connectionsOpen));
    metric(out, "parvanta_connections_total", "counter", "WebSocket connections accepted.", load(connectionsTotal));
    metric(out, "parvanta_connections_kicked_total", "counter", "Connections closed for abuse or slowness.",
           load(connectionsKicked));
    metric(out, "parvanta_rooms", "gauge", "Rooms held.", load(rooms));
    metric(out, "parvanta_members", "gauge", "Room members, active and inactive.", load(members));
    metric(out, "parvanta_frames_in_total", "counter", "Frames received.", load(framesIn));
    metric(out, "parvanta_frames_out_total", "counter", "Frames sent.", load(framesOut));
    metric(out, "parvanta_bytes_in_total", "counter", "Frame bytes received.", load(bytesIn));
    metric(out, "parvanta_bytes_out_total", "counter", "Frame bytes sent.", load(bytesOut));
    metric(out, "parvanta_http_requests_total", "counter", "Plain HTTP requests served.", load(httpRequests));
    out += "# HELP parvanta_refused_frames_total Frames refused, by reason.\n"
           "# TYPE parvanta_refused_frames_total counter\n";
    for (int i = 0; i < static_cast<int>(RefusedReason::Count); ++i)
        out += std::string("parvanta_refused_frames_total{reason=\"") + reasonName(static_cast<RefusedReason>(i)) +
               "\"} " + std::to_string(load(refused[i])) + "\n";
    const double uptime =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    metric(out, "parvanta_uptime_seconds", "gauge", "Seconds since the server started.", static_cast<long long>(uptime));
    return out;
}

}  // namespace parvanta::server
