// A connection's home: what comes for the connection runs where it lives,
// in the order it came, and what comes while it moves runs on the worker
// it moves to, first, and never on the one it left.
#include <gtest/gtest.h>

#include <utility>  // before Boost: 1.74 misses it for std::exchange

#include <string>
#include <vector>

#include <boost/asio/dispatch.hpp>

#include "connection_home.h"

namespace parvanta::server {
namespace {

struct Ran {
    std::string what;
    asio::io_context* on;
};

struct Workers {
    asio::io_context a;
    asio::io_context b;
    std::shared_ptr<ConnectionHome> home = std::make_shared<ConnectionHome>(a);
    std::vector<Ran> ran;

    asio::io_context* running() {
        if (a.get_executor().running_in_this_thread()) return &a;
        if (b.get_executor().running_in_this_thread()) return &b;
        return nullptr;
    }
    HomeTask task(std::string what) {
        return HomeTask([this, what] { ran.push_back(Ran{what, running()}); });
    }
    // On a: the connection leaves for b, which it reaches once b runs.
    void moveToB() {
        asio::post(a, [this] {
            home->leave();
            asio::post(b, [this] { home->arrive(b); });
        });
    }
};

TEST(ConnectionHome, RunsWhereTheConnectionLivesInTheOrderThingsCame) {
    Workers w;
    w.home->push(w.task("first"));
    w.home->push(w.task("second"));
    EXPECT_TRUE(w.ran.empty());  // nothing runs inside push()
    w.a.poll();
    ASSERT_EQ(w.ran.size(), 2u);
    EXPECT_EQ(w.ran[0].what, "first");
    EXPECT_EQ(w.ran[1].what, "second");
    EXPECT_EQ(w.ran[0].on, &w.a);
    EXPECT_EQ(w.ran[1].on, &w.a);
}

TEST(ConnectionHome, WhatComesWhileItMovesRunsOnArrivalBeforeWhatComesAfter) {
    Workers w;
    w.moveToB();
    w.a.poll();  // gone from a, not yet on b
    w.home->push(w.task("while moving 1"));
    w.home->push(w.task("while moving 2"));
    w.a.poll();
    EXPECT_TRUE(w.ran.empty());
    asio::post(w.b, [&w] { w.home->push(w.task("after arriving")); });
    w.b.poll();
    ASSERT_EQ(w.ran.size(), 3u);
    EXPECT_EQ(w.ran[0].what, "while moving 1");
    EXPECT_EQ(w.ran[1].what, "while moving 2");
    EXPECT_EQ(w.ran[2].what, "after arriving");
    for (const Ran& r : w.ran) EXPECT_EQ(r.on, &w.b) << r.what;
}

TEST(ConnectionHome, ADrainPostedBeforeTheMoveRunsNothingOnTheWorkerLeft) {
    Workers w;
    w.moveToB();
    w.home->push(w.task("pushed before the move ran"));  // its drain goes to a, behind the move
    w.a.poll();
    EXPECT_TRUE(w.ran.empty());
    w.b.poll();
    ASSERT_EQ(w.ran.size(), 1u);
    EXPECT_EQ(w.ran[0].on, &w.b);
}

TEST(ConnectionHome, TheExecutorRunsAtOnceOnlyWhereTheConnectionLivesAndWhenAllowed) {
    Workers w;
    const ConnectionExecutor executor(w.home);
    asio::post(w.a, [&] {
        asio::dispatch(executor, [&] { w.ran.push_back(Ran{"dispatched", w.running()}); });
        EXPECT_EQ(w.ran.size(), 1u);  // at once: this is its worker
        asio::post(executor, [&] { w.ran.push_back(Ran{"posted", w.running()}); });
        EXPECT_EQ(w.ran.size(), 1u);  // a post never runs inside the call
    });
    asio::post(w.b, [&] { asio::dispatch(executor, [&] { w.ran.push_back(Ran{"from b", w.running()}); }); });
    w.b.poll();
    EXPECT_TRUE(w.ran.empty());  // b is not its worker: it waits for a
    w.a.poll();
    ASSERT_EQ(w.ran.size(), 3u);
    for (const Ran& r : w.ran) EXPECT_EQ(r.on, &w.a) << r.what;
}

}  // namespace
}  // namespace parvanta::server
