// A tiny HTTP/1.1 server on 127.0.0.1 for client tests: one thread accepts, each
// connection is served on its own thread by a handler the test supplies, and every
// connection is closed after one answer. Records each request it saw. A reply may also
// stream filler after its body without declaring a length, as a hostile server would,
// until the client hangs up; the server counts the body bytes it got out. Test code only.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testing_http {

// Built in two steps on the connection's thread: ParseHead fills in everything but the body from
// the head, and ReadRequest adds the body once it is in. For "GET /a?b=1 HTTP/1.1" the target is
// "/a?b=1", the path "/a" and the query "b=1".
struct Request {
    std::string method;
    std::string target;  // path and query as sent
    std::string path;    // before "?"
    std::string query;   // after "?", without it
    std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
    std::string body;

    // The name has to be given in lower case, since ParseHead stores it that way and the
    // comparison is exact. The first match wins when a header is repeated, and a missing header
    // gives the same empty string as an empty one.
    std::string Header(const std::string& lowerName) const {
        for (const auto& [k, v] : headers)
            if (k == lowerName) return v;
        return {};
    }
};

struct Reply {
    Reply() = default;
    Reply(int status, std::string body) : status(status), body(std::move(body)) {}

    int status = 200;
    std::string body;
    std::string contentType = "text/plain";
    std::vector<std::pair<std::string, std::string>> headers;
    // When set, no Content-Length is sent and `body` is followed by `streamFill` until
    // this many body bytes went out or the client closed the connection.
    size_t streamBytes = 0;
    char streamFill = ' ';
};

// The constructor returns with the port already listening, so a client may connect at once. The
// accept thread starts one thread per connection, which runs ReadRequest, the handler and the
// sending in Serve; the destructor stops and joins them all. Handlers can run at the same time on
// different threads, so state they share needs its own lock.
class LoopbackServer {
public:
    using Handler = std::function<Reply(const Request&)>;

    explicit LoopbackServer(Handler handler) : handler(std::move(handler)) {
        listenFd = socket(AF_INET, SOCK_STREAM, 0);
        if (listenFd < 0) throw std::runtime_error("socket failed");
        int one = 1;
        setsockopt(listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        if (bind(listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listenFd, 64) != 0)
            throw std::runtime_error("bind/listen failed");
        socklen_t len = sizeof addr;
        getsockname(listenFd, reinterpret_cast<sockaddr*>(&addr), &len);
        boundPort = ntohs(addr.sin_port);
        acceptThread = std::thread([this] { AcceptLoop(); });
    }

    ~LoopbackServer() {
        stopping = true;
        // The accept thread goes first: after this join nothing adds to connectionThreads and
        // nothing polls listenFd, so the socket can be closed and the list taken.
        acceptThread.join();
        close(listenFd);
        std::vector<std::thread> threads;
        {
            std::lock_guard lock(mutex);
            threads.swap(connectionThreads);
        }
        // Joined without the mutex held, because a connection thread may still need it in Serve to
        // record its request.
        for (auto& t : threads) t.join();
    }

    int port() const { return boundPort; }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(boundPort) + "/"; }

    std::vector<Request> Requests() const {
        std::lock_guard lock(mutex);
        return requests;
    }
    size_t RequestCount() const {
        std::lock_guard lock(mutex);
        return requests.size();
    }
    // Body bytes of streamed replies that the kernel accepted, over all connections.
    size_t BytesStreamed() const { return bytesStreamed.load(); }

private:
    void AcceptLoop() {
        while (!stopping) {
            pollfd p{listenFd, POLLIN, 0};
            // The 20 ms timeout is what lets the loop see stopping; a blocking accept would hang
            // the destructor's join until another client came.
            if (poll(&p, 1, 20) <= 0) continue;
            int fd = accept(listenFd, nullptr, nullptr);
            if (fd < 0) continue;
            std::lock_guard lock(mutex);
            connectionThreads.emplace_back([this, fd] { Serve(fd); });
        }
    }

    static std::string Lower(std::string s) {
        for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    }

    // Reads until the connection closes, the whole body is in, or the server stops.
    bool ReadRequest(int fd, Request& request) {
        std::string data;
        size_t headerEnd = std::string::npos;
        size_t contentLength = 0;
        char buffer[16384];
        while (!stopping) {
            // The 4 is the length of the blank line that ends the head. With the head ending at 60
            // and a Content-Length of 5, reading goes on until 69 bytes are in.
            if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + contentLength) break;
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0) continue;
            ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) return false;
            data.append(buffer, static_cast<size_t>(n));
            // Searches all the data so far and not just the new bytes, so a blank line split over
            // two reads is found. Once found, the head isn't parsed again.
            if (headerEnd == std::string::npos && (headerEnd = data.find("\r\n\r\n")) != std::string::npos) {
                ParseHead(data.substr(0, headerEnd), request);
                std::string length = request.Header("content-length");
                contentLength = length.empty() ? 0 : std::stoul(length);
            }
        }
        if (headerEnd == std::string::npos) return false;
        request.body = data.substr(headerEnd + 4, contentLength);
        return true;
    }

    static void ParseHead(const std::string& head, Request& request) {
        size_t lineEnd = head.find("\r\n");
        std::string first = head.substr(0, lineEnd);
        size_t s1 = first.find(' '), s2 = first.rfind(' ');
        request.method = first.substr(0, s1);
        request.target = first.substr(s1 + 1, s2 - s1 - 1);
        size_t q = request.target.find('?');
        request.path = request.target.substr(0, q);
        request.query = q == std::string::npos ? "" : request.target.substr(q + 1);
        size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
        while (pos < head.size()) {
            size_t end = head.find("\r\n", pos);
            // The last header has no line end of its own, as the head was cut off before the blank
            // line; pos then lands past the end and stops the loop.
            if (end == std::string::npos) end = head.size();
            std::string line = head.substr(pos, end - pos);
            size_t colon = line.find(':');
            if (colon != std::string::npos) {
                std::string value = line.substr(colon + 1);
                value.erase(0, value.find_first_not_of(' '));
                request.headers.emplace_back(Lower(line.substr(0, colon)), value);
            }
            pos = end + 2;
        }
    }

    void Serve(int fd) {
        Request request;
        if (ReadRequest(fd, request)) {
            {
                // Recorded before the handler runs, so a client holding its answer finds its
                // request already counted. The lock ends before the handler is called, which lets
                // the handler use Requests() without a deadlock.
                std::lock_guard lock(mutex);
                requests.push_back(request);
            }
            Reply reply = handler(request);
            std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + Reason(reply.status) + "\r\n";
            out += "Content-Type: " + reply.contentType + "\r\n";
            if (reply.streamBytes == 0) out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
            for (const auto& [k, v] : reply.headers) out += k + ": " + v + "\r\n";
            out += "Connection: close\r\n\r\n";
            out += reply.body;
            bool open = SendAll(fd, out);
            if (reply.streamBytes > 0) StreamFiller(fd, reply, open);
        }
        shutdown(fd, SHUT_RDWR);
        close(fd);
    }

    static bool SendAll(int fd, const std::string& out) {
        size_t sent = 0;
        while (sent < out.size()) {
            // MSG_NOSIGNAL turns a hang-up by the client into an error return; without it SIGPIPE
            // would end the test process. send may take only part, so the loop goes on from sent.
            ssize_t n = send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }

    void StreamFiller(int fd, const Reply& reply, bool open) {
        if (!open) return;
        bytesStreamed += reply.body.size();
        std::string chunk(64 * 1024, reply.streamFill);
        // streamBytes includes the body: 100 with a 10-byte body leaves 90 to fill. The comparison
        // keeps the unsigned subtraction from wrapping when the body is the longer.
        size_t left = reply.streamBytes > reply.body.size() ? reply.streamBytes - reply.body.size() : 0;
        while (left > 0 && !stopping) {
            pollfd p{fd, POLLOUT, 0};
            if (poll(&p, 1, 20) <= 0) continue;
            if (p.revents & (POLLERR | POLLHUP)) return;
            // poll promises only some room, so a blocking send of 64 KiB could stall on a client
            // that has stopped reading and hold up the destructor. MSG_DONTWAIT sends what fits,
            // and the loop returns to check stopping.
            ssize_t n = send(fd, chunk.data(), std::min(left, chunk.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
            if (n <= 0) return;
            left -= static_cast<size_t>(n);
            bytesStreamed += static_cast<size_t>(n);
        }
    }

    static std::string Reason(int status) {
        switch (status) {
            case 200: return "OK";
            case 400: return "Bad Request";
            case 403: return "Forbidden";
            case 404: return "Not Found";
            case 429: return "Too Many Requests";
            case 500: return "Internal Server Error";
            default: return "Status";
        }
    }

    Handler handler;
    int listenFd = -1;
    int boundPort = 0;
    std::atomic<bool> stopping{false};
    std::atomic<size_t> bytesStreamed{0};
    std::thread acceptThread;
    // Guards connectionThreads and requests; mutable so that the const readers can lock it.
    mutable std::mutex mutex;
    std::vector<std::thread> connectionThreads;
    std::vector<Request> requests;
};

}  // namespace testing_http
