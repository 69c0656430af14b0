// Beast sessions: read a request (header and body under the cap), answer it at
// once or on the handler pool, keep the connection alive as the client asks.
#include "server/http_server.h"

#include <sys/socket.h>

#include <boost/asio.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <vector>

namespace server {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using ReusePort = asio::detail::socket_option::boolean<SOL_SOCKET, SO_REUSEPORT>;

// How long to wait before accepting again when accepting failed (most often: out
// of file descriptors). The refused connection stays queued, so retrying at once
// would fail again at once, round and round.
constexpr auto ACCEPT_RETRY = std::chrono::milliseconds(50);
// What waiting for a request's first bytes reads at most; more comes in with the header.
constexpr size_t FIRST_READ_BYTES = 512;

// Connections open per address, shared by every connection thread.
class AddressCounts {
public:
    // Counts one more connection of `address` unless it has `limit` already (0: no limit).
    bool TryAdd(const std::string& address, int limit) {
        std::lock_guard lock(mutex);
        int& count = counts[address];
        if (limit > 0 && count >= limit) {
            if (count == 0) counts.erase(address);
            return false;
        }
        ++count;
        return true;
    }
    void Remove(const std::string& address) {
        std::lock_guard lock(mutex);
        auto it = counts.find(address);
        if (it != counts.end() && --it->second <= 0) counts.erase(it);
    }

private:
    std::mutex mutex;
    std::unordered_map<std::string, int> counts;
};

// Replies handed on to be sent later (after a commit), so that stopping can
// wait until none is left to land on a connection thread that is gone.
class ParkedCount {
public:
    void Add() {
        std::lock_guard lock(mutex);
        ++count;
    }
    void Remove() {
        std::lock_guard lock(mutex);
        if (--count == 0) none.notify_all();
    }
    void WaitForNone() {
        std::unique_lock lock(mutex);
        none.wait(lock, [&] { return count == 0; });
    }

private:
    std::mutex mutex;
    std::condition_variable none;
    int count = 0;
};

// Hands work to the handler pool until the pool is about to go; from then on
// runs it on the calling thread, so work that comes late is neither lost nor
// posted to a pool that is gone.
class ResumeGate {
public:
    void Open(asio::thread_pool& p) {
        std::lock_guard lock(mutex);
        pool = &p;
    }
    void Close() {
        std::lock_guard lock(mutex);
        pool = nullptr;
    }
    void Run(std::function<void()> work) {
        std::unique_lock lock(mutex);
        if (pool) {
            asio::post(*pool, std::move(work));
            return;
        }
        lock.unlock();
        work();
    }

private:
    std::mutex mutex;
    asio::thread_pool* pool = nullptr;
};

std::chrono::milliseconds Millis(int64_t ms) { return std::chrono::milliseconds(std::max<int64_t>(1, ms)); }

// A request taken off the wire and what its reply needs to know about it.
struct Exchange {
    ApiRequest request;
    bool keepAlive = false;
    unsigned version = 11;
    bool headOnly = false;
    std::chrono::steady_clock::time_point started;
};

class Session : public std::enable_shared_from_this<Session> {
public:
    // `address` was counted in `counts`; the session gives it back when it ends.
    Session(tcp::socket socket, std::string address, AddressCounts& counts, ParkedCount& parked, ResumeGate& resume,
            GameServer& app, asio::thread_pool& handlers, const HttpServer::LogSink& log)
        : stream(std::move(socket)), app(app), handlers(handlers), log(log), counts(counts), parked(parked),
          resume(resume), remoteAddress(std::move(address)) {
        beast::error_code ec;
        stream.socket().set_option(tcp::no_delay(true), ec);
    }
    ~Session() { counts.Remove(remoteAddress); }

    void Start() { Read(); }

private:
    void Read() {
        parser.emplace();
        parser->body_limit(app.Config().maxUploadBytes);
        parser->header_limit(16 * 1024);
        if (buffer.size() > 0) {
            ReadHeader();  // a pipelined request is already here
            return;
        }
        // While no request has begun the connection holds only a small buffer,
        // and the idle allowance applies; the header's own, shorter, clock starts
        // with its first byte.
        buffer.shrink_to_fit();
        stream.expires_after(Millis(app.Config().idleTimeoutMs));
        stream.async_read_some(buffer.prepare(FIRST_READ_BYTES),
                               [self = shared_from_this()](beast::error_code ec, size_t n) {
                                   if (ec) {
                                       self->OnRead(ec);
                                       return;
                                   }
                                   self->buffer.commit(n);
                                   self->ReadHeader();
                               });
    }

    void ReadHeader() {
        stream.expires_after(Millis(app.Config().headerTimeoutMs));
        http::async_read_header(stream, buffer, *parser, [self = shared_from_this()](beast::error_code ec, size_t) {
            if (ec || self->parser->is_done()) {
                self->OnRead(ec);
                return;
            }
            self->stream.expires_after(Millis(self->app.Config().idleTimeoutMs));
            http::async_read(self->stream, self->buffer, *self->parser,
                             [self](beast::error_code ec, size_t) { self->OnRead(ec); });
        });
    }

    void OnRead(beast::error_code ec) {
        if (ec == http::error::body_limit) {
            ApiResponse tooLarge = ApiResponse::Text(413, "request body too large");
            if (log) log(std::string(parser->get().method_string().substr(0, 8)) + " (body over the cap) 413");
            drainAfterWrite = true;
            Write(tooLarge, false, 11, false);
            return;
        }
        if (ec) {
            if (ec != http::error::end_of_stream && ec != beast::error::timeout && ec != asio::error::eof) {
                if (ec.category() == http::make_error_code(http::error::bad_target).category()) {
                    ApiResponse bad = ApiResponse::Text(400, "malformed request");
                    Write(bad, false, 11, false);
                    return;
                }
            }
            beast::error_code ignored;
            stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
            return;
        }
        Exchange exchange;
        exchange.started = std::chrono::steady_clock::now();
        http::request<http::string_body> req = parser->release();
        ApiRequest& request = exchange.request;
        request.method = std::string(req.method_string());
        SplitTarget(std::string(req.target()), request.path, request.query);
        request.body = std::move(req.body());
        request.contentType = std::string(req[http::field::content_type]);
        std::string forwardedFor;
        for (auto [it, end] = req.equal_range("X-Forwarded-For"); it != end; ++it) {
            if (!forwardedFor.empty()) forwardedFor += ",";
            forwardedFor += std::string(it->value());
        }
        request.remoteAddress = app.Config().trustedProxies.ClientAddress(remoteAddress, forwardedFor);
        request.ifNoneMatch = std::string(req[http::field::if_none_match]);
        request.acceptEncoding = std::string(req[http::field::accept_encoding]);
        exchange.keepAlive = req.keep_alive();
        exchange.version = req.version();
        exchange.headOnly = req.method() == http::verb::head;
        if (auto quick = app.AnswerAtOnce(request)) {
            Reply(exchange, *quick);
            return;
        }
        // No read is pending while the handler runs (or its reply waits for a
        // commit), so the next pipelined request waits in the buffer until this
        // reply is written.
        asio::post(handlers, [self = shared_from_this(), exchange = std::move(exchange)]() mutable {
            auto later = std::make_shared<Later>(self, std::move(exchange));
            self->app.HandleThen(
                later->exchange.request, [later](ApiResponse response) { later->Send(std::move(response)); },
                [&gate = self->resume](std::function<void()> work) { gate.Run(std::move(work)); });
        });
    }

    // A reply that may come from another thread than the handler's: it is
    // written on the connection's own. Should the sink be dropped unanswered,
    // the client still gets an error instead of a connection that hangs.
    struct Later : std::enable_shared_from_this<Later> {
        Later(std::shared_ptr<Session> s, Exchange e) : session(std::move(s)), exchange(std::move(e)) {
            session->parked.Add();
        }
        ~Later() {
            if (sent) return;
            // Nothing else holds the exchange any more: it may go with the error.
            asio::post(session->stream.get_executor(), [session = session, exchange = std::move(exchange)]() {
                session->Reply(exchange, ApiResponse::Text(500, "internal error"));
            });
            session->parked.Remove();
        }
        Later(const Later&) = delete;
        Later& operator=(const Later&) = delete;

        void Send(ApiResponse response) {
            if (sent) return;
            sent = true;
            asio::post(session->stream.get_executor(),
                       [self = shared_from_this(), response = std::move(response)]() {
                           self->session->Reply(self->exchange, response);
                       });
            session->parked.Remove();
        }

        std::shared_ptr<Session> session;
        Exchange exchange;
        bool sent = false;
    };

    void Reply(const Exchange& exchange, const ApiResponse& response) {
        double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - exchange.started).count();
        if (log) log(app.LogLine(exchange.request, response, ms));
        Write(response, exchange.keepAlive, exchange.version, exchange.headOnly);
    }

    void Write(const ApiResponse& response, bool keepAlive, unsigned version, bool headOnly) {
        auto res = std::make_shared<http::response<http::string_body>>();
        res->version(version);
        res->result(static_cast<http::status>(response.status));
        res->set(http::field::server, "overpaint-server");
        res->set(http::field::content_type, response.contentType);
        bool hasCacheControl = false;
        for (const auto& [name, value] : response.headers) {
            res->set(name, value);
            hasCacheControl |= beast::iequals(name, "Cache-Control");
        }
        if (!hasCacheControl) res->set(http::field::cache_control, "no-store");
        res->keep_alive(keepAlive);
        if (!headOnly) res->body() = response.body;
        res->prepare_payload();
        if (headOnly) res->content_length(response.body.size());
        // A fresh allowance: time spent on the handler pool is not the client's.
        stream.expires_after(Millis(app.Config().idleTimeoutMs));
        http::async_write(stream, *res, [self = shared_from_this(), res, keepAlive](beast::error_code ec, size_t) {
            if (ec) return;
            if (!keepAlive) {
                beast::error_code ignored;
                self->stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
                // The client may still be sending the refused body; reading it away
                // lets the reply reach the client instead of a connection reset.
                if (self->drainAfterWrite) self->Drain(0);
                return;
            }
            self->Read();
        });
    }

    void Drain(size_t drained) {
        constexpr size_t MAX_DRAIN = 16 * 1024 * 1024;
        if (drained > MAX_DRAIN) return;
        // Only a refused upload needs this much room, so only it gets it.
        if (!scratch) scratch = std::make_unique<std::array<char, 16384>>();
        stream.expires_after(std::chrono::seconds(5));
        stream.async_read_some(asio::buffer(*scratch), [self = shared_from_this(), drained](beast::error_code ec,
                                                                                          size_t n) {
            if (!ec) self->Drain(drained + n);
        });
    }

    beast::tcp_stream stream;
    beast::flat_buffer buffer;
    std::unique_ptr<std::array<char, 16384>> scratch;
    bool drainAfterWrite = false;
    std::optional<http::request_parser<http::string_body>> parser;
    GameServer& app;
    asio::thread_pool& handlers;
    const HttpServer::LogSink& log;
    AddressCounts& counts;
    ParkedCount& parked;
    ResumeGate& resume;
    std::string remoteAddress;
};

struct Worker {
    asio::io_context ioc{1};
    asio::steady_timer retry{ioc};
    std::unique_ptr<tcp::acceptor> acceptor;
    std::thread thread;
};

void Accept(Worker& worker, AddressCounts& counts, ParkedCount& parked, ResumeGate& resume, GameServer& app,
            asio::thread_pool& handlers, const HttpServer::LogSink& log) {
    worker.acceptor->async_accept(worker.ioc, [&worker, &counts, &parked, &resume, &app, &handlers, &log](beast::error_code ec,
                                                                                                tcp::socket socket) {
        if (ec == asio::error::operation_aborted) return;
        if (ec && ec != asio::error::connection_aborted) {
            worker.retry.expires_after(ACCEPT_RETRY);
            worker.retry.async_wait([&worker, &counts, &parked, &resume, &app, &handlers, &log](beast::error_code waited) {
                if (!waited) Accept(worker, counts, parked, resume, app, handlers, log);
            });
            return;
        }
        if (!ec) {
            beast::error_code ignored;
            auto endpoint = socket.remote_endpoint(ignored);
            std::string address = ignored ? std::string() : endpoint.address().to_string();
            // A proxy of the host's own holds the connections of all its clients.
            int cap = app.Config().trustedProxies.Trusts(address) ? 0 : app.Config().maxConnectionsPerAddress;
            if (counts.TryAdd(address, cap))
                std::make_shared<Session>(std::move(socket), std::move(address), counts, parked, resume, app, handlers,
                                          log)
                    ->Start();
            else
                socket.close(ignored);
        }
        Accept(worker, counts, parked, resume, app, handlers, log);
    });
}

int OrCores(int count) {
    return count > 0 ? count : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace

struct HttpServer::Impl {
    GameServer& app;
    std::string host;
    uint16_t port;
    int threads;
    LogSink log;
    AddressCounts counts;  // outlives the workers, whose sessions give their counts back
    ParkedCount parked;    // the same
    ResumeGate resume;     // the same
    std::vector<std::unique_ptr<Worker>> workers;
    std::unique_ptr<asio::thread_pool> handlers;
    std::mutex mutex;
    std::condition_variable stopped;
    bool running = false;
};

HttpServer::HttpServer(GameServer& app, std::string host, uint16_t port, int threads, LogSink log)
    : impl(new Impl{app, std::move(host), port, threads, std::move(log), {}, {}, {}, {}, {}, {}, {}, false}) {}

HttpServer::~HttpServer() { Stop(); }

void HttpServer::Start() {
    int count = OrCores(impl->threads);
    beast::error_code ec;
    auto address = asio::ip::make_address(impl->host, ec);
    if (ec) throw std::runtime_error("bad listen address: " + impl->host);
    uint16_t port = impl->port;
    for (int i = 0; i < count; ++i) {
        auto worker = std::make_unique<Worker>();
        worker->acceptor = std::make_unique<tcp::acceptor>(worker->ioc);
        tcp::endpoint endpoint(address, port);
        worker->acceptor->open(endpoint.protocol(), ec);
        if (!ec) worker->acceptor->set_option(asio::socket_base::reuse_address(true), ec);
        if (!ec) worker->acceptor->set_option(ReusePort(true), ec);
        if (!ec) worker->acceptor->bind(endpoint, ec);
        if (!ec) worker->acceptor->listen(asio::socket_base::max_listen_connections, ec);
        if (ec) {
            for (auto& w : impl->workers) w->acceptor->close();
            impl->workers.clear();
            throw std::runtime_error("cannot listen on " + impl->host + ":" + std::to_string(port) + ": " +
                                     ec.message());
        }
        port = worker->acceptor->local_endpoint().port();
        impl->workers.push_back(std::move(worker));
    }
    impl->port = port;
    int handlerThreads = impl->app.Config().handlerThreads;
    if (handlerThreads <= 0)
        handlerThreads = std::max(ServerConfig::MIN_HANDLER_THREADS, ServerConfig::HANDLERS_PER_CORE * OrCores(0));
    impl->handlers = std::make_unique<asio::thread_pool>(static_cast<size_t>(handlerThreads));
    impl->resume.Open(*impl->handlers);
    for (auto& worker : impl->workers) {
        Accept(*worker, impl->counts, impl->parked, impl->resume, impl->app, *impl->handlers, impl->log);
        Worker* w = worker.get();
        worker->thread = std::thread([w] { w->ioc.run(); });
    }
    std::lock_guard lock(impl->mutex);
    impl->running = true;
}

uint16_t HttpServer::Port() const { return impl->port; }

void HttpServer::Stop() {
    {
        std::lock_guard lock(impl->mutex);
        if (!impl->running) return;
        impl->running = false;
    }
    for (auto& worker : impl->workers) worker->ioc.stop();
    for (auto& worker : impl->workers) {
        if (worker->thread.joinable()) worker->thread.join();
    }
    // Handlers at work finish (their replies are not sent); requests still
    // queued are dropped. The pool goes before the io_contexts, since the
    // sessions its queue holds own sockets of those io_contexts.
    impl->handlers->stop();
    impl->handlers->join();
    impl->resume.Close();
    impl->handlers.reset();
    // Replies waiting for a commit are handed to their connection threads
    // (and go unsent) before those go.
    impl->parked.WaitForNone();
    for (auto& worker : impl->workers) {
        beast::error_code ignored;
        worker->acceptor->close(ignored);
    }
    impl->workers.clear();
    impl->stopped.notify_all();
}

void HttpServer::Wait() {
    std::unique_lock lock(impl->mutex);
    impl->stopped.wait(lock, [this] { return !impl->running; });
}

}  // namespace server
