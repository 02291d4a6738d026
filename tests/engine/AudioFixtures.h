#pragma once

// Small sound files written by the tests themselves, so they need no asset files: WAV clips and
// Ogg Vorbis tracks with whatever loop comments a case needs.

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace audio_fixtures {

namespace fs = std::filesystem;

// A mono 16-bit WAV of a sine at amplitude 3000 (of 32767).
inline void write_wav(const fs::path& path, int frames) {
  auto le = [](std::ofstream& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  std::ofstream out(path, std::ios::binary);
  const std::uint32_t data_bytes = static_cast<std::uint32_t>(frames) * 2;
  out.write("RIFF", 4);
  le(out, 36 + data_bytes, 4);
  out.write("WAVEfmt ", 8);
  le(out, 16, 4);
  le(out, 1, 2);  // PCM
  le(out, 1, 2);  // mono
  le(out, 44100, 4);
  le(out, 44100 * 2, 4);
  le(out, 2, 2);
  le(out, 16, 2);
  out.write("data", 4);
  le(out, data_bytes, 4);
  for (int i = 0; i < frames; ++i) {
    le(out, static_cast<std::uint16_t>(std::lround(3000 * std::sin(i * 0.05))), 2);
  }
}

constexpr double kWavPeak = 3000.0 / 32768.0;

struct Track {
  long rate = 44100;
  int channels = 2;
  int frames = 44100;
  // Each channel's sample at a frame: by default a tone whose loudness changes over the track,
  // so that two stretches of it never look alike.
  std::function<float(int channel, int frame)> signal = [](int channel, int frame) {
    const double t = frame / 44100.0;
    return static_cast<float>((0.2 + 0.2 * t) * std::sin(2 * M_PI * (330 + 110 * channel) * t));
  };
  std::vector<std::pair<std::string, std::string>> comments;
};

// Encodes `track` to Ogg Vorbis at `path`; false when the encoder refused.
inline bool write_ogg(const fs::path& path, const Track& track) {
  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, track.channels, track.rate, 0.5f) != 0)
    return false;
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  for (const auto& [tag, value] : track.comments)
    vorbis_comment_add_tag(&comment, tag.c_str(), value.c_str());
  vorbis_dsp_state dsp;
  vorbis_block block;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 1);
  std::ofstream out(path, std::ios::binary);
  ogg_packet header, header_comment, header_code;
  vorbis_analysis_headerout(&dsp, &comment, &header, &header_comment, &header_code);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &header_comment);
  ogg_stream_packetin(&stream, &header_code);
  ogg_page page;
  while (ogg_stream_flush(&stream, &page) != 0) {
    out.write(reinterpret_cast<const char*>(page.header), page.header_len);
    out.write(reinterpret_cast<const char*>(page.body), page.body_len);
  }
  int done = 0;
  bool eos = false;
  while (!eos) {
    const int count = std::min(1024, track.frames - done);
    if (count == 0) {
      vorbis_analysis_wrote(&dsp, 0);
    } else {
      float** buffer = vorbis_analysis_buffer(&dsp, count);
      for (int c = 0; c < track.channels; ++c)
        for (int i = 0; i < count; ++i) buffer[c][i] = track.signal(c, done + i);
      vorbis_analysis_wrote(&dsp, count);
      done += count;
    }
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
        ogg_stream_packetin(&stream, &packet);
        while (!eos && ogg_stream_pageout(&stream, &page) != 0) {
          out.write(reinterpret_cast<const char*>(page.header), page.header_len);
          out.write(reinterpret_cast<const char*>(page.body), page.body_len);
          eos = ogg_page_eos(&page) != 0;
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

}  // namespace audio_fixtures
