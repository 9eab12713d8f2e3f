// Any bytes as the whole answer of a server on 127.0.0.1 (status line, headers and body, then
// the connection closes) to a POST: no crash, no hang, and the reply decodes to a
// text of its own length.
#include "online/KelUrlConnect.h"
#include "online/PostBody.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace {

std::mutex answerLock;
std::string answer; // what the server sends to the next connection

// Reads the request up to the end of its body, so that the answer never races it.
void ReadRequest(int client) {
    std::string request;
    char buffer[4096];
    size_t end = std::string::npos;
    while (end == std::string::npos || request.size() < end + 4 + 3) { // the body is "a=1"
        ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) return;
        request.append(buffer, size_t(n));
        end = request.find("\r\n\r\n");
    }
}

void Serve(int listener) {
    for (;;) {
        int client = ::accept(listener, nullptr, nullptr);
        if (client < 0) continue;
        ReadRequest(client);
        std::string bytes;
        {
            std::lock_guard<std::mutex> lock(answerLock);
            bytes = answer;
        }
        for (size_t done = 0; done < bytes.size();) {
            ssize_t n = ::send(client, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) break;
            done += size_t(n);
        }
        ::close(client);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener, 8) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        std::abort();
    ::setenv("GAME_HTTP_PORT", std::to_string(ntohs(address.sin_port)).c_str(), 1);
    std::thread(Serve, listener).detach();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        std::lock_guard<std::mutex> lock(answerLock);
        answer.assign(reinterpret_cast<const char*>(data), size);
    }
    // One POST as the online requests make it, then the reply as they read it.
    HINTERNET internet = InternetOpenA("fuzz", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    HINTERNET connection = InternetConnectW(internet, u"127.0.0.1", INTERNET_DEFAULT_HTTP_PORT,
                                            nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 1);
    HINTERNET request =
        HttpOpenRequestA(connection, "POST", "/fuzz", nullptr, nullptr, nullptr, 0, 1);
    if (!request) __builtin_trap();
    HttpSendRequestA(request, nullptr, 0, const_cast<char*>("a=1"), 3);
    std::string reply = ReadReply(request);
    for (HINTERNET handle : {request, connection, internet}) InternetCloseHandle(handle);
    if (DecodePostReply(reply).size() != reply.size()) __builtin_trap();
    return 0;
}
