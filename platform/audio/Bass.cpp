#include "platform/audio/Bass.h"

#include "platform/fs/Path.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <type_traits>

namespace {

// Each stream is a decoded chunk with a mixer channel of its own, so that streams play side
// by side and a stream's play, stop and volume touch nothing else.
class MixerAudio : public AudioBackend {
public:
    bool Init(int Device, DWORD Frequency, DWORD Flags, HWND) override {
        if (Device != -1 || Flags != 0) return false;
        if (open_) return true;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        if (Mix_OpenAudio(int(Frequency), AUDIO_S16SYS, 2, 2048) != 0) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        Mix_AllocateChannels(0);
        open_ = true;
        paused_ = false;
        static bool closesAtExit = false;
        if (!closesAtExit) AddExitHandler([this] { Free(); });
        closesAtExit = true;
        return true;
    }

    bool Free() override {
        if (!open_) return false;
        for (auto& [handle, stream] : streams_) Mix_FreeChunk(stream.chunk);
        streams_.clear();
        freeChannels_.clear();
        channels_ = 0;
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        open_ = false;
        return true;
    }

    HSTREAM StreamCreateFile(bool Memory, const std::string& File, QWORD Offset, QWORD Length,
                             DWORD Flags) override {
        if (!open_ || Memory || Offset != 0 || Length != 0 || Flags != 0) return 0;
        // Closed here: the mixer does not free a file it cannot read.
        SDL_RWops* file = SDL_RWFromFile(fsys::ResolvePath(File).c_str(), "rb");
        if (!file) return 0;
        Mix_Chunk* chunk = Mix_LoadWAV_RW(file, 0);
        double seconds = chunk ? FileSeconds(file) : -1;
        SDL_RWclose(file);
        if (!chunk) return 0;
        // The decoded data decides: the decoder's figure only undoes the rounding of the
        // resampling, and a header that claims more than the file holds counts for nothing.
        const double decoded = chunk->alen / OutputBytesPerSecond();
        if (!(std::fabs(seconds - decoded) <= kResamplingSeconds)) seconds = decoded;
        int channel;
        if (freeChannels_.empty()) {
            channel = channels_++;
            Mix_AllocateChannels(channels_);
        } else {
            channel = freeChannels_.back();
            freeChannels_.pop_back();
        }
        Mix_Volume(channel, MIX_MAX_VOLUME);
        HSTREAM handle = next_++;
        if (next_ == 0) next_ = 1;
        streams_[handle] = {chunk, channel, seconds};
        return handle;
    }

    QWORD ChannelGetLength(DWORD Handle, DWORD Mode) override {
        Stream* stream = Find(Handle);
        if (!stream || Mode != BASS_POS_BYTE) return BASS_LENGTH_ERROR;
        return stream->chunk->alen;
    }

    // Bytes of the decoded chunk on the file's own time line; the whole chunk is exactly the
    // file's length.
    double ChannelBytes2Seconds(DWORD Handle, QWORD Position) override {
        Stream* stream = Find(Handle);
        if (!stream) return -1;
        if (stream->chunk->alen == 0) return 0;
        return stream->seconds * (double(Position) / double(stream->chunk->alen));
    }

    bool ChannelSetAttribute(DWORD Handle, DWORD Attribute, float Value) override {
        Stream* stream = Find(Handle);
        if (!stream || Attribute != BASS_ATTRIB_VOL) return false;
        // The mixer cannot amplify: louder than full plays at full, and NaN is silent.
        int volume = Value > 0 ? int(std::lround(std::fmin(Value, 1.0f) * MIX_MAX_VOLUME)) : 0;
        Mix_Volume(stream->channel, volume);
        return true;
    }

    bool ChannelPlay(DWORD Handle, bool Restart) override {
        Stream* stream = Find(Handle);
        return stream && Restart && PlayFromStart(*stream);
    }

    bool ChannelStop(DWORD Handle) override {
        Stream* stream = Find(Handle);
        if (!stream) return false;
        Mix_HaltChannel(stream->channel);
        return true;
    }

    bool ChannelSetPosition(DWORD Handle, QWORD Position, DWORD Mode) override {
        Stream* stream = Find(Handle);
        if (!stream || Position != 0 || Mode != BASS_POS_BYTE) return false;
        // A stopped chunk starts from its beginning anyway; a playing one starts over.
        return !Mix_Playing(stream->channel) || PlayFromStart(*stream);
    }

    DWORD ChannelIsActive(DWORD Handle) override {
        Stream* stream = Find(Handle);
        if (!stream || !Mix_Playing(stream->channel)) return BASS_ACTIVE_STOPPED;
        return Mix_Paused(stream->channel) ? BASS_ACTIVE_PAUSED : BASS_ACTIVE_PLAYING;
    }

    bool StreamFree(HSTREAM Handle) override {
        Stream* stream = Find(Handle);
        if (!stream) return false;
        Mix_HaltChannel(stream->channel);
        Mix_FreeChunk(stream->chunk);
        freeChannels_.push_back(stream->channel);
        streams_.erase(Handle);
        return true;
    }

    bool Pause() override {
        if (!open_) return false;
        Mix_Pause(-1);
        paused_ = true;
        return true;
    }

    bool Start() override {
        if (!open_) return false;
        Mix_Resume(-1);
        paused_ = false;
        return true;
    }

private:
    struct Stream {
        Mix_Chunk* chunk = nullptr;
        int channel = 0;
        double seconds = 0; // the file's length: resampling for the output may round it
    };

    static constexpr double kResamplingSeconds = 0.001;

    // The length of the sound in the file, as its decoder knows it; negative when unknown.
    static double FileSeconds(SDL_RWops* file) {
        if (SDL_RWseek(file, 0, RW_SEEK_SET) != 0) return -1;
        Mix_Music* music = Mix_LoadMUS_RW(file, 0);
        if (!music) return -1;
        double seconds = Mix_MusicDuration(music);
        Mix_FreeMusic(music);
        return seconds;
    }

    static double OutputBytesPerSecond() {
        int frequency = 0, channels = 0;
        Uint16 format = 0;
        Mix_QuerySpec(&frequency, &format, &channels);
        return double(frequency) * channels * (SDL_AUDIO_BITSIZE(format) / 8);
    }

    Stream* Find(DWORD Handle) {
        auto it = streams_.find(Handle);
        return it == streams_.end() ? nullptr : &it->second;
    }

    // While the output is paused a stream that starts waits for the output to resume.
    bool PlayFromStart(const Stream& stream) {
        if (Mix_PlayChannel(stream.channel, stream.chunk, 0) < 0) return false;
        if (paused_) Mix_Pause(stream.channel);
        return true;
    }

    std::map<HSTREAM, Stream> streams_;
    std::vector<int> freeChannels_;
    int channels_ = 0;
    HSTREAM next_ = 0x80000001u;
    bool open_ = false, paused_ = false;
};

MixerAudio mixer;
AudioBackend* current = &mixer;

// A recorded argument: integers in decimal, Booleans as 0 or 1, volumes in the shortest form.
template <class T> std::string Text(T value) {
    if constexpr (std::is_floating_point_v<T>) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", double(value));
        return text;
    } else {
        return std::to_string(value);
    }
}

} // namespace

bool RecordingAudio::Record(const std::string& Name, const std::string& Arguments) {
    calls.push_back(Arguments.empty() ? Name : Name + " " + Arguments);
    return failing.count(Name) == 0;
}

bool RecordingAudio::Init(int Device, DWORD Frequency, DWORD Flags, HWND Window) {
    return Record("BASS_Init", Text(Device) + " " + Text(Frequency) + " " + Text(Flags) +
                                   (Window ? " window" : " none"));
}

bool RecordingAudio::Free() {
    streams_.clear();
    return Record("BASS_Free");
}

HSTREAM RecordingAudio::StreamCreateFile(bool Memory, const std::string& File, QWORD Offset,
                                         QWORD Length, DWORD Flags) {
    if (!Record("BASS_StreamCreateFile", Text(Memory) + " " + File + " " + Text(Offset) + " " +
                                             Text(Length) + " " + Text(Flags)))
        return 0;
    streams_.insert(next_);
    return next_++;
}

QWORD RecordingAudio::ChannelGetLength(DWORD Handle, DWORD Mode) {
    if (!Record("BASS_ChannelGetLength", Text(Handle) + " " + Text(Mode)) || !Known(Handle))
        return BASS_LENGTH_ERROR;
    return QWORD(std::llround(streamSeconds * kBytesPerSecond));
}

double RecordingAudio::ChannelBytes2Seconds(DWORD Handle, QWORD Position) {
    if (!Record("BASS_ChannelBytes2Seconds", Text(Handle) + " " + Text(Position)) || !Known(Handle))
        return -1;
    return double(Position) / kBytesPerSecond;
}

bool RecordingAudio::ChannelSetAttribute(DWORD Handle, DWORD Attribute, float Value) {
    return Record("BASS_ChannelSetAttribute",
                  Text(Handle) + " " + Text(Attribute) + " " + Text(Value)) &&
           Known(Handle);
}

bool RecordingAudio::ChannelPlay(DWORD Handle, bool Restart) {
    return Record("BASS_ChannelPlay", Text(Handle) + " " + Text(Restart)) && Known(Handle);
}

bool RecordingAudio::ChannelStop(DWORD Handle) {
    return Record("BASS_ChannelStop", Text(Handle)) && Known(Handle);
}

bool RecordingAudio::ChannelSetPosition(DWORD Handle, QWORD Position, DWORD Mode) {
    return Record("BASS_ChannelSetPosition",
                  Text(Handle) + " " + Text(Position) + " " + Text(Mode)) &&
           Known(Handle);
}

DWORD RecordingAudio::ChannelIsActive(DWORD Handle) {
    Record("BASS_ChannelIsActive", Text(Handle));
    return BASS_ACTIVE_STOPPED;
}

bool RecordingAudio::StreamFree(HSTREAM Handle) {
    return Record("BASS_StreamFree", Text(Handle)) && streams_.erase(Handle) != 0;
}

bool RecordingAudio::Pause() {
    return Record("BASS_Pause");
}

bool RecordingAudio::Start() {
    return Record("BASS_Start");
}

void SetAudioBackend(AudioBackend* backend) {
    current = backend ? backend : &mixer;
}

bool BASS_Init(int Device, DWORD Frequency, DWORD Flags, HWND Window) {
    return current->Init(Device, Frequency, Flags, Window);
}
bool BASS_Free() {
    return current->Free();
}
HSTREAM BASS_StreamCreateFile(bool Memory, const std::string& File, QWORD Offset, QWORD Length,
                              DWORD Flags) {
    return current->StreamCreateFile(Memory, File, Offset, Length, Flags);
}
QWORD BASS_ChannelGetLength(DWORD Handle, DWORD Mode) {
    return current->ChannelGetLength(Handle, Mode);
}
double BASS_ChannelBytes2Seconds(DWORD Handle, QWORD Position) {
    return current->ChannelBytes2Seconds(Handle, Position);
}
bool BASS_ChannelSetAttribute(DWORD Handle, DWORD Attribute, float Value) {
    return current->ChannelSetAttribute(Handle, Attribute, Value);
}
bool BASS_ChannelPlay(DWORD Handle, bool Restart) {
    return current->ChannelPlay(Handle, Restart);
}
bool BASS_ChannelStop(DWORD Handle) {
    return current->ChannelStop(Handle);
}
bool BASS_ChannelSetPosition(DWORD Handle, QWORD Position, DWORD Mode) {
    return current->ChannelSetPosition(Handle, Position, Mode);
}
DWORD BASS_ChannelIsActive(DWORD Handle) {
    return current->ChannelIsActive(Handle);
}
bool BASS_StreamFree(HSTREAM Handle) {
    return current->StreamFree(Handle);
}
bool BASS_Pause() {
    return current->Pause();
}
bool BASS_Start() {
    return current->Start();
}
