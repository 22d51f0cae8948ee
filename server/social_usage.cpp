// Usage events of SocialService: counts per (day, name), acknowledged once
// the store holds them, so a device forgets only what is kept.
#include "social_service.h"

#include "log.h"
#include "social_usage_rules.h"

namespace parvanta::server {

void SocialService::onUsage(const SocialCaller& c, const std::string& op, const wire::ReportUsage& m,
                            Clock::time_point now) {
    if (!usageByConnection_.take(c.id, now))
        return fail(c, op, wire::kRateLimited, "too many usage batches; wait a minute");
    if (const auto problem = usageBatchProblem(m, utcToday())) {
        LogLine(LogLevel::Warn, "usage_refused")
            .kv("peer", c.id)
            .kv("user", c.userId)
            .kv("batch", m.batch)
            .kv("why", *problem);
        return fail(c, op, wire::kOperationInvalid, "batch refused: " + *problem);
    }
    // Answered from the store thread: the connection's Peer takes frames from any thread.
    store_.addUsage(m.events, [peer = c.peer, batch = m.batch, op](bool committed) {
        if (committed) return peer->deliver(OutboundFrame::of(wire::UsageStored{batch}));
        peer->deliver(OutboundFrame::of(
            wire::SocialFailed{op, wire::kSocialUnavailable, "the usage counts could not be stored; send them again later"}));
    });
}

}  // namespace parvanta::server
