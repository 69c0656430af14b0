// One simulated player's HTTP/1.1 connection: opened on first use (from a chosen
// loopback source address when given, so a proxy and the server see many client
// addresses), kept alive between requests, and opened again after a failure.
// Requests go one at a time, as on one browser-less game connection. Built on
// Boost.Beast over Asio coroutines; knows nothing of the game's paths.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>  // Boost 1.74's awaitable.hpp uses std::exchange without it

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/verb.hpp>

namespace loadgen {

struct HttpResult {
    int status = 0;  // 0: no answer
    std::string body;
    std::string error;  // why there is no answer
};

struct HttpCall {
    boost::beast::http::verb method = boost::beast::http::verb::get;
    std::string target;  // path and query
    std::string body;
    std::string contentType;
};

class KeepAliveConnection {
public:
    KeepAliveConnection(boost::asio::any_io_executor executor, boost::asio::ip::tcp::endpoint server,
                        std::optional<boost::asio::ip::address> source, std::string hostHeader,
                        std::chrono::milliseconds timeout);

    boost::asio::awaitable<HttpResult> Send(const HttpCall& call);
    void Close();
    int64_t Connects() const { return connects; }

private:
    boost::asio::awaitable<void> Connect();
    boost::beast::tcp_stream stream;
    boost::beast::flat_buffer buffer;
    boost::asio::ip::tcp::endpoint server;
    std::optional<boost::asio::ip::address> source;
    std::string hostHeader;
    std::chrono::milliseconds timeout;
    bool open = false;
    int64_t connects = 0;
};

}  // namespace loadgen
