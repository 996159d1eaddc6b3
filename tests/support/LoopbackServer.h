#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quoralt::testing {

// A small HTTP server on 127.0.0.1 (or another loopback address, for pages whose
// address must not look local) for browser tests. Each request is handed
// to the handler on its own thread with the request path and the connection;
// the handler writes the whole response (see Send) and the server closes it.
class LoopbackServer {
public:
    using Handler = std::function<void(const std::string& path, int connection)>;

    explicit LoopbackServer(Handler handler, std::string host = "127.0.0.1");
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int Port() const { return port_; }
    std::string Url(const std::string& path) const;

    // A header of the request being served, for the handler (its own thread);
    // empty when the request has none.
    static std::string RequestHeader(const std::string& name);
    // Keeps a connection open up to milliseconds; false as soon as the server
    // is stopping or the peer has gone, so a never-ending answer ends with the test.
    bool Linger(int connection, int milliseconds) const;

    // Writes all of text to the connection; false when the peer has gone.
    static bool Send(int connection, const std::string& text);
    // A complete response with a body and "Connection: close".
    static void Respond(int connection, const std::string& status, const std::string& contentType,
                        const std::string& body, const std::string& extraHeaders = {});

private:
    void AcceptLoop();

    Handler handler_;
    std::string host_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    std::mutex workersMutex_;
    std::vector<std::thread> workers_;
};

// A port on 127.0.0.1 that nothing listens on (and that WebKit does not refuse).
int ClosedPort();

}  // namespace quoralt::testing
