// A small HTTP server on 127.0.0.1 for tests. Each connection it accepts is served on a
// thread of its own by the next entry of its script of behaviours (the last entry repeats),
// and every request it reads is recorded, to be held against what the game sends.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct TestHttpRequest {
    std::string Method, Target, Version;
    std::vector<std::pair<std::string, std::string>> Headers;
    std::string Body;

    // The value of the header (any letter case); empty when it is missing.
    std::string Header(const std::string& name) const {
        for (const auto& [key, value] : Headers)
            if (::strcasecmp(key.c_str(), name.c_str()) == 0) return value;
        return {};
    }
    bool HasHeader(const std::string& name) const {
        for (const auto& header : Headers)
            if (::strcasecmp(header.first.c_str(), name.c_str()) == 0) return true;
        return false;
    }
};

// What a request of the game's is made of besides what every one of them carries.
struct GameRequest {
    std::string Method = "POST";
    std::string Target;
    std::string Body;
};

// Whether `request` is `expected` as the game sends it: HTTP/1.1 to 127.0.0.1 from
// "StoneHarborsClient", neither Accept nor Expect, and plain text of its length for a POST's
// body; the failure names every difference.
inline ::testing::AssertionResult IsGameRequest(const TestHttpRequest& request,
                                                const GameRequest& expected) {
    std::string differences;
    auto compare = [&](const char* what, const std::string& got, const std::string& wanted) {
        if (got != wanted)
            differences += std::string("\n  ") + what + " is " + ::testing::PrintToString(got) +
                           ", not " + ::testing::PrintToString(wanted);
    };
    auto absent = [&](const char* header) {
        if (request.HasHeader(header))
            differences += std::string("\n  ") + header +
                           " is there: " + ::testing::PrintToString(request.Header(header));
    };
    compare("the method", request.Method, expected.Method);
    compare("the target", request.Target, expected.Target);
    compare("the version", request.Version, "HTTP/1.1");
    compare("Host", request.Header("Host"), "127.0.0.1");
    compare("User-Agent", request.Header("User-Agent"), "StoneHarborsClient");
    if (expected.Method == "POST") {
        compare("Content-Type", request.Header("Content-Type"), "text/plain");
        compare("Content-Length", request.Header("Content-Length"),
                std::to_string(expected.Body.size()));
    } else {
        absent("Content-Type");
    }
    compare("the body", request.Body, expected.Body);
    absent("Accept");
    absent("Expect");
    if (differences.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the request differs:" << differences;
}

class TestHttpServer {
public:
    enum class Behaviour {
        Answer,             // the reply below, then the connection closes
        Echo,               // the request's body as the reply
        Close,              // closes without a reply
        NeverAnswer,        // keeps the connection open without a reply
        AnswerWhenReleased, // answers once Release() is called
        Trickle             // the headers, then a byte of body every BodyDelayMs, without end
    };
    struct Reply {
        Behaviour Action = Behaviour::Answer;
        std::string Body;
        std::string Status = "200 OK";
        bool Raw = false;    // the body alone, without status line and headers
        int BodyDelayMs = 0; // the pause between the headers and the body, or between bytes
    };

    explicit TestHttpServer(std::vector<Reply> script = {{}}) : script_(std::move(script)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address = Loopback(0);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 64);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] { AcceptLoop(); });
    }

    ~TestHttpServer() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
            for (int client : clients_) ::shutdown(client, SHUT_RDWR);
        }
        changed_.notify_all();
        ::shutdown(listener_, SHUT_RDWR);
        acceptor_.join();
        for (std::thread& worker : workers_) worker.join();
        ::close(listener_);
    }

    uint16_t Port() const { return port_; }

    // Requests meant for port 80 come here, and no proxy stands between.
    void ServePort80() const {
        ::setenv("GAME_HTTP_PORT", std::to_string(port_).c_str(), 1);
        ::setenv("no_proxy", "*", 1);
    }

    std::vector<TestHttpRequest> Requests() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }
    size_t Connections() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return connections_;
    }
    // Waits until this many requests have been read.
    void WaitForRequests(size_t count) const {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return requests_.size() >= count; });
    }
    void Release() {
        std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

    // A port of 127.0.0.1 where nothing listens.
    static uint16_t ClosedPort() {
        int probe = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = Loopback(0);
        ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
        ::close(probe);
        return ntohs(address.sin_port);
    }

private:
    static sockaddr_in Loopback(uint16_t port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }

    void AcceptLoop() {
        for (;;) {
            int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0) return;
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_) {
                ::close(client);
                return;
            }
            Reply reply = script_[std::min(connections_, script_.size() - 1)];
            ++connections_;
            clients_.push_back(client);
            workers_.emplace_back([this, client, reply] { Serve(client, reply); });
        }
    }

    // Reads one request: its head up to the empty line, then Content-Length bytes of body.
    static bool ReadRequest(int client, TestHttpRequest& request) {
        std::string data;
        char buffer[4096];
        size_t headEnd;
        while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
            ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) return false;
            data.append(buffer, size_t(n));
        }
        std::string head = data.substr(0, headEnd);
        size_t lineEnd = head.find("\r\n");
        std::string line = head.substr(0, lineEnd);
        size_t space1 = line.find(' '), space2 = line.rfind(' ');
        request.Method = line.substr(0, space1);
        request.Target = line.substr(space1 + 1, space2 - space1 - 1);
        request.Version = line.substr(space2 + 1);
        for (size_t pos = lineEnd; pos != std::string::npos && pos < head.size();) {
            size_t start = pos + 2, end = head.find("\r\n", start);
            std::string header = head.substr(start, end == std::string::npos ? end : end - start);
            size_t colon = header.find(':');
            size_t value = header.find_first_not_of(' ', colon + 1);
            request.Headers.emplace_back(header.substr(0, colon),
                                         value == std::string::npos ? "" : header.substr(value));
            pos = end;
        }
        size_t length = std::strtoul(request.Header("Content-Length").c_str(), nullptr, 10);
        request.Body = data.substr(headEnd + 4);
        while (request.Body.size() < length) {
            ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) return false;
            request.Body.append(buffer, size_t(n));
        }
        return true;
    }

    static void SendAll(int client, const std::string& text) {
        for (size_t sent = 0; sent < text.size();) {
            ssize_t n = ::send(client, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += size_t(n);
        }
    }

    void Serve(int client, const Reply& reply) {
        TestHttpRequest request;
        if (ReadRequest(client, request)) {
            std::unique_lock<std::mutex> lock(mutex_);
            requests_.push_back(request);
            changed_.notify_all();
            if (reply.Action == Behaviour::NeverAnswer)
                changed_.wait(lock, [&] { return stopping_; });
            if (reply.Action == Behaviour::AnswerWhenReleased)
                changed_.wait(lock, [&] { return stopping_ || released_; });
        }
        if (reply.Action == Behaviour::Trickle) {
            SendAll(client, "HTTP/1.1 " + reply.Status + "\r\nConnection: close\r\n\r\n");
            auto pause = std::chrono::milliseconds(reply.BodyDelayMs);
            std::unique_lock<std::mutex> lock(mutex_);
            while (!changed_.wait_for(lock, pause, [&] { return stopping_; })) {
                lock.unlock();
                SendAll(client, "x");
                lock.lock();
            }
        } else if (reply.Action != Behaviour::Close && reply.Action != Behaviour::NeverAnswer) {
            std::string body = reply.Action == Behaviour::Echo ? request.Body : reply.Body;
            if (!reply.Raw)
                SendAll(client, "HTTP/1.1 " + reply.Status + "\r\nContent-Length: " +
                                    std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n");
            std::this_thread::sleep_for(std::chrono::milliseconds(reply.BodyDelayMs));
            SendAll(client, body);
        }
        std::lock_guard<std::mutex> lock(mutex_);
        ::close(client);
        std::erase(clients_, client);
    }

    std::vector<Reply> script_;
    int listener_ = -1;
    uint16_t port_ = 0;
    std::thread acceptor_;
    std::vector<std::thread> workers_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<int> clients_;
    std::vector<TestHttpRequest> requests_;
    size_t connections_ = 0;
    bool stopping_ = false;
    bool released_ = false;
};
