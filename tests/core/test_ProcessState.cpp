// One call puts back what core and the platform keep for the whole process.
#include "core/ProcessState.h"

#include "common/HttpServer.h"
#include "common/ScopedEnv.h"
#include "core/HostSettings.h"
#include "core/Random.h"
#include "platform/audio/Bass.h"
#include "platform/d3d9/D3D9.h"
#include "platform/d3d9/Reports.h"
#include "platform/fs/Path.h"
#include "platform/inet/Internet.h"
#include "platform/win/CodePage.h"
#include "platform/win/Shell.h"
#include "platform/win/Win.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Whether a POST to the server gets the whole of a reply whose body comes 300 ms after its
// headers: not with a receive time-out of 100 ms, as with the default of 30 s.
bool ReadsALateBody() {
    TestHttpServer server({{.Body = "late", .BodyDelayMs = 300}});
    ScopedEnv port("GAME_HTTP_PORT", std::to_string(server.Port()));
    ScopedEnv proxy("no_proxy", "*");
    HINTERNET internet = InternetOpenA("a", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    HINTERNET connect = InternetConnectW(internet, u"127.0.0.1", INTERNET_DEFAULT_HTTP_PORT,
                                         nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 1);
    HINTERNET request = HttpOpenRequestA(connect, "POST", "/", nullptr, nullptr, nullptr, 0, 1);
    std::string body;
    DWORD count = 0;
    if (HttpSendRequestA(request, nullptr, 0, nullptr, 0)) {
        while (InternetQueryDataAvailable(request, &count, 0, 0) && count > 0) {
            std::string chunk(count, '\0');
            if (!InternetReadFile(request, chunk.data(), count, &count) || count == 0) break;
            body.append(chunk, 0, count);
        }
    }
    for (HINTERNET handle : {request, connect, internet}) InternetCloseHandle(handle);
    return body == "late";
}

TEST(ProcessState, ResetCoreStatePutsBackCoreAndEveryReplaceablePartOfThePlatform) {
    ScopedEnv opener("GAME_OPENER", "/nonexistent/opener"); // the real opener starts nothing
    RecordingAudio audio;
    int factoryCalls = 0, reports = 0, opened = 0;
    struct Value {
        const char* name;
        std::function<void()> change;
        std::function<bool()> atStart;
    };
    const Value values[] = {
        {"the generator's state", [] { RandSeed = 5; }, [] { return RandSeed == 0; }},
        {"the host settings and their code page",
         [] {
             THostSettings settings;
             settings.StoreKey = "QwErTy";
             settings.CodePage = 1251;
             SetHostSettings(settings);
         },
         [] { return HostSettings().StoreKey == "KaMoLu" && codepage::CodePage() == 1252; }},
        {"the tick source", [] { SetTickSource([] { return 5u; }); },
         [] { return GetTickCount() != 5; }},
        {"the shell's opener", [&] { SetShellOpener([&](const std::string&) { ++opened; }); },
         [&] { return !ShellOpen("x") && opened == 0; }},
        {"the file hooks",
         [] {
             fsys::ResolverLookup = [] {};
             fsys::BetweenRenames = [] {};
         },
         [] { return !fsys::ResolverLookup && !fsys::BetweenRenames; }},
        {"the Direct3D factory",
         [&] {
             SetDirect3DFactory([&](UINT) {
                 ++factoryCalls;
                 return nullptr;
             });
         },
         [&] {
             if (IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION)) d3d->Release();
             return factoryCalls == 0;
         }},
        {"the device's report sink",
         [&] { d3d9::SetReportSink([&](d3d9::TReportKind, const std::string&) { ++reports; }); },
         [&] {
             d3d9::ReportWarning("lost");
             return reports == 0;
         }},
        {"the audio backend", [&] { SetAudioBackend(&audio); },
         [&] {
             BASS_ChannelIsActive(1);
             return audio.calls.empty();
         }},
        {"the internet time-outs",
         [] { InternetSetOption(nullptr, INTERNET_OPTION_RECEIVE_TIMEOUT, 100); }, ReadsALateBody},
    };
    for (const Value& value : values) value.change();
    ResetCoreState();
    for (const Value& value : values) EXPECT_TRUE(value.atStart()) << value.name;
}

} // namespace
