/*
 * Serves HTTP to a browser under test. One thread polls the listening socket and starts a worker
 * thread for each accepted connection; the worker reads the request head, passes the path to the
 * handler and closes the connection. An atomic stop flag is watched by the accept loop and by
 * lingering handlers. The destructor sets it, joins the acceptor and then the workers, so it
 * finishes only once every handler has returned.
 */
#include "tests/support/LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace quoralt::testing {

namespace {

int BoundSocket(const std::string& host, int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        throw std::runtime_error("socket failed");
    }
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Port 0 lets the kernel pick a free port, which getsockname then reports for the caller.
    address.sin_port = 0;
    if (::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) {
        ::close(fd);
        throw std::runtime_error("not an IPv4 address: " + host);
    }
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        throw std::runtime_error("bind failed");
    }
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

// The request line and headers of the request the current thread serves.
thread_local std::string requestHead;

std::string ReadRequestPath(int connection) {
    std::string request;
    char buffer[4096];
    // The head may arrive in several pieces, so reading goes on until the blank line that ends it;
    // a request body is not waited for. From "GET /a?b=1 HTTP/1.1" the result is "/a?b=1". If the
    // peer closes first, the result is empty and the handler is not called.
    while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
        if (got <= 0) {
            return {};
        }
        request.append(buffer, static_cast<std::size_t>(got));
    }
    requestHead = request.substr(0, request.find("\r\n\r\n"));
    const std::size_t start = request.find(' ');
    const std::size_t end = request.find(' ', start + 1);
    if (start == std::string::npos || end == std::string::npos) {
        return {};
    }
    return request.substr(start + 1, end - start - 1);
}

}  // namespace

LoopbackServer::LoopbackServer(Handler handler, std::string host)
    : handler_(std::move(handler)), host_(std::move(host)) {
    listener_ = BoundSocket(host_, port_);
    // A constructor that throws gets no destructor call, so the socket has to be closed here.
    if (::listen(listener_, 64) != 0) {
        ::close(listener_);
        throw std::runtime_error("cannot listen on " + host_);
    }
    acceptor_ = std::thread([this] { AcceptLoop(); });
}

LoopbackServer::~LoopbackServer() {
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    acceptor_.join();
    ::close(listener_);
    // The acceptor has been joined by now, so no worker can be added during this loop.
    std::lock_guard<std::mutex> lock(workersMutex_);
    for (std::thread& worker : workers_) {
        worker.join();
    }
}

std::string LoopbackServer::RequestHeader(const std::string& name) {
    // The leading line break makes the name match only at the start of a header line, never inside
    // a value.
    const std::string wanted = "\r\n" + name + ":";
    auto lowered = [](std::string text) {
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    // Lowering keeps every position, so offsets found in this copy also cut the value out of the
    // original, with its case intact.
    const std::string head = lowered(requestHead);
    const std::size_t at = head.find(lowered(wanted));
    if (at == std::string::npos) return {};
    const std::size_t start = head.find_first_not_of(' ', at + wanted.size());
    // The last header has no line break after it, because the head was cut before the blank line;
    // the end of the head then serves instead.
    const std::size_t end = std::min(head.find("\r\n", at + 2), head.size());
    if (start == std::string::npos || start >= end) return {};
    return requestHead.substr(start, end - start);
}

std::string LoopbackServer::Url(const std::string& path) const {
    return "http://" + host_ + ":" + std::to_string(port_) + path;
}

void LoopbackServer::AcceptLoop() {
    while (!stopping_) {
        pollfd waiting{listener_, POLLIN, 0};
        // The 50 ms limit makes the loop look at stopping_ again even when nobody connects.
        if (::poll(&waiting, 1, 50) <= 0) {
            continue;
        }
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) {
            continue;
        }
        std::lock_guard<std::mutex> lock(workersMutex_);
        workers_.emplace_back([this, connection] {
            const std::string path = ReadRequestPath(connection);
            if (!path.empty()) {
                handler_(path, connection);
            }
            ::shutdown(connection, SHUT_RDWR);
            ::close(connection);
        });
    }
}

bool LoopbackServer::Linger(int connection, int milliseconds) const {
    // Waits in steps of 50 ms: with 120, polls start at 0, 50 and 100, so a quiet peer is held for
    // about 150 ms.
    for (int waited = 0; waited < milliseconds; waited += 50) {
        if (stopping_) {
            return false;
        }
        pollfd peer{connection, POLLIN, 0};
        if (::poll(&peer, 1, 50) > 0) {
            char byte;
            if (::recv(connection, &byte, 1, MSG_DONTWAIT) <= 0) {
                return false;  // the browser gave up on us
            }
        }
    }
    return !stopping_;
}

bool LoopbackServer::Send(int connection, const std::string& text) {
    std::size_t sent = 0;
    while (sent < text.size()) {
        // One call may take only part of the text, hence the loop. MSG_NOSIGNAL turns a closed
        // peer into an error result instead of SIGPIPE.
        const ssize_t done = ::send(connection, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (done <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(done);
    }
    return true;
}

void LoopbackServer::Respond(int connection, const std::string& status, const std::string& contentType,
                             const std::string& body, const std::string& extraHeaders) {
    // Each line in extraHeaders must bring its own line break, since the blank line that ends the
    // headers follows directly.
    Send(connection, "HTTP/1.1 " + status + "\r\nContent-Type: " + contentType +
                         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n" +
                         extraHeaders + "\r\n" + body);
}

int ClosedPort() {
    int port = 0;
    const int fd = BoundSocket("127.0.0.1", port);
    ::close(fd);  // nothing listens there any more
    return port;
}

}  // namespace quoralt::testing
