// The viewer settings from "KelViewer.config" and the command line.
#include "core/KelLogEngine.h"
#include "core/KelParser.h"
#include "host/main.h"
#include "platform/fs/Path.h"
#include "platform/win/Shell.h"

namespace {

const char* const kViewerConfig = "KelViewer.config";

} // namespace

int32_t TMainForm::ParseParameters(lua_State* L) {
    if (fsys::FileExists(kViewerConfig)) ParseParametersFromConfig(L);
    return ParseParametersFromParamStr(L);
}

int32_t TMainForm::ParseParametersFromConfig(lua_State*) {
    if (!fsys::FileExists(kViewerConfig)) return 0;
    TKelParser parser;
    try {
        parser.LoadFromFile(kViewerConfig);
    } catch (const EFileOpenError&) {
        LogEngine->AddWarning(std::string("TMainForm.ParseParametersFromConfig cannot read ") +
                              kViewerConfig);
        return 0;
    }
    ReadViewerConfig(parser, ViewerSettings, DataPath);
    return 0;
}

int32_t TMainForm::ParseParametersFromParamStr(lua_State*) {
    ReadViewerParameters(ProgramParameters(), ViewerSettings, DataPath);
    return 0;
}
