#pragma once
// The synthesiser the build-time sound generators share: tones and band
// noise under attack-decay envelopes, rendered to mono samples, and the
// canonical 44-byte WAV header over 16-bit PCM at 44100 Hz.
// Deterministic: no clock, no system random.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "incbin.hpp"

namespace dori_tools::synth {

inline constexpr int kRate = 44100;
inline constexpr double kTwoPi = 2 * std::numbers::pi;

// A partial: a pitch gliding exponentially from f0 to f1 over the cue, a
// linear attack, then an exponential decay; `harmonics` adds odd overtones
// for a buzzier colour.
struct Tone {
  double start_ms;
  double f0;
  double f1;
  double amp;
  double attack_ms;
  double decay_ms;
  int harmonics = 0;
};

// Band-limited noise: white noise through a resonant band-pass whose centre
// glides from c0 to c1, with the same envelope shape as a tone.
struct Noise {
  double start_ms;
  double c0;
  double c1;
  double amp;
  double attack_ms;
  double decay_ms;
};

struct Cue {
  std::string name;  // also seeds the noise
  double length_ms;
  double pan;  // -1 left .. 1 right; unused for mono files
  std::vector<Tone> tones;
  std::vector<Noise> noises;
};

inline double envelope(double t_ms, double start, double attack, double decay) {
  const double t = t_ms - start;
  if (t < 0) return 0;
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / decay);
}

// Mono samples in [-1, 1], peak-normalised to `peak`, with a 4 ms fade at the end.
inline std::vector<double> render(const Cue& cue, double peak) {
  const auto frames = static_cast<std::size_t>(std::lround(cue.length_ms * kRate / 1000.0));
  std::vector<double> out(frames, 0.0);
  const double length_s = cue.length_ms / 1000.0;
  for (const Tone& tone : cue.tones) {
    double phase = 0;
    for (std::size_t i = 0; i < frames; ++i) {
      const double t_ms = 1000.0 * static_cast<double>(i) / kRate;
      const double freq = tone.f0 * std::pow(tone.f1 / tone.f0, t_ms / 1000.0 / length_s);
      phase += kTwoPi * freq / kRate;
      double wave = std::sin(phase);
      for (int h = 1; h <= tone.harmonics; ++h) wave += std::sin(phase * (2 * h + 1)) / (2 * h + 1);
      out[i] += tone.amp * wave * envelope(t_ms, tone.start_ms, tone.attack_ms, tone.decay_ms);
    }
  }
  std::uint64_t x = dori_tools::fnv1a(cue.name);
  for (const Noise& noise : cue.noises) {
    double low = 0;
    double band = 0;
    for (std::size_t i = 0; i < frames; ++i) {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      const double white = static_cast<double>(x >> 11) / 9007199254740992.0 * 2 - 1;
      const double t_ms = 1000.0 * static_cast<double>(i) / kRate;
      const double centre = noise.c0 * std::pow(noise.c1 / noise.c0, t_ms / cue.length_ms);
      // State-variable filter, Q about 2.
      const double f = 2 * std::sin(std::numbers::pi * std::min(centre, kRate / 6.0) / kRate);
      low += f * band;
      const double high = white - low - 0.5 * band;
      band += f * high;
      out[i] += noise.amp * band * envelope(t_ms, noise.start_ms, noise.attack_ms, noise.decay_ms);
    }
  }
  double max = 0;
  for (double v : out) max = std::max(max, std::abs(v));
  const double gain = max > 0 ? peak / max : 0;
  const std::size_t fade = std::min<std::size_t>(frames, kRate * 4 / 1000);
  for (std::size_t i = 0; i < frames; ++i) {
    out[i] *= gain;
    if (i + fade >= frames) out[i] *= static_cast<double>(frames - 1 - i) / static_cast<double>(fade);
  }
  return out;
}

inline void put16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xff));
  out.push_back(static_cast<char>(v >> 8));
}

inline void put32(std::string& out, std::uint32_t v) {
  put16(out, static_cast<std::uint16_t>(v & 0xffff));
  put16(out, static_cast<std::uint16_t>(v >> 16));
}

// Stereo panned by `pan`, or mono (`channels` 1) as it is.
inline std::string wav_bytes(const std::vector<double>& mono, double pan, std::uint16_t channels = 2) {
  const double angle = (pan + 1) * std::numbers::pi / 4;
  const std::vector<double> gains = channels == 1 ? std::vector<double>{1.0}
                                                  : std::vector<double>{std::cos(angle) * std::numbers::sqrt2,
                                                                        std::sin(angle) * std::numbers::sqrt2};
  const auto frame_bytes = static_cast<std::uint16_t>(2 * channels);
  const auto data_size = static_cast<std::uint32_t>(mono.size() * frame_bytes);
  std::string out = "RIFF";
  put32(out, 36 + data_size);
  out += "WAVEfmt ";
  put32(out, 16);
  put16(out, 1);  // PCM
  put16(out, channels);
  put32(out, kRate);
  put32(out, kRate * frame_bytes);
  put16(out, frame_bytes);
  put16(out, 16);
  out += "data";
  put32(out, data_size);
  for (double v : mono) {
    for (double g : gains) {
      const double s = std::clamp(v * g, -1.0, 1.0) * 32767.0;
      put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(s))));
    }
  }
  return out;
}

// How a generator's source embeds its clips: the tool named in its first
// line, the symbol prefix, the table's record type, namespace and function.
struct Embedding {
  std::string tool;
  std::string symbol_prefix;
  std::string record;
  std::string name_space;
  std::string function;
};

// Writes each clip's WAV bytes as "{name}.wav" into the folder and a C++
// source that embeds them, in order, as a table of {name, bytes}; the
// process exit status (1 on a write failure).
inline int write_embedded(const Embedding& e, const std::filesystem::path& folder, const std::string& source_path,
                          const std::string& header, const std::vector<std::pair<std::string, std::string>>& clips) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // The bytes go in through the assembler; a digest of each file in the
  // source makes a compiler cache see a changed clip.
  std::ostringstream assembly;
  std::ostringstream table;
  std::ostringstream symbols;
  for (std::size_t i = 0; i < clips.size(); ++i) {
    const auto& [name, bytes] = clips[i];
    const std::filesystem::path file = folder / (name + ".wav");
    if (!write_file(file, bytes)) {
      std::cerr << "cannot write " << file << "\n";
      return 1;
    }
    const std::string symbol = e.symbol_prefix + std::to_string(i);
    assembly << incbin_line(symbol, file, bytes);
    symbols << "extern const unsigned char " << symbol << "[];\n";
    table << "      " << e.record << "{\"" << name << "\", {" << symbol << ", " << bytes.size() << "}},\n";
  }
  std::ostringstream source;
  source << "// Generated at build time by " << e.tool << "; do not edit.\n"
         << "#include \"" << header << "\"\n\n"
         << "asm(\".section .rodata\\n\"\n" << assembly.str() << "    \".previous\\n\");\n\n"
         << "extern \"C\" {\n" << symbols.str() << "}\n\n"
         << "namespace " << e.name_space << " {\n\n"
         << "std::span<const " << e.record << "> " << e.function << "() {\n"
         << "  static const " << e.record << " table[] = {\n" << table.str() << "  };\n"
         << "  return table;\n}\n\n}  // namespace " << e.name_space << "\n";
  if (!write_file(source_path, source.str())) {
    std::cerr << "cannot write " << source_path << "\n";
    return 1;
  }
  return 0;
}

}  // namespace dori_tools::synth
