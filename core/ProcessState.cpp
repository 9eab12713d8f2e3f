#include "core/ProcessState.h"

#include "core/HostSettings.h"
#include "core/Random.h"
#include "platform/audio/Bass.h"
#include "platform/d3d9/D3D9.h"
#include "platform/d3d9/Reports.h"
#include "platform/fs/Path.h"
#include "platform/inet/Internet.h"
#include "platform/win/Shell.h"
#include "platform/win/Win.h"

namespace {

void ResetPlatform() {
    SetTickSource({});
    SetShellOpener({});
    fsys::ResolverLookup = nullptr;
    fsys::BetweenRenames = nullptr;
    SetDirect3DFactory({});
    d3d9::SetReportSink({});
    SetAudioBackend(nullptr);
    ResetInternetOptions();
}

} // namespace

void ResetCoreState() {
    RandSeed = 0;
    SetHostSettings(THostSettings());
    ResetPlatform();
}
