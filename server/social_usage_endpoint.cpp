/*
 * Serves the usage counts as JSON to an operator who presents the right bearer token. The
 * constructor reads the token file and keeps only the token's hash. A target that handles accepts
 * goes to answer, which checks the token, parses the query and then asks the store for either the
 * list of days or one day's counts. Refusals are answered at once on the caller's thread, the
 * store's results later on the store thread.
 */
#include "social_usage_endpoint.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "log.h"
#include "social_usage_rules.h"
#include "wire/json.h"

namespace parvanta::server {

namespace {

constexpr std::string_view kPath = "/usage";
constexpr std::string_view kBearer = "Bearer ";
constexpr std::size_t kShortestToken = 16;

// Lets a token file end in a newline: "abc\n" gives "abc". A file of nothing but blanks gives an
// empty string, which the length check then refuses.
std::string trimmed(std::string text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

}  // namespace

UsageEndpoint::UsageEndpoint(const ServerOptions& options) : enabled_(options.usageEndpoint) {
    // When disabled, no file is read and no hash is set; authorizes checks enabled_ before it
    // compares.
    if (!enabled_) return;
    if (options.operatorTokenFile.empty())
        throw std::runtime_error("--usage-endpoint needs --operator-token-file: the counts are not for everyone");
    std::ifstream in(options.operatorTokenFile, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read the operator token file " + options.operatorTokenFile);
    std::stringstream text;
    text << in.rdbuf();
    const std::string token = trimmed(text.str());
    // Measured after trimming, so blanks around the token do not count: 15 bytes are refused, 16
    // pass.
    if (token.size() < kShortestToken)
        throw std::runtime_error("the operator token in " + options.operatorTokenFile + " is shorter than " +
                                 std::to_string(kShortestToken) + " characters");
    tokenHash_ = sha256(token);
}

bool UsageEndpoint::handles(std::string_view target) {
    // Accepts "/usage" and "/usage?day=...", but not "/usages" or "/usage/x". The size check must
    // stay ahead of the index.
    return target == kPath || (target.starts_with(kPath) && target.size() > kPath.size() && target[kPath.size()] == '?');
}

// Both sides are hashed first, so the comparison takes as long whatever the
// length or the first differing byte of what was sent.
bool UsageEndpoint::authorizes(std::string_view authorization) const {
    if (!enabled_ || !authorization.starts_with(kBearer)) return false;
    // What follows the prefix is hashed as sent, without trimming, so a second space after
    // "Bearer" already makes it another token.
    return equalInConstantTime(sha256(authorization.substr(kBearer.size())), tokenHash_);
}

// Expects a target that handles has accepted, since substr throws when the target is shorter than
// the path. A Query without a day asks for the list of days; nullopt means the query is malformed.
std::optional<UsageEndpoint::Query> UsageEndpoint::queryOf(std::string_view target) {
    if (target == kPath) return Query{};
    // Skips the path and its "?": "/usage?day=2024-05-01" leaves "day=2024-05-01", and a bare
    // "/usage?" leaves nothing and is refused below.
    const std::string_view query = target.substr(kPath.size() + 1);
    constexpr std::string_view kDay = "day=";
    if (!query.starts_with(kDay)) return std::nullopt;
    const std::string_view day = query.substr(kDay.size());
    if (!usageDayOf(day)) return std::nullopt;
    return Query{std::string(day)};
}

std::string UsageEndpoint::daysJson(const std::vector<std::string>& days) {
    json::Array list;
    for (const std::string& day : days) list.emplace_back(day);
    return json::write(json::Object{{"days", std::move(list)}}) + "\n";
}

std::string UsageEndpoint::countsJson(const std::string& day,
                                      const std::vector<std::pair<std::string, std::int64_t>>& counts) {
    json::Object byName;
    for (const auto& [name, count] : counts) byName.push_back({name, json::Value(count)});
    return json::write(json::Object{{"day", day}, {"counts", std::move(byName)}}) + "\n";
}

void UsageEndpoint::answer(SocialStore& store, std::string_view target, std::string_view authorization,
                           const std::string& remote, std::function<void(Reply)> answer) const {
    // Checked before the query, so a caller without the token causes no store read and does not
    // learn whether the query was valid.
    if (!authorizes(authorization)) {
        LogLine(LogLevel::Warn, "usage_endpoint_refused").kv("remote", remote).kv("why", "no operator token, or another");
        return answer(Reply{401, "text/plain", "this endpoint needs the operator token\n"});
    }
    const std::optional<Query> query = queryOf(target);
    if (!query) return answer(Reply{400, "text/plain", "ask /usage or /usage?day=YYYY-MM-DD\n"});
    // Takes over answer, so the direct refusals above must come first. Nullopt becomes a 503.
    auto reply = [answer = std::move(answer)](std::optional<std::string> json) {
        if (!json) return answer(Reply{503, "text/plain", "the usage counts cannot be read now\n"});
        answer(Reply{200, "application/json", std::move(*json)});
    };
    if (!query->day)
        return store.usageDays([reply](std::optional<std::vector<std::string>> days) {
            reply(days ? std::optional(daysJson(*days)) : std::nullopt);
        });
    // The day is copied into the callback because query is gone by the time the store thread runs
    // it. A valid day without counts still gets a 200, with an empty counts object.
    store.usageOn(*query->day, [reply, day = *query->day](auto counts) {
        reply(counts ? std::optional(countsJson(day, *counts)) : std::nullopt);
    });
}

}  // namespace parvanta::server
