// Synthesises the game's short interface sounds into 16-bit mono WAV files.
//
// Usage: sfx_synth <output-directory>
//
// Everything is computed from fixed formulas and a fixed-seed noise generator, so running the
// tool twice gives byte-identical files and the sounds can be reviewed as source.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace po {
namespace {

constexpr int kSampleRate = 44100;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Linear congruential generator (Numerical Recipes constants): deterministic white noise.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed) {}
  double next() {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<double>(state_ >> 8) / static_cast<double>(1u << 23) - 1.0;
  }

 private:
  std::uint32_t state_;
};

// Chamberlin state-variable filter; its band-pass output lets the whoosh sweep smoothly.
class BandPass {
 public:
  double process(double in, double centre_hz, double q) {
    const double f = 2.0 * std::sin(std::numbers::pi * centre_hz / kSampleRate);
    low_ += f * band_;
    const double high = in - low_ - band_ / q;
    band_ += f * high;
    return band_;
  }

 private:
  double low_ = 0.0;
  double band_ = 0.0;
};

// Raised-cosine ramp from 0 to 1 over `length` seconds.
double ramp(double t, double length) {
  if (t >= length)
    return 1.0;
  if (t <= 0.0)
    return 0.0;
  return 0.5 - 0.5 * std::cos(std::numbers::pi * t / length);
}

// Every sound starts and ends exactly at zero: a short fade in and a longer fade out, so no
// click is heard however the mixer cuts or overlaps them.
std::vector<double> render(double seconds, double fade_in, double fade_out,
                           const std::function<double(double)>& voice) {
  const int count = static_cast<int>(std::lround(seconds * kSampleRate));
  std::vector<double> out(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    const double remaining = static_cast<double>(count - 1 - i) / kSampleRate;
    out[static_cast<std::size_t>(i)] = voice(t) * ramp(t, fade_in) * ramp(remaining, fade_out);
  }
  return out;
}

// Scales to a fixed peak so the three sounds sit at a known, unclipped level.
void normalise(std::vector<double>& samples, double peak) {
  double max_abs = 0.0;
  for (double s : samples) max_abs = std::max(max_abs, std::abs(s));
  if (max_abs <= 0.0)
    return;
  for (double& s : samples) s *= peak / max_abs;
}

void put_u32(std::ofstream& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFFu));
}

void put_u16(std::ofstream& out, std::uint16_t v) {
  out.put(static_cast<char>(v & 0xFFu));
  out.put(static_cast<char>((v >> 8) & 0xFFu));
}

bool write_wav(const std::filesystem::path& path, const std::vector<double>& samples) {
  std::ofstream out(path, std::ios::binary);
  if (!out) {
    std::fprintf(stderr, "sfx_synth: cannot open %s for writing\n", path.string().c_str());
    return false;
  }
  const auto data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
  out.write("RIFF", 4);
  put_u32(out, 36 + data_bytes);
  out.write("WAVE", 4);
  out.write("fmt ", 4);
  put_u32(out, 16);  // PCM format chunk size
  put_u16(out, 1);   // PCM
  put_u16(out, 1);   // mono
  put_u32(out, kSampleRate);
  put_u32(out, kSampleRate * 2);  // byte rate
  put_u16(out, 2);                // block align
  put_u16(out, 16);               // bits per sample
  out.write("data", 4);
  put_u32(out, data_bytes);
  for (double s : samples) {
    const double clamped = std::clamp(s, -1.0, 1.0);
    put_u16(out,
            static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(clamped * 32767.0))));
  }
  out.flush();
  if (!out) {
    std::fprintf(stderr, "sfx_synth: failed while writing %s\n", path.string().c_str());
    return false;
  }
  std::printf("wrote %s (%zu samples)\n", path.string().c_str(), samples.size());
  return true;
}

// A soft rounded "pop": a sine whose pitch drops quickly, with a faint airy tick on top.
std::vector<double> make_press() {
  double phase = 0.0;
  Noise noise(0x5eed01u);
  double lp = 0.0;
  auto s = render(0.080, 0.0015, 0.020, [&](double t) {
    const double pitch = 380.0 + 340.0 * std::exp(-t / 0.012);
    phase += kTwoPi * pitch / kSampleRate;
    const double body = std::sin(phase) * std::exp(-t / 0.022);
    const double overtone = 0.22 * std::sin(2.0 * phase) * std::exp(-t / 0.008);
    lp += 0.25 * (noise.next() - lp);
    const double tick = 0.12 * lp * std::exp(-t / 0.003);
    return body + overtone + tick;
  });
  normalise(s, 0.60);
  return s;
}

// An airy whoosh rising in pitch, with a gentle tonal blip so it reads as "direction changed".
std::vector<double> make_steer() {
  constexpr double kLength = 0.120;
  Noise noise(0x5eed02u);
  BandPass band;
  double soft = 0.0;
  double phase = 0.0;
  auto s = render(kLength, 0.004, 0.030, [&](double t) {
    const double x = t / kLength;
    const double centre = 600.0 * std::pow(2600.0 / 600.0, x);
    const double swell = std::pow(std::sin(std::numbers::pi * std::min(1.0, x * 1.25)), 2.0);
    // Darken the noise before the band-pass so the whoosh stays airy rather than hissy.
    soft += 0.35 * (noise.next() - soft);
    const double whoosh = band.process(soft, centre, 2.2) * swell;
    const double pitch = 520.0 + 560.0 * x;
    phase += kTwoPi * pitch / kSampleRate;
    const double blip = 0.35 * std::sin(phase) * std::exp(-t / 0.040);
    return whoosh + blip;
  });
  normalise(s, 0.50);
  return s;
}

// A dry, short menu click: a bright tick over a small wooden-sounding body.
std::vector<double> make_ui_click() {
  Noise noise(0x5eed03u);
  double prev = 0.0;
  auto s = render(0.060, 0.0005, 0.015, [&](double t) {
    const double tick = std::sin(kTwoPi * 1500.0 * t) * std::exp(-t / 0.006);
    const double body = 0.5 * std::sin(kTwoPi * 420.0 * t) * std::exp(-t / 0.014);
    const double n = noise.next();
    const double snap =
        0.18 * (n - prev) * std::exp(-t / 0.002);  // first difference: a high-passed snap
    prev = n;
    return tick + body + snap;
  });
  normalise(s, 0.55);
  return s;
}

}  // namespace
}  // namespace po

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output-directory>\n", argc > 0 ? argv[0] : "sfx_synth");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "sfx_synth: cannot create %s: %s\n", dir.string().c_str(),
                 ec.message().c_str());
    return 1;
  }
  bool ok = true;
  ok = po::write_wav(dir / "press.wav", po::make_press()) && ok;
  ok = po::write_wav(dir / "steer.wav", po::make_steer()) && ok;
  ok = po::write_wav(dir / "ui_click.wav", po::make_ui_click()) && ok;
  return ok ? 0 : 1;
}
