// Synthesises the game's short sound effects into 16-bit mono WAV files.
//
// Usage: sfx_synth <output-directory>
//
// Each file written is reported with its length, peak, RMS and DC offset; a sound louder than
// the peak limit fails the run.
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
// -1 dBFS: the loudest any generated sound may be.
constexpr double kMaxPeak = 0.891;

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

// One-pole low-pass: takes the fizz off noise and the edge off sharp transients.
class LowPass {
 public:
  explicit LowPass(double cutoff_hz) : a_(1.0 - std::exp(-kTwoPi * cutoff_hz / kSampleRate)) {}
  double process(double in) {
    y_ += a_ * (in - y_);
    return y_;
  }

 private:
  double a_;
  double y_ = 0.0;
};

// First-order high-pass near 14 Hz: pitch-dropping thuds and filtered noise leave a slow drift
// that would otherwise sit in the file as DC offset.
class DcBlocker {
 public:
  double process(double in) {
    const double out = in - x1_ + 0.998 * y1_;
    x1_ = in;
    y1_ = out;
    return out;
  }

 private:
  double x1_ = 0.0;
  double y1_ = 0.0;
};

// A uniform number in [0, 1) from the same deterministic noise.
double unit(Noise& noise) {
  return 0.5 * (noise.next() + 1.0);
}

// A short decaying sine: one debris tick or one sparkle glint.
struct Ping {
  double start = 0.0;  // seconds
  double hz = 1000.0;
  double amp = 1.0;
  double decay = 0.01;     // seconds to fall by 1/e
  double attack = 0.0005;  // raised-cosine onset, so even a glint starts without a click
};

double ping_at(const Ping& p, double t) {
  const double local = t - p.start;
  if (local < 0.0 || local > 12.0 * p.decay)
    return 0.0;
  return p.amp * ramp(local, p.attack) * std::exp(-local / p.decay) *
         std::sin(kTwoPi * p.hz * local);
}

double sum_pings(const std::vector<Ping>& pings, double t) {
  double sum = 0.0;
  for (const Ping& p : pings) sum += ping_at(p, t);
  return sum;
}

// Glints scattered over [from, to): high, brief and quiet, denser near the start.
std::vector<Ping> scatter_glints(Noise& noise, int count, double from, double to, double low_hz,
                                 double high_hz, double amp) {
  std::vector<Ping> glints;
  for (int i = 0; i < count; ++i) {
    const double u = unit(noise);
    Ping p;
    p.start = from + (to - from) * u * u;
    p.hz = low_hz * std::pow(high_hz / low_hz, unit(noise));
    p.amp = amp * (0.4 + 0.6 * unit(noise)) * (1.0 - 0.6 * u);
    p.decay = 0.006 + 0.014 * unit(noise);
    p.attack = 0.001;
    glints.push_back(p);
  }
  return glints;
}

// A soft chime note: a sine with a few quieter harmonics that die away faster, so the attack
// is bright and the tail is pure.
double chime(double t, double start, double hz, double decay) {
  const double local = t - start;
  if (local < 0.0)
    return 0.0;
  const double onset = ramp(local, 0.004);
  return onset * (std::sin(kTwoPi * hz * local) * std::exp(-local / decay) +
                  0.30 * std::sin(kTwoPi * 2.0 * hz * local) * std::exp(-local / (0.45 * decay)) +
                  0.12 * std::sin(kTwoPi * 3.0 * hz * local) * std::exp(-local / (0.25 * decay)) +
                  0.06 * std::sin(kTwoPi * 4.17 * hz * local) * std::exp(-local / (0.12 * decay)));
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

// Scales to a fixed peak so every sound sits at a known, unclipped level.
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
  // Levels are measured on the 16-bit values actually written, so the report is the file's.
  double peak = 0.0;
  double sum = 0.0;
  double sum_squares = 0.0;
  for (double s : samples) {
    const double clamped = std::clamp(s, -1.0, 1.0);
    const auto quantised = static_cast<std::int16_t>(std::lround(clamped * 32767.0));
    put_u16(out, static_cast<std::uint16_t>(quantised));
    const double level = quantised / 32767.0;
    peak = std::max(peak, std::abs(level));
    sum += level;
    sum_squares += level * level;
  }
  out.flush();
  if (!out) {
    std::fprintf(stderr, "sfx_synth: failed while writing %s\n", path.string().c_str());
    return false;
  }
  const double n = std::max<double>(1.0, static_cast<double>(samples.size()));
  const double rms = std::sqrt(sum_squares / n);
  const auto dbfs = [](double v) { return v > 0.0 ? 20.0 * std::log10(v) : -200.0; };
  std::printf("wrote %s (%zu samples, %.3f s, peak %.1f dBFS, RMS %.1f dBFS, DC %+.6f)\n",
              path.string().c_str(), samples.size(), samples.size() / double{kSampleRate},
              dbfs(peak), dbfs(rms), sum / n);
  // Every sound leaves headroom for the mixer to overlap several of them without clipping.
  if (peak > kMaxPeak) {
    std::fprintf(stderr, "sfx_synth: %s peaks at %.1f dBFS, above the %.1f dBFS limit\n",
                 path.string().c_str(), dbfs(peak), dbfs(kMaxPeak));
    return false;
  }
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

// Mix levels of the layered sounds' parts, balanced on each part's measured level on its own.
constexpr double kSmashThud = 1.0;
constexpr double kSmashCrack = 1.2;
constexpr double kSmashCrunch = 3.0;
constexpr double kSmashSquelch = 1.6;
constexpr double kCountdownBell = 0.11;
constexpr double kNewHeadPad = 0.16;
constexpr double kNewHeadSwish = 0.15;
constexpr double kStarZap = 0.7;
constexpr double kStarPop = 0.8;

// The pumpkin head bursting: a low thud, the shell cracking twice with a gritty crunch, a wet
// squelch as the flesh gives way, then pieces ticking down around it. Kept dark so it is dramatic
// rather than harsh.
std::vector<double> make_smash() {
  constexpr double kLength = 0.60;
  constexpr double kDebrisEnd = 0.50;
  Noise noise(0x5eed04u);
  // Debris: small hard shards (high, brief) and every fourth a soft chunk (low, longer); they
  // bunch up just after the burst and thin out and quieten as the pieces settle.
  std::vector<Ping> debris;
  for (int i = 0; i < 22; ++i) {
    const double u = unit(noise);
    const bool chunk = i % 4 == 0;
    Ping p;
    p.start = 0.05 + (kDebrisEnd - 0.05) * u * u;
    p.hz = chunk ? 380.0 + 420.0 * unit(noise) : 1600.0 + 2800.0 * unit(noise);
    p.decay = chunk ? 0.010 + 0.008 * unit(noise) : 0.0025 + 0.003 * unit(noise);
    p.amp = (chunk ? 0.35 : 0.22) * (0.5 + 0.5 * unit(noise)) * (1.0 - 0.75 * p.start / kDebrisEnd);
    p.attack = 0.0008;
    debris.push_back(p);
  }
  Noise grit(0x5eed09u);
  BandPass crack_band;
  BandPass crunch_band;
  BandPass squelch_band;
  LowPass squelch_soft(2500.0);
  LowPass tone(6500.0);
  DcBlocker dc;
  double thud_phase = 0.0;
  auto s = render(kLength, 0.001, 0.12, [&](double t) {
    thud_phase += kTwoPi * (52.0 + 120.0 * std::exp(-t / 0.035)) / kSampleRate;
    const double thud = std::sin(thud_phase) * ramp(t, 0.003) * std::exp(-t / 0.10);
    const double n = noise.next();
    const double second_crack = t >= 0.014 ? 0.7 * std::exp(-(t - 0.014) / 0.022) : 0.0;
    const double crack = crack_band.process(n, 2100.0, 1.2) * (std::exp(-t / 0.016) + second_crack);
    // Only the rare large noise values pass: a sparse crackle, the crunch of the shell's fibres.
    const double g = grit.next();
    const double crunch =
        crunch_band.process(std::abs(g) > 0.92 ? g : 0.0, 3000.0, 0.8) * std::exp(-t / 0.045);
    // A resonant band sweeping down with a fast wobble is what makes plain noise sound wet.
    const double centre =
        (260.0 + 1300.0 * std::exp(-t / 0.10)) * (1.0 + 0.30 * std::sin(kTwoPi * 23.0 * t));
    const double squelch = squelch_band.process(squelch_soft.process(n), centre, 5.0) *
                           ramp(t, 0.012) * std::exp(-t / 0.12);
    return tone.process(dc.process(kSmashThud * thud + kSmashCrack * crack + kSmashCrunch * crunch +
                                   kSmashSquelch * squelch + sum_pings(debris, t)));
  });
  normalise(s, 0.70);
  return s;
}

// The partials of a struck church bell relative to its prime; the minor-third tierce gives it
// the plaintive, slightly spooky colour.
struct BellPartial {
  double ratio;
  double amp;
  double decay;  // seconds, before the final tick's lengthening
};
constexpr BellPartial kBell[] = {
    {0.5, 0.50, 0.45}, {1.0, 0.60, 0.30}, {1.2, 0.50, 0.25}, {1.5, 0.25, 0.15}, {2.0, 0.35, 0.12}};

// One countdown tick: a wooden clock tock with a faint bell ringing above it. The final tick is
// pitched a fourth lower and rings longer, so the player hears that time is up.
double countdown_tick(double local, bool last) {
  if (local < 0.0)
    return 0.0;
  const double pitch = last ? 0.75 : 1.0;
  const double tock = ramp(local, 0.0008) *
                      (0.9 * std::sin(kTwoPi * 820.0 * pitch * local) * std::exp(-local / 0.012) +
                       0.5 * std::sin(kTwoPi * 1890.0 * pitch * local) * std::exp(-local / 0.005) +
                       0.6 * std::sin(kTwoPi * 310.0 * pitch * local) * std::exp(-local / 0.030));
  const double prime = 988.0 * pitch;
  const double stretch = last ? 2.0 : 1.0;
  double bell = 0.0;
  for (const BellPartial& p : kBell) {
    // Each partial beats against a quieter twin a quarter of a percent sharp, so the ring
    // wavers like an old bell's; the beat rate grows with the partial, so they never all fade
    // out together.
    const double hz = prime * p.ratio;
    bell += p.amp * std::exp(-local / (p.decay * stretch)) *
            (std::sin(kTwoPi * hz * local) + 0.5 * std::sin(kTwoPi * hz * 1.0025 * local));
  }
  return tock + kCountdownBell * ramp(local, 0.002) * bell;
}

// The continue panel's ten-second countdown, played once: ten ticks a second apart.
std::vector<double> make_countdown() {
  constexpr int kTicks = 10;
  Noise noise(0x5eed05u);
  LowPass click_soft(5000.0);
  DcBlocker dc;
  auto s = render(kTicks + 0.5, 0.001, 0.30, [&](double t) {
    const int current = std::min(kTicks - 1, static_cast<int>(t));
    // The previous tick's bell is still ringing quietly when the next one lands.
    double sum = 0.0;
    for (int k = std::max(0, current - 1); k <= current; ++k)
      sum += countdown_tick(t - k, k == kTicks - 1);
    const double local = t - current;
    sum += 0.3 * click_soft.process(noise.next()) * ramp(local, 0.0005) * std::exp(-local / 0.002);
    return dc.process(sum);
  });
  normalise(s, 0.50);
  return s;
}

// "New record!": a quick rising major arpeggio that lands on a held top note over a soft chord,
// with a few glints on top.
std::vector<double> make_record() {
  constexpr double kNotes[] = {783.99, 1046.50, 1318.51, 1567.98};  // G5 C6 E6 G6
  constexpr double kStep = 0.075;
  constexpr double kLanding = 3 * kStep;
  Noise noise(0x5eed06u);
  const auto glints = scatter_glints(noise, 14, kLanding, 0.85, 3500.0, 7500.0, 0.20);
  DcBlocker dc;
  auto s = render(1.0, 0.002, 0.25, [&](double t) {
    double sum = 0.0;
    for (int i = 0; i < 4; ++i) {
      const bool top = i == 3;
      sum += (top ? 1.0 : 0.8) * chime(t, i * kStep, kNotes[i], top ? 0.40 : 0.22);
    }
    // C5 and E5 under the top note, so the arpeggio resolves instead of just stopping.
    sum += 0.35 * (chime(t, kLanding, 523.25, 0.35) + chime(t, kLanding, 659.25, 0.35));
    return dc.process(sum + sum_pings(glints, t));
  });
  normalise(s, 0.60);
  return s;
}

// "New head unlocked!": a glassy E-major-seventh arpeggio climbing two octaves over a swelling,
// gently chorused pad, a rising airy swish and a cloud of glints that thins out as it fades.
std::vector<double> make_new_head() {
  constexpr double kNotes[] = {659.25,  830.61,  987.77,  1244.51,
                               1318.51, 1661.22, 1975.53, 2637.02};  // E5 G#5 B5 D#6 E6 G#6 B6 E7
  constexpr int kNoteCount = 8;
  constexpr double kStep = 0.065;
  constexpr double kLength = 1.2;
  Noise noise(0x5eed07u);
  const auto glints = scatter_glints(noise, 45, 0.10, 1.05, 3000.0, 9000.0, 0.35);
  BandPass swish_band;
  DcBlocker dc;
  auto s = render(kLength, 0.003, 0.30, [&](double t) {
    double notes = 0.0;
    for (int i = 0; i < kNoteCount; ++i) {
      const bool top = i == kNoteCount - 1;
      notes += (top ? 0.9 : 0.7) * chime(t, i * kStep, kNotes[i], top ? 0.45 : 0.20);
    }
    // Each pad tone is doubled 0.4 % sharp: the slow beating is the shimmer.
    const double pad_env = ramp(t, 0.35) * std::exp(-std::max(0.0, t - 0.35) / 0.35);
    double pad = 0.0;
    for (double hz : {329.63, 493.88, 659.25})
      pad += std::sin(kTwoPi * hz * t) + std::sin(kTwoPi * hz * 1.004 * t);
    const double x = std::min(1.0, t / 0.7);
    const double swish =
        swish_band.process(noise.next(), 1500.0 * std::pow(7000.0 / 1500.0, x), 3.0) *
        std::pow(std::sin(std::numbers::pi * x), 2.0);
    return dc.process(notes + kNewHeadPad * pad_env * pad + kNewHeadSwish * swish +
                      sum_pings(glints, t));
  });
  normalise(s, 0.55);
  return s;
}

// A hazard bursting on the star power-up: a bright pop, a falling zap and a spray of glints.
std::vector<double> make_star_boom() {
  constexpr double kLength = 0.40;
  Noise noise(0x5eed08u);
  const auto glints = scatter_glints(noise, 22, 0.02, 0.32, 2500.0, 7000.0, 0.14);
  LowPass pop_soft(1800.0);
  // The zap's upper sidebands reach past 10 kHz; rounding them off keeps the sparkle sweet.
  LowPass tone(7000.0);
  DcBlocker dc;
  double carrier = 0.0;
  double modulator = 0.0;
  double pop_phase = 0.0;
  auto s = render(kLength, 0.001, 0.10, [&](double t) {
    // The zap is a frequency-modulated chirp whose pitch and brightness fall away together.
    const double zap_hz = 320.0 + 2200.0 * std::exp(-t / 0.045);
    carrier += kTwoPi * zap_hz / kSampleRate;
    modulator += kTwoPi * 1.5 * zap_hz / kSampleRate;
    const double index = 2.5 * std::exp(-t / 0.05);
    const double zap = std::sin(carrier + index * std::sin(modulator)) * std::exp(-t / 0.07);
    pop_phase += kTwoPi * (140.0 + 500.0 * std::exp(-t / 0.010)) / kSampleRate;
    const double pop = std::sin(pop_phase) * std::exp(-t / 0.035) +
                       0.5 * pop_soft.process(noise.next()) * std::exp(-t / 0.008);
    return tone.process(dc.process(kStarZap * zap + kStarPop * pop + sum_pings(glints, t)));
  });
  normalise(s, 0.60);
  return s;
}

// A coin into the wallet: the classic two-note rise (B5 to E6), bright and quick, with a glint.
std::vector<double> make_coin() {
  Noise noise(0x5eed10u);
  const auto glints = scatter_glints(noise, 5, 0.07, 0.22, 4500.0, 8000.0, 0.12);
  DcBlocker dc;
  auto s = render(0.32, 0.001, 0.08, [&](double t) {
    return dc.process(0.8 * chime(t, 0.0, 987.77, 0.05) + chime(t, 0.065, 1318.51, 0.12) +
                      sum_pings(glints, t));
  });
  normalise(s, 0.55);
  return s;
}

// Coins leaving the wallet: a quick cascade of clinks stepping down a minor scale, each a small
// metallic ping, thinning out as the last ones land.
std::vector<double> make_spend() {
  constexpr double kScale[] = {2093.0, 1864.7, 1568.0, 1396.9, 1244.5, 1046.5, 932.3, 784.0};
  Noise noise(0x5eed11u);
  std::vector<Ping> clinks;
  for (int i = 0; i < 8; ++i) {
    const double start = 0.045 * i + 0.01 * unit(noise);
    const double amp = 0.9 - 0.07 * i;
    // Each clink is a pair of inharmonic partials: the ring of a thin metal disc.
    clinks.push_back({start, kScale[i], amp, 0.045, 0.0008});
    clinks.push_back({start, kScale[i] * 2.76, 0.35 * amp, 0.015, 0.0008});
  }
  LowPass tone(9000.0);
  DcBlocker dc;
  auto s = render(0.55, 0.001, 0.12,
                  [&](double t) { return tone.process(dc.process(sum_pings(clinks, t))); });
  normalise(s, 0.50);
  return s;
}

// The bomb power-up going off: a deep pitch-dropping boom under a dark noise blast and a
// crackle of embers; rounder than the head's smash.
std::vector<double> make_bomb() {
  Noise noise(0x5eed12u);
  Noise embers(0x5eed13u);
  LowPass blast_soft(900.0);
  BandPass crackle_band;
  LowPass tone(5000.0);
  DcBlocker dc;
  double phase = 0.0;
  auto s = render(0.80, 0.001, 0.25, [&](double t) {
    phase += kTwoPi * (45.0 + 110.0 * std::exp(-t / 0.06)) / kSampleRate;
    const double boom = std::sin(phase) * ramp(t, 0.004) * std::exp(-t / 0.22);
    const double blast = blast_soft.process(noise.next()) * std::exp(-t / 0.12);
    const double e = embers.next();
    const double crackle = crackle_band.process(std::abs(e) > 0.94 ? e : 0.0, 2400.0, 1.0) *
                           ramp(t, 0.05) * std::exp(-t / 0.25);
    return tone.process(dc.process(boom + 1.6 * blast + 2.2 * crackle));
  });
  normalise(s, 0.70);
  return s;
}

// The star power-up: a shimmering whole-tone run up two octaves, like a wand's spell, over a
// cloud of glints.
std::vector<double> make_star() {
  constexpr double kNotes[] = {880.0, 987.77, 1108.73, 1244.51, 1396.91, 1760.0, 2217.46};
  Noise noise(0x5eed14u);
  const auto glints = scatter_glints(noise, 30, 0.05, 0.65, 3500.0, 9000.0, 0.22);
  DcBlocker dc;
  auto s = render(0.80, 0.002, 0.25, [&](double t) {
    double sum = 0.0;
    for (int i = 0; i < 7; ++i) sum += (i == 6 ? 0.9 : 0.55) * chime(t, 0.04 * i, kNotes[i], 0.18);
    // A slow vibrato on a high sine: the star's glow humming.
    const double glow = 0.18 * ramp(t, 0.2) * std::exp(-t / 0.4) *
                        std::sin(kTwoPi * 1760.0 * t + 2.0 * std::sin(kTwoPi * 6.0 * t));
    return dc.process(sum + glow + sum_pings(glints, t));
  });
  normalise(s, 0.55);
  return s;
}

// The snowflake: an icy gust (noise through a high, narrowing band) with glassy bell tinkles
// of high fifths, cold and clear.
std::vector<double> make_snowflake() {
  constexpr double kLength = 0.85;
  Noise noise(0x5eed15u);
  std::vector<Ping> tinkles;
  constexpr double kTones[] = {2637.0, 3951.1, 3136.0, 4698.6, 2793.8, 4186.0};
  for (int i = 0; i < 6; ++i)
    tinkles.push_back(
        {0.03 + 0.085 * i + 0.02 * unit(noise), kTones[i], 0.6 - 0.05 * i, 0.08, 0.001});
  BandPass gust_band;
  DcBlocker dc;
  auto s = render(kLength, 0.01, 0.25, [&](double t) {
    const double x = t / kLength;
    const double gust = gust_band.process(noise.next(), 5000.0 - 2500.0 * x, 4.0) *
                        std::pow(std::sin(std::numbers::pi * std::min(1.0, x * 1.3)), 2.0);
    return dc.process(0.5 * gust + sum_pings(tinkles, t));
  });
  normalise(s, 0.50);
  return s;
}

// The trail closing a full circle: a whirl that sweeps up and round, landing on a sweet major
// third chime.
std::vector<double> make_circle_bonus() {
  Noise noise(0x5eed16u);
  BandPass whirl_band;
  DcBlocker dc;
  double phase = 0.0;
  auto s = render(0.55, 0.003, 0.15, [&](double t) {
    const double x = std::min(1.0, t / 0.22);
    phase += kTwoPi * (400.0 + 900.0 * x * x) / kSampleRate;
    // The sweep wobbles as it climbs: the trail going round.
    const double whirl =
        (0.4 * std::sin(phase) + 0.5 * whirl_band.process(noise.next(), 900.0 + 3000.0 * x, 3.0)) *
        std::sin(std::numbers::pi * x) * (1.0 + 0.4 * std::sin(kTwoPi * 18.0 * t));
    return dc.process(whirl + chime(t, 0.20, 1318.51, 0.16) + 0.7 * chime(t, 0.20, 1661.22, 0.16));
  });
  normalise(s, 0.55);
  return s;
}

// One tick of the head reveal's shuffle: a tiny hollow knock, like a fingernail on a pumpkin,
// short enough to repeat fast.
std::vector<double> make_reveal_tick() {
  auto s = render(0.045, 0.0005, 0.012, [&](double t) {
    return std::sin(kTwoPi * 1250.0 * t) * std::exp(-t / 0.005) +
           0.6 * std::sin(kTwoPi * 540.0 * t) * std::exp(-t / 0.010);
  });
  normalise(s, 0.45);
  return s;
}

// The reveal landing on the new head: a spooky minor chord (A minor with an added ninth) that
// swells from a low bell strike, with a rising swish and sparkles.
std::vector<double> make_reveal_open() {
  constexpr double kLength = 1.1;
  Noise noise(0x5eed17u);
  const auto glints = scatter_glints(noise, 28, 0.12, 0.95, 3000.0, 8500.0, 0.25);
  BandPass swish_band;
  DcBlocker dc;
  auto s = render(kLength, 0.002, 0.35, [&](double t) {
    double chord = 0.0;
    for (double hz : {440.0, 523.25, 659.25, 987.77}) chord += chime(t, 0.06, hz, 0.45);
    double strike = 0.0;
    for (const BellPartial& p : kBell)
      strike += p.amp * std::exp(-t / p.decay) * std::sin(kTwoPi * 220.0 * 2.0 * p.ratio * t);
    const double x = std::min(1.0, t / 0.5);
    const double swish = swish_band.process(noise.next(), 1200.0 * std::pow(6.0, x), 3.0) *
                         std::pow(std::sin(std::numbers::pi * x), 2.0);
    return dc.process(0.6 * chord + 0.25 * ramp(t, 0.002) * strike + 0.12 * swish +
                      sum_pings(glints, t));
  });
  normalise(s, 0.55);
  return s;
}

// A power-up level bought: three quick rising notes (C, G, C) with a warm lower octave, ending
// on a bright bell-like top note; triumphant but small.
std::vector<double> make_level_up() {
  constexpr double kNotes[] = {523.25, 783.99, 1046.50};
  Noise noise(0x5eed18u);
  const auto glints = scatter_glints(noise, 10, 0.18, 0.55, 4000.0, 8000.0, 0.15);
  DcBlocker dc;
  auto s = render(0.70, 0.002, 0.20, [&](double t) {
    double sum = 0.0;
    for (int i = 0; i < 3; ++i) {
      const bool top = i == 2;
      sum += chime(t, 0.07 * i, kNotes[i], top ? 0.30 : 0.10) +
             0.4 * chime(t, 0.07 * i, kNotes[i] * 0.5, top ? 0.25 : 0.08);
    }
    return dc.process(sum + sum_pings(glints, t));
  });
  normalise(s, 0.55);
  return s;
}

// The timed gift taken: the ribbon pulled and the lid lifted (a soft papery rustle), then a
// music-box run up a major arpeggio (E, G sharp, B, E) that rings out under a shower of glints;
// warmer and longer than a coin, so a gift feels like more than a pickup.
std::vector<double> make_gift() {
  constexpr double kNotes[] = {659.25, 830.61, 987.77, 1318.51};
  Noise noise(0x5eed19u);
  const auto glints = scatter_glints(noise, 22, 0.22, 0.95, 3500.0, 9000.0, 0.18);
  BandPass rustle_band;
  DcBlocker dc;
  auto s = render(1.10, 0.002, 0.35, [&](double t) {
    const double x = std::min(1.0, t / 0.16);
    const double rustle = rustle_band.process(noise.next(), 2500.0 + 2500.0 * x, 1.6) *
                          std::pow(std::sin(std::numbers::pi * x), 2.0) * (t < 0.16 ? 1.0 : 0.0);
    double run = 0.0;
    for (int i = 0; i < 4; ++i) {
      const bool top = i == 3;
      const double start = 0.12 + 0.075 * i;
      run += chime(t, start, kNotes[i], top ? 0.42 : 0.16) +
             0.35 * chime(t, start, kNotes[i] * 0.5, top ? 0.30 : 0.10);
    }
    return dc.process(0.35 * rustle + run + sum_pings(glints, t));
  });
  normalise(s, 0.55);
  return s;
}

// A woody knock for the wheel: a few inharmonic partials, as a small block of hardwood has,
// dying within a few hundredths of a second, over a brief snap of filtered noise.
double wood_knock(double local, double hz, Noise& noise, LowPass& soft) {
  if (local < 0.0)
    return 0.0;
  const double onset = ramp(local, 0.0006);
  const double body = std::sin(kTwoPi * hz * local) * std::exp(-local / 0.010) +
                      0.55 * std::sin(kTwoPi * 2.76 * hz * local) * std::exp(-local / 0.005) +
                      0.25 * std::sin(kTwoPi * 5.40 * hz * local) * std::exp(-local / 0.0025);
  const double snap = 0.5 * soft.process(noise.next()) * std::exp(-local / 0.0015);
  return onset * (body + snap);
}

// The wheel's tick as a peg passes the pointer: one short, dry, woody click, short enough to
// repeat on every frame while the wheel crawls.
std::vector<double> make_wheel_tick() {
  Noise noise(0x5eed1du);
  LowPass soft(3500.0);
  DcBlocker dc;
  auto s = render(0.040, 0.0004, 0.010,
                  [&](double t) { return dc.process(wood_knock(t, 820.0, noise, soft)); });
  normalise(s, 0.50);
  return s;
}

// A spin set off: a hand's push (a soft low thump), a whoosh that swells and falls away, and
// the pegs clattering past the pointer, fast at first and slowing.
std::vector<double> make_wheel_spin() {
  constexpr double kLength = 0.75;
  Noise noise(0x5eed1au);
  Noise knock_noise(0x5eed1bu);
  LowPass soft(3500.0);
  BandPass whoosh_band;
  DcBlocker dc;
  double smooth = 0.0;
  // The clatter: each peg a little later than the one before.
  std::vector<double> pegs;
  for (double at = 0.05, gap = 0.035; at < 0.62; at += gap, gap *= 1.16) pegs.push_back(at);
  auto s = render(kLength, 0.002, 0.12, [&](double t) {
    const double thump =
        std::sin(kTwoPi * (90.0 + 60.0 * std::exp(-t / 0.02)) * t) * std::exp(-t / 0.045);
    const double x = std::min(1.0, t / 0.6);
    smooth += 0.4 * (noise.next() - smooth);
    const double whoosh =
        whoosh_band.process(smooth, 500.0 + 1800.0 * std::sin(std::numbers::pi * x), 1.8) *
        std::pow(std::sin(std::numbers::pi * x), 1.5);
    double clatter = 0.0;
    for (std::size_t i = 0; i < pegs.size(); ++i) {
      const double local = t - pegs[i];
      if (local >= 0.0 && local < 0.04)
        clatter += (1.0 - 0.05 * static_cast<double>(i)) *
                   wood_knock(local, 760.0 + 40.0 * static_cast<double>(i % 3), knock_noise, soft);
    }
    return dc.process(0.7 * thump + 0.9 * whoosh + 0.55 * clatter);
  });
  normalise(s, 0.55);
  return s;
}

// The wheel landing on its prize: two bright bell strokes a fourth apart with a shimmer of
// glints, a "ding-ding" at the pointer.
std::vector<double> make_wheel_win() {
  Noise noise(0x5eed1cu);
  const auto glints = scatter_glints(noise, 14, 0.10, 0.60, 3500.0, 8000.0, 0.18);
  DcBlocker dc;
  auto s = render(0.80, 0.002, 0.25, [&](double t) {
    const double bells = chime(t, 0.0, 987.77, 0.22) + 0.5 * chime(t, 0.0, 493.88, 0.18) +
                         chime(t, 0.11, 1318.51, 0.32) + 0.5 * chime(t, 0.11, 659.25, 0.26);
    return dc.process(0.6 * bells + sum_pings(glints, t));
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
  ok = po::write_wav(dir / "smash.wav", po::make_smash()) && ok;
  ok = po::write_wav(dir / "countdown.wav", po::make_countdown()) && ok;
  ok = po::write_wav(dir / "record.wav", po::make_record()) && ok;
  ok = po::write_wav(dir / "new_head.wav", po::make_new_head()) && ok;
  ok = po::write_wav(dir / "star_boom.wav", po::make_star_boom()) && ok;
  ok = po::write_wav(dir / "coin.wav", po::make_coin()) && ok;
  ok = po::write_wav(dir / "spend.wav", po::make_spend()) && ok;
  ok = po::write_wav(dir / "bomb.wav", po::make_bomb()) && ok;
  ok = po::write_wav(dir / "star.wav", po::make_star()) && ok;
  ok = po::write_wav(dir / "snowflake.wav", po::make_snowflake()) && ok;
  ok = po::write_wav(dir / "circle_bonus.wav", po::make_circle_bonus()) && ok;
  ok = po::write_wav(dir / "reveal_tick.wav", po::make_reveal_tick()) && ok;
  ok = po::write_wav(dir / "reveal_open.wav", po::make_reveal_open()) && ok;
  ok = po::write_wav(dir / "level_up.wav", po::make_level_up()) && ok;
  ok = po::write_wav(dir / "gift.wav", po::make_gift()) && ok;
  ok = po::write_wav(dir / "wheel_tick.wav", po::make_wheel_tick()) && ok;
  ok = po::write_wav(dir / "wheel_spin.wav", po::make_wheel_spin()) && ok;
  ok = po::write_wav(dir / "wheel_win.wav", po::make_wheel_win()) && ok;
  return ok ? 0 : 1;
}
