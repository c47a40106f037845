#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/sys/sound.h"
#include "tests/support/test_env.h"

using namespace platform;

namespace {

const std::filesystem::path kClick = test_support::BinaryDir() / "Assets" / "click.wav";

TSoundRecord Started(const std::string& name, bool isDefault = false)
{
    return {TSoundEvent::Started, name, isDefault};
}
TSoundRecord CutOff(const std::string& name, bool isDefault = false)
{
    return {TSoundEvent::CutOff, name, isDefault};
}

// Each case starts from a fresh output chosen from the isolated environment (null device).
class NullSoundTest : public testing::Test {
protected:
    void SetUp() override { ResetSound(); }
};

} // namespace

TEST_F(NullSoundTest, RecordsSoundsAndCutsOffTheRunningOne)
{
    ASSERT_TRUE(SoundIsRecording());
    const std::string click = kClick.string();
    const std::string win = (kClick.parent_path() / "win.wav").string();

    EXPECT_TRUE(PlaySound(click, SND_ASYNC));
    EXPECT_TRUE(PlaySound(win, SND_ASYNC));
    EXPECT_TRUE(PlaySound("", SND_ASYNC)); // stops win
    EXPECT_TRUE(PlaySound(click, SND_ASYNC));
    NullAudioFinish(); // click ends by itself: the next sound cuts nothing off
    EXPECT_TRUE(PlaySound(win, SND_ASYNC));

    const std::vector<TSoundRecord> expected{Started(click), CutOff(click),
                                             Started(win),   CutOff(win),
                                             Started(click), {TSoundEvent::Finished, click, false},
                                             Started(win)};
    EXPECT_EQ(NullAudioLog(), expected);

    NullAudioClear();
    EXPECT_TRUE(NullAudioLog().empty());
}

TEST_F(NullSoundTest, MissingOrBrokenFilePlaysTheDefaultUnlessRefused)
{
    const std::string missing = (test_support::TempDir() / "no-such.wav").string();
    const std::string broken = (test_support::TempDir() / "broken.wav").string();
    test_support::WriteFile(broken, "RIFF\x10\0\0\0WAVEjunk");

    EXPECT_TRUE(PlaySound(missing, SND_ASYNC));
    EXPECT_TRUE(PlaySound(broken, SND_ASYNC));
    EXPECT_FALSE(PlaySound(missing, SND_ASYNC | SND_NODEFAULT));
    EXPECT_TRUE(PlaySound("SystemAsterisk", SND_ASYNC)); // alias first
    EXPECT_FALSE(PlaySound("SystemAsterisk", SND_ASYNC | SND_FILENAME | SND_NODEFAULT));

    const std::vector<TSoundRecord> expected{Started(missing, true), CutOff(missing, true),
                                             Started(broken, true), CutOff(broken, true),
                                             Started("SystemAsterisk", true)};
    EXPECT_EQ(NullAudioLog(), expected);
}

TEST_F(NullSoundTest, BackslashesSeparatePathParts)
{
    std::string windowsStyle = kClick.parent_path().string() + "\\click.wav";
    EXPECT_TRUE(PlaySound(windowsStyle, SND_ASYNC));
    ASSERT_EQ(NullAudioLog().size(), 1u);
    EXPECT_FALSE(NullAudioLog()[0].Default);
}

TEST_F(NullSoundTest, SynchronousSoundHasEndedWhenTheCallReturns)
{
    EXPECT_TRUE(PlaySound(kClick.string(), SND_SYNC));
    const std::vector<TSoundRecord> expected{Started(kClick.string()),
                                             {TSoundEvent::Finished, kClick.string(), false}};
    EXPECT_EQ(NullAudioLog(), expected);
}

TEST(SoundDecodeTest, GeneratedWavConvertsToAnyOutputLayout)
{
    TDecodedSound mono, stereo;
    std::string error;
    ASSERT_TRUE(DecodeSoundFile(kClick.string(), 44100, 1, mono, &error)) << error;
    ASSERT_TRUE(DecodeSoundFile(kClick.string(), 48000, 2, stereo, &error)) << error;

    // click.wav is 0.16 s of 44.1 kHz mono.
    EXPECT_EQ(mono.Frames(), 7056u);
    EXPECT_EQ(stereo.Channels, 2);
    EXPECT_NEAR(static_cast<double>(stereo.Frames()), 7056.0 * 48000 / 44100, 64.0);

    int peak = 0;
    for (std::int16_t s : mono.Samples)
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_GT(peak, 10000); // audible, not silence
    EXPECT_LT(peak, 32767); // and not clipped
}

TEST(SoundDecodeTest, UnreadableFilesFailWithAReason)
{
    TDecodedSound out;
    std::string error;
    EXPECT_FALSE(
        DecodeSoundFile((test_support::TempDir() / "none.wav").string(), 44100, 1, out, &error));
    EXPECT_FALSE(error.empty());
    test_support::WriteFile(test_support::TempDir() / "text.wav", "not a sound");
    EXPECT_FALSE(
        DecodeSoundFile((test_support::TempDir() / "text.wav").string(), 44100, 1, out, &error));
    EXPECT_FALSE(DecodeSoundFile(kClick.string(), 0, 1, out, &error));
}

// Without a sound server SDL falls back to its dummy driver (or to silence): playing still
// succeeds and nothing is raised.
TEST(SdlSoundTest, MachineWithoutAudioDevicePlaysSilently)
{
    ::setenv("PLATFORM_AUDIO", "sdl", 1);
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    ResetSound();
    EXPECT_FALSE(SoundIsRecording());
    EXPECT_TRUE(PlaySound(kClick.string(), SND_ASYNC));
    EXPECT_TRUE(PlaySound((test_support::TempDir() / "missing.wav").string(), SND_ASYNC));
    EXPECT_FALSE(PlaySound("missing.wav", SND_ASYNC | SND_NODEFAULT));
    EXPECT_TRUE(PlaySound("", SND_ASYNC));
    ::setenv("PLATFORM_AUDIO", "null", 1);
    ResetSound();
}
