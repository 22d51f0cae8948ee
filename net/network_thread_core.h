// The inside of a NetworkThread, for the files of net/ that post work to it.
#pragma once

#include <utility>  // before Boost: 1.74 misses it for std::exchange

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <thread>

namespace parvanta {

struct NetworkThreadCore {
    boost::asio::io_context io;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work{io.get_executor()};
    std::thread thread;
};

}  // namespace parvanta
