// The audio library's calls as the frame and the host make them, on SDL2_mixer, with a
// backend that records the calls for tests.
#pragma once

#include <string>
#include <vector>

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual bool Pause() = 0; // every stream and the output
    virtual bool Start() = 0; // resumes what Pause stopped
};

// Records the calls by name, in order.
class RecordingAudio : public AudioBackend {
public:
    std::vector<std::string> calls;
    bool Pause() override;
    bool Start() override;
};

// The backend in use; the mixer unless a test sets another (null restores the mixer).
void SetAudioBackend(AudioBackend* backend);

bool BASS_Pause();
bool BASS_Start();
