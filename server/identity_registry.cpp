#include "identity_registry.h"

#include <future>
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
    case IdentityRegistry::Verdict::Deferred: return "deferred";
    case IdentityRegistry::Verdict::Refused: return "refused";
    case IdentityRegistry::Verdict::Unverified: return "unverified";
    case IdentityRegistry::Verdict::Count: break;
    }
    return "refused";
}

IdentityRegistry::IdentityRegistry(std::size_t maxIdentities, std::filesystem::path file,
                                   std::size_t newPerPrefixPerMinute, std::shared_ptr<SharedIdentities> shared)
    : maxIdentities_(maxIdentities), newPerPrefixPerMinute_(newPerPrefixPerMinute), file_(std::move(file)),
      shared_(std::move(shared)) {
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
    writer_ = std::make_unique<IdentityWriter>(file_);
}

IdentityRegistry::Verdict IdentityRegistry::verdictOn(const Entry& entry, const std::string& secret) {
    if (secret.empty()) return Verdict::Refused;
    return equalInConstantTime(hmacSha256(entry.salt, secret), entry.hash) ? Verdict::Proven : Verdict::Refused;
}

void IdentityRegistry::admit(const std::string& userId, const std::string& secret, const std::string& prefix,
                             Answer answer) {
    if (userId.empty()) return answer(Verdict::Unbound);
    std::unique_lock lock(mutex_);
    if (const auto it = entries_.find(userId); it != entries_.end()) {
        const Entry entry = it->second;
        lock.unlock();
        return answer(verdictOn(entry, secret));
    }
    lock.unlock();
    if (!shared_) return bindHere(userId, secret, prefix, std::move(answer));
    // Another process may have bound it: asked before anything is trusted.
    shared_->find(userId, [this, userId, secret, prefix, answer = std::move(answer)](SharedBindingAnswer found) {
        if (!found.reached) return answer(unreachedVerdict(userId));
        if (found.held) return answer(verdictOn(remember(*found.held), secret));
        bindHere(userId, secret, prefix, answer);
    });
}

void IdentityRegistry::bindHere(const std::string& userId, const std::string& secret, const std::string& prefix,
                                Answer answer) {
    std::unique_lock lock(mutex_);
    if (secret.empty()) {
        lock.unlock();
        return answer(Verdict::Unbound);
    }
    if (entries_.size() >= maxIdentities_) {
        lock.unlock();
        LogLine(LogLevel::Warn, "identity_not_bound").kv("user", userId).kv("why", "registry full").kv("max", maxIdentities_);
        return answer(Verdict::Unbindable);
    }
    if (!takeNewBinding(prefix)) {
        lock.unlock();
        LogLine(LogLevel::Warn, "identity_not_bound")
            .kv("user", userId)
            .kv("why", "network bound its most this minute")
            .kv("prefix", prefix)
            .kv("max", newPerPrefixPerMinute_);
        return answer(Verdict::Deferred);
    }
    // In memory at once, so a second hello for the id meets the binding.
    Entry entry{freshSalt(), {}};
    entry.hash = hmacSha256(entry.salt, secret);
    const auto [it, fresh] = entries_.emplace(userId, entry);
    if (!fresh) {  // a hello on another thread bound it meanwhile
        const Entry held = it->second;
        lock.unlock();
        return answer(verdictOn(held, secret));
    }
    lock.unlock();
    IdentityBinding binding{userId, entry.salt, entry.hash};
    if (!shared_) return keep(std::move(binding), std::move(answer));
    shared_->claim(binding, [this, binding, secret, answer = std::move(answer)](SharedBindingAnswer claimed) {
        if (claimed.reached && claimed.held && claimed.held->salt == binding.salt) return keep(binding, answer);
        forget(binding);
        if (!claimed.reached || !claimed.held) return answer(unreachedVerdict(binding.userId));
        // Another process bound it first: its binding holds here too.
        answer(verdictOn(remember(*claimed.held), secret));
    });
}

void IdentityRegistry::keep(IdentityBinding binding, Answer answer) {
    if (!writer_) return answer(Verdict::Bound);
    writer_->append(std::move(binding), [answer = std::move(answer)](bool) { answer(Verdict::Bound); });
}

IdentityRegistry::Entry IdentityRegistry::remember(const IdentityBinding& held) {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_.insert_or_assign(held.userId, Entry{held.salt, held.hash}).first->second;
}

void IdentityRegistry::forget(const IdentityBinding& binding) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (const auto it = entries_.find(binding.userId); it != entries_.end() && it->second.salt == binding.salt)
        entries_.erase(it);
}

// Without the shared bindings nobody can say whether the id is another
// device's: letting it in would let anyone who has seen a user id in a room
// pass for its player on a process that has not met him. The hello is
// refused; the device tries again with its backoff and gets in once the
// bindings are back. Ids this process holds are still checked here.
IdentityRegistry::Verdict IdentityRegistry::unreachedVerdict(const std::string& userId) {
    LogLine(LogLevel::Warn, "identity_not_checked").kv("user", userId).kv("why", "shared bindings unreachable");
    return Verdict::Unverified;
}

IdentityRegistry::Verdict IdentityRegistry::admit(const std::string& userId, const std::string& secret,
                                                  const std::string& prefix) {
    std::promise<Verdict> verdict;
    admit(userId, secret, prefix, [&verdict](Verdict v) { verdict.set_value(v); });
    return verdict.get_future().get();
}

bool IdentityRegistry::takeNewBinding(const std::string& prefix) {
    const auto now = std::chrono::steady_clock::now();
    if (now - minuteStart_ >= std::chrono::minutes(1)) {
        minuteStart_ = now;
        newThisMinute_.clear();
    }
    std::size_t& bound = newThisMinute_[prefix];
    if (bound >= newPerPrefixPerMinute_) return false;
    ++bound;
    return true;
}

void IdentityRegistry::shareKnown() {
    if (!shared_) return;
    std::vector<IdentityBinding> known;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        known.reserve(entries_.size());
        for (const auto& [user, entry] : entries_) known.push_back(IdentityBinding{user, entry.salt, entry.hash});
    }
    for (IdentityBinding& binding : known)
        shared_->claim(binding, [this, binding](SharedBindingAnswer claimed) {
            if (!claimed.reached || !claimed.held || claimed.held->salt == binding.salt) return;
            // Two processes bound the id while they could not see each other:
            // the shared one holds everywhere, so its device keeps its friends.
            LogLine(LogLevel::Warn, "identity_conflict").kv("user", binding.userId);
            remember(*claimed.held);
        });
    LogLine(LogLevel::Info, "identities_shared").kv("bound", known.size());
}

std::size_t IdentityRegistry::size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_.size();
}

}  // namespace parvanta::server
