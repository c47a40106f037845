#pragma once

// Sound effects: the stand-in for the Windows PlaySound call on SDL audio.
//
// A call returns at once (asynchronous) unless SND_SYNC is asked for; a new sound cuts off the
// one still playing; a name that is neither a known alias nor a readable WAV file plays a short
// built-in default sound (unless SND_NODEFAULT). Both '\' and '/' separate path parts.
//
// The output is chosen once, from PLATFORM_AUDIO: "null" selects a device that plays nothing
// and records what would have played (for tests); anything else uses SDL audio. A machine
// without an audio device (or where SDL audio cannot start) falls back to SDL's dummy driver and
// then to silence; sounds never raise errors or show messages.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// --- Playing ----------------------------------------------------------------------------------

// The flags the stand-in understands, with the Windows values.
constexpr unsigned SND_SYNC = 0x0000;
constexpr unsigned SND_ASYNC = 0x0001;
constexpr unsigned SND_NODEFAULT = 0x0002;
constexpr unsigned SND_ALIAS = 0x00010000;
constexpr unsigned SND_FILENAME = 0x00020000;

// Plays Name: an alias of a system sound ("SystemDefault", "SystemAsterisk", ...) or a WAV
// file. Without SND_ALIAS or SND_FILENAME the name is tried as an alias first, then as a file.
// An empty name stops the sound that is playing. Returns true when a sound (the file's or the
// default one) was started.
bool PlaySound(const std::string& name, unsigned flags);

// Decodes a WAV file now (on any thread) for the output's layout, so that PlaySound of the same
// name later plays it without decoding. Files are decoded once either way: a later PlaySound
// decodes again only when the file has changed on disk. A file that is not a regular file of a
// sane size, or declares a sample rate outside 4000 to 384000 Hz, is refused like a missing one.
void PreloadSound(const std::string& name);

// --- Decoding ---------------------------------------------------------------------------------

// A sound converted to the sample layout of an output: interleaved signed 16-bit samples.
struct TDecodedSound {
    int Frequency = 0;
    int Channels = 0;
    std::vector<std::int16_t> Samples;
    std::size_t Frames() const { return Channels ? Samples.size() / Channels : 0; }
};

// Reads a WAV file and converts it to Frequency and Channels. Needs no audio device. On failure
// returns false and, when Error is given, a readable reason.
bool DecodeSoundFile(const std::string& path, int frequency, int channels, TDecodedSound& out,
                     std::string* error = nullptr);

// --- The recording null device (PLATFORM_AUDIO=null) -------------------------------------------

enum class TSoundEvent : std::uint8_t { Started, CutOff, Finished };

struct TSoundRecord {
    TSoundEvent Event;
    std::string Name; // the name as passed to PlaySound
    bool Default;     // the built-in default sound stood in for Name
    bool operator==(const TSoundRecord&) const = default;
};

// Everything the null device was asked to do, oldest first. A recorded sound keeps "playing"
// until the next one cuts it off, an empty name stops it, or NullAudioFinish ends it.
std::vector<TSoundRecord> NullAudioLog();
void NullAudioClear();
void NullAudioFinish();

// True when the null device is the output.
bool SoundIsRecording();

// Closes the output and chooses it again from the environment on the next call (tests).
void ResetSound();

} // namespace platform
