/*
 * Tests the sound layer: PlaySound against a recording null output, decoding of WAV files into
 * 16-bit samples at a requested rate and channel count, refusal of files that are unplayable or
 * would need huge buffers, preloading, and SDL output with no usable driver. The null output keeps
 * a log of Started, CutOff and Finished records, each holding the sound's name and whether the
 * default sound stood in for it. Tests compare that log with an expected sequence. ResetSound
 * rebuilds the output from the environment, so the SDL test sets PLATFORM_AUDIO and restores it to
 * null when done.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/sys/sound.h"
#include "tests/support/test_env.h"

using namespace platform;

namespace {

// click.wav sits in the build's Assets folder, and win.wav is expected beside it.
const std::filesystem::path kClick = test_support::BinaryDir() / "Assets" / "click.wav";

TSoundRecord Started(const std::string& name, bool isDefault = false)
{
    // Shorthand for a log record; isDefault marks that the default sound played in place of the
    // named one.
    return {TSoundEvent::Started, name, isDefault};
}
TSoundRecord CutOff(const std::string& name, bool isDefault = false)
{
    return {TSoundEvent::CutOff, name, isDefault};
}

// Each case starts from a fresh output chosen from the isolated environment (null device).
class NullSoundTest : public testing::Test {
protected:
    // Every test starts from a fresh output, so the log holds only its own records.
    void SetUp() override { ResetSound(); }
};

} // namespace

TEST_F(NullSoundTest, RecordsSoundsAndCutsOffTheRunningOne)
{
    // The environment selects the null output, which records instead of playing.
    ASSERT_TRUE(SoundIsRecording());
    const std::string click = kClick.string();
    const std::string win = (kClick.parent_path() / "win.wav").string();

    EXPECT_TRUE(PlaySound(click, SND_ASYNC));
    EXPECT_TRUE(PlaySound(win, SND_ASYNC));
    // An empty name stops the running sound, which is logged as that sound's CutOff with no
    // Started record of its own.
    EXPECT_TRUE(PlaySound("", SND_ASYNC)); // stops win
    EXPECT_TRUE(PlaySound(click, SND_ASYNC));
    NullAudioFinish(); // click ends by itself: the next sound cuts nothing off
    EXPECT_TRUE(PlaySound(win, SND_ASYNC));

    const std::vector<TSoundRecord> expected{Started(click), CutOff(click),
                                             Started(win),   CutOff(win),
                                             Started(click), {TSoundEvent::Finished, click, false},
                                             Started(win)};
    EXPECT_EQ(NullAudioLog(), expected);

    // NullAudioClear empties the log.
    NullAudioClear();
    EXPECT_TRUE(NullAudioLog().empty());
}

TEST_F(NullSoundTest, MissingOrBrokenFilePlaysTheDefaultUnlessRefused)
{
    const std::string missing = (test_support::TempDir() / "no-such.wav").string();
    const std::string broken = (test_support::TempDir() / "broken.wav").string();
    // The file starts like a WAV header but holds no usable data after it.
    test_support::WriteFile(broken, "RIFF\x10\0\0\0WAVEjunk");

    // Missing and broken files still return true because the default sound plays instead, logged
    // with Default set; SND_NODEFAULT turns that into false with nothing logged.
    EXPECT_TRUE(PlaySound(missing, SND_ASYNC));
    EXPECT_TRUE(PlaySound(broken, SND_ASYNC));
    EXPECT_FALSE(PlaySound(missing, SND_ASYNC | SND_NODEFAULT));
    // The alias is logged with Default set; forced to be a file name with SND_NODEFAULT, it finds
    // no file and returns false without a record.
    EXPECT_TRUE(PlaySound("SystemAsterisk", SND_ASYNC)); // alias first
    EXPECT_FALSE(PlaySound("SystemAsterisk", SND_ASYNC | SND_FILENAME | SND_NODEFAULT));

    const std::vector<TSoundRecord> expected{Started(missing, true), CutOff(missing, true),
                                             Started(broken, true), CutOff(broken, true),
                                             Started("SystemAsterisk", true)};
    EXPECT_EQ(NullAudioLog(), expected);
}

TEST_F(NullSoundTest, BackslashesSeparatePathParts)
{
    // The backslash must be read as a separator for the file to be found; otherwise the default
    // would play and Default would be true.
    std::string windowsStyle = kClick.parent_path().string() + "\\click.wav";
    EXPECT_TRUE(PlaySound(windowsStyle, SND_ASYNC));
    ASSERT_EQ(NullAudioLog().size(), 1u);
    EXPECT_FALSE(NullAudioLog()[0].Default);
}

TEST_F(NullSoundTest, SynchronousSoundHasEndedWhenTheCallReturns)
{
    // With SND_SYNC the Finished record is already in the log when PlaySound returns, without any
    // NullAudioFinish call.
    EXPECT_TRUE(PlaySound(kClick.string(), SND_SYNC));
    const std::vector<TSoundRecord> expected{Started(kClick.string()),
                                             {TSoundEvent::Finished, kClick.string(), false}};
    EXPECT_EQ(NullAudioLog(), expected);
}

TEST(SoundDecodeTest, GeneratedWavConvertsToAnyOutputLayout)
{
    TDecodedSound mono, stereo;
    std::string error;
    // The same file is decoded into two layouts: mono at its own 44100 Hz, and stereo resampled to
    // 48000 Hz.
    ASSERT_TRUE(DecodeSoundFile(kClick.string(), 44100, 1, mono, &error)) << error;
    ASSERT_TRUE(DecodeSoundFile(kClick.string(), 48000, 2, stereo, &error)) << error;

    // click.wav is 0.16 s of 44.1 kHz mono.
    EXPECT_EQ(mono.Frames(), 7056u);
    EXPECT_EQ(stereo.Channels, 2);
    // 7056 × 48000 / 44100 = 7680 frames, accepted within 64 frames either way.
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
    // A target rate of 0 is refused even for a good file.
    EXPECT_FALSE(DecodeSoundFile(kClick.string(), 0, 1, out, &error));
}

namespace {

// A PCM WAV file: 16-bit mono at Rate, Frames frames of a quiet square wave.
std::string Wav(std::uint32_t rate, std::uint32_t frames)
{
    // Little-endian encoders for the 32-bit and 16-bit header fields.
    const auto u32 = [](std::uint32_t v) {
        return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    };
    const auto u16 = [](std::uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    std::string data;
    for (std::uint32_t i = 0; i < frames; ++i)
        data += u16(i / 8 % 2 ? 2000 : std::uint16_t(-2000));
    // The header has a 16-byte fmt chunk, format 1, one channel, byte rate rate × 2 and block
    // align 2, since each frame is one 16-bit sample. Example: Wav(8000, 800) has 1600 data bytes
    // and a RIFF size of 1636.
    return "RIFF" + u32(36 + std::uint32_t(data.size())) + "WAVEfmt " + u32(16) + u16(1) + u16(1) +
           u32(rate) + u32(rate * 2) + u16(2) + u16(16) + "data" + u32(std::uint32_t(data.size())) +
           data;
}

} // namespace

// Files that would make the conversion ask for gigabytes, or that are no files at all, are
// refused like a broken file: quickly, and the default sound plays in their place.
TEST(SoundDecodeTest, HostileFilesAreRefusedCheaply)
{
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
        bool plays;
    };
    // Only the 8 kHz file plays; rates of 1, 100 and 3999 Hz are refused even when small. 100 Hz
    // with 500000 frames lasts 5000 s, which at 44100 Hz stereo would be about 441 million
    // samples. A FIFO and a link to /dev/zero are refused rather than read.
    const Case cases[] = {
        {"8 kHz", [](const auto& p) { test_support::WriteFile(p, Wav(8000, 800)); }, true},
        {"1 Hz, 1 KB", [](const auto& p) { test_support::WriteFile(p, Wav(1, 500)); }, false},
        {"100 Hz, 1 MB", [](const auto& p) { test_support::WriteFile(p, Wav(100, 500000)); },
         false},
        {"3999 Hz", [](const auto& p) { test_support::WriteFile(p, Wav(3999, 100)); }, false},
        {"fifo", [](const auto& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, false},
        {"link to /dev/zero",
         [](const auto& p) { std::filesystem::create_symlink("/dev/zero", p); }, false},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = test_support::TempDir() / ("s" + std::to_string(index++) + ".wav");
        c.make(path);
        TDecodedSound out;
        std::string error;
        // The result and an empty error must agree: a refused file always comes with a reason.
        EXPECT_EQ(DecodeSoundFile(path.string(), 44100, 2, out, &error), c.plays) << error;
        EXPECT_EQ(error.empty(), c.plays);
    }
}

// A sound is decoded when asked ahead and played from there: a file whose bytes were swapped
// for garbage behind the same size and time still plays the decoded sound. A real change of
// the file is noticed.
TEST_F(NullSoundTest, PreloadedSoundsPlayWithoutDecodingAgain)
{
    const auto path = test_support::TempDir() / "click.wav";
    const std::string wav = Wav(22050, 2000);
    test_support::WriteFile(path, wav);
    PreloadSound(path.string());

    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    // Same size but garbage bytes, then the old access and modification times are restored, so the
    // file looks unchanged by size and time.
    test_support::WriteFile(path, std::string(wav.size(), 'x'));
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    // This play uses the preloaded decode and is logged without Default.
    EXPECT_TRUE(PlaySound(path.string(), SND_ASYNC));

    // A different size counts as a change; the new content cannot be decoded, so the default plays
    // in its place.
    test_support::WriteFile(path, "changed");
    EXPECT_TRUE(PlaySound(path.string(), SND_ASYNC));
    const std::vector<TSoundRecord> expected{Started(path.string()), CutOff(path.string()),
                                             Started(path.string(), true)};
    EXPECT_EQ(NullAudioLog(), expected);
}

// Without a sound server SDL falls back to its dummy driver (or to silence): playing still
// succeeds and nothing is raised.
TEST(SdlSoundTest, MachineWithoutAudioDevicePlaysSilently)
{
    ::setenv("PLATFORM_AUDIO", "sdl", 1);
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    // ResetSound picks SDL from PLATFORM_AUDIO; with a driver name that does not exist, SDL has no
    // device, and SoundIsRecording is false for this output.
    ResetSound();
    EXPECT_FALSE(SoundIsRecording());
    EXPECT_TRUE(PlaySound(kClick.string(), SND_ASYNC));
    EXPECT_TRUE(PlaySound((test_support::TempDir() / "missing.wav").string(), SND_ASYNC));
    // A relative missing name with SND_NODEFAULT fails on SDL just as on the null output.
    EXPECT_FALSE(PlaySound("missing.wav", SND_ASYNC | SND_NODEFAULT));
    EXPECT_TRUE(PlaySound("", SND_ASYNC));
    ::setenv("PLATFORM_AUDIO", "null", 1);
    ResetSound();
}
