// A connection's idle bound: pinged after half of it in silence, given up
// after the other half, and any frame heard (a pong included) starts the
// count again. Each case is a course of frames and wake-ups on a clock the
// test holds, with what each wake-up must find due and when to wake next.
#include <gtest/gtest.h>

#include <vector>

#include "idle_watch.h"

namespace parvanta::server {
namespace {

using namespace std::chrono_literals;
using Due = IdleWatch::Due;

struct Step {
    enum { Heard, Wake } kind;
    std::chrono::milliseconds at;  // from the watch's start
    Due due = Due::Nothing;        // a wake-up's
    std::chrono::milliseconds wakeAt{};
};

struct Course {
    const char* name;
    std::vector<Step> steps;
};

TEST(IdleWatch, PingsAtHalfTheBoundAndGivesUpAtTheBound) {
    const std::vector<Course> courses = {
        {"silent from the start",
         {{Step::Wake, 1000ms, Due::Ping, 2000ms}, {Step::Wake, 2000ms, Due::GiveUp}}},
        {"a frame before the first wake-up moves it",
         {{Step::Heard, 400ms}, {Step::Wake, 1000ms, Due::Nothing, 1400ms}, {Step::Wake, 1400ms, Due::Ping, 2400ms},
          {Step::Wake, 2400ms, Due::GiveUp}}},
        {"the pong answers the ping",
         {{Step::Wake, 1000ms, Due::Ping, 2000ms}, {Step::Heard, 1100ms}, {Step::Wake, 2000ms, Due::Nothing, 2100ms},
          {Step::Wake, 2100ms, Due::Ping, 3100ms}}},
        {"a late wake-up after a frame pings again rather than giving up",
         {{Step::Wake, 1000ms, Due::Ping, 2000ms}, {Step::Heard, 1500ms}, {Step::Wake, 2600ms, Due::Ping, 3600ms},
          {Step::Wake, 3600ms, Due::GiveUp}}},
        {"a wake-up before the ping's half has passed waits for it",
         {{Step::Wake, 1000ms, Due::Ping, 2000ms}, {Step::Wake, 1500ms, Due::Nothing, 2000ms},
          {Step::Wake, 2000ms, Due::GiveUp}}},
    };
    for (const Course& course : courses) {
        SCOPED_TRACE(course.name);
        const auto start = IdleWatch::Clock::time_point{} + 1h;
        IdleWatch watch(2000ms, start);
        for (const Step& step : course.steps) {
            if (step.kind == Step::Heard) {
                watch.heard(start + step.at);
                continue;
            }
            IdleWatch::Clock::time_point wakeAt{};
            const Due due = watch.next(start + step.at, wakeAt);
            EXPECT_EQ(due, step.due) << "at " << step.at.count() << " ms";
            if (due != Due::GiveUp) {
                EXPECT_EQ(wakeAt, start + step.wakeAt) << "at " << step.at.count() << " ms";
            }
        }
    }
}

}  // namespace
}  // namespace parvanta::server
