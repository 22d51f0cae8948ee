// The raise frames the codec reads without a JSON tree must come out as the
// JSON reader reads them, and everything else must be left to it. A leading
// space is the same JSON and always goes through the reader, so each frame
// is checked against itself with one.
#include "wire/canonical_raise.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace parvanta::wire {
namespace {

// A failed ASSERT_TRUE leaves this helper before either pointer is followed, which covers a
// message that is not a Raise. It returns from the helper alone, so the caller goes on to its next
// frame.
void expectSameRaise(const ClientMessage& got, const ClientMessage& want, const std::string& frame) {
    const auto* a = std::get_if<Raise>(&got);
    const auto* b = std::get_if<Raise>(&want);
    ASSERT_TRUE(a && b) << frame;
    EXPECT_EQ(a->code, b->code) << frame;
    EXPECT_EQ(a->payload, b->payload) << frame;
    EXPECT_EQ(a->reliable, b->reliable) << frame;
}

TEST(CanonicalRaise, ReadsWhatTheJsonReaderReadsAndLeavesItTheRest) {
    struct Case {
        std::string frame;
        bool takenWithoutTree;
    };
    // Exactly as long as a payload may be. The case that appends a y is one character over and
    // must be left to the reader.
    const std::string longest(kMaxTextPayload, 'x');
    // False means only that the short way declines, not that the frame is bad: a blank after a
    // comma or an escaped quote is good JSON, yet goes to the reader. What is taken has the
    // encoder's key order and spacing and a code up to 255, though reliable may be absent.
    const std::vector<Case> cases = {
        {encode(ClientMessage{Raise{50, std::string("4;2;81234567890"), true}}), true},
        {encode(ClientMessage{Raise{0, std::string(), false}}), true},
        {encode(ClientMessage{Raise{255, longest, true}}), true},
        {R"({"op":"raise","code":7,"data":"abc"})", true},
        {R"({"op":"raise","code":256,"data":"abc"})", false},
        {R"({"op":"raise","code":07,"data":"abc"})", false},
        {R"({"op":"raise","code":-1,"data":"abc"})", false},
        {R"({"op":"raise","code":2,"data":")" + longest + R"(y"})", false},
        {R"({"op":"raise","code":2,"data":"a\"b"})", false},
        {R"({"op":"raise","code":2,"data":"a\u0041"})", false},
        {"{\"op\":\"raise\",\"code\":2,\"data\":\"Zo\xC3\xAB\"}", false},
        {"{\"op\":\"raise\",\"code\":2,\"data\":\"a\tb\"}", false},
        {R"({"op":"raise","code":2,"data":5})", false},
        {R"({"op":"raise","code":2,"data":"a","reliable":null})", false},
        {R"({"op":"raise","code":2,"data":"a","reliable":1})", false},
        {R"({"op":"raise","code":2,"data":"a","reliable":true,"x":1})", false},
        {R"({"op":"raise","code":2,"data":"a"}x)", false},
        {R"({"op":"raise","code":2,"data":"a")", false},
        {R"({"op":"raise","data":"a","code":2})", false},
        {R"({"op":"raise", "code":2,"data":"a"})", false},
    };
    for (const Case& c : cases) {
        const std::optional<Raise> taken = readCanonicalRaise(c.frame);
        EXPECT_EQ(taken.has_value(), c.takenWithoutTree) << c.frame;
        const std::optional<ClientMessage> direct = decodeClient(c.frame);
        const std::optional<ClientMessage> throughTree = decodeClient(" " + c.frame);
        ASSERT_EQ(direct.has_value(), throughTree.has_value()) << c.frame;
        // The assertion above makes a value in direct imply one in throughTree, so both can be
        // read here.
        if (direct) expectSameRaise(*direct, *throughTree, c.frame);
        // Checks the short reader's own result as well, apart from what decodeClient makes of the
        // same frame.
        if (taken) expectSameRaise(ClientMessage{*taken}, *throughTree, c.frame);
    }
}

}  // namespace
}  // namespace parvanta::wire
