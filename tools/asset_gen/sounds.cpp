// The five sound effects, synthesised: 44.1 kHz, 16-bit, mono PCM WAV.

#include "tools/asset_gen/common.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace asset_gen {
namespace {

constexpr int kRate = 44100;
using Samples = std::vector<double>;

Samples Silence(double seconds) { return Samples(static_cast<std::size_t>(seconds * kRate), 0.0); }

// A soft bell or marimba-like tone by two-operator FM; the modulation index decays faster than
// the tone, so the attack is bright and the tail pure.
void AddBell(Samples& out, double at, double freq, double gain, double decay, double ratio = 3.5,
             double index = 2.0)
{
    const auto start = static_cast<std::size_t>(at * kRate);
    for (std::size_t i = start; i < out.size(); ++i) {
        const double t = static_cast<double>(i - start) / kRate;
        const double attack = std::min(1.0, t / 0.004);
        const double env = attack * std::exp(-t / decay);
        if (env < 1e-5 && t > 0.01)
            break;
        const double mod =
            index * std::exp(-t / (decay * 0.25)) * std::sin(2 * M_PI * freq * ratio * t);
        out[i] += gain * env * std::sin(2 * M_PI * freq * t + mod);
    }
}

// A damped resonance; several of them make a knock on wood.
void AddMode(Samples& out, double at, double freq, double gain, double decay)
{
    const auto start = static_cast<std::size_t>(at * kRate);
    for (std::size_t i = start; i < out.size(); ++i) {
        const double t = static_cast<double>(i - start) / kRate;
        const double attack = std::min(1.0, t / 0.0008);
        out[i] += gain * attack * std::exp(-t / decay) * std::sin(2 * M_PI * freq * t);
    }
}

// A short, low-passed noise burst: the contact of the knock.
void AddTap(Samples& out, double at, double gain, double decay, double smoothing, Rng& rng)
{
    const auto start = static_cast<std::size_t>(at * kRate);
    double y = 0;
    for (std::size_t i = start; i < out.size(); ++i) {
        const double t = static_cast<double>(i - start) / kRate;
        if (t > decay * 8)
            break;
        y += smoothing * ((rng.Uniform() * 2 - 1) - y);
        out[i] += gain * std::exp(-t / decay) * y;
    }
}

// Sine with a gliding pitch, for soft UI blips.
void AddGlide(Samples& out, double at, double f0, double f1, double length, double gain)
{
    const auto start = static_cast<std::size_t>(at * kRate);
    double phase = 0;
    for (std::size_t i = start; i < out.size(); ++i) {
        const double t = static_cast<double>(i - start) / kRate;
        if (t > length)
            break;
        const double f = f0 * std::pow(f1 / f0, t / length);
        phase += 2 * M_PI * f / kRate;
        const double env = std::min(1.0, t / 0.003) * std::pow(1.0 - t / length, 2.0);
        out[i] += gain * env * (std::sin(phase) + 0.15 * std::sin(2 * phase));
    }
}

// A small room: a few feedback delays, mixed in quietly.
void AddRoom(Samples& s, double wet)
{
    const int delays[] = {1557, 1617, 1491, 1422};
    const double feedback = 0.72;
    Samples room(s.size(), 0.0);
    for (int d : delays) {
        std::vector<double> line(static_cast<std::size_t>(d), 0.0);
        std::size_t pos = 0;
        double lp = 0;
        for (std::size_t i = 0; i < s.size(); ++i) {
            const double out = line[pos];
            lp += 0.35 * (out - lp); // damp the highs in the tail
            line[pos] = s[i] + lp * feedback;
            room[i] += out / 4;
            pos = (pos + 1) % line.size();
        }
    }
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] += wet * room[i];
}

void Finish(Samples& s, double peak)
{
    double max = 0;
    for (double v : s)
        max = std::max(max, std::abs(v));
    const double gain = max > 0 ? peak / max : 0;
    const std::size_t fade = std::min<std::size_t>(s.size(), kRate / 100);
    for (std::size_t i = 0; i < s.size(); ++i) {
        s[i] *= gain;
        if (i >= s.size() - fade)
            s[i] *= static_cast<double>(s.size() - i) / fade;
    }
}

void Put16(std::ofstream& out, std::uint16_t v)
{
    const char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    out.write(b, 2);
}

void Put32(std::ofstream& out, std::uint32_t v)
{
    Put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
    Put16(out, static_cast<std::uint16_t>(v >> 16));
}

void WriteWav(const fs::path& path, const Samples& s)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const auto dataBytes = static_cast<std::uint32_t>(s.size() * 2);
    out.write("RIFF", 4);
    Put32(out, 36 + dataBytes);
    out.write("WAVE", 4);
    out.write("fmt ", 4);
    Put32(out, 16);
    Put16(out, 1); // PCM
    Put16(out, 1); // mono
    Put32(out, kRate);
    Put32(out, kRate * 2);
    Put16(out, 2);
    Put16(out, 16);
    out.write("data", 4);
    Put32(out, dataBytes);
    for (double v : s) {
        const long q = std::lround(std::clamp(v, -1.0, 1.0) * 32767.0);
        Put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(q)));
    }
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

} // namespace

void WriteSounds(const fs::path& dir)
{
    Rng rng(44100);

    // A piece set down on the board: a short, warm wooden knock.
    Samples click = Silence(0.16);
    AddTap(click, 0, 0.9, 0.0025, 0.35, rng);
    AddMode(click, 0, 196, 0.9, 0.030);
    AddMode(click, 0, 433, 0.55, 0.018);
    AddMode(click, 0, 1012, 0.25, 0.008);
    AddMode(click, 0, 2250, 0.10, 0.004);
    Finish(click, 0.8);
    WriteWav(dir / "click.wav", click);

    // A notification: two soft rising chime notes.
    Samples notif = Silence(0.75);
    AddBell(notif, 0.0, 880.0, 0.6, 0.22, 4.0, 1.2);
    AddBell(notif, 0.09, 1318.5, 0.55, 0.28, 4.0, 1.0);
    AddRoom(notif, 0.25);
    Finish(notif, 0.6);
    WriteWav(dir / "notif.wav", notif);

    // Touching the button bar: a quiet, rounded tick.
    Samples interact = Silence(0.07);
    AddGlide(interact, 0, 1150, 620, 0.05, 0.8);
    AddTap(interact, 0, 0.15, 0.001, 0.5, rng);
    Finish(interact, 0.5);
    WriteWav(dir / "interact.wav", interact);

    // A dialog closes: two short notes stepping down.
    Samples close = Silence(0.34);
    AddBell(close, 0.0, 783.99, 0.5, 0.06, 2.0, 0.8);
    AddBell(close, 0.075, 587.33, 0.5, 0.09, 2.0, 0.8);
    AddRoom(close, 0.2);
    Finish(close, 0.5);
    WriteWav(dir / "close_menu.wav", close);

    // End of the game: a bright rising arpeggio that settles on a major chord.
    Samples win = Silence(1.9);
    const double notes[] = {523.25, 659.25, 783.99, 1046.50};
    for (int i = 0; i < 4; ++i)
        AddBell(win, 0.11 * i, notes[i], 0.5, 0.45, 3.5, 1.4);
    for (double f : {523.25, 659.25, 783.99, 1046.50, 1318.51})
        AddBell(win, 0.48, f, 0.28, 0.65, 2.0, 0.6);
    AddRoom(win, 0.3);
    Finish(win, 0.7);
    WriteWav(dir / "win.wav", win);
}

} // namespace asset_gen
