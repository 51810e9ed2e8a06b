/*
 * Checks the embedded sound table against a list of families, reads each WAV header byte by byte
 * and decodes the samples. It also runs the generator tool and compares the WAV files it writes
 * with the embedded bytes. For the decoder's refusals it builds small WAVs in memory, each
 * departing from the accepted format. The byte readers do no bounds checks, so a size check has to
 * come before them.
 */
#include "ui_sounds/cues.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "dori/spawn.hpp"
#include "dori/testsupport/temp_home.hpp"

namespace dori_ui::ui_sounds {
namespace {

// Little-endian: the bytes 68, 172, 0, 0 give 68 + 172 * 256 = 44100. The top byte is cast before
// its shift because as a plain int a value of 128 or more would reach the sign bit.
std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t u16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
// Takes exactly four characters by length, as chunk names in a WAV have no terminator.
std::string tag(std::span<const std::uint8_t> b, std::size_t at) {
  return {reinterpret_cast<const char*>(b.data() + at), 4};
}

struct Family {
  std::string name;
  int variants;  // entries beyond the plain one
  // Bounds over the plain entry and all its variants, rounded to whole milliseconds; the test
  // allows 0.05 ms on either side.
  double shortest_ms;
  double longest_ms;
};

// The families in table order with their lengths.
const Family kFamilies[] = {
    {"back", 4, 120, 190},      {"click", 4, 125, 185},    {"confirm", 4, 230, 270},    {"drag", 4, 130, 180},
    {"drop", 4, 140, 205},      {"error", 0, 510, 510},    {"hover", 4, 24, 27},        {"launch", 0, 3000, 3000},
    {"launcher_start", 0, 5200, 5200}, {"menu_close", 0, 490, 490}, {"menu_open", 0, 720, 720},
    {"notify", 0, 1300, 1300},  {"page", 4, 500, 550},     {"slider", 4, 19, 23},       {"tab", 4, 115, 175},
    {"toggle_off", 4, 110, 180}, {"toggle_on", 4, 110, 185}};

TEST(SoundCues, EveryEntryInTableOrderIsACanonicalStereoWavOfItsLength) {
  std::vector<std::string> expected;
  for (const Family& f : kFamilies) {
    expected.push_back(f.name);
    // Variants count from 1 and follow their plain entry, so "back" expands to back, back_1 up to
    // back_4.
    for (int i = 1; i <= f.variants; ++i) expected.push_back(f.name + "_" + std::to_string(i));
  }
  std::vector<std::string> names;
  for (const Cue& cue : cue_table()) names.emplace_back(cue.name);
  ASSERT_EQ(names, expected);
  // 11 families of five entries and 6 of one make 61. A new family or variant must change this
  // number as well as kFamilies.
  ASSERT_EQ(names.size(), 61u);

  for (const Family& f : kFamilies) {
    for (std::size_t index : family_entries(f.name)) {
      const Cue& cue = cue_table()[index];
      SCOPED_TRACE(std::string(cue.name));
      const std::span<const std::uint8_t> b = cue.wav;
      // Fatal on purpose: the reads below go up to byte 43 and need the whole 44-byte header.
      ASSERT_GT(b.size(), 44u);
      EXPECT_EQ(tag(b, 0), "RIFF");
      // The RIFF size leaves out its own eight bytes of tag and size.
      EXPECT_EQ(u32(b, 4), b.size() - 8);
      EXPECT_EQ(tag(b, 8), "WAVE");
      EXPECT_EQ(tag(b, 12), "fmt ");
      EXPECT_EQ(u32(b, 16), 16u);
      EXPECT_EQ(u16(b, 20), 1u);  // PCM
      EXPECT_EQ(u16(b, 22), 2u);
      EXPECT_EQ(u32(b, 24), 44100u);
      EXPECT_EQ(u32(b, 28), 44100u * 4);
      EXPECT_EQ(u16(b, 32), 4u);
      EXPECT_EQ(u16(b, 34), 16u);
      EXPECT_EQ(tag(b, 36), "data");
      EXPECT_EQ(u32(b, 40), b.size() - 44);
      // Four bytes make one stereo frame and 44.1 frames make a millisecond, so 88200 data bytes
      // would be 22050 frames or 500 ms.
      const double ms = static_cast<double>(u32(b, 40) / 4) / 44.1;
      EXPECT_GE(ms, f.shortest_ms - 0.05);
      EXPECT_LE(ms, f.longest_ms + 0.05);

      const std::shared_ptr<const Samples> samples = decode(b);
      ASSERT_NE(samples, nullptr);
      // Samples are counted per channel value of two bytes, not per frame.
      EXPECT_EQ(samples->size(), (b.size() - 44) / 2);
      // Compares magnitudes, so a deep negative swing counts as the peak too. std::abs works on
      // the promoted int, which keeps -32768 from overflowing.
      const auto peak = std::max_element(samples->begin(), samples->end(),
                                         [](std::int16_t x, std::int16_t y) { return std::abs(x) < std::abs(y); });
      EXPECT_GT(std::abs(*peak), 8000) << "audible";
    }
  }
}

TEST(SoundCues, AFamilyIsItsNameAndItsOneDigitVariants) {
  const auto names = [](std::string_view family) {
    std::vector<std::string> out;
    for (std::size_t i : family_entries(family)) out.emplace_back(cue_table()[i].name);
    return out;
  };
  struct Case {
    std::string_view family;
    std::vector<std::string> names;
  };
  // A full entry name such as "click_1" is its own family of one, while a bare prefix such as
  // "menu" or an empty name matches nothing.
  const Case cases[] = {
      {"click", {"click", "click_1", "click_2", "click_3", "click_4"}},
      {"launch", {"launch"}},  // not launcher_start
      {"toggle", {}},          // toggle_on is no digit variant
      {"menu", {}},
      {"click_1", {"click_1"}},
      {"", {}},
      {"unknown", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(names(c.family), c.names) << c.family;
}

TEST(SoundCues, TheGeneratorWritesTheEmbeddedBytesAgain) {
  const dori::testsupport::TempDir dir;
  const dori::Result<dori::spawn::Output> run = dori::spawn::run(
      {DORI_UI_SOUND_CUES_TOOL, (dir / "wav").string(), (dir / "cues.cpp").string(), "ui_sounds/cues.hpp"},
      dori::spawn::Stderr::Merge);
  // The output is read only when the run itself succeeded, and the error only when it did not.
  // With stderr merged in, a failing tool's own message shows up in the test log.
  ASSERT_TRUE(run.ok() && run->code == 0) << (run.ok() ? run->bytes : run.error().text());
  for (const Cue& cue : cue_table()) {
    std::ifstream in(dir / "wav" / (std::string(cue.name) + ".wav"), std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    // The four-iterator form also compares lengths, so a file that is missing, and hence reads as
    // empty, or one cut short fails here.
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), cue.wav.begin(), cue.wav.end())) << cue.name;
  }
}

// A canonical WAV header over `frames` frames of zeros.
std::vector<std::uint8_t> wav(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits, std::uint32_t frames) {
  // For 2 channels of 16 bits a block is 4 bytes, so 10 frames give 40 data bytes and a file of 84
  // bytes.
  const std::uint32_t block = channels * bits / 8;
  const std::uint32_t data = frames * block;
  std::vector<std::uint8_t> out;
  const auto put = [&](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  const auto text = [&](const char* t) { out.insert(out.end(), t, t + 4); };
  text("RIFF");
  // 36 is the 44-byte header less the eight bytes that the RIFF size does not count.
  put(36 + data, 4);
  text("WAVE");
  text("fmt ");
  put(16, 4);
  put(1, 2);
  put(channels, 2);
  put(rate, 4);
  put(rate * block, 4);
  put(block, 2);
  put(bits, 2);
  text("data");
  put(data, 4);
  out.resize(out.size() + data, 0);
  return out;
}

TEST(SoundCues, DecodingTakesOnlyTheCueFormat) {
  EXPECT_EQ(decode(wav(2, 44100, 16, 10))->size(), 20u);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<std::uint8_t> cut = wav(2, 44100, 16, 10);
  // Ends inside the "fmt " chunk, before the bit depth and the data chunk.
  cut.resize(30);
  // The first three rows are complete files that differ from the accepted one in a single
  // property, so each refusal can be traced to that property.
  const Case cases[] = {{"mono", wav(1, 44100, 16, 10)},
                        {"22050 Hz", wav(2, 22050, 16, 10)},
                        {"8-bit", wav(2, 44100, 8, 10)},
                        {"cut header", cut},
                        {"not a WAV", {'R', 'I', 'F', 'X', 0, 0, 0, 0}},
                        {"empty", {}}};
  for (const Case& c : cases) EXPECT_EQ(decode(c.bytes), nullptr) << c.what;
}

}  // namespace
}  // namespace dori_ui::ui_sounds
