// Renders the game's two music tracks from the note sequences below and encodes them as Ogg
// Vorbis: a small tracker of our own, so the music is source we can read and change.
//
// Usage: music_synth <output-directory> [--wav]
//
// Writes menu.ogg (the menu waltz) and play.ogg (the run's theme); with --wav also the 16-bit
// stereo WAV each was encoded from, for inspection. Each track is reported with its length, peak,
// RMS and loop seam; a track that clips, is too quiet or steps at its loop seam fails the run.
//
// Both tracks loop. Every note is rendered into a loop that wraps around: the tail of the last
// bar's notes rings on into the first bar, so the end flows into the start without a click or a
// drop in level. The play theme opens with a one-bar intro heard once; its loop starts after it,
// at the sample named in the file's LOOPSTART comment, which the mixer honours when it loops.
//
// Everything is computed from fixed formulas and a fixed-seed noise generator, and the encoder
// runs with a fixed stream serial, so the same source gives byte-identical files.

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <numbers>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kTwoPi = 2 * std::numbers::pi;
// -3 dBFS: leaves room for the encoder's small overshoots, so the decoded track never clips.
constexpr double kPeak = 0.708;

// Linear congruential generator (Numerical Recipes constants): deterministic white noise.
class Noise {
 public:
  double next() {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<double>(state_ >> 8) / static_cast<double>(1u << 23) - 1.0;
  }

 private:
  std::uint32_t state_ = 0x5eed1234u;
};

double midi_hz(int midi) {
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// "C#5" → 73, "Bb4" → 70; "r" (a rest) → -1.
int parse_note(std::string_view name) {
  if (name == "r")
    return -1;
  static constexpr int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  int midi = kSemitone[name[0] - 'A'];
  std::size_t i = 1;
  if (i < name.size() && name[i] == '#') {
    ++midi;
    ++i;
  } else if (i < name.size() && name[i] == 'b') {
    --midi;
    ++i;
  }
  const int octave = std::stoi(std::string(name.substr(i)));
  return midi + (octave + 1) * 12;
}

struct Note {
  double beat = 0;    // onset, in beats from the start of the part
  double length = 1;  // in beats
  int midi = 60;
};

// A line of notes written as "A5:2 C6:1 ...": each note's name and length in beats, one after
// the other; "r:1" is a one-beat rest.
std::vector<Note> melody(std::string_view text, double first_beat = 0) {
  std::vector<Note> notes;
  std::istringstream in{std::string(text)};
  std::string token;
  double beat = first_beat;
  while (in >> token) {
    const auto colon = token.find(':');
    const int midi = parse_note(std::string_view(token).substr(0, colon));
    const double length = std::stod(token.substr(colon + 1));
    if (midi >= 0)
      notes.push_back({beat, length, midi});
    beat += length;
  }
  return notes;
}

// The notes of a chord by name, lowest first, in the octave that starts at `root_octave`.
std::vector<int> chord(std::string_view name, int root_octave) {
  const std::string root(
      name.substr(0, name.size() > 1 && (name[1] == '#' || name[1] == 'b') ? 2 : 1));
  const std::string_view kind = name.substr(root.size());
  const int r = parse_note(root + std::to_string(root_octave));
  if (kind == "m")
    return {r, r + 3, r + 7};
  if (kind == "7")
    return {r, r + 4, r + 7, r + 10};
  return {r, r + 4, r + 7};
}

// --- Instruments: each gives the sound of one note at `t` seconds after its onset. A note's
// sound ends (returns 0 for good) by `voice_seconds` after its nominal end.

// Music box / celesta: a struck tine whose overtones die away much faster than its body.
double celesta(double t, double hz, double) {
  const double attack = std::min(1.0, t / 0.002);
  return attack * (std::sin(kTwoPi * hz * t) * std::exp(-t / 1.1) +
                   0.35 * std::sin(kTwoPi * hz * 2 * t) * std::exp(-t / 0.35) +
                   0.18 * std::sin(kTwoPi * hz * 4.02 * t) * std::exp(-t / 0.12) +
                   0.06 * std::sin(kTwoPi * hz * 6.9 * t) * std::exp(-t / 0.04));
}

// Pizzicato: a plucked string whose higher harmonics fade first; damped quickly.
double pizzicato(double t, double hz, double) {
  const double attack = std::min(1.0, t / 0.003);
  double s = 0;
  for (int n = 1; n <= 6; ++n)
    s += std::sin(kTwoPi * hz * n * t) * std::exp(-t * (4.0 + 3.0 * n)) / std::pow(n, 1.4);
  return attack * s;
}

// A soft organ: a few drawbar sines with a slow swell and release, and a gentle tremble.
double organ(double t, double hz, double seconds) {
  const double swell = std::min(1.0, t / 0.25);
  const double release = t < seconds ? 1.0 : std::max(0.0, 1 - (t - seconds) / 0.3);
  const double f = hz * (1 + 0.002 * std::sin(kTwoPi * 5.0 * t));
  const double s = std::sin(kTwoPi * f * t) + 0.5 * std::sin(kTwoPi * 2 * f * t) +
                   0.22 * std::sin(kTwoPi * 3 * f * t) + 0.1 * std::sin(kTwoPi * 4 * f * t);
  return swell * release * s;
}

// The lead organ: brighter drawbars, a quicker speech and a wider vibrato.
double lead_organ(double t, double hz, double seconds) {
  const double swell = std::min(1.0, t / 0.03);
  const double release = t < seconds ? 1.0 : std::max(0.0, 1 - (t - seconds) / 0.12);
  const double vibrato = std::min(1.0, t / 0.4) * 0.004 * std::sin(kTwoPi * 5.5 * t);
  const double f = hz * (1 + vibrato);
  double s = 0;
  constexpr double kBars[6][2] = {{1, 1}, {2, 0.6}, {3, 0.35}, {4, 0.25}, {6, 0.12}, {8, 0.08}};
  for (const auto& bar : kBars) s += bar[1] * std::sin(kTwoPi * f * bar[0] * t);
  return swell * release * s;
}

// Harpsichord: a bright quill pluck, every harmonic decaying at its own pace; the damper cuts
// the note shortly after its nominal end.
double harpsichord(double t, double hz, double seconds) {
  const double attack = std::min(1.0, t / 0.001);
  const double damper = t < seconds ? 1.0 : std::max(0.0, 1 - (t - seconds) / 0.06);
  double s = 0;
  for (int n = 1; n <= 12; ++n) {
    if (hz * n > 12000)
      break;
    s += std::sin(kTwoPi * hz * n * t + n) * std::exp(-t * (2.0 + 1.2 * n)) / n;
  }
  return attack * damper * s;
}

using Instrument = double (*)(double t, double hz, double seconds);

// --- The tracker: a loop of `bars` bars that wraps, plus an optional intro before it.

struct Stereo {
  std::vector<double> left, right;
  explicit Stereo(std::size_t n = 0) : left(n), right(n) {}
  std::size_t size() const { return left.size(); }
};

struct Track {
  double beat_seconds;
  int beats_per_bar;
  int bars;
  Stereo loop;
  Noise noise;

  Track(double bpm, int per_bar, int bar_count)
      : beat_seconds(60.0 / bpm),
        beats_per_bar(per_bar),
        bars(bar_count),
        loop(static_cast<std::size_t>(std::lround(60.0 / bpm * per_bar * bar_count * kRate))) {}

  std::size_t at(double beat) const {
    return static_cast<std::size_t>(std::lround(beat * beat_seconds * kRate));
  }

  // Adds a sound that starts `beat` beats into the loop, at `gain`, placed `pan` from -1 (left)
  // to 1 (right). It wraps past the loop's end into its start.
  template <class Voice>
  void add(double beat, double ring_seconds, double gain, double pan, Voice&& voice,
           Stereo* into = nullptr) {
    Stereo& out = into ? *into : loop;
    const double angle = (pan + 1) * std::numbers::pi / 4;
    const double gl = gain * std::cos(angle), gr = gain * std::sin(angle);
    const std::size_t start = at(beat);
    const auto n = static_cast<std::size_t>(ring_seconds * kRate);
    const bool wraps = into == nullptr;
    for (std::size_t i = 0; i < n; ++i) {
      std::size_t k = start + i;
      if (k >= out.size()) {
        if (!wraps)
          break;
        k %= out.size();
      }
      const double s = voice(static_cast<double>(i) / kRate);
      out.left[k] += gl * s;
      out.right[k] += gr * s;
    }
  }

  void notes(const std::vector<Note>& line, Instrument instrument, double ring_after, double gain,
             double pan, Stereo* into = nullptr) {
    for (const Note& note : line) {
      const double seconds = note.length * beat_seconds;
      const double hz = midi_hz(note.midi);
      add(
          note.beat, seconds + ring_after, gain, pan,
          [&](double t) { return instrument(t, hz, seconds); }, into);
    }
  }

  // Kick: a sine whose pitch falls from 110 to 45 Hz.
  void kick(double beat, double gain) {
    add(beat, 0.35, gain, 0, [](double t) {
      const double phase = kTwoPi * (45 * t + 65 * 0.04 * (1 - std::exp(-t / 0.04)));
      return std::sin(phase) * std::exp(-t / 0.11) * std::min(1.0, t / 0.001);
    });
  }

  // Hi-hat: a short burst of noise with its lows taken off.
  void hat(double beat, double gain, double pan) {
    double prev = 0;
    add(beat, 0.08, gain, pan, [&, prev](double t) mutable {
      const double n = noise.next();
      const double high = n - prev;
      prev = n;
      return high * std::exp(-t / 0.018);
    });
  }

  // Snare brushed softly: a little tone under a noise tail.
  void snare(double beat, double gain) {
    add(beat, 0.25, gain, 0.1, [&](double t) {
      return (0.5 * std::sin(kTwoPi * 185 * t) * std::exp(-t / 0.04) +
              0.6 * noise.next() * std::exp(-t / 0.07)) *
             std::min(1.0, t / 0.001);
    });
  }

  // A ping-pong echo on a loop that wraps: run round it until the echoes settle, so the echo of
  // the last bar is heard over the first, just as the loop will play.
  void echo(double delay_beats, double feedback, double mix) {
    const std::size_t n = loop.size();
    const std::size_t d = at(delay_beats);
    const Stereo dry = loop;
    Stereo wet(n);
    for (int round = 0; round < 4; ++round) {
      for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = (i + n - d) % n;
        // Each side's echo comes back on the other.
        wet.left[i] = 0.5 * (dry.right[j] + dry.left[j]) * 0.5 + feedback * wet.right[j];
        wet.right[i] = feedback * wet.left[j];
      }
    }
    for (std::size_t i = 0; i < n; ++i) {
      loop.left[i] = dry.left[i] + mix * wet.left[i];
      loop.right[i] = dry.right[i] + mix * wet.right[i];
    }
  }
};

// --- The two tracks.

// The menu theme: a waltz in A minor at 108 beats a minute, 24 bars (40 s). A music-box tune over
// a pizzicato bass on the downbeat, plucked "pah-pahs" on beats two and three and a soft organ
// holding each bar's chord; a quiet echo makes the music box dreamy.
Stereo menu_theme() {
  Track track(108, 3, 24);
  const std::string_view chords[24] = {"Am", "Dm", "E7", "Am", "F",  "Dm", "E",  "E7",
                                       "Am", "Dm", "G",  "C",  "F",  "Dm", "E7", "Am",
                                       "F",  "G",  "Em", "Am", "Dm", "E",  "Am", "E7"};
  const std::vector<Note> tune = melody(
      "A5:2 C6:1  B5:1 A5:1 F5:1  G#5:2 E5:1  A5:3 "
      "C6:2 A5:1  D6:1 C6:1 A5:1  B5:2 G#5:1  G#5:1 B5:1 D6:1 "
      "A5:2 C6:1  B5:1 A5:1 F5:1  G5:2 B5:1  C6:2 E6:1 "
      "F6:1 E6:1 C6:1  D6:1 A5:1 F5:1  E5:1 G#5:1 B5:1  A5:3 "
      "A5:1 C6:1 F6:1  E6:2 D6:1  B5:2 G5:1  C6:1 B5:1 A5:1 "
      "F5:1 A5:1 D6:1  C6:1 B5:1 G#5:1  A5:2 E5:1  E5:1 G#5:1 B5:1");
  track.notes(tune, celesta, 1.6, 0.30, 0.25);
  // The tune an octave lower and very quiet in the last eight bars, for a little warmth.
  std::vector<Note> low;
  for (const Note& n : tune) {
    if (n.beat >= 16 * 3)
      low.push_back({n.beat, n.length, n.midi - 12});
  }
  track.notes(low, celesta, 1.2, 0.10, -0.3);
  for (int bar = 0; bar < 24; ++bar) {
    const double downbeat = bar * 3.0;
    const std::vector<int> notes = chord(chords[bar], 2);
    track.notes({{downbeat, 1, notes[0]}}, pizzicato, 0.6, 0.42, -0.1);
    const std::vector<int> upper = chord(chords[bar], 4);
    for (int beat = 1; beat <= 2; ++beat) {
      for (std::size_t v = 0; v < upper.size() && v < 3; ++v)
        track.notes({{downbeat + beat, 0.5, upper[v] - (v == 0 ? 0 : 0)}}, pizzicato, 0.35, 0.07,
                    -0.35 + 0.2 * v);
    }
    for (int note : chord(chords[bar], 3))
      track.notes({{downbeat, 3, note}}, organ, 0.3, 0.035, 0.4);
  }
  track.echo(1.5, 0.35, 0.22);
  return track.loop;
}

// The play theme: D minor at 160 beats a minute, one bar of intro and a 24-bar loop (36 s). A
// harpsichord ostinato in eighths over a bass walking in quarters, kick, brushed snare and hats;
// an organ lead joins from the ninth bar. Returns the whole file and sets `loop_start`.
Stereo play_theme(std::size_t& loop_start) {
  Track track(160, 4, 24);
  const std::string_view chords[24] = {"Dm", "Dm", "Bb", "C",  "Dm", "Dm", "Gm", "A",
                                       "Dm", "Dm", "Bb", "C",  "F",  "C",  "Gm", "A",
                                       "Gm", "Gm", "Dm", "Dm", "Bb", "C",  "A",  "A"};
  // Root, fifth, octave, fifth, tenth, fifth, octave, fifth: the ostinato of every bar.
  constexpr int kOstinato[8] = {0, 7, 12, 7, 16, 7, 12, 7};
  for (int bar = 0; bar < 24; ++bar) {
    const double downbeat = bar * 4.0;
    const std::vector<int> c = chord(chords[bar], 3);
    const int third = c[1] - c[0];
    for (int i = 0; i < 8; ++i) {
      int step = kOstinato[i];
      if (step == 16)
        step = 12 + third;
      const double accent = i % 2 == 0 ? 1.0 : 0.8;
      track.notes({{downbeat + i * 0.5, 0.45, c[0] + step}}, harpsichord, 0.1, 0.16 * accent, -0.3);
    }
    const int bass = c[0] - 12;
    constexpr int kWalk[4] = {0, 12, 7, 12};
    for (int beat = 0; beat < 4; ++beat)
      track.notes({{downbeat + beat, 0.9, bass + kWalk[beat]}}, pizzicato, 0.15, 0.40, 0.05);
    track.kick(downbeat, 0.55);
    track.kick(downbeat + 2, 0.45);
    if (bar % 4 == 3)
      track.kick(downbeat + 3.5, 0.3);
    track.snare(downbeat + 1, 0.16);
    track.snare(downbeat + 3, 0.16);
    for (int i = 0; i < 8; ++i) track.hat(downbeat + i * 0.5, i % 2 == 0 ? 0.05 : 0.08, 0.35);
  }
  const std::vector<Note> lead = melody(
      "D5:2 F5:1 A5:1  G5:1 F5:1 E5:1 D5:1  F5:3 D5:1  E5:2 G5:2 "
      "A5:2 C6:1 A5:1  G5:2 E5:2  D5:1 G5:1 Bb5:1 A5:1  E5:2 C#5:2 "
      "Bb4:2 D5:2  G5:3 F5:1  F5:2 A5:2  D6:4 "
      "D6:2 C6:1 Bb5:1  C6:2 G5:2  A5:2 E5:2  C#5:2 E5:1 A5:1",
      8 * 4);
  track.notes(lead, lead_organ, 0.15, 0.13, 0.3);

  // The intro, heard once: a kick and a rising harpsichord figure leading into the first bar.
  // Its notes are damped to nothing by the end of the bar, so the loop's start sounds the same
  // whether it follows the intro or the loop's own end.
  const std::size_t intro_length = track.at(4);
  Stereo intro(intro_length);
  track.notes(melody("D4:1 F4:1 A4:1 C#5:1"), harpsichord, 0.0, 0.2, -0.3, &intro);
  track.notes(melody("D2:1 F2:1 A2:1 C#3:1"), pizzicato, 0.0, 0.35, 0.05, &intro);
  const std::size_t fade = kRate / 20;
  for (std::size_t i = 0; i < fade; ++i) {
    const double g = 0.5 + 0.5 * std::cos(std::numbers::pi * static_cast<double>(i) / fade);
    intro.left[intro_length - fade + i] *= g;
    intro.right[intro_length - fade + i] *= g;
  }
  for (std::size_t i = 0; i < 64; ++i) {
    const double g = static_cast<double>(i) / 64;
    intro.left[i] *= g;
    intro.right[i] *= g;
  }
  loop_start = intro_length;
  Stereo whole(intro_length + track.loop.size());
  for (std::size_t i = 0; i < intro_length; ++i) {
    whole.left[i] = intro.left[i];
    whole.right[i] = intro.right[i];
  }
  for (std::size_t i = 0; i < track.loop.size(); ++i) {
    whole.left[intro_length + i] = track.loop.left[i];
    whole.right[intro_length + i] = track.loop.right[i];
  }
  return whole;
}

// --- Checks, output.

// Removes any DC offset and scales to the fixed peak.
void normalise(Stereo& s) {
  double peak = 0;
  for (std::size_t i = 0; i < s.size(); ++i)
    peak = std::max({peak, std::abs(s.left[i]), std::abs(s.right[i])});
  const double g = peak > 0 ? kPeak / peak : 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    s.left[i] *= g;
    s.right[i] *= g;
  }
}

double rms(const std::vector<double>& v, std::size_t from, std::size_t to) {
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) sum += v[i] * v[i];
  return std::sqrt(sum / static_cast<double>(to - from));
}

double db(double v) {
  return 20 * std::log10(std::max(v, 1e-9));
}

// The loop seam: the step from the last sample to the loop's first must be no larger than the
// steps the music takes anyway, and the level over the half second either side must match.
bool check(const std::string& name, const Stereo& s, std::size_t loop_start) {
  bool ok = true;
  double peak = 0, biggest_step = 0, seam_step = 0;
  const std::size_t n = s.size();
  for (const auto* ch : {&s.left, &s.right}) {
    const auto& v = *ch;
    for (std::size_t i = 1; i < n; ++i) {
      peak = std::max(peak, std::abs(v[i]));
      biggest_step = std::max(biggest_step, std::abs(v[i] - v[i - 1]));
    }
    seam_step = std::max(seam_step, std::abs(v[loop_start] - v[n - 1]));
  }
  const std::size_t half = kRate / 2;
  const double level = db(rms(s.left, 0, n));
  const double before = db(rms(s.left, n - half, n)),
               after = db(rms(s.left, loop_start, loop_start + half));
  std::printf(
      "%s: %.2f s (loop from %.3f s), peak %.2f dBFS, RMS %.1f dBFS, seam step %.4f "
      "(largest step %.4f), level %.1f dB before the seam, %.1f dB after\n",
      name.c_str(), static_cast<double>(n) / kRate, static_cast<double>(loop_start) / kRate,
      db(peak), level, seam_step, biggest_step, before, after);
  if (peak > 0.9) {
    std::fprintf(stderr, "%s: peak above -1 dBFS\n", name.c_str());
    ok = false;
  }
  if (level < -30 || level > -10) {
    std::fprintf(stderr, "%s: RMS out of the -30..-10 dBFS range\n", name.c_str());
    ok = false;
  }
  if (seam_step > biggest_step * 0.5) {
    std::fprintf(stderr, "%s: the loop seam steps like a click\n", name.c_str());
    ok = false;
  }
  if (std::abs(before - after) > 3) {
    std::fprintf(stderr, "%s: the level jumps at the loop seam\n", name.c_str());
    ok = false;
  }
  return ok;
}

std::int16_t to_pcm(double v) {
  return static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767));
}

void put(std::ofstream& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xff));
}

bool write_wav(const std::filesystem::path& path, const Stereo& s) {
  std::ofstream out(path, std::ios::binary);
  const auto data = static_cast<std::uint32_t>(s.size() * 4);
  out.write("RIFF", 4);
  put(out, 36 + data, 4);
  out.write("WAVEfmt ", 8);
  put(out, 16, 4);
  put(out, 1, 2);
  put(out, 2, 2);
  put(out, kRate, 4);
  put(out, kRate * 4, 4);
  put(out, 4, 2);
  put(out, 16, 2);
  out.write("data", 4);
  put(out, data, 4);
  for (std::size_t i = 0; i < s.size(); ++i) {
    put(out, static_cast<std::uint16_t>(to_pcm(s.left[i])), 2);
    put(out, static_cast<std::uint16_t>(to_pcm(s.right[i])), 2);
  }
  return static_cast<bool>(out);
}

// Ogg Vorbis at quality 3 (about 110 kbit/s for stereo): clean for this music, and a 40-second
// track stays well under a megabyte.
bool write_ogg(const std::filesystem::path& path, const Stereo& s, std::size_t loop_start,
               const std::string& title) {
  std::ofstream out(path, std::ios::binary);
  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, 2, kRate, 0.3f) != 0)
    return false;
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_comment_add_tag(&comment, "TITLE", title.c_str());
  vorbis_comment_add_tag(&comment, "ARTIST", "Pumpkin Orbit");
  // The mixer loops from LOOPSTART rather than from the first sample, for LOOPLENGTH samples:
  // here to the last one.
  vorbis_comment_add_tag(&comment, "LOOPSTART", std::to_string(loop_start).c_str());
  vorbis_comment_add_tag(&comment, "LOOPLENGTH", std::to_string(s.size() - loop_start).c_str());
  vorbis_dsp_state dsp;
  vorbis_block block;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 0x504f4d55);  // a fixed serial keeps the file the same on every build
  ogg_packet header, header_comment, header_code;
  vorbis_analysis_headerout(&dsp, &comment, &header, &header_comment, &header_code);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &header_comment);
  ogg_stream_packetin(&stream, &header_code);
  ogg_page page;
  auto write_page = [&] {
    out.write(reinterpret_cast<const char*>(page.header), page.header_len);
    out.write(reinterpret_cast<const char*>(page.body), page.body_len);
  };
  while (ogg_stream_flush(&stream, &page) != 0) write_page();
  constexpr std::size_t kChunk = 4096;
  bool end = false;
  std::size_t pos = 0;
  while (!end) {
    const std::size_t count = std::min(kChunk, s.size() - pos);
    if (count == 0) {
      vorbis_analysis_wrote(&dsp, 0);
    } else {
      float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
      for (std::size_t i = 0; i < count; ++i) {
        buffer[0][i] = static_cast<float>(s.left[pos + i]);
        buffer[1][i] = static_cast<float>(s.right[pos + i]);
      }
      vorbis_analysis_wrote(&dsp, static_cast<int>(count));
      pos += count;
    }
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
        ogg_stream_packetin(&stream, &packet);
        while (!end && ogg_stream_pageout(&stream, &page) != 0) {
          write_page();
          end = ogg_page_eos(&page) != 0;
        }
      }
    }
  }
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <output-directory> [--wav]\n", argv[0]);
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  const bool wav = argc > 2 && std::string_view(argv[2]) == "--wav";
  std::filesystem::create_directories(dir);
  bool ok = true;
  struct Out {
    std::string name, title;
    Stereo sound;
    std::size_t loop_start = 0;
  };
  std::vector<Out> tracks;
  tracks.push_back({"menu", "Pumpkin Orbit: Menu Waltz", menu_theme(), 0});
  std::size_t play_loop = 0;
  Stereo play = play_theme(play_loop);
  tracks.push_back({"play", "Pumpkin Orbit: Orbit Chase", std::move(play), play_loop});
  for (Out& t : tracks) {
    normalise(t.sound);
    ok = check(t.name, t.sound, t.loop_start) && ok;
    if (wav && !write_wav(dir / (t.name + ".wav"), t.sound)) {
      std::fprintf(stderr, "cannot write %s.wav\n", t.name.c_str());
      ok = false;
    }
    if (!write_ogg(dir / (t.name + ".ogg"), t.sound, t.loop_start, t.title)) {
      std::fprintf(stderr, "cannot write %s.ogg\n", t.name.c_str());
      ok = false;
    }
  }
  return ok ? 0 : 1;
}
