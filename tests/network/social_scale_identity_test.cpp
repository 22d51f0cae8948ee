// Identity registries of several processes over one set of shared bindings:
// the first process to bind an id wins on all of them, and a process that
// cannot reach the shared bindings trusts nothing it has not seen.
#include <gtest/gtest.h>

#include <map>
#include <mutex>

#include "identity_registry.h"

namespace parvanta::server {
namespace {

using Verdict = IdentityRegistry::Verdict;

// The shared bindings in this test's memory, answering at once; `reachable`
// false answers as an unreachable Redis does.
class MemoryIdentities final : public SharedIdentities {
public:
    void find(const std::string& userId, Answer answer) override {
        if (!reachable) return answer({});
        std::unique_lock lock(mutex_);
        const auto it = held_.find(userId);
        SharedBindingAnswer found{true, it == held_.end() ? std::nullopt : std::optional(it->second)};
        lock.unlock();
        answer(std::move(found));
    }
    void claim(IdentityBinding offered, Answer answer) override {
        if (!reachable) return answer({});
        std::unique_lock lock(mutex_);
        SharedBindingAnswer claimed{true, held_.try_emplace(offered.userId, offered).first->second};
        lock.unlock();
        answer(std::move(claimed));
    }
    std::size_t size() const { return held_.size(); }
    void forgetAll() { held_.clear(); }

    bool reachable = true;

private:
    std::mutex mutex_;
    std::map<std::string, IdentityBinding> held_;
};

constexpr std::size_t kMany = 1000;

struct Deployment {
    std::shared_ptr<MemoryIdentities> shared = std::make_shared<MemoryIdentities>();
    IdentityRegistry one{kMany, {}, kMany, shared};
    IdentityRegistry two{kMany, {}, kMany, shared};
};

TEST(SocialScaleIdentity, TheFirstBindingOfAnIdHoldsOnEveryProcess) {
    Deployment d;
    const struct {
        IdentityRegistry* on;
        const char* user;
        const char* secret;
        Verdict verdict;
    } hellos[] = {
        {&d.one, "ann", "secret-of-ann", Verdict::Bound},
        {&d.two, "ann", "secret-of-the-thief", Verdict::Refused},
        {&d.two, "ann", "", Verdict::Refused},
        {&d.two, "ann", "secret-of-ann", Verdict::Proven},
        {&d.one, "ann", "secret-of-ann", Verdict::Proven},
        {&d.two, "bob", "", Verdict::Unbound},
        {&d.two, "bob", "secret-of-bob", Verdict::Bound},
        {&d.one, "bob", "secret-of-ann", Verdict::Refused},
        {&d.one, "", "", Verdict::Unbound},
    };
    for (const auto& h : hellos)
        EXPECT_EQ(h.on->admit(h.user, h.secret), h.verdict) << h.user << " with " << h.secret;
    EXPECT_EQ(d.shared->size(), 2u);
}

TEST(SocialScaleIdentity, WithoutTheSharedBindingsOnlyWhatAProcessHasSeenIsTrusted) {
    Deployment d;
    ASSERT_EQ(d.one.admit("ann", "secret-of-ann"), Verdict::Bound);
    d.shared->reachable = false;
    EXPECT_EQ(d.one.admit("ann", "secret-of-ann"), Verdict::Proven);    // seen here
    EXPECT_EQ(d.one.admit("ann", "another"), Verdict::Refused);
    EXPECT_EQ(d.two.admit("ann", "another"), Verdict::Unverified);        // not let in unchecked
    EXPECT_EQ(d.two.admit("ann", ""), Verdict::Unverified);
    EXPECT_EQ(d.two.admit("cid", "secret-of-cid"), Verdict::Unverified);  // not bound meanwhile...
    d.shared->reachable = true;
    EXPECT_EQ(d.two.admit("ann", "another"), Verdict::Refused);
    EXPECT_EQ(d.one.admit("cid", "another"), Verdict::Bound);  // ...so the first binding is still to come
}

TEST(SocialScaleIdentity, BindingsHeldBeforeTheSharedOnesLostThemAreOfferedAgain) {
    Deployment d;
    ASSERT_EQ(d.one.admit("ann", "secret-of-ann"), Verdict::Bound);
    d.shared->forgetAll();  // a Redis that came back without its data
    d.one.shareKnown();
    EXPECT_EQ(d.shared->size(), 1u);
    EXPECT_EQ(d.two.admit("ann", "secret-of-the-thief"), Verdict::Refused);
    EXPECT_EQ(d.two.admit("ann", "secret-of-ann"), Verdict::Proven);
}

}  // namespace
}  // namespace parvanta::server
