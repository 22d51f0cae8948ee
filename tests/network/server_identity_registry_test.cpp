// The identity registry without sockets: its hash against published test
// vectors, the binding rules, the limit, and its file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <sstream>

#include <atomic>
#include <thread>

#include "identity_registry.h"
#include "identity_rules.h"
#include "sha256.h"

namespace parvanta::server {
namespace {

using Verdict = IdentityRegistry::Verdict;

TEST(IdentityHash, Sha256MatchesFips180Vectors) {
    // The cases differ in how the padding falls. The empty message is padding alone, 112 bytes
    // leave 48 in the second block, where the padding still fits, and a million bytes fill 15625
    // blocks of 64 exactly, so the padding needs a block of its own.
    const struct {
        std::string message;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // 56 bytes: the length no longer fits the first padding block.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1'000'000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    // Only the first 20 characters are printed, or a failure would print the million-byte message.
    for (const auto& c : cases) EXPECT_EQ(hexOf(sha256(c.message)), c.digest) << c.message.substr(0, 20);
}

TEST(IdentityHash, HmacSha256MatchesRfc4231Vectors) {
    const struct {
        std::string key;
        std::string message;
        const char* mac;
    } cases[] = {
        {std::string(20, '\x0b'), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        // A key longer than a block is hashed first.
        {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
    };
    for (const auto& c : cases) EXPECT_EQ(hexOf(hmacSha256(c.key, c.message)), c.mac) << c.message;
    Digest256 a = sha256("x"), b = a;
    EXPECT_TRUE(equalInConstantTime(a, b));
    // Flips the lowest bit of the last of 32 bytes, which a comparison that stops short would
    // miss. Only the result is tested here, not the time taken.
    b[31] ^= 1;
    EXPECT_FALSE(equalInConstantTime(a, b));
}

TEST(IdentityRegistryRules, BindOnFirstSecretThenRequireIt) {
    IdentityRegistry registry;
    // In order, on one registry.
    const struct {
        const char* userId;
        const char* secret;
        Verdict verdict;
    } steps[] = {
        {"old", "", Verdict::Unbound},           // an older client: no secret, never bound
        {"old", "", Verdict::Unbound},           // ... and it stays unbound
        {"ana", "s3cret-ana", Verdict::Bound},   // first secret binds
        {"ana", "s3cret-ana", Verdict::Proven},  // the same secret again: a second device of Ana's
        {"ana", "", Verdict::Refused},           // a thief who knows only the id
        {"ana", "s3cret-anb", Verdict::Refused}, // or guesses a secret
        {"ana", "s3cret-ana", Verdict::Proven},  // refusals change nothing for the owner
        {"old", "late", Verdict::Bound},         // an old id binds once its client sends one
        {"old", "", Verdict::Refused},
        {"", "any", Verdict::Unbound},           // a guest, named by the server, never binds
        {"", "other", Verdict::Unbound},
    };
    // The steps share one registry and each relies on the bindings left by those before it, so
    // they cannot be reordered or run alone.
    for (const auto& s : steps)
        EXPECT_EQ(registry.admit(s.userId, s.secret), s.verdict) << s.userId << " / " << s.secret;
    // Only "ana" and "old" count; the empty id was admitted twice with a secret and added nothing.
    EXPECT_EQ(registry.size(), 2u);
}

TEST(IdentityRegistryRules, AFullRegistryLetsNewIdsInUnbound) {
    // Room for a single binding, which ana takes.
    IdentityRegistry registry(1);
    EXPECT_EQ(registry.admit("ana", "a"), Verdict::Bound);
    // With a secret the answer is Unbindable, so a caller can tell a full registry from a client
    // that sent no secret, which stays Unbound on the next line.
    EXPECT_EQ(registry.admit("bo", "b"), Verdict::Unbindable);
    EXPECT_EQ(registry.admit("bo", ""), Verdict::Unbound);
    // A full registry does not loosen the bindings it already has.
    EXPECT_EQ(registry.admit("ana", ""), Verdict::Refused);
    EXPECT_EQ(registry.size(), 1u);
}

TEST(IdentityRegistryRules, NewBindingsAreLimitedPerNetworkAMinute) {
    // Up to 100 bindings in all, but only two new ones a minute from one network. The total is set
    // far higher so that it cannot be what stops a3.
    IdentityRegistry registry(100, {}, 2);
    EXPECT_EQ(registry.admit("a1", "s", "10.0.0.0/24"), Verdict::Bound);
    EXPECT_EQ(registry.admit("a2", "s", "10.0.0.0/24"), Verdict::Bound);
    EXPECT_EQ(registry.admit("a3", "s", "10.0.0.0/24"), Verdict::Deferred);
    EXPECT_EQ(registry.admit("a3", "", "10.0.0.0/24"), Verdict::Unbound) << "left unbound, as it was";
    EXPECT_EQ(registry.admit("a1", "s", "10.0.0.0/24"), Verdict::Proven) << "proving a binding costs nothing";
    // Another network has its own allowance, even while the first has used up its two.
    EXPECT_EQ(registry.admit("b1", "s", "10.0.1.0/24"), Verdict::Bound);
    // a1, a2 and b1; the deferred a3 was not stored.
    EXPECT_EQ(registry.size(), 3u);
}

TEST(IdentityRules, TheIdsClientsMakeFitAndLookAlikesDoNot) {
    // Several limits are tested from both sides: 64 characters fit and 65 do not, and "guest-" is
    // reserved in either case while "guests" is free. The zero-width space is written as two
    // adjacent literals because the following 'a' is a hex digit and would otherwise be read as
    // part of the escape.
    const struct {
        std::string id;
        bool fits;
    } cases[] = {
        {"2f1c7b9e-4d3a-4c8b-9f6e-1a2b3c4d5e6f", true},  // the game's own (newGuid)
        {"2F1C7B9E-4D3A-4C8B-9F6E-1A2B3C4D5E6F", true},  // an upper-case one from older preferences
        {"load-12-3", true},                              // tools/load
        {"flood-7", true},
        {"user.name_2", true},
        {std::string(64, 'a'), true},
        {std::string(65, 'a'), false},
        {"ana ", false},
        {std::string("ana\0", 4), false},
        {"\xD0\xB0na", false},  // Cyrillic a
        {"an\xE2\x80\x8B" "a", false},
        {"guest-12", false},
        {"GUEST-12", false},
        {"guests", true},
    };
    // userIdProblem gives something that tests true when the id is bad, hence the negation.
    for (const auto& c : cases) EXPECT_EQ(!userIdProblem(c.id), c.fits) << c.id;
    EXPECT_EQ(canonicalUserId("2F1C-Ab"), "2f1c-ab");
}

// Gives each test a new folder of its own and removes it afterwards, so no test sees bindings left
// by another.
class IdentityFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the
        // X's.
        char pattern[] = "/tmp/parvanta-identities-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    // Reads in binary, so that comparisons are byte for byte. A file that cannot be opened gives
    // an empty string.
    std::string text() const {
        std::ifstream in(file(), std::ios::binary);
        std::stringstream out;
        out << in.rdbuf();
        return out.str();
    }
    std::filesystem::path file() const { return folder / "identities.txt"; }
    std::filesystem::path folder;
};

TEST_F(IdentityFileTest, BindingsSurviveAReloadAndNoSecretIsWritten) {
    // Tab and newline separate the file's fields and lines, and the backslash starts an escape.
    // Written raw, this id would break its line apart on reload.
    const std::string oddId = "tab\there\nnew\\line";
    {
        IdentityRegistry registry(10, file());
        ASSERT_TRUE(std::filesystem::exists(file()));  // made at once, so an unwritable folder shows at start
        EXPECT_EQ(registry.admit("ana", "secret-of-ana"), Verdict::Bound);
        EXPECT_EQ(registry.admit(oddId, "secret-of-odd"), Verdict::Bound);
        EXPECT_EQ(registry.admit("old", ""), Verdict::Unbound);
    }
    // Both secrets start with "secret-of", so one search covers them. Salts and hashes are hex and
    // can contain neither this text nor the "old" looked for next.
    EXPECT_EQ(text().find("secret-of"), std::string::npos);
    EXPECT_EQ(text().find("old"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(file().string() + ".tmp"));

    // The first registry is gone by now, so what this one knows can only come from the file.
    IdentityRegistry reloaded(10, file());
    EXPECT_EQ(reloaded.size(), 2u);
    EXPECT_EQ(reloaded.admit("ana", "secret-of-ana"), Verdict::Proven);
    EXPECT_EQ(reloaded.admit("ana", "secret-of-bo"), Verdict::Refused);
    EXPECT_EQ(reloaded.admit(oddId, "secret-of-odd"), Verdict::Proven);
}

TEST_F(IdentityFileTest, BindingsArrivingWhileOneIsWrittenShareTheNextSync) {
    constexpr int kBindings = 200;
    std::string error;
    // Starts the file with no bindings in it, for the writer to append to.
    ASSERT_TRUE(writeIdentityFile(file(), {}, error)) << error;
    {
        IdentityWriter writer(file());
        // Atomic because the answers arrive on the writer's thread while this one queues and
        // waits.
        std::atomic<bool> allQueued{false};
        std::atomic<int> written{0};
        for (int i = 0; i < kBindings; ++i)
            writer.append(IdentityBinding{"u" + std::to_string(i), std::string(32, 'a'), {}}, [&, i](bool ok) {
                // The first answer holds the writer until every binding waits behind it.
                while (i == 0 && !allQueued) std::this_thread::yield();
                written += ok ? 1 : 0;
            });
        // Lets the first answer return. The loop after it waits for all 200 answers, so no
        // callback still uses these local variables when the block ends.
        allQueued = true;
        while (written < kBindings) std::this_thread::yield();
        // The first batch holds binding 0 and whatever was queued by then; the rest wait behind
        // its answer and must go out together in the second. One sync per binding would make 200.
        EXPECT_LE(writer.batchesWritten(), 2u);
    }
    EXPECT_EQ(readIdentityFile(file()).size(), static_cast<std::size_t>(kBindings));
}

TEST_F(IdentityFileTest, ADamagedOrForeignFileIsRefusedAndLeftAsItIs) {
    const std::string header = "parvanta-identities 1\n";
    const std::string salt = std::string(32, 'a');
    const std::string hash = std::string(64, 'b');
    // Each case with a binding line ends in a newline, so its damage cannot pass for a last line
    // torn by a crash, which is forgiven. The hash cut to 40 of its 64 digits is followed by a
    // whole line for the same reason.
    const struct {
        const char* what;
        std::string content;
        const char* named;  // in the error
    } cases[] = {
        {"empty", "", "line 1"},
        {"foreign", "root:x:0:0:root:/root:/bin/bash\n", "not an identity file"},
        {"cut short inside", header + "ana\t" + salt + "\t" + hash.substr(0, 40) + "\nbo\t" + salt + "\t" + hash + "\n",
         "line 2: bad hash"},
        {"two fields", header + "ana\t" + salt + "\n", "line 2"},
        {"upper-case salt", header + "ana\t" + std::string(32, 'A') + "\t" + hash + "\n", "bad salt"},
        {"empty id", header + "\t" + salt + "\t" + hash + "\n", "bad user id"},
        {"bad escape", header + "a\\qb\t" + salt + "\t" + hash + "\n", "bad user id"},
        {"bound twice", header + "ana\t" + salt + "\t" + hash + "\nana\t" + salt + "\t" + hash + "\n", "line 3"},
        {"blank line", header + "ana\t" + salt + "\t" + hash + "\n\n", "line 3"},
    };
    for (const auto& c : cases) {
        // The stream is a temporary, so the content is flushed and closed at the end of this
        // statement, before the registry opens the file.
        std::ofstream(file(), std::ios::binary | std::ios::trunc) << c.content;
        try {
            IdentityRegistry registry(10, file());
            // Reached only when the constructor did not throw.
            ADD_FAILURE() << c.what << ": loaded";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << c.what << ": " << e.what();
        }
        // Loading must not repair or truncate a file it refuses, so that its owner can still mend
        // it by hand.
        EXPECT_EQ(text(), c.content) << c.what;
    }
}

// A crash in the middle of an append leaves the last line without its
// newline: the bindings before it load, and the file loses only that line.
TEST_F(IdentityFileTest, ALastLineCutOffByACrashIsLeftOutAndTheRestKept) {
    {
        IdentityRegistry registry(10, file());
        ASSERT_EQ(registry.admit("ana", "secret-a"), IdentityRegistry::Verdict::Bound);
        ASSERT_EQ(registry.admit("bo", "secret-b"), IdentityRegistry::Verdict::Bound);
    }
    const std::string whole = text();
    // The 20 bytes are the newline and the last 19 digits of the hash, which leaves bo's line with
    // 45 of 64 digits.
    const std::string cut = whole.substr(0, whole.size() - 20);  // bo's line, torn
    std::ofstream(file(), std::ios::binary | std::ios::trunc) << cut;
    IdentityRegistry registry(10, file());
    EXPECT_EQ(registry.admit("ana", "secret-a"), IdentityRegistry::Verdict::Proven);
    // Bound and not Proven, since the torn line no longer counts as a binding.
    EXPECT_EQ(registry.admit("bo", "secret-b"), IdentityRegistry::Verdict::Bound);  // bound again
    // The text after the last newline of the cut file is what remained of bo's line. Had it been
    // kept, the new line would have been appended to it and both spoiled.
    EXPECT_EQ(text().find(cut.substr(cut.rfind('\n') + 1)), std::string::npos) << "the torn line is gone";
    // A third load shows that the file is well formed again and that bo's new binding reached it,
    // even with the second registry still open.
    EXPECT_EQ(IdentityRegistry(10, file()).admit("bo", "secret-b"), IdentityRegistry::Verdict::Proven);
}

}  // namespace
}  // namespace parvanta::server
