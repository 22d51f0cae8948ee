/*
 * Renders the server's counters as Prometheus text. The name functions turn enum values into label
 * values, and render() walks the counters in a fixed order, appending to one string. Single values
 * go through metric(), while families with a label write their header once and then a sample per
 * enum value, using that value as the array index. Most figures come from atomics that other
 * threads keep changing, but the descriptor count, the uptime and the strand figures are worked
 * out or passed in at the time of the call.
 */
#include "metrics.h"

#include <cstdio>

#include "descriptors.h"

namespace parvanta::server {

const char* reasonName(RefusedReason reason) {
    // There is no default case, so a compiler with switch warnings on points out an enumerator
    // added without a name. Count is only the array size; it and any value outside the enum fall
    // through to "other".
    switch (reason) {
    case RefusedReason::TooLarge: return "too_large";
    case RefusedReason::Malformed: return "malformed";
    case RefusedReason::Flood: return "flood";
    case RefusedReason::NotText: return "not_text";
    case RefusedReason::SlowReader: return "slow_reader";
    case RefusedReason::BeforeHello: return "before_hello";
    case RefusedReason::Refused: return "refused_request";
    case RefusedReason::Count: break;
    }
    return "other";
}

// These are the caps that have an enumerator. The same family has one more label value,
// "descriptors", which render() adds by hand from a separate counter.
const char* capName(RefusedConnection cap) {
    switch (cap) {
    case RefusedConnection::MaxConnections: return "max_connections";
    case RefusedConnection::PerAddress: return "per_address";
    case RefusedConnection::PerPrefix: return "per_prefix";
    case RefusedConnection::Count: break;
    }
    return "other";
}

// The returned text becomes the kind label, close codes included, so changing a string starts a
// new time series and breaks queries that match the old one.
const char* closeName(CloseKind kind) {
    switch (kind) {
    case CloseKind::PolicyError: return "server_policy_1008";
    case CloseKind::GoingAway: return "server_going_away_1001";
    case CloseKind::SlowReader: return "server_slow_reader";
    case CloseKind::ClientNormal: return "client_normal_1000";
    case CloseKind::ClientOther: return "client_other";
    case CloseKind::TooBig: return "too_big_1009";
    case CloseKind::BadFrame: return "bad_frame_1002_1007";
    case CloseKind::Abrupt: return "abrupt";
    case CloseKind::Count: break;
    }
    return "other";
}

const char* upgradeRefusalName(RefusedUpgrade why) {
    switch (why) {
    case RefusedUpgrade::Path: return "path";
    case RefusedUpgrade::Origin: return "origin";
    case RefusedUpgrade::Count: break;
    }
    return "other";
}

namespace {

// Writes three lines: HELP, TYPE and the sample, such as "parvanta_rooms 12". The help text goes
// in unescaped, so it must hold no line break or backslash. The name is repeated in all three
// because the format ties them together by it.
void metric(std::string& out, const char* name, const char* type, const char* help, long long value) {
    out += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n" + name + " " +
           std::to_string(value) + "\n";
}

}  // namespace

std::string Metrics::render(const std::vector<long long>& strandLagMs) const {
    std::string out;
    // Brings signed gauges and unsigned counters to the one type metric() takes. Relaxed loads are
    // enough because each figure stands alone, but the result is no snapshot: connections_total
    // may already include a connection that the connections gauge, read just before, does not.
    const auto load = [](const auto& counter) { return static_cast<long long>(counter.load(std::memory_order_relaxed)); };
    metric(out, "parvanta_connections", "gauge", "Open WebSocket connections.", load(connectionsOpen));
    metric(out, "parvanta_connections_total", "counter", "WebSocket connections accepted.", load(connectionsTotal));
    metric(out, "parvanta_connections_kicked_total", "counter", "Connections closed for abuse or slowness.",
           load(connectionsKicked));
    metric(out, "parvanta_connection_moves_total", "counter", "Connections moved to the worker of their room.",
           load(connectionMoves));
    metric(out, "parvanta_rooms", "gauge", "Rooms held.", load(rooms));
    metric(out, "parvanta_members", "gauge", "Room members, active and inactive.", load(members));
    metric(out, "parvanta_frames_in_total", "counter", "Frames received.", load(framesIn));
    metric(out, "parvanta_frames_out_total", "counter", "Frames sent.", load(framesOut));
    metric(out, "parvanta_bytes_in_total", "counter", "Frame bytes received.", load(bytesIn));
    metric(out, "parvanta_bytes_out_total", "counter", "Frame bytes sent.", load(bytesOut));
    metric(out, "parvanta_http_requests_total", "counter", "Plain HTTP requests served.", load(httpRequests));
    // metric() would repeat the header for each label value, and a family may have only one HELP
    // and one TYPE line, so labelled families are written out by hand.
    out += "# HELP parvanta_refused_frames_total Frames refused, by reason.\n"
           "# TYPE parvanta_refused_frames_total counter\n";
    // The index serves both as array slot and as enum value: i = 2 reads refused[2] and is
    // labelled "flood". Reasons with a count of zero are written too, so each series exists from
    // the first scrape.
    for (int i = 0; i < static_cast<int>(RefusedReason::Count); ++i)
        out += std::string("parvanta_refused_frames_total{reason=\"") + reasonName(static_cast<RefusedReason>(i)) +
               "\"} " + std::to_string(load(refused[i])) + "\n";
    out += "# HELP parvanta_connections_refused_total Connections closed at accept, by the cap they met.\n"
           "# TYPE parvanta_connections_refused_total counter\n";
    for (int i = 0; i < static_cast<int>(RefusedConnection::Count); ++i)
        out += std::string("parvanta_connections_refused_total{cap=\"") + capName(static_cast<RefusedConnection>(i)) +
               "\"} " + std::to_string(load(refusedConnections[i])) + "\n";
    // Must stay next to the loop above: it belongs to the same family, whose samples have to form
    // one group under their header.
    out += std::string("parvanta_connections_refused_total{cap=\"descriptors\"} ") +
           std::to_string(load(refusedForDescriptors)) + "\n";
    out += "# HELP parvanta_upgrades_refused_total WebSocket upgrades refused, by reason.\n"
           "# TYPE parvanta_upgrades_refused_total counter\n";
    for (int i = 0; i < static_cast<int>(RefusedUpgrade::Count); ++i)
        out += std::string("parvanta_upgrades_refused_total{reason=\"") +
               upgradeRefusalName(static_cast<RefusedUpgrade>(i)) + "\"} " + std::to_string(load(refusedUpgrades[i])) +
               "\n";
    out += "# HELP parvanta_hellos_total Hellos answered, by what the identity registry said of the user id.\n"
           "# TYPE parvanta_hellos_total counter\n";
    // Verdict comes from the identity registry, and so does verdictName(); a verdict added there
    // gets its slot and its line here through Count.
    for (int i = 0; i < static_cast<int>(IdentityRegistry::Verdict::Count); ++i)
        out += std::string("parvanta_hellos_total{identity=\"") +
               verdictName(static_cast<IdentityRegistry::Verdict>(i)) + "\"} " + std::to_string(load(hellos[i])) + "\n";
    metric(out, "parvanta_user_ids_refused_total", "counter",
           "Hellos refused for a user id outside the alphabet, too long, or a guest's.", load(userIdsRefused));
    metric(out, "parvanta_join_misses_total", "counter",
           "Joins by name (join, rejoin, joinOrCreate, create with a name) that found no room or seat by that name.",
           load(joinMisses));
    metric(out, "parvanta_join_waits_total", "counter",
           "Joins by name refused because their network made too many that found nothing.", load(joinWaits));
    metric(out, "parvanta_tcp_connections", "gauge", "Open TCP connections, HTTP and WebSocket.",
           load(tcpConnectionsOpen));
    metric(out, "parvanta_hello_timeouts_total", "counter", "WebSocket connections closed for saying no hello in time.",
           load(helloTimeouts));
    // Asked for at each scrape instead of being kept as a counter, unlike the limit that follows,
    // which is read from a stored value.
    metric(out, "parvanta_open_descriptors", "gauge", "File descriptors the process holds.", descriptorsInUse());
    metric(out, "parvanta_descriptor_limit", "gauge", "The soft descriptor limit, as raised at start.",
           load(descriptorLimit));
    metric(out, "parvanta_connections_evicted_total", "counter",
           "Connections closed before finishing their HTTP request, to free a descriptor.", load(evictedForDescriptors));
    metric(out, "parvanta_read_buffer_bytes", "gauge", "Bytes the WebSocket connections' read buffers hold.",
           load(readBufferBytes));
    out += "# HELP parvanta_closes_total WebSocket connections ended, by who closed them and how.\n"
           "# TYPE parvanta_closes_total counter\n";
    // One line per way of ending, eight in all, from PolicyError at index 0 to Abrupt at 7.
    for (int i = 0; i < static_cast<int>(CloseKind::Count); ++i)
        out += std::string("parvanta_closes_total{kind=\"") + closeName(static_cast<CloseKind>(i)) + "\"} " +
               std::to_string(load(closes[i])) + "\n";
    out += "# HELP parvanta_room_strand_lag_seconds How far each room strand is behind its sweep.\n"
           "# TYPE parvanta_room_strand_lag_seconds gauge\n";
    // The position in the vector becomes the strand label, so the caller must keep the strands in
    // the same order from one scrape to the next. An empty vector leaves the header with no
    // samples.
    for (std::size_t i = 0; i < strandLagMs.size(); ++i) {
        char seconds[32];
        // Prometheus expects seconds, so a lag of 1500 ms is written as 1.500. Three decimals keep
        // the full millisecond precision, and 32 characters hold even the largest long long
        // divided by 1000.
        std::snprintf(seconds, sizeof seconds, "%.3f", static_cast<double>(strandLagMs[i]) / 1000.0);
        out += "parvanta_room_strand_lag_seconds{strand=\"" + std::to_string(i) + "\"} " + seconds + "\n";
    }
    metric(out, "parvanta_room_strands", "gauge", "Strands the rooms are spread over.",
           static_cast<long long>(strandLagMs.size()));
    // The steady clock keeps the uptime right when the system time is set forward or back.
    const double uptime =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // The cast drops the fraction: 59.9 seconds is shown as 59.
    metric(out, "parvanta_uptime_seconds", "gauge", "Seconds since the server started.", static_cast<long long>(uptime));
    return out;
}

}  // namespace parvanta::server
