// The audio library's calls as the frame and the host make them, on SDL2_mixer, with a
// backend that records the calls for tests. A stream is a sound file opened for playing;
// its handle is never 0, and a call on a handle that names no stream fails.
#pragma once

#include "platform/win/Win.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

using QWORD = uint64_t;
using HSTREAM = DWORD;

constexpr DWORD BASS_ATTRIB_VOL = 2; // 0 silent, 1 full
constexpr DWORD BASS_POS_BYTE = 0;
constexpr QWORD BASS_LENGTH_ERROR = QWORD(-1);
constexpr DWORD BASS_ACTIVE_STOPPED = 0, BASS_ACTIVE_PLAYING = 1, BASS_ACTIVE_PAUSED = 3;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual bool Init(int Device, DWORD Frequency, DWORD Flags, HWND Window) = 0;
    virtual bool Free() = 0; // closes the output and frees every stream
    virtual HSTREAM StreamCreateFile(bool Memory, const std::string& File, QWORD Offset,
                                     QWORD Length, DWORD Flags) = 0;
    virtual QWORD ChannelGetLength(DWORD Handle, DWORD Mode) = 0;
    virtual double ChannelBytes2Seconds(DWORD Handle, QWORD Position) = 0; // negative: failed
    virtual bool ChannelSetAttribute(DWORD Handle, DWORD Attribute, float Value) = 0;
    virtual bool ChannelPlay(DWORD Handle, bool Restart) = 0;
    virtual bool ChannelStop(DWORD Handle) = 0;
    virtual bool ChannelSetPosition(DWORD Handle, QWORD Position, DWORD Mode) = 0;
    virtual DWORD ChannelIsActive(DWORD Handle) = 0;
    virtual bool StreamFree(HSTREAM Handle) = 0;
    virtual bool Pause() = 0; // every stream and the output
    virtual bool Start() = 0; // resumes what Pause stopped
};

// Records each call as its name followed by its arguments, blank-separated (Booleans as 0 or
// 1, a file name as given), in order. Every call succeeds unless its name is in `failing`;
// a channel call also fails on a handle that it did not give out or has freed.
class RecordingAudio : public AudioBackend {
public:
    // Streams have this length; their bytes are 16-bit stereo samples at 44100 Hz.
    static constexpr double kBytesPerSecond = 44100 * 4;

    std::vector<std::string> calls;
    std::set<std::string> failing;
    double streamSeconds = 1;

    bool Init(int Device, DWORD Frequency, DWORD Flags, HWND Window) override;
    bool Free() override;
    HSTREAM StreamCreateFile(bool Memory, const std::string& File, QWORD Offset, QWORD Length,
                             DWORD Flags) override;
    QWORD ChannelGetLength(DWORD Handle, DWORD Mode) override;
    double ChannelBytes2Seconds(DWORD Handle, QWORD Position) override;
    bool ChannelSetAttribute(DWORD Handle, DWORD Attribute, float Value) override;
    bool ChannelPlay(DWORD Handle, bool Restart) override;
    bool ChannelStop(DWORD Handle) override;
    bool ChannelSetPosition(DWORD Handle, QWORD Position, DWORD Mode) override;
    DWORD ChannelIsActive(DWORD Handle) override;
    bool StreamFree(HSTREAM Handle) override;
    bool Pause() override;
    bool Start() override;

private:
    // Records the call; true when it is not told to fail.
    bool Record(const std::string& Name, const std::string& Arguments = "");
    bool Known(DWORD Handle) const { return streams_.count(Handle) != 0; }

    std::set<DWORD> streams_;
    DWORD next_ = 0x80000001u;
};

// The backend in use; the mixer unless a test sets another (null restores the mixer).
void SetAudioBackend(AudioBackend* backend);

// The mixer's calls: Init opens the default output (device -1) with 16-bit stereo samples at
// the frequency; the first successful Init makes every way out of the process close the
// output. Streams are whole files (from no memory, offset 0, length 0, flags 0), decoded in
// full when created; their bytes are those of the output's format, and their seconds those
// of the file, so that a length in seconds is the file's own. Play always restarts and
// positions other than 0 are refused. File names are written as the game writes them
// (platform/fs).
bool BASS_Init(int Device, DWORD Frequency, DWORD Flags, HWND Window);
bool BASS_Free();
HSTREAM BASS_StreamCreateFile(bool Memory, const std::string& File, QWORD Offset, QWORD Length,
                              DWORD Flags);
QWORD BASS_ChannelGetLength(DWORD Handle, DWORD Mode);
double BASS_ChannelBytes2Seconds(DWORD Handle, QWORD Position);
bool BASS_ChannelSetAttribute(DWORD Handle, DWORD Attribute, float Value);
bool BASS_ChannelPlay(DWORD Handle, bool Restart);
bool BASS_ChannelStop(DWORD Handle);
bool BASS_ChannelSetPosition(DWORD Handle, QWORD Position, DWORD Mode);
DWORD BASS_ChannelIsActive(DWORD Handle);
bool BASS_StreamFree(HSTREAM Handle);
bool BASS_Pause();
bool BASS_Start();
