#include "platform/inet/Internet.h"

#include "platform/win/CodePage.h"

#include <curl/curl.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <strings.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPollMs = 50; // how soon an abort or a time-out is noticed

constexpr DWORD kConnectTimeout = 60000, kReceiveTimeout = 30000; // the defaults at start
std::atomic<DWORD> defaultConnectTimeout{kConnectTimeout};
std::atomic<DWORD> defaultReceiveTimeout{kReceiveTimeout};

struct TSession {
    std::string Agent;
    DWORD ConnectTimeout = 0;
    DWORD ReceiveTimeout = 0;
    DWORD SendTimeout = 0; // requests: the whole of one send, 0 for no limit of its own
    const std::atomic<bool>* Abort = nullptr;
};

// Bytes that may not stand in a request line are written as %XX.
std::string EscapeTarget(std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (c > 0x20 && c < 0x7F && c != '#') {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// A server name that fits the host part of a URL unchanged.
bool UsableServerName(std::string_view name) {
    if (name.empty()) return false;
    for (unsigned char c : name)
        if (c <= 0x20 || c == 0x7F || std::strchr("/\\?#@:[]%", c)) return false;
    return true;
}

// The test port that stands in for port 80, or 0.
long TestPort() {
    const char* text = std::getenv("GAME_HTTP_PORT");
    if (!text || !*text) return 0;
    char* end = nullptr;
    long port = std::strtol(text, &end, 10);
    return *end == 0 && port > 0 && port < 65536 ? port : 0;
}

std::vector<std::string> HeaderLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        if (end > pos) lines.emplace_back(text.substr(pos, end - pos));
        pos = end + 2;
    }
    return lines;
}

// One request on the wire: sent, its reply headers awaited, its body received on demand.
class TTransfer {
public:
    explicit TTransfer(const TSession& session) : session_(session) {}
    ~TTransfer() {
        if (multi_ && easy_) curl_multi_remove_handle(multi_, easy_);
        if (multi_) curl_multi_cleanup(multi_);
        if (easy_) curl_easy_cleanup(easy_);
        curl_slist_free_all(headers_);
        curl_slist_free_all(connectTo_);
    }
    TTransfer(const TTransfer&) = delete;
    TTransfer& operator=(const TTransfer&) = delete;

    // A POST when body is given, else a GET. An empty target sends the URL's own path.
    bool Send(const std::string& url, const std::string& target,
              const std::vector<std::string>& headerLines, const std::string* body) {
        ended_ = true; // until the transfer is under way
        easy_ = curl_easy_init();
        multi_ = curl_multi_init();
        if (!easy_ || !multi_) return false;
        curl_easy_setopt(easy_, CURLOPT_URL, url.c_str());
        if (!target.empty()) curl_easy_setopt(easy_, CURLOPT_REQUEST_TARGET, target.c_str());
        curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http");
        curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy_, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
        curl_easy_setopt(easy_, CURLOPT_HTTP09_ALLOWED, 1L);
        if (!session_.Agent.empty())
            curl_easy_setopt(easy_, CURLOPT_USERAGENT, session_.Agent.c_str());
        curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, long(session_.ConnectTimeout));
        // Only the headers given go out besides Host, User-Agent and Content-Length.
        headers_ = curl_slist_append(headers_, "Accept:");
        headers_ = curl_slist_append(headers_, "Expect:");
        for (const std::string& line : headerLines)
            headers_ = curl_slist_append(headers_, line.c_str());
        curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headers_);
        if (long port = TestPort()) {
            connectTo_ = curl_slist_append(connectTo_, (":80::" + std::to_string(port)).c_str());
            curl_easy_setopt(easy_, CURLOPT_CONNECT_TO, connectTo_);
        }
        if (body) {
            curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body->size()));
            curl_easy_setopt(easy_, CURLOPT_COPYPOSTFIELDS, body->data());
        }
        curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &TTransfer::OnHeader);
        curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &TTransfer::OnBody);
        curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(easy_, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy_, CURLOPT_XFERINFOFUNCTION, &TTransfer::OnProgress);
        curl_easy_setopt(easy_, CURLOPT_XFERINFODATA, this);
        if (curl_multi_add_handle(multi_, easy_) != CURLM_OK) return false;
        ended_ = false;
        lastProgress_ = Clock::now();
        Clock::time_point deadline = Clock::time_point::max();
        if (session_.SendTimeout > 0)
            deadline = lastProgress_ + std::chrono::milliseconds(session_.SendTimeout);
        // A reply without a status line is all body: once some of it is in, it is sent.
        Drive([this] { return headersDone_ || !pending_.empty(); }, deadline);
        return headersDone_ || !pending_.empty();
    }

    // The bytes ready to be read, after waiting for some when none are; false when the
    // transfer failed with nothing left to read.
    bool Available(DWORD* count) {
        if (pending_.empty()) Drive([this] { return !pending_.empty(); });
        *count = DWORD(pending_.size() - readPos_);
        return *count > 0 || completed_;
    }

    bool Read(void* buffer, DWORD size, DWORD* read) {
        DWORD count = 0;
        bool ok = Available(&count);
        *read = std::min(count, size);
        if (*read > 0) std::memcpy(buffer, pending_.data() + readPos_, *read);
        readPos_ += *read;
        if (readPos_ == pending_.size()) {
            pending_.clear();
            readPos_ = 0;
        }
        return ok;
    }

private:
    // Runs the transfer until `enough` holds or the transfer has ended: completed, failed,
    // aborted, past the deadline, or without progress for longer than the receive time-out.
    void Drive(const std::function<bool()>& enough,
               Clock::time_point deadline = Clock::time_point::max()) {
        while (!ended_ && !enough()) {
            Clock::time_point now = Clock::now();
            if ((session_.Abort && *session_.Abort) || now >= deadline ||
                now - lastProgress_ > std::chrono::milliseconds(session_.ReceiveTimeout)) {
                ended_ = true;
                return;
            }
            int running = 0;
            if (curl_multi_perform(multi_, &running) != CURLM_OK) {
                ended_ = true;
                return;
            }
            if (running == 0) {
                int queued = 0;
                CURLMsg* message = curl_multi_info_read(multi_, &queued);
                completed_ =
                    message && message->msg == CURLMSG_DONE && message->data.result == CURLE_OK;
                ended_ = true;
                return;
            }
            if (!enough()) curl_multi_poll(multi_, nullptr, 0, kPollMs, nullptr);
        }
    }

    static size_t OnHeader(char* data, size_t size, size_t count, void* self) {
        auto* transfer = static_cast<TTransfer*>(self);
        transfer->lastProgress_ = Clock::now();
        std::string_view line(data, size * count);
        if (line == "\r\n" || line == "\n") {
            long status = 0;
            curl_easy_getinfo(transfer->easy_, CURLINFO_RESPONSE_CODE, &status);
            if (status >= 200) transfer->headersDone_ = true; // not an interim reply
        }
        return size * count;
    }

    static size_t OnBody(char* data, size_t size, size_t count, void* self) {
        auto* transfer = static_cast<TTransfer*>(self);
        transfer->lastProgress_ = Clock::now();
        transfer->pending_.append(data, size * count);
        return size * count;
    }

    static int OnProgress(void* self, curl_off_t, curl_off_t received, curl_off_t,
                          curl_off_t sent) {
        auto* transfer = static_cast<TTransfer*>(self);
        if (received != transfer->received_ || sent != transfer->sent_) {
            transfer->received_ = received;
            transfer->sent_ = sent;
            transfer->lastProgress_ = Clock::now();
        }
        return 0;
    }

    TSession session_;
    CURL* easy_ = nullptr;
    CURLM* multi_ = nullptr;
    curl_slist* headers_ = nullptr;
    curl_slist* connectTo_ = nullptr;
    bool headersDone_ = false;
    bool ended_ = false;
    bool completed_ = false; // ended with the whole reply received
    std::string pending_;    // body bytes received, from readPos_ on not yet read
    size_t readPos_ = 0;
    curl_off_t received_ = 0, sent_ = 0;
    Clock::time_point lastProgress_;
};

} // namespace

enum class TInternetKind { Internet, Connection, Request, Url };

struct InternetObject {
    TInternetKind Kind;
    TSession Session;
    std::string Server;                  // connections and requests, UTF-8
    INTERNET_PORT Port = 0;              // connections and requests
    std::string Target;                  // requests
    std::unique_ptr<TTransfer> Transfer; // requests once sent, URLs
};

HINTERNET InternetOpenA(const char* agent, DWORD accessType, const char*, const char*, DWORD) {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    if (!ready || accessType != INTERNET_OPEN_TYPE_PRECONFIG) return nullptr;
    auto* internet = new InternetObject{TInternetKind::Internet};
    internet->Session = {agent ? agent : "", defaultConnectTimeout, defaultReceiveTimeout};
    return internet;
}

HINTERNET InternetConnectW(HINTERNET internet, const char16_t* serverName, INTERNET_PORT port,
                           const char16_t* userName, const char16_t* password, DWORD service, DWORD,
                           uintptr_t) {
    if (!internet || internet->Kind != TInternetKind::Internet || !serverName || !*serverName ||
        userName || password || service != INTERNET_SERVICE_HTTP)
        return nullptr;
    auto* connection = new InternetObject{TInternetKind::Connection, internet->Session};
    connection->Server = codepage::Utf16ToUtf8(serverName);
    connection->Port = port;
    return connection;
}

HINTERNET HttpOpenRequestA(HINTERNET connect, const char* verb, const char* objectName, const char*,
                           const char*, const char* const*, DWORD, uintptr_t) {
    if (!connect || connect->Kind != TInternetKind::Connection || !verb ||
        std::strcmp(verb, "POST") != 0)
        return nullptr;
    auto* request = new InternetObject{TInternetKind::Request, connect->Session};
    request->Server = connect->Server;
    request->Port = connect->Port;
    std::string target = EscapeTarget(objectName ? objectName : "");
    request->Target = target.empty() || target[0] != '/' ? "/" + target : target;
    return request;
}

BOOL HttpSendRequestA(HINTERNET request, const char* headers, DWORD headersLength,
                      const void* optional, DWORD optionalLength) {
    if (!request || request->Kind != TInternetKind::Request) return FALSE;
    request->Transfer.reset();
    if (!UsableServerName(request->Server)) return FALSE; // as a name that does not resolve
    request->Transfer = std::make_unique<TTransfer>(request->Session);
    std::string url = "http://" + request->Server + ":" + std::to_string(request->Port) + "/";
    std::string body =
        optional ? std::string(static_cast<const char*>(optional), optionalLength) : "";
    auto lines = HeaderLines(headers ? std::string_view(headers, headersLength) : "");
    return request->Transfer->Send(url, request->Target, lines, &body) ? TRUE : FALSE;
}

HINTERNET InternetOpenUrlW(HINTERNET internet, const char16_t* url, const char16_t* headers,
                           DWORD headersLength, DWORD, uintptr_t) {
    if (!internet || internet->Kind != TInternetKind::Internet || !url) return nullptr;
    std::string text = codepage::Utf16ToUtf8(url);
    if (text.size() < 7 || ::strncasecmp(text.c_str(), "http://", 7) != 0) return nullptr;
    // The server part goes to the URL parser as it is; the rest is escaped like a path.
    size_t pathStart = std::min(text.find('/', 7), text.size());
    std::string escaped = text.substr(0, pathStart) + EscapeTarget(text.substr(pathStart));
    std::string headerText =
        headers ? codepage::Utf16ToUtf8(std::u16string_view(headers, headersLength)) : "";
    auto file =
        std::make_unique<InternetObject>(InternetObject{TInternetKind::Url, internet->Session});
    file->Transfer = std::make_unique<TTransfer>(file->Session);
    if (!file->Transfer->Send(escaped, "", HeaderLines(headerText), nullptr)) return nullptr;
    return file.release();
}

BOOL InternetQueryDataAvailable(HINTERNET file, DWORD* bytesAvailable, DWORD, uintptr_t) {
    if (!file || !file->Transfer || !bytesAvailable) return FALSE;
    return file->Transfer->Available(bytesAvailable) ? TRUE : FALSE;
}

BOOL InternetReadFile(HINTERNET file, void* buffer, DWORD bytesToRead, DWORD* bytesRead) {
    if (!file || !file->Transfer || !bytesRead || (!buffer && bytesToRead > 0)) return FALSE;
    return file->Transfer->Read(buffer, bytesToRead, bytesRead) ? TRUE : FALSE;
}

BOOL InternetCloseHandle(HINTERNET handle) {
    if (!handle) return FALSE;
    delete handle;
    return TRUE;
}

BOOL InternetSetOption(HINTERNET handle, DWORD option, DWORD value) {
    if (handle) {
        if (handle->Kind != TInternetKind::Request || option != INTERNET_OPTION_SEND_TIMEOUT)
            return FALSE;
        handle->Session.SendTimeout = value;
        return TRUE;
    }
    if (option == INTERNET_OPTION_CONNECT_TIMEOUT)
        defaultConnectTimeout = value;
    else if (option == INTERNET_OPTION_RECEIVE_TIMEOUT)
        defaultReceiveTimeout = value;
    else
        return FALSE;
    return TRUE;
}

void ResetInternetOptions() {
    defaultConnectTimeout = kConnectTimeout;
    defaultReceiveTimeout = kReceiveTimeout;
}

BOOL InternetSetAbortFlag(HINTERNET internet, const std::atomic<bool>* flag) {
    if (!internet || internet->Kind != TInternetKind::Internet) return FALSE;
    internet->Session.Abort = flag;
    return TRUE;
}
