#include "identity_registry.h"

#include <random>
#include <stdexcept>

#include "log.h"

namespace parvanta::server {

namespace {

// 16 bytes from the system's entropy, as 32 hex digits.
std::string freshSalt() {
    std::random_device entropy;
    Digest256 bytes{};
    for (std::size_t i = 0; i < 16; i += 4) {
        const std::uint32_t word = entropy();
        for (int j = 0; j < 4; ++j) bytes[i + j] = static_cast<std::uint8_t>(word >> (8 * j));
    }
    return hexOf(bytes).substr(0, 32);
}

}  // namespace

const char* verdictName(IdentityRegistry::Verdict verdict) {
    switch (verdict) {
    case IdentityRegistry::Verdict::Unbound: return "unbound";
    case IdentityRegistry::Verdict::Bound: return "bound";
    case IdentityRegistry::Verdict::Proven: return "proven";
    case IdentityRegistry::Verdict::Unbindable: return "unbindable";
    case IdentityRegistry::Verdict::Refused: return "refused";
    }
    return "refused";
}

IdentityRegistry::IdentityRegistry(std::size_t maxIdentities, std::filesystem::path file)
    : maxIdentities_(maxIdentities), file_(std::move(file)) {
    if (file_.empty()) return;
    const bool existed = std::filesystem::exists(file_);
    bool cutOff = false;
    std::vector<IdentityBinding> bindings = readIdentityFile(file_, &cutOff);
    for (const IdentityBinding& b : bindings) entries_[b.userId] = Entry{b.salt, b.hash};
    LogLine(LogLevel::Info, "identities_loaded").kv("file", file_.string()).kv("bound", entries_.size());
    if (entries_.size() > maxIdentities_)
        LogLine(LogLevel::Warn, "identities_over_limit").kv("bound", entries_.size()).kv("max", maxIdentities_);
    // Written at once, so a folder the server cannot write to stops it now
    // rather than at the first binding; a line a crash cut off goes (its
    // client binds again at its next hello).
    if (!existed || cutOff) {
        if (cutOff) LogLine(LogLevel::Warn, "identity_line_cut_off").kv("file", file_.string());
        std::string error;
        if (!writeIdentityFile(file_, bindings, error)) throw std::runtime_error("identity file: " + error);
    }
}

IdentityRegistry::Verdict IdentityRegistry::admit(const std::string& userId, const std::string& secret) {
    if (userId.empty()) return Verdict::Unbound;
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = entries_.find(userId);
    if (it != entries_.end()) {
        if (secret.empty()) return Verdict::Refused;
        return equalInConstantTime(hmacSha256(it->second.salt, secret), it->second.hash) ? Verdict::Proven
                                                                                          : Verdict::Refused;
    }
    if (secret.empty()) return Verdict::Unbound;
    if (entries_.size() >= maxIdentities_) {
        LogLine(LogLevel::Warn, "identity_not_bound").kv("user", userId).kv("why", "registry full").kv("max", maxIdentities_);
        return Verdict::Unbindable;
    }
    Entry entry{freshSalt(), {}};
    entry.hash = hmacSha256(entry.salt, secret);
    const auto bound = entries_.emplace(userId, std::move(entry)).first;
    persist(bound->first, bound->second);
    return Verdict::Bound;
}

std::size_t IdentityRegistry::size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_.size();
}

// A binding that cannot be written stays in memory: its client sends the
// same secret after a restart and binds again.
void IdentityRegistry::persist(const std::string& userId, const Entry& entry) {
    if (file_.empty()) return;
    std::string error;
    if (!appendIdentityBinding(file_, IdentityBinding{userId, entry.salt, entry.hash}, error))
        LogLine(LogLevel::Error, "identity_file_not_written").kv("error", error);
}

}  // namespace parvanta::server
