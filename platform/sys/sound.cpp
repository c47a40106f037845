#include "platform/sys/sound.h"

#include "platform/sys/user_files.h"

#include <SDL.h>
#include <dlfcn.h>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>

namespace platform {
namespace {

// --- Sources ----------------------------------------------------------------------------------

constexpr int kDefaultRate = 44100;

// What a WAV file may declare: rates outside this range are no sound anyone can hear played
// back, and the conversion of a whole file stays within this many bytes.
constexpr int kMinFileRate = 4000;
constexpr int kMaxFileRate = 384000;
constexpr std::size_t kMaxConvertedSoundBytes = std::size_t(64) << 20;

// The built-in default sound: a short, soft two-tone chime, 16-bit mono.
const std::vector<std::int16_t>& DefaultSoundSamples()
{
    static const std::vector<std::int16_t> samples = [] {
        const int frames = kDefaultRate * 28 / 100;
        std::vector<std::int16_t> s(static_cast<std::size_t>(frames));
        for (int i = 0; i < frames; ++i) {
            const double t = static_cast<double>(i) / kDefaultRate;
            const double first = std::exp(-t / 0.05) * std::sin(2 * M_PI * 987.77 * t);
            const double t2 = t - 0.07;
            const double second =
                t2 > 0 ? std::exp(-t2 / 0.08) * std::sin(2 * M_PI * 739.99 * t2) : 0.0;
            const double attack = std::min(1.0, t / 0.003);
            const double fade = std::min(1.0, static_cast<double>(frames - i) / 400.0);
            s[static_cast<std::size_t>(i)] =
                static_cast<std::int16_t>(std::lround(9000.0 * attack * fade * (first + second)));
        }
        return s;
    }();
    return samples;
}

bool IsSystemAlias(const std::string& name)
{
    static const std::array<const char*, 7> aliases{
        "SystemDefault",  "SystemAsterisk", "SystemExclamation", "SystemHand",
        "SystemQuestion", "SystemStart",    ".Default"};
    return std::any_of(aliases.begin(), aliases.end(),
                       [&](const char* alias) { return SDL_strcasecmp(alias, name.c_str()) == 0; });
}

std::string NativePath(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// Converts raw PCM of Src into 16-bit samples of Frequency and Channels. SDL_AudioCVT rather
// than SDL_AudioStream: the stream's resampler of SDL 2.26 returns too few frames.
bool Convert(const SDL_AudioSpec& src, const Uint8* data, Uint32 length, int frequency,
             int channels, TDecodedSound& out, std::string* error)
{
    out.Frequency = frequency;
    out.Channels = channels;
    out.Samples.clear();
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, src.format, src.channels, src.freq, AUDIO_S16SYS,
                          static_cast<Uint8>(channels), frequency) < 0) {
        if (error)
            *error = SDL_GetError();
        return false;
    }
    const Uint32 frameBytes = SDL_AUDIO_BITSIZE(src.format) / 8 * src.channels;
    length -= frameBytes ? length % frameBytes : 0;
    // SDL sizes its work buffer from the rate ratio: a file declaring a few hertz would ask for
    // gigabytes. Both the buffer and the result stay under the cap.
    const double frames = frameBytes ? double(length) / frameBytes : 0.0;
    const double resultBytes = frames * frequency / src.freq * channels * sizeof(std::int16_t);
    if (double(length) * cvt.len_mult > double(kMaxConvertedSoundBytes) ||
        resultBytes > double(kMaxConvertedSoundBytes)) {
        if (error)
            *error = "the sound is too long once converted";
        return false;
    }
    std::vector<Uint8> buffer(static_cast<std::size_t>(length) * cvt.len_mult + 64);
    std::copy_n(data, length, buffer.data());
    cvt.buf = buffer.data();
    cvt.len = static_cast<int>(length);
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) {
        if (error)
            *error = SDL_GetError();
        return false;
    }
    const std::size_t bytes = cvt.needed ? static_cast<std::size_t>(cvt.len_cvt) : length;
    out.Samples.resize(bytes / sizeof(std::int16_t));
    std::copy_n(buffer.data(), out.Samples.size() * sizeof(std::int16_t),
                reinterpret_cast<Uint8*>(out.Samples.data()));
    return true;
}

bool DecodeDefault(int frequency, int channels, TDecodedSound& out)
{
    const auto& s = DefaultSoundSamples();
    SDL_AudioSpec layout{};
    layout.freq = kDefaultRate;
    layout.format = AUDIO_S16SYS;
    layout.channels = 1;
    return Convert(layout, reinterpret_cast<const Uint8*>(s.data()),
                   static_cast<Uint32>(s.size() * sizeof(std::int16_t)), frequency, channels, out,
                   nullptr);
}

// --- Decoded sounds, kept ---------------------------------------------------------------------

// A file is decoded once per output layout and played from here afterwards; a file that
// changed on disk (another identity, size or time) is decoded again. Bad files are remembered
// too, so a broken "click.wav" costs one look, not one decoding per move.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modified = 0;
    bool operator==(const FileStamp&) const = default;
};

std::optional<FileStamp> StampOf(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return FileStamp{st.st_dev, st.st_ino, st.st_size,
                     std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

using SoundPtr = std::shared_ptr<const TDecodedSound>;

class SoundCache {
public:
    // The decoded file, or null when it cannot be played (missing, unreadable, refused).
    SoundPtr Get(const std::string& path, int frequency, int channels)
    {
        const std::optional<FileStamp> stamp = StampOf(path);
        if (!stamp)
            return nullptr;
        {
            std::lock_guard lock(mutex);
            for (const Entry& e : entries)
                if (e.path == path && e.stamp == *stamp && e.frequency == frequency &&
                    e.channels == channels)
                    return e.sound;
        }
        // Decoded outside the lock: a long file must not hold up a sound that is cached.
        auto decoded = std::make_shared<TDecodedSound>();
        SoundPtr sound;
        if (DecodeSoundFile(path, frequency, channels, *decoded))
            sound = std::move(decoded);
        std::lock_guard lock(mutex);
        std::erase_if(entries, [&](const Entry& e) {
            return e.path == path && e.frequency == frequency && e.channels == channels;
        });
        if (entries.size() >= kEntries)
            entries.erase(entries.begin());
        entries.push_back({path, *stamp, frequency, channels, sound});
        return sound;
    }

    void Clear()
    {
        std::lock_guard lock(mutex);
        entries.clear();
    }

private:
    static constexpr std::size_t kEntries = 16;
    struct Entry {
        std::string path;
        FileStamp stamp;
        int frequency;
        int channels;
        SoundPtr sound;
    };
    std::mutex mutex;
    std::vector<Entry> entries;
};

SoundCache& Cache()
{
    static SoundCache cache;
    return cache;
}

SoundPtr DefaultSound(int frequency, int channels)
{
    static std::mutex mutex;
    static SoundPtr held;
    std::lock_guard lock(mutex);
    if (!held || held->Frequency != frequency || held->Channels != channels) {
        auto sound = std::make_shared<TDecodedSound>();
        held = DecodeDefault(frequency, channels, *sound) ? std::move(sound) : nullptr;
    }
    return held;
}

// The layout sounds are decoded to ahead of playing: that of the open output, or the one it is
// asked for when it opens.
std::atomic<int> LayoutFrequency{kDefaultRate};
std::atomic<int> LayoutChannels{0}; // 0: not known yet

// What a name resolves to: a decoded file, the default sound, or nothing.
enum class Resolved { File, Default, None };

Resolved Resolve(const std::string& name, unsigned flags, int frequency, int channels,
                 SoundPtr& out)
{
    const bool tryAlias = (flags & SND_FILENAME) == 0;
    const bool tryFile = (flags & SND_ALIAS) == 0;
    if (!(tryAlias && IsSystemAlias(name)) && tryFile) {
        out = Cache().Get(name, frequency, channels);
        if (out)
            return Resolved::File;
    }
    if ((flags & SND_NODEFAULT) != 0 && !(tryAlias && IsSystemAlias(name)))
        return Resolved::None;
    out = DefaultSound(frequency, channels);
    return out ? Resolved::Default : Resolved::None;
}

// --- Outputs ----------------------------------------------------------------------------------

class Output {
public:
    virtual ~Output() = default;
    virtual bool Play(const std::string& name, unsigned flags) = 0;
    virtual void Stop() = 0;
};

class NullOutput : public Output {
public:
    bool Play(const std::string& name, unsigned flags) override
    {
        SoundPtr sound;
        const Resolved r = Resolve(name, flags, kDefaultRate, 1, sound);
        if (r == Resolved::None)
            return false;
        Stop();
        log.push_back({TSoundEvent::Started, name, r == Resolved::Default});
        current = log.back();
        if ((flags & SND_ASYNC) == 0)
            Finish();
        return true;
    }
    void Stop() override
    {
        if (current) {
            log.push_back({TSoundEvent::CutOff, current->Name, current->Default});
            current.reset();
        }
    }
    void Finish()
    {
        if (current) {
            log.push_back({TSoundEvent::Finished, current->Name, current->Default});
            current.reset();
        }
    }

    std::vector<TSoundRecord> log;
    std::optional<TSoundRecord> current;
};

// ALSA reports a missing sound card on stderr while SDL probes its drivers; a machine without
// sound must stay quiet, so its diagnostics go nowhere. Loaded the way SDL loads it, at run time.
extern "C" void IgnoreAlsaDiagnostic(const char*, int, const char*, int, const char*, ...) {}

void QuietAlsa()
{
    static const bool done = [] {
        void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!alsa)
            return true;
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
            set(IgnoreAlsaDiagnostic);
        return true; // the library stays loaded so the handler stays in place
    }();
    (void)done;
}

// SDL audio through the queue: clearing the queue cuts off the running sound, and the device
// drains what was queued on its own thread, so a call returns at once.
class SdlOutput : public Output {
public:
    SdlOutput()
    {
        if (!Open()) {
            // No usable device (a server-less machine, CI): SDL's dummy driver consumes the
            // sound silently; if even that fails the output stays silent.
            Close();
            SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
            if (!Open())
                Close();
        }
    }
    ~SdlOutput() override { Close(); }

    bool Play(const std::string& name, unsigned flags) override
    {
        SoundPtr sound;
        const int frequency = device ? obtained.freq : kDefaultRate;
        const int channels = device ? obtained.channels : 1;
        if (Resolve(name, flags, frequency, channels, sound) == Resolved::None)
            return false;
        if (!device)
            return true; // silent machine: the sound "plays" to nobody
        SDL_ClearQueuedAudio(device);
        SDL_QueueAudio(device, sound->Samples.data(),
                       static_cast<Uint32>(sound->Samples.size() * sizeof(std::int16_t)));
        SDL_PauseAudioDevice(device, 0);
        if ((flags & SND_ASYNC) == 0) {
            // Sleep for what is left in one go; the queue only shrinks while we wait.
            const Uint32 bytesPerSecond =
                static_cast<Uint32>(obtained.freq) * obtained.channels * sizeof(std::int16_t);
            const Uint32 queued = SDL_GetQueuedAudioSize(device);
            SDL_Delay(static_cast<Uint32>(1000.0 * queued / bytesPerSecond) + 20);
        }
        return true;
    }

    void Stop() override
    {
        if (device)
            SDL_ClearQueuedAudio(device);
    }

private:
    bool Open()
    {
        QuietAlsa();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return false;
        initialised = true;
        SDL_AudioSpec want{};
        want.freq = kDefaultRate;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;
        device =
            SDL_OpenAudioDevice(nullptr, 0, &want, &obtained,
                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
        // The queue holds 16-bit samples; anything else is refused above.
        const bool usable = device != 0 && obtained.format == AUDIO_S16SYS;
        if (usable) {
            LayoutFrequency = obtained.freq;
            LayoutChannels = obtained.channels;
        }
        return usable;
    }

    void Close()
    {
        if (device)
            SDL_CloseAudioDevice(device);
        device = 0;
        if (initialised)
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        initialised = false;
    }

    SDL_AudioDeviceID device = 0;
    SDL_AudioSpec obtained{};
    bool initialised = false;
};

struct State {
    std::mutex mutex;
    std::unique_ptr<Output> output;
    NullOutput* null = nullptr;
};

State& GetState()
{
    static State state;
    return state;
}

// Caller holds the mutex.
Output& CurrentOutput(State& s)
{
    if (!s.output) {
        const char* choice = std::getenv("PLATFORM_AUDIO");
        if (choice && SDL_strcasecmp(choice, "null") == 0) {
            auto null = std::make_unique<NullOutput>();
            s.null = null.get();
            s.output = std::move(null);
        } else {
            s.output = std::make_unique<SdlOutput>();
        }
    }
    return *s.output;
}

} // namespace

bool PlaySound(const std::string& name, unsigned flags)
{
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    Output& out = CurrentOutput(s);
    if (name.empty()) {
        out.Stop();
        return true;
    }
    return out.Play(NativePath(name), flags);
}

void PreloadSound(const std::string& name)
{
    if (name.empty() || IsSystemAlias(name))
        return;
    const char* choice = std::getenv("PLATFORM_AUDIO");
    if (choice && SDL_strcasecmp(choice, "null") == 0) {
        Cache().Get(NativePath(name), kDefaultRate, 1);
        return;
    }
    // Before the output opens, the layout it asks for (and nearly always gets).
    const int channels = LayoutChannels.load();
    Cache().Get(NativePath(name), LayoutFrequency.load(), channels ? channels : 2);
}

bool DecodeSoundFile(const std::string& path, int frequency, int channels, TDecodedSound& out,
                     std::string* error)
{
    if (frequency <= 0 || channels < 1 || channels > 8) {
        if (error)
            *error = "unsupported output layout";
        return false;
    }
    const TUserFileRead file = ReadUserFileHead(NativePath(path), MaxSoundFileBytes);
    if (file.Error != TUserFileError::None) {
        if (error)
            *error = file.Message;
        return false;
    }
    SDL_AudioSpec layout{};
    Uint8* data = nullptr;
    Uint32 length = 0;
    SDL_RWops* source = SDL_RWFromConstMem(file.Bytes.data(), static_cast<int>(file.Bytes.size()));
    if (!source || !SDL_LoadWAV_RW(source, 1, &layout, &data, &length)) {
        if (error)
            *error = NativePath(path) + ": " + SDL_GetError();
        return false;
    }
    bool ok = false;
    if (layout.freq < kMinFileRate || layout.freq > kMaxFileRate) {
        if (error)
            *error = NativePath(path) + ": unusable sample rate " + std::to_string(layout.freq);
    } else {
        ok = Convert(layout, data, length, frequency, channels, out, error);
    }
    SDL_FreeWAV(data);
    return ok;
}

std::vector<TSoundRecord> NullAudioLog()
{
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    CurrentOutput(s);
    return s.null ? s.null->log : std::vector<TSoundRecord>{};
}

void NullAudioClear()
{
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    if (s.null)
        s.null->log.clear();
}

void NullAudioFinish()
{
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    if (s.null)
        s.null->Finish();
}

bool SoundIsRecording()
{
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    CurrentOutput(s);
    return s.null != nullptr;
}

void ResetSound()
{
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    s.output.reset();
    s.null = nullptr;
    Cache().Clear();
}

} // namespace platform
