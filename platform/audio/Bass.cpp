#include "platform/audio/Bass.h"

#include <SDL2/SDL_mixer.h>

namespace {

bool AudioOpen() {
    return Mix_QuerySpec(nullptr, nullptr, nullptr) != 0;
}

class MixerAudio : public AudioBackend {
public:
    bool Pause() override {
        if (!AudioOpen()) return false;
        Mix_Pause(-1);
        Mix_PauseMusic();
        return true;
    }
    bool Start() override {
        if (!AudioOpen()) return false;
        Mix_Resume(-1);
        Mix_ResumeMusic();
        return true;
    }
};

MixerAudio mixer;
AudioBackend* current = &mixer;

} // namespace

bool RecordingAudio::Pause() {
    calls.push_back("BASS_Pause");
    return true;
}

bool RecordingAudio::Start() {
    calls.push_back("BASS_Start");
    return true;
}

void SetAudioBackend(AudioBackend* backend) {
    current = backend ? backend : &mixer;
}

bool BASS_Pause() {
    return current->Pause();
}
bool BASS_Start() {
    return current->Start();
}
