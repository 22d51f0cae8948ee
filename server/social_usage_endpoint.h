// The operator's view of the usage counts: GET /usage (the days known) and
// GET /usage?day=YYYY-MM-DD (that day's counts by name), as JSON. Off unless
// --usage-endpoint is given (the path is then an ordinary 404), and even
// then answered only to a request that brings the operator's token
// (Authorization: Bearer <token>, from --operator-token-file), compared in
// constant time.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "options.h"
#include "sha256.h"
#include "social_store.h"

namespace parvanta::server {

class UsageEndpoint {
public:
    // Throws std::runtime_error when the endpoint is on without a usable
    // token file (missing, unreadable, or a token shorter than 16 bytes).
    explicit UsageEndpoint(const ServerOptions& options);

    bool enabled() const { return enabled_; }
    // `target` is this endpoint's path, with or without a query.
    static bool handles(std::string_view target);
    // The value of the request's Authorization header.
    bool authorizes(std::string_view authorization) const;

    struct Query {
        std::optional<std::string> day;  // nothing: list the days
    };
    // Nothing for a query this endpoint does not take (an unknown key, a day
    // that is no date).
    static std::optional<Query> queryOf(std::string_view target);

    static std::string daysJson(const std::vector<std::string>& days);
    static std::string countsJson(const std::string& day, const std::vector<std::pair<std::string, std::int64_t>>& counts);

    struct Reply {
        unsigned status = 200;
        std::string contentType;
        std::string body;
    };
    // The answer to GET `target` with `authorization` (from `remote`):
    // refusals at once, the counts from the store thread, where `answer`
    // is then called.
    void answer(SocialStore& store, std::string_view target, std::string_view authorization, const std::string& remote,
                std::function<void(Reply)> answer) const;

private:
    bool enabled_ = false;
    Digest256 tokenHash_{};
};

}  // namespace parvanta::server
