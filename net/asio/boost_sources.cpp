// The compiled parts of Boost.Asio and Boost.Beast, built once for every
// program and test that speaks over sockets (parvanta-asio). Everything that
// links this library sees BOOST_ASIO_SEPARATE_COMPILATION and
// BOOST_BEAST_SEPARATE_COMPILATION, so its own translation units keep only
// the templates they instantiate instead of compiling all of both libraries
// again.
#include <utility>  // before Boost: 1.74 misses it for std::exchange

#include <boost/asio/impl/src.hpp>
#include <boost/beast/src.hpp>
