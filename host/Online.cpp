// The scripts' online exchange: posting to a server in the background or blocking, and the
// codecs that prepare what is sent and read what comes back.
#include "host/main.h"

#include "core/CUnit.h"
#include "core/KelLogEngine.h"
#include "core/md5.h"
#include "host/Clock.h"
#include "online/DeviceId.h"
#include "online/KelUrlConnect.h"
#include "online/PostBody.h"
#include "online/ZipStream.h"
#include "script/MyLua.h"
#include "script/ScriptArgs.h"

class TOnlineRequests {
public:
    TOnlineRequests() = default;
    TOnlineRequests(const TOnlineRequests&) = delete;
    TOnlineRequests& operator=(const TOnlineRequests&) = delete;
    ~TOnlineRequests() { vcl::TThread::TerminateAll(); }
};

namespace {

// Error texts of a request, and replies that begin like them, are handed on unchanged.
bool BeginsWithError(const std::string& Text) {
    return Text.compare(0, 5, "Error") == 0;
}

std::string WithoutMarkAndEndZero(std::string Text) {
    if (Text.size() >= 3 && Text.compare(0, 3, "\xEF\xBB\xBF") == 0) Text.erase(0, 3);
    if (!Text.empty() && Text.back() == '\0') Text.pop_back();
    return Text;
}

// The outcome of a background request, on the window thread; Context is the script engine.
void PostReplyCallback(void* Context, const std::string& Tag, const std::string& Text) {
    std::string text = BeginsWithError(Text) ? Text : DecodePostReply(WithoutMarkAndEndZero(Text));
    LogEngine->AddError(text);
    static_cast<TMyLua*>(Context)->SendEvent(Tag, TErrorPolicy::ExitWithoutLog, {text});
}

// Every codec removes its arguments and gives one text, up to its first zero byte.
int32_t Result(lua_State* L, const std::string& Text) {
    lua_settop(L, 0);
    lua_pushstring(L, Text.c_str());
    return 1;
}

} // namespace

int32_t TMainForm::PostUrl(lua_State* L) {
    int count = lua_gettop(L);
    std::string replyFunction = ArgString(L, 1), errorFunction = ArgString(L, 2);
    std::string host = ArgString(L, 3), path = ArgString(L, 4), body = ArgString(L, 5);
    bool useGet = count >= 6 && ArgBool(L, 6);
    bool background = count < 7 || ArgBool(L, 7);
    lua_settop(L, 0);
    std::vector<std::string> bodyLines{EncodePostBody(body)};

    if (background) {
        if (!OnlineRequests) OnlineRequests = std::make_shared<TOnlineRequests>();
        // The worker frees itself. Its context is the engine, never a coroutine's state,
        // which may be gone by the time the reply arrives.
        new TKelConnect(ScriptEngine.get(), PostReplyCallback, replyFunction, errorFunction, host,
                        path, bodyLines, useGet, GameTickCountFromWorker);
        return 0;
    }
    std::string reply;
    HttpPostSync(host, path, bodyLines, reply, GameTickCount);
    reply = WithoutMarkAndEndZero(reply);
    if (!BeginsWithError(reply)) reply = DecodePostReply(reply);
    ScriptEngine->SendEvent(replyFunction, TErrorPolicy::LogAndExit, {reply});
    return 0;
}

int32_t TMainForm::CryptStr(lua_State* L) {
    std::string data = ArgString(L, 1);
    CompressStream(data); // unpacked when packing fails
    return Result(L, EncodeText6(CryptStream(data, ArgString(L, 2), ArgString(L, 3), true)));
}

int32_t TMainForm::DecryptStr(lua_State* L) {
    std::string data =
        CryptStream(DecodeText6(ArgString(L, 1)), ArgString(L, 2), ArgString(L, 3), false);
    DecompressStream(data); // empty when it fails
    return Result(L, data);
}

int32_t TMainForm::CryptPOST(lua_State* L) {
    return Result(L, EncodeText6(ArgString(L, 1)));
}

int32_t TMainForm::DecryptPOST(lua_State* L) {
    return Result(L, DecodeText6(ArgString(L, 1)));
}

int32_t TMainForm::DepostNZip(lua_State* L) {
    std::string data = DecodeText6(ArgString(L, 1));
    DecompressStream(data);
    return Result(L, data);
}

int32_t TMainForm::GetMD5(lua_State* L) {
    return Result(L, DigestToHex(MD5OfString(ArgString(L, 1))));
}

int32_t TMainForm::GetDeviceID(lua_State* L) {
    return Result(L, GetDeviceIdentifier());
}
