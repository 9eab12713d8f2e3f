// Sound files made by the audio tests: PCM WAV files of a quiet tone.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

namespace soundtest {

// `frames` frames of `channels` channels, 8 or 16 bits a sample, at `rate` frames a second.
inline std::string WavFile(uint32_t rate, uint16_t channels, uint16_t bits, uint32_t frames) {
    auto put = [](std::string& out, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out += char((value >> (8 * i)) & 0xFF);
    };
    uint32_t frameBytes = channels * (bits / 8u), dataBytes = frames * frameBytes;
    std::string file = "RIFF";
    put(file, 36 + dataBytes, 4);
    file += "WAVEfmt ";
    put(file, 16, 4);
    put(file, 1, 2); // PCM
    put(file, channels, 2);
    put(file, rate, 4);
    put(file, rate * frameBytes, 4);
    put(file, frameBytes, 2);
    put(file, bits, 2);
    file += "data";
    put(file, dataBytes, 4);
    for (uint32_t frame = 0; frame < frames; ++frame) {
        double sample = 0.25 * std::sin(frame * 2 * M_PI * 440 / rate);
        for (uint16_t channel = 0; channel < channels; ++channel) {
            if (bits == 8)
                put(file, uint32_t(std::lround(128 + 127 * sample)), 1);
            else
                put(file, uint32_t(int32_t(std::lround(32767 * sample))), 2);
        }
    }
    return file;
}

} // namespace soundtest
