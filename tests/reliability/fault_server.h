// A misbehaving HTTP server on 127.0.0.1 for the fault tests: it answers every request with one
// chosen fault (a stall, a trickle, a cut body, a body with no length, a huge body, a redirect
// loop) and serves a sound catalogue when only the image download is meant to fail.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

// Stall, Trickle and NoLength hold the connection until the client gives up or the server stops.
// The others end by themselves after a bounded answer.
enum class Fault { Stall, Trickle, CloseMidBody, NoLength, Huge, RedirectLoop };

class FaultServer {
  public:
    // With `catalogue` set, requests for /cpp.php get it as a proper answer and only the other
    // requests (the image) get the fault.
    explicit FaultServer(Fault fault, std::string catalogue = {})
        : fault_(fault), catalogue_(std::move(catalogue)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port, so several servers can run side by side. The
        // chosen number is read back below with getsockname.
        address.sin_port = 0;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 16) != 0) {
            ADD_FAILURE() << "the fault server could not listen on the loopback";
        }
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // Started last, once the listener and port are set. A client may connect even before the
        // loop runs, because the listening socket already queues connections.
        acceptor_ = std::thread([this] { acceptLoop(); });
    }

    // The order matters. The flag ends the loops, joining the acceptor guarantees that no
    // connection thread is added any more, and only then can the list be walked and joined. The
    // listener is closed when no thread uses it.
    ~FaultServer() {
        stopping_ = true;
        acceptor_.join();
        for (auto& t : connections_)
            t.join();
        ::close(listener_);
    }

    // The threads hold a pointer to this object, so it must stay where it was built.
    FaultServer(const FaultServer&) = delete;
    FaultServer& operator=(const FaultServer&) = delete;

    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
    int requests() const { return requests_; }

  private:
    void acceptLoop() {
        while (!stopping_) {
            pollfd p{listener_, POLLIN, 0};
            // The 20 ms limit lets the loop look at the stop flag even when nobody connects.
            // Blocking in accept would leave the destructor waiting in join.
            if (::poll(&p, 1, 20) <= 0) continue;
            int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0) continue;
            // Each connection has its own thread, so a stalled one does not keep the next request
            // waiting. Only the acceptor touches the list until it has been joined. The socket is
            // closed here, whichever way serve returns.
            connections_.emplace_back([this, client] {
                serve(client);
                ::close(client);
            });
        }
    }

    // Reads one request head; false when the client went away or the server stops.
    bool readRequest(int client, std::string& target) {
        std::string head;
        char buffer[1024];
        // A head may arrive in several pieces, so reading goes on until the blank line that ends
        // it.
        while (head.find("\r\n\r\n") == std::string::npos) {
            if (stopping_) return false;
            pollfd p{client, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) return false;
            head.append(buffer, static_cast<std::size_t>(n));
        }
        // The target lies between the first two spaces: in "GET /img.png HTTP/1.1" it starts at
        // index 4 and gives "/img.png".
        std::size_t start = head.find(' ') + 1;
        target = head.substr(start, head.find(' ', start) - start);
        // Counted only once the head is complete, so a connection that sends nothing is not a
        // request. Each followed redirect counts again.
        ++requests_;
        return true;
    }

    bool send(int client, const std::string& bytes) {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            if (stopping_) return false;
            // The kernel may take only part of the bytes, so the loop continues from what was
            // sent. MSG_NOSIGNAL turns a write to a closed connection into an error, where SIGPIPE
            // would end the whole test program.
            ssize_t n = ::send(client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }

    void waitForStop() {
        while (!stopping_)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    void serve(int client) {
        std::string target;
        if (!readRequest(client, target)) return;
        // Only the start of the target is compared, so a query string after the path does not
        // matter.
        if (!catalogue_.empty() && target.rfind("/cpp.php", 0) == 0) {
            send(client, "HTTP/1.1 200 OK\r\nContent-Type: application/xml\r\nContent-Length: " +
                             std::to_string(catalogue_.size()) + "\r\nConnection: close\r\n\r\n" +
                             catalogue_);
            return;
        }
        const std::string body = "<xml><games><game><name>Fault</name></game></games></xml>";
        switch (fault_) {
        case Fault::Stall:
            waitForStop();
            break;
        case Fault::Trickle:
            if (!send(client, "HTTP/1.1 200 OK\r\nContent-Length: 4096\r\n\r\n")) return;
            for (int i = 0; i < 4096 && !stopping_; ++i) {
                if (!send(client, std::string(1, body[i % body.size()]))) return;
                // A hundred naps of 10 ms make one second per byte, while a stop is noticed within
                // one nap. The promised 4096 bytes would take over an hour, so the client's limits
                // have to end it.
                for (int t = 0; t < 100 && !stopping_; ++t)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            break;
        case Fault::CloseMidBody:
            // Only 30 of the promised 1000 bytes are sent before the connection closes, so the
            // client can tell that the body was cut.
            send(client, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + body.substr(0, 30));
            break;
        case Fault::NoLength: {
            // No length and no end: the body runs until the client gives up on its size.
            if (!send(client, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n<xml><games>")) return;
            const std::string chunk(64 * 1024, ' ');
            while (send(client, chunk)) {
            }
            break;
        }
        case Fault::Huge: {
            const std::size_t size = 20u * 1024 * 1024;
            if (!send(client,
                      "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(size) + "\r\n\r\n"))
                return;
            const std::string chunk(64 * 1024, 'x');
            // 20 MiB is exactly 320 chunks of 64 KiB, so a client that reads on gets precisely the
            // promised length. One that hangs up makes send fail, which ends the loop.
            for (std::size_t sent = 0; sent < size && send(client, chunk); sent += chunk.size()) {
            }
            break;
        }
        case Fault::RedirectLoop:
            // The location is the target just asked for, so following it brings the same answer
            // until the client's redirect limit is reached.
            send(client, "HTTP/1.1 302 Found\r\nLocation: " + target +
                             "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            break;
        }
    }

    Fault fault_;
    std::string catalogue_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> requests_{0};
    std::thread acceptor_;
    std::vector<std::thread> connections_;
};
