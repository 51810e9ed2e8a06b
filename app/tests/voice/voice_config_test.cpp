#include "dori/launcher/voice/config.hpp"

#include <gtest/gtest.h>

#include "dori/testsupport/temp_home.hpp"

namespace dori_launcher::voice {
namespace {

VoiceConfig threshold_only(float threshold) {
  VoiceConfig c;
  c.threshold = threshold;
  return c;
}

bool same(const VoiceConfig& a, const VoiceConfig& b) {
  return a.enabled == b.enabled && a.muted == b.muted && a.deafened == b.deafened &&
         a.input_device == b.input_device && a.output_device == b.output_device &&
         a.input_volume == b.input_volume && a.output_volume == b.output_volume &&
         a.auto_sensitivity == b.auto_sensitivity && a.threshold == b.threshold && a.high_pass == b.high_pass &&
         a.limiter == b.limiter;
}

TEST(VoiceConfig, ReadsTheFileOrFallsBackToTheDefaults) {
  VoiceConfig full;
  full.enabled = false;
  full.muted = true;
  full.deafened = true;
  full.input_device = "Mic";
  full.output_volume = 0.5F;
  full.auto_sensitivity = false;
  full.high_pass = false;
  full.limiter = false;
  VoiceConfig muted;
  muted.muted = true;
  struct Case {
    const char* name;
    const char* text;
    VoiceConfig expected;
  };
  const Case cases[] = {
      {"white space only", " \n\t ", {}},
      {"empty object", "{}", {}},
      {"threshold only", R"({"threshold": -30})", threshold_only(-30.0F)},
      {"muted once", R"({"muted": true})", muted},
      {"muted twice", R"({"muted": true, "muted": true})", {}},
      {"a value of the wrong type", R"({"muted": true, "inputVolume": "loud"})", {}},
      {"text after the object", R"({"muted": true} x)", {}},
      {"bad JSON", R"({"muted": tru)", {}},
      {"unknown keys skipped, null devices",
       R"({"enabled":false,"muted":true,"deafened":true,"inputDevice":"Mic","outputDevice":null,)"
       R"("outputVolume":0.5,"autoSensitivity":false,"highPass":false,"limiter":false,"extra":[1,{}]})",
       full},
      {"values not clamped", R"({"threshold": 12.5})", threshold_only(12.5F)},
  };
  for (const Case& c : cases) EXPECT_TRUE(same(parse_voice_config(c.text), c.expected)) << c.name;
}

TEST(VoiceConfig, LoadsFromTheConfigFolder) {
  dori::testsupport::TempDir dir;
  EXPECT_TRUE(same(load_voice_config(dir.path()), VoiceConfig{})) << "missing file";
  dori::testsupport::write_file(voice_config_path(dir.path()), R"({"threshold": -30})");
  EXPECT_EQ(voice_config_path(dir.path()), dir.path() / "config" / "launcher-voice.json");
  EXPECT_FLOAT_EQ(load_voice_config(dir.path()).threshold, -30.0F);
}

TEST(SameDevice, MatchesTheSavedDeviceAmongTheSystemOnes) {
  struct Case {
    const char* wanted;
    const char* candidate;
    bool match;
  };
  const Case cases[] = {
      {"OpenAL Soft on Headset USB", "headset usb", true},
      {"OpenAL Soft on OpenAL Soft on Headset", "HEADSET", true},
      {"  Headset  ", "Headset", true},
      {"Headset OpenAL Soft on Mic", "Headset Mic", false},
      {"OpenAL Soft on ", "Headset", false},
      {"OpenAL Soft on ", "", false},
      {"", "Headset", false},
      {"Headset", "Headset USB Audio", true},
      {"Headset USB Audio", "USB", true},
      {"Headset", "Speakers", false},
      {"Ünïcode Mic", "ünïcode mic", true},
      // An empty candidate is no device at all.
      {"Headset", "", false},
      {"Headset", "   ", false},
      {"Headset", "OpenAL Soft on ", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(same_device(c.wanted, c.candidate), c.match) << '"' << c.wanted << "\" / \"" << c.candidate << '"';
  }
}

}  // namespace
}  // namespace dori_launcher::voice
