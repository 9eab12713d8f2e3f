// The audio library's calls on SDL2_mixer (the dummy output of the headless test runs, and no
// output at all), and the recording backend.
#include "common/ExpectHalt.h"
#include "common/SoundFiles.h"
#include "common/TempFolder.h"
#include "platform/audio/Bass.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisenc.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// An Ogg Vorbis file of `frames` frames of a quiet tone.
std::string OggFile(long rate, int channels, int frames) {
    vorbis_info info;
    vorbis_info_init(&info);
    EXPECT_EQ(vorbis_encode_init_vbr(&info, channels, rate, 0.1f), 0);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);

    std::string file;
    ogg_page page;
    auto take = [&](int (*out)(ogg_stream_state*, ogg_page*)) {
        while (out(&stream, &page)) {
            file.append(reinterpret_cast<char*>(page.header), size_t(page.header_len));
            file.append(reinterpret_cast<char*>(page.body), size_t(page.body_len));
        }
    };
    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    take(ogg_stream_flush);

    float** buffer = vorbis_analysis_buffer(&dsp, frames);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            buffer[c][i] = float(0.25 * std::sin(i * 2 * M_PI * 440 / double(rate)));
    vorbis_analysis_wrote(&dsp, frames);
    vorbis_analysis_wrote(&dsp, 0);
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
        vorbis_analysis(&block, nullptr);
        vorbis_bitrate_addblock(&block);
        ogg_packet packet;
        while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
            ogg_stream_packetin(&stream, &packet);
            take(ogg_stream_pageout);
        }
    }
    take(ogg_stream_flush);
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return file;
}

class Mixer : public ::testing::Test {
protected:
    void SetUp() override { folder = testfs::MakeTempFolder("audiotest"); }
    void TearDown() override {
        BASS_Free();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        testfs::RemoveTempFolder(folder);
    }
    // Writes the file into the test's folder; its name as the game writes it, with "\".
    std::string Write(const std::string& name, const std::string& bytes) {
        std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
        return folder + "\\" + name;
    }
    HSTREAM Open(const std::string& file) { return BASS_StreamCreateFile(false, file, 0, 0, 0); }
    double Seconds(HSTREAM stream) {
        return BASS_ChannelBytes2Seconds(stream, BASS_ChannelGetLength(stream, BASS_POS_BYTE));
    }

    std::string folder;
};

TEST_F(Mixer, WithoutAnOutputEveryCallFails) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::string file = Write("a.wav", soundtest::WavFile(44100, 2, 16, 100));
    EXPECT_FALSE(BASS_Init(-1, 44100, 0, nullptr));
    HSTREAM stream = Open(file);
    EXPECT_EQ(stream, 0u);
    EXPECT_EQ(BASS_ChannelGetLength(stream, BASS_POS_BYTE), BASS_LENGTH_ERROR);
    EXPECT_LT(BASS_ChannelBytes2Seconds(stream, BASS_LENGTH_ERROR), 0);
    EXPECT_FALSE(BASS_ChannelSetAttribute(stream, BASS_ATTRIB_VOL, 0.5f));
    EXPECT_FALSE(BASS_ChannelPlay(stream, true));
    EXPECT_FALSE(BASS_ChannelStop(stream));
    EXPECT_FALSE(BASS_ChannelSetPosition(stream, 0, BASS_POS_BYTE));
    EXPECT_EQ(BASS_ChannelIsActive(stream), BASS_ACTIVE_STOPPED);
    EXPECT_FALSE(BASS_StreamFree(stream));
    EXPECT_FALSE(BASS_Pause());
    EXPECT_FALSE(BASS_Start());
    EXPECT_FALSE(BASS_Free());

    // The output found later opens as usual.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_TRUE(BASS_Init(-1, 44100, 0, nullptr));
    EXPECT_NE(Open(file), 0u);
}

TEST_F(Mixer, OpensOnceAndClosesWithItsStreams) {
    std::string file = Write("a.wav", soundtest::WavFile(44100, 1, 16, 100));
    EXPECT_FALSE(BASS_Init(1, 44100, 0, nullptr)); // only the default output
    EXPECT_TRUE(BASS_Init(-1, 44100, 0, nullptr));
    EXPECT_TRUE(BASS_Init(-1, 44100, 0, nullptr)); // already open
    HSTREAM stream = Open(file);
    ASSERT_NE(stream, 0u);
    EXPECT_TRUE(BASS_Free());
    EXPECT_FALSE(BASS_ChannelPlay(stream, true));
    EXPECT_EQ(Open(file), 0u);
    EXPECT_FALSE(BASS_Free());
}

TEST_F(Mixer, StreamsMeasureInBytesOfTheOutputAndSecondsOfTheFile) {
    ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr));
    const std::pair<std::string, std::string> files[] = {
        {"stereo.wav", soundtest::WavFile(44100, 2, 16, 2205)}, // 0.05 s, as the output plays
        {"mono8.wav", soundtest::WavFile(22050, 1, 8, 4410)},   // 0.2 s
        {"high.wav", soundtest::WavFile(48000, 1, 16, 9000)},   // 0.1875 s
        {"tone.ogg", OggFile(44100, 2, 8820)},                  // 0.2 s
        {"high.ogg", OggFile(48000, 1, 3000)},                  // 0.0625 s
    };
    const double seconds[] = {0.05, 0.2, 0.1875, 0.2, 0.0625};
    for (size_t i = 0; i < std::size(files); ++i) {
        HSTREAM stream = Open(Write(files[i].first, files[i].second));
        ASSERT_NE(stream, 0u) << files[i].first;
        EXPECT_EQ(Seconds(stream), seconds[i]) << files[i].first;
        // Bytes of 16-bit stereo at 44100 Hz, as many as the output plays.
        EXPECT_NEAR(BASS_ChannelGetLength(stream, BASS_POS_BYTE) / (44100.0 * 4), seconds[i],
                    0.0001)
            << files[i].first;
        EXPECT_EQ(BASS_ChannelGetLength(stream, 1), BASS_LENGTH_ERROR) << files[i].first;
    }
    HSTREAM stream = Open(folder + "\\stereo.wav");
    EXPECT_EQ(BASS_ChannelGetLength(stream, BASS_POS_BYTE), 2205u * 4);
    EXPECT_DOUBLE_EQ(BASS_ChannelBytes2Seconds(stream, 2205 * 2), 0.025);
    EXPECT_EQ(Seconds(Open(Write("empty.wav", soundtest::WavFile(44100, 2, 16, 0)))), 0);
}

TEST_F(Mixer, TheLengthIsThatOfTheSoundInTheFile) {
    ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr));
    // 0.1 s of sound whose header claims 4 GB.
    std::string claiming = soundtest::WavFile(44100, 1, 8, 4410);
    for (size_t at : {size_t(4), claiming.find("data") + 4})
        claiming.replace(at, 4, "\xF0\xFF\xFF\xFF");
    HSTREAM stream = Open(Write("claims.wav", claiming));
    ASSERT_NE(stream, 0u);
    EXPECT_EQ(std::lround(Seconds(stream) * 1000), 100);
    EXPECT_EQ(BASS_ChannelGetLength(stream, BASS_POS_BYTE), 4410u * 4);
}

TEST_F(Mixer, RefusesWhatIsNoWholeSoundFile) {
    ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr));
    std::string sound = Write("a.wav", soundtest::WavFile(44100, 1, 16, 100));
    std::string text = Write("a.txt", "no sound");
    EXPECT_EQ(Open(text), 0u);
    EXPECT_EQ(Open(folder + "\\missing.wav"), 0u);
    EXPECT_EQ(BASS_StreamCreateFile(true, sound, 0, 0, 0), 0u);
    EXPECT_EQ(BASS_StreamCreateFile(false, sound, 4, 0, 0), 0u);
    EXPECT_EQ(BASS_StreamCreateFile(false, sound, 0, 4, 0), 0u);
    EXPECT_EQ(BASS_StreamCreateFile(false, sound, 0, 0, 4), 0u);
    // A name whose letter case differs from the file's is found.
    EXPECT_NE(Open(folder + "\\A.WAV"), 0u);
}

TEST_F(Mixer, PlayStopPauseAndFree) {
    ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr));
    // Long enough to be playing still when the test looks.
    std::string file = Write("long.wav", soundtest::WavFile(8000, 1, 8, 8000 * 20));
    HSTREAM first = Open(file), second = Open(file);
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, first);
    EXPECT_EQ(BASS_ChannelIsActive(first), BASS_ACTIVE_STOPPED);

    EXPECT_TRUE(BASS_ChannelSetAttribute(first, BASS_ATTRIB_VOL, 1.5f)); // played at full
    EXPECT_FALSE(BASS_ChannelSetAttribute(first, 3, 0.5f));
    EXPECT_TRUE(BASS_ChannelPlay(first, true));
    EXPECT_TRUE(BASS_ChannelPlay(first, true)); // starts over
    EXPECT_FALSE(BASS_ChannelPlay(first, false));
    EXPECT_EQ(BASS_ChannelIsActive(first), BASS_ACTIVE_PLAYING);
    EXPECT_EQ(BASS_ChannelIsActive(second), BASS_ACTIVE_STOPPED);

    EXPECT_TRUE(BASS_Pause());
    EXPECT_EQ(BASS_ChannelIsActive(first), BASS_ACTIVE_PAUSED);
    EXPECT_TRUE(BASS_ChannelPlay(second, true)); // waits for the output
    EXPECT_EQ(BASS_ChannelIsActive(second), BASS_ACTIVE_PAUSED);
    EXPECT_TRUE(BASS_ChannelSetPosition(first, 0, BASS_POS_BYTE));
    EXPECT_EQ(BASS_ChannelIsActive(first), BASS_ACTIVE_PAUSED);
    EXPECT_TRUE(BASS_Start());
    EXPECT_EQ(BASS_ChannelIsActive(first), BASS_ACTIVE_PLAYING);
    EXPECT_EQ(BASS_ChannelIsActive(second), BASS_ACTIVE_PLAYING);

    EXPECT_TRUE(BASS_ChannelStop(first));
    EXPECT_EQ(BASS_ChannelIsActive(first), BASS_ACTIVE_STOPPED);
    EXPECT_TRUE(BASS_ChannelSetPosition(first, 0, BASS_POS_BYTE));
    EXPECT_EQ(BASS_ChannelIsActive(first), BASS_ACTIVE_STOPPED); // a rewind plays nothing
    EXPECT_FALSE(BASS_ChannelSetPosition(first, 4, BASS_POS_BYTE));
    EXPECT_EQ(BASS_ChannelIsActive(second), BASS_ACTIVE_PLAYING);

    EXPECT_TRUE(BASS_StreamFree(second));
    EXPECT_EQ(BASS_ChannelIsActive(second), BASS_ACTIVE_STOPPED);
    EXPECT_FALSE(BASS_ChannelPlay(second, true));
    EXPECT_FALSE(BASS_StreamFree(second));
    // A new stream takes the freed channel and plays on its own.
    HSTREAM third = Open(file);
    EXPECT_TRUE(BASS_ChannelPlay(third, true));
    EXPECT_EQ(BASS_ChannelIsActive(third), BASS_ACTIVE_PLAYING);
    EXPECT_EQ(BASS_ChannelIsActive(first), BASS_ACTIVE_STOPPED);
}

TEST_F(Mixer, EveryWayOutClosesTheOutput) {
    // A fresh process, so that the output closes in the exit handler that its Init adds,
    // which runs before this test's earlier one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::string file = Write("long.wav", soundtest::WavFile(8000, 1, 8, 8000 * 20));
    EXPECT_HALT(
        {
            AddExitHandler([] { std::fprintf(stderr, BASS_Pause() ? "open\n" : "closed\n"); });
            BASS_Init(-1, 44100, 0, nullptr);
            BASS_ChannelPlay(Open(file), true);
            Halt(3);
        },
        3, "^closed\n$");
}

TEST(RecordingAudio, RecordsCallsAndFailsWhenTold) {
    RecordingAudio audio;
    SetAudioBackend(&audio);
    audio.streamSeconds = 0.5;
    EXPECT_TRUE(BASS_Init(-1, 44100, 0, nullptr));
    HSTREAM stream = BASS_StreamCreateFile(false, "data\\\\sounds\\a.ogg", 0, 0, 0);
    EXPECT_EQ(stream, 0x80000001u);
    EXPECT_EQ(BASS_ChannelGetLength(stream, BASS_POS_BYTE), 88200u);
    EXPECT_DOUBLE_EQ(BASS_ChannelBytes2Seconds(stream, 88200), 0.5);
    EXPECT_TRUE(BASS_ChannelSetAttribute(stream, BASS_ATTRIB_VOL, 1.5f));
    EXPECT_TRUE(BASS_ChannelPlay(stream, true));
    EXPECT_TRUE(BASS_StreamFree(stream));
    EXPECT_FALSE(BASS_ChannelStop(stream)); // freed
    EXPECT_LT(BASS_ChannelBytes2Seconds(0, 1), 0);

    audio.failing = {"BASS_StreamCreateFile", "BASS_Pause"};
    EXPECT_EQ(BASS_StreamCreateFile(false, "b.wav", 0, 0, 0), 0u);
    EXPECT_FALSE(BASS_Pause());
    EXPECT_TRUE(BASS_Start());
    SetAudioBackend(nullptr);

    EXPECT_EQ(audio.calls, (std::vector<std::string>{
                               "BASS_Init -1 44100 0 none",
                               "BASS_StreamCreateFile 0 data\\\\sounds\\a.ogg 0 0 0",
                               "BASS_ChannelGetLength 2147483649 0",
                               "BASS_ChannelBytes2Seconds 2147483649 88200",
                               "BASS_ChannelSetAttribute 2147483649 2 1.5",
                               "BASS_ChannelPlay 2147483649 1",
                               "BASS_StreamFree 2147483649",
                               "BASS_ChannelStop 2147483649",
                               "BASS_ChannelBytes2Seconds 0 1",
                               "BASS_StreamCreateFile 0 b.wav 0 0 0",
                               "BASS_Pause",
                               "BASS_Start",
                           }));
}

} // namespace
