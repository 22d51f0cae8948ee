// Drives one hiredis async context from an Asio executor: hiredis tells
// through its event hooks when it wants to read or write its socket; this
// waits for that on a descriptor of the executor's own loop and hands the
// event back (redisAsyncHandleRead/Write). No thread of its own, no blocking
// call: a command costs one write and one read on the loop that owns it.
#pragma once

#include <utility>  // before Boost: 1.74 misses it for std::exchange

#include <functional>

#include "io_pool.h"

struct redisAsyncContext;

namespace parvanta::server {

// Takes over `context`'s event hooks; call it once, right after
// redisAsyncConnect, on the executor's thread. hiredis keeps its socket and
// closes it itself. `onFreed` runs when hiredis frees the context (a lost or
// refused connection, redisAsyncFree): the context pointer is dead from then on.
void attachToAsio(redisAsyncContext& context, Executor executor, std::function<void()> onFreed);

}  // namespace parvanta::server
