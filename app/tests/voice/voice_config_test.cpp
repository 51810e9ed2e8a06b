#include "dori/launcher/voice/config.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "dori/core/json.hpp"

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
      {"an array in field order", "[false, true]", [] {
         VoiceConfig c;
         c.enabled = false;
         c.muted = true;
         return c;
       }()},
      {"an array that is too long", "[true,false,false,null,null,1,1,true,-45,true,true,true]", {}},
      {"an empty device name is a name", R"({"inputDevice": ""})", [] {
         VoiceConfig c;
         c.input_device = "";
         return c;
       }()},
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

TEST(VoiceConfig, AFreshFileHoldsTheElevenKeysInOrder) {
  dori::testsupport::TempDir dir;
  const auto path = voice_config_path(dir.path());
  EXPECT_TRUE(save_settings(path, VoiceConfig{}));
  EXPECT_EQ(dori::testsupport::read_file(path),
            "{\n"
            "  \"enabled\": true,\n"
            "  \"muted\": false,\n"
            "  \"deafened\": false,\n"
            "  \"inputDevice\": null,\n"
            "  \"outputDevice\": null,\n"
            "  \"inputVolume\": 1.0,\n"
            "  \"outputVolume\": 1.0,\n"
            "  \"autoSensitivity\": true,\n"
            "  \"threshold\": -45.0,\n"
            "  \"highPass\": true,\n"
            "  \"limiter\": true\n"
            "}");
}

TEST(VoiceConfig, WritesFloatsAsTheirDoubleAndReadsThemBack) {
  VoiceConfig config;
  config.input_volume = 0.8F;
  config.output_volume = std::numeric_limits<float>::quiet_NaN();
  config.input_device = "";
  config.output_device = "USB Headset";
  const std::string text = voice_config_text(config, "");
  EXPECT_NE(text.find(R"("inputVolume": 0.800000011920929,)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("outputVolume": null,)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("inputDevice": "",)"), std::string::npos) << text;

  config.output_volume = 1.25F;
  const VoiceConfig back = parse_voice_config(voice_config_text(config, ""));
  EXPECT_EQ(back.input_volume, 0.8F);
  EXPECT_EQ(back.input_device, "");
  EXPECT_TRUE(same(back, config));
}

TEST(VoiceConfig, KeepsTheFilesOtherKeysInPlace) {
  VoiceConfig config;
  config.enabled = true;
  const std::string text = voice_config_text(config, R"({"enabled": false, "theme": {"x": [1, 2]}})");
  const auto json = dori_core::Json::parse(text);
  std::vector<std::string> keys;
  for (const auto& [key, value] : json.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"enabled", "theme", "muted", "deafened", "inputDevice", "outputDevice",
                                            "inputVolume", "outputVolume", "autoSensitivity", "threshold", "highPass",
                                            "limiter"}));
  EXPECT_EQ(json["enabled"], true);
  EXPECT_EQ(json["theme"], dori_core::Json::parse(R"({"x": [1, 2]})"));
  // Something else than an object is replaced whole.
  EXPECT_EQ(dori_core::Json::parse(voice_config_text(config, "[1, 2]")).size(), 11u);
  EXPECT_EQ(dori_core::Json::parse(voice_config_text(config, "{broken")).size(), 11u);
}

// A file the reader could not use is kept aside before a save writes the
// defaults' values over what the player had.
TEST(VoiceConfig, ASaveKeepsAnUnreadableFileAside) {
  const struct {
    const char* what;
    std::optional<std::string> before;
    bool kept;
  } cases[] = {
      {"not JSON", "{broken", true},
      {"a value of the wrong type", R"({"muted": true, "threshold": "loud"})", true},
      {"readable", R"({"muted": true})", false},
      {"missing", std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dori::testsupport::TempDir dir;
    const auto path = voice_config_path(dir.path());
    if (c.before) dori::testsupport::write_file(path, *c.before);
    VoiceConfig deafened;
    deafened.deafened = true;
    ASSERT_TRUE(save_settings(path, deafened));
    EXPECT_EQ(dori::testsupport::kept_aside(path), c.kept ? std::vector<std::string>{*c.before} : std::vector<std::string>{});
    EXPECT_TRUE(load_voice_config(dir.path()).deafened);
  }
}

TEST(VoiceConfig, ASaveGoesThroughItsOwnTemporaryFileAndFailsQuietly) {
  dori::testsupport::TempDir dir;
  const auto path = dir.path() / "config" / "launcher-voice.json";
  const auto temp = dir.path() / "config" / ("launcher-voice.json." + std::to_string(::getpid()) + ".tmp");
  VoiceConfig muted;
  muted.muted = true;
  EXPECT_TRUE(save_settings(path, muted));  // the folder is made
  EXPECT_TRUE(load_voice_config(dir.path()).muted);
  EXPECT_FALSE(std::filesystem::exists(temp));

  // The temporary name taken by a folder: the old file stays.
  std::filesystem::create_directories(temp / "inside");
  EXPECT_FALSE(save_settings(path, VoiceConfig{}));
  EXPECT_TRUE(load_voice_config(dir.path()).muted);
  std::filesystem::remove_all(temp);

  // The file's own name taken by a folder: the rename fails, the temporary goes.
  std::filesystem::remove(path);
  std::filesystem::create_directories(path / "inside");
  EXPECT_FALSE(save_settings(path, VoiceConfig{}));
  EXPECT_TRUE(std::filesystem::is_directory(path));
  EXPECT_FALSE(std::filesystem::exists(temp));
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
