// The program's entry: creates the frame and through it the host, reads the command line,
// runs the creation step and the message loop, then the shutdown sequence.
#include "core/Base.h"
#include "core/KelLogEngine.h"
#include "frame/App.h"
#include "frame/CommandLine.h"
#include "host/main.h"
#include "platform/fs/Descriptors.h"
#include "platform/fs/Path.h"
#include "platform/win/Win.h"
#include "renderer/KelTextureEngine3D.h"

#include <cstdlib>
#include <exception>

namespace {

std::string ProgramFolder() {
    std::string file = fsys::ProgramFileName();
    size_t slash = file.find_last_of('/');
    return slash == std::string::npos ? "" : file.substr(0, slash);
}

// With GAME_SCREENSHOT set (a file name), the back buffer as the last frame left it is written
// there as a binary PPM image when the loop ends, for end-to-end tests.
void WriteScreenshot(TMainForm* host) {
    const char* file = std::getenv("GAME_SCREENSHOT");
    TKelSurfaceEngine3D* engine = host->SurfaceEngine.get();
    if (!file || !engine || !engine->g_pd3dDevice) return;
    std::vector<D3DCOLOR> pixels;
    UINT width = 0, height = 0;
    if (FAILED(engine->g_pd3dDevice->ReadBackBuffer(&pixels, &width, &height))) return;
    std::string image = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    for (D3DCOLOR pixel : pixels) {
        image += char((pixel >> 16) & 0xFF);
        image += char((pixel >> 8) & 0xFF);
        image += char(pixel & 0xFF);
    }
    fsys::WriteWholeFile(file, image);
}

void OpenIfPresent(TMainForm* host, const std::string& file) {
    if (fsys::FileExists(file)) host->OpenUrlByString(file);
}

int ProgramMain(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    auto* game = new CD3DGame();
    TMainForm* host = game->m_MainForm;
    host->ProgramDir = ProgramFolder();

    TCommandLine line = ReadCommandLine(arguments);
    if (line.Windowed) game->m_bWindowed = true;
    host->StartEffects = line.StartEffects;
    host->StartScene = line.StartScene;
    if (line.EndAtOnce) Halt(0);

    if (SUCCEEDED(game->Create_(nullptr, line.WindowWidth, line.WindowHeight))) game->Run();
    WriteScreenshot(host);

    host->SaveGameBeforeGame();
    OpenIfPresent(host, "Link.url");
    if (!host->SurveyOpened && fsys::FileExists("survey.url")) {
        host->OpenUrlByString("survey.url");
        host->SurveyOpened = true;
    }
    delete game;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Background requests to a slow server hold descriptors for long; the common soft limit
    // would leave too few of them for the saves.
    fsys::RaiseOpenFileLimit();
    base::SetDecimalSeparator();
    try {
        Halt(ProgramMain(argc, argv));
    } catch (const std::exception& error) {
        // What nothing below handled: the error box, then exit code 1 with the log footers.
        MessageBox(nullptr, error.what(), "Application Error", MB_OK | MB_ICONERROR);
        Halt(1);
    }
}
