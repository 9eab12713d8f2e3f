#include "online/KelUrlConnect.h"

#include "platform/fs/Descriptors.h"
#include "platform/win/CodePage.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

const char kAgent[] = "StoneHarborsClient";
const char kContentType[] = "Content-Type: text/plain";
constexpr int32_t kAttempts = 7;
constexpr uint32_t kSendTimeMs = 5000;      // a background request's sending, per attempt
constexpr uint32_t kSyncSendTimeMs = 15000; // a blocking request's sending
// A failed send is tried again after this pause, so that retries do not flood the network
// and the processor.
constexpr auto kRetryPause = std::chrono::milliseconds(100);
constexpr auto kTurnPoll = std::chrono::milliseconds(50); // how soon a waiting end is noticed

HINTERNET OpenInternet() {
    return InternetOpenA(kAgent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
}

HINTERNET OpenConnection(HINTERNET Internet, const std::string& Host) {
    return InternetConnectW(Internet, codepage::Utf8ToUtf16(Host).c_str(),
                            INTERNET_DEFAULT_HTTP_PORT, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0,
                            1);
}

HINTERNET OpenPostRequest(HINTERNET Connection, const std::string& Path) {
    return HttpOpenRequestA(Connection, "POST", Path.c_str(), nullptr, nullptr, nullptr,
                            INTERNET_FLAG_KEEP_CONNECTION, 1);
}

// One try, given up when the time left of the sending (Limit less Elapsed) runs out.
bool SendOnce(HINTERNET Request, const std::string& Text, uint32_t Limit, uint32_t Elapsed) {
    InternetSetOption(Request, INTERNET_OPTION_SEND_TIMEOUT,
                      std::max<uint32_t>(Limit - Elapsed, 1));
    if (HttpSendRequestA(Request, kContentType, sizeof kContentType - 1, Text.data(),
                         DWORD(Text.size())))
        return true;
    std::this_thread::sleep_for(kRetryPause);
    return false;
}

// A background request holds up to three descriptors: its socket and the pair that wakes its
// transfer. Together they may take half of the process's open files; the rest stays for
// saves, the log, pictures, sounds and the scripts' own files.
size_t RequestsAtOnce() {
    return std::max<size_t>(1, fsys::OpenFileLimit() / 2 / 3);
}

TRequestTurns& BackgroundTurns() {
    static TRequestTurns turns(RequestsAtOnce);
    return turns;
}

void Close(HINTERNET& Handle) {
    if (!Handle) return;
    InternetCloseHandle(Handle);
    Handle = nullptr;
}

} // namespace

bool TRequestTurns::Take(const std::atomic<bool>& Terminated) {
    std::unique_lock<std::mutex> lock(Lock_);
    uint64_t ticket = NextTicket_++;
    Waiting_.push_back(ticket);
    // No one signals a thread's end here: it is looked for every kTurnPoll.
    while (Waiting_.front() != ticket || Holding_ >= Bound_()) {
        if (Terminated) {
            Waiting_.erase(std::find(Waiting_.begin(), Waiting_.end(), ticket));
            Changed_.notify_all();
            return false;
        }
        Changed_.wait_for(lock, kTurnPoll);
    }
    Waiting_.pop_front();
    ++Holding_;
    Changed_.notify_all(); // the next in line may fit too
    return true;
}

void TRequestTurns::Leave() {
    {
        std::lock_guard<std::mutex> lock(Lock_);
        --Holding_;
    }
    Changed_.notify_all();
}

size_t TRequestTurns::Waiting() {
    std::lock_guard<std::mutex> lock(Lock_);
    return Waiting_.size();
}

std::string ReadReply(HINTERNET File) {
    std::string reply, chunk;
    for (;;) {
        DWORD count = 0, read = 0;
        if (!InternetQueryDataAvailable(File, &count, 0, 0) || count == 0) break;
        chunk.resize(count);
        if (!InternetReadFile(File, chunk.data(), count, &read) || read == 0) break;
        reply.append(chunk.data(), read);
    }
    return reply;
}

std::string BodyText(const std::vector<std::string>& Body) {
    std::string text;
    for (const std::string& line : Body) text += line + "\r\n";
    if (text.size() > 2) text.resize(text.size() - 2);
    return text.substr(0, text.find('\0'));
}

TKelConnect::TKelConnect(void* Context, TConnectDone OnDone, std::string SuccessTag,
                         std::string ErrorTag, std::string Host, std::string Path,
                         std::vector<std::string> Body, bool UseGet, TGameClock Clock)
    : OnDone(OnDone), Context(Context), SuccessTag(std::move(SuccessTag)),
      ErrorTag(std::move(ErrorTag)), Host(std::move(Host)), Path(std::move(Path)),
      Body(std::move(Body)), UseGet(UseGet), Clock(std::move(Clock)) {
    Start(); // the class is final: the object is complete here
}

void TKelConnect::Execute() {
    FreeOnTerminate = true;
    SetPriority(vcl::TThreadPriority::Lower);
    // Ended with the process while waiting: no report, as for a running request.
    if (!BackgroundTurns().Take(TerminatedFlag())) return;
    do {
        Error.clear();
        if (UseGet)
            DoGet();
        else
            DoPost();
        CloseHandles();
    } while (Attempts < kAttempts && !Error.empty() && !Terminated());
    BackgroundTurns().Leave();
    Synchronize([this] { Done(); });
}

bool TKelConnect::OpenSession() {
    ++Attempts;
    InternetHandle = OpenInternet();
    if (!InternetHandle) {
        Error = "Error with opening internet";
        return false;
    }
    InternetSetAbortFlag(InternetHandle, &TerminatedFlag());
    return true;
}

void TKelConnect::DoPost() {
    if (!OpenSession()) return;
    ConnectHandle = OpenConnection(InternetHandle, Host);
    if (!ConnectHandle) {
        Error = "Error with creating connect";
        return;
    }
    RequestHandle = OpenPostRequest(ConnectHandle, Path);
    if (!RequestHandle) {
        Error = "Error with creating request";
        return;
    }
    // A send that succeeds only after the time is up counts as failed too. While the clock
    // stands at or below the start (it steps back after a loading phase) time does not run.
    std::string text = BodyText(Body);
    uint32_t start = Clock();
    for (uint32_t elapsed = 0;;) {
        bool sent = SendOnce(RequestHandle, text, kSendTimeMs, elapsed);
        uint32_t now = Clock();
        elapsed = now > start ? now - start : 0;
        if (elapsed > kSendTimeMs || (!sent && Terminated())) {
            Error = "Error with sending request";
            return;
        }
        if (sent) break;
    }
    Response = ReadReply(RequestHandle);
}

void TKelConnect::DoGet() {
    if (!OpenSession()) return;
    std::u16string url = codepage::Utf8ToUtf16("http://" + Host + "/" + Path);
    ConnectHandle =
        InternetOpenUrlW(InternetHandle, url.c_str(), u"", 0, INTERNET_FLAG_KEEP_CONNECTION, 0);
    if (!ConnectHandle) {
        Error = "Error with creating connect";
        return;
    }
    Response = ReadReply(ConnectHandle);
}

void TKelConnect::CloseHandles() {
    Close(RequestHandle);
    Close(ConnectHandle);
    Close(InternetHandle);
}

void TKelConnect::Done() {
    if (Error.empty())
        OnDone(Context, SuccessTag, Response);
    else
        OnDone(Context, ErrorTag, Error);
}

void HttpPostSync(const std::string& Host, const std::string& Path,
                  const std::vector<std::string>& Body, std::string& Reply,
                  const TGameClock& Clock) {
    HINTERNET internet = OpenInternet();
    if (!internet) return;
    HINTERNET connection = OpenConnection(internet, Host);
    HINTERNET request = connection ? OpenPostRequest(connection, Path) : nullptr;
    if (!request) {
        Close(connection);
        Close(internet);
        Reply = "Error";
        return;
    }
    // The difference is unsigned: a clock that stepped back ends the sending at once.
    std::string text = BodyText(Body);
    uint32_t start = Clock();
    for (uint32_t elapsed = 0; !SendOnce(request, text, kSyncSendTimeMs, elapsed);) {
        elapsed = Clock() - start;
        if (elapsed > kSyncSendTimeMs) break;
    }
    Reply = ReadReply(request);
    Close(request);
    Close(connection);
    Close(internet);
}
