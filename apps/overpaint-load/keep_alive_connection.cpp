// A kept-alive HTTP/1.1 client connection on Asio coroutines.
#include "apps/overpaint-load/keep_alive_connection.h"

#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>

namespace loadgen {

namespace asio = boost::asio;
namespace http = boost::beast::http;

// Nothing is opened here; the first Send connects.
KeepAliveConnection::KeepAliveConnection(asio::any_io_executor executor, asio::ip::tcp::endpoint server_,
                                         std::optional<asio::ip::address> source_, std::string hostHeader_,
                                         std::chrono::milliseconds timeout_)
    : stream(std::move(executor)),
      server(server_),
      source(source_),
      hostHeader(std::move(hostHeader_)),
      timeout(timeout_) {}

// Errors are ignored so that this also works on a socket that was never opened or is already
// broken. The buffer must be emptied with it, or bytes left from the old connection would be read
// as the start of the next answer.
void KeepAliveConnection::Close() {
    boost::system::error_code ignored;
    stream.socket().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    stream.socket().close(ignored);
    buffer.clear();
    open = false;
}

asio::awaitable<void> KeepAliveConnection::Connect() {
    Close();
    // Binding to a source address has to come before connecting and needs an open socket of the
    // server's protocol. Port 0 lets the system pick a free port. Without a source, async_connect
    // opens the socket itself.
    if (source) {
        stream.socket().open(server.protocol());
        stream.socket().bind(asio::ip::tcp::endpoint(*source, 0));
    }
    stream.expires_after(timeout);
    co_await stream.async_connect(server, asio::use_awaitable);
    // Sends small requests at once instead of letting TCP hold them back to join them with later
    // data.
    stream.socket().set_option(asio::ip::tcp::no_delay(true));
    open = true;
    ++connects;
}

// Reports a network failure as status 0 with an error text instead of throwing it to the caller.
asio::awaitable<HttpResult> KeepAliveConnection::Send(const HttpCall& call) {
    HttpResult result;
    const bool idempotent = call.method == http::verb::get || call.method == http::verb::head;
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Taken before Connect sets the flag, as the retry below must tell an old connection from
        // one opened in this attempt.
        const bool reused = open;
        try {
            if (!open) co_await Connect();
            http::request<http::string_body> request{call.method, call.target, 11};
            request.set(http::field::host, hostHeader);
            request.set(http::field::user_agent, "overpaint-load");
            request.keep_alive(true);
            if (!call.contentType.empty()) request.set(http::field::content_type, call.contentType);
            if (call.method != http::verb::get && call.method != http::verb::head) {
                request.body() = call.body;
                // Sets Content-Length from the body; GET and HEAD skip this and drop any body in
                // the call.
                request.prepare_payload();
            }
            // One deadline covers both writing the request and reading the whole answer;
            // connecting had its own.
            stream.expires_after(timeout);
            co_await http::async_write(stream, request, asio::use_awaitable);
            http::response_parser<http::string_body> parser;
            // An answer over 64 MiB ends in the catch block like any other failure.
            parser.body_limit(64 * 1024 * 1024);
            co_await http::async_read(stream, buffer, parser, asio::use_awaitable);
            http::response<http::string_body>& response = parser.get();
            result.status = static_cast<int>(response.result_int());
            result.body = std::move(response.body());
            result.error.clear();
            // The server will not keep this connection, so the next Send has to open a new one.
            if (!response.keep_alive()) Close();
            co_return result;
        } catch (const boost::system::system_error& e) {
            Close();
            result.status = 0;
            result.error = e.code().message();
            // A kept-alive connection the far side closed while idle: the request
            // may never have arrived. Only a request that is safe to repeat is sent
            // again, on a fresh connection.
            const boost::system::error_code code = e.code();
            const bool closedWhileIdle = code == http::error::end_of_stream || code == asio::error::eof ||
                                         code == asio::error::connection_reset || code == asio::error::broken_pipe;
            // A POST, a timeout or a failure on a connection opened just now is returned at once.
            // A repeated GET gets only this one second try.
            if (reused && idempotent && closedWhileIdle && attempt == 0) continue;
            co_return result;
        }
    }
    co_return result;
}

}  // namespace loadgen
