#pragma once
// The voice settings as start-up reads them from config/launcher-voice.json,
// and the rule that finds a saved audio device among the system's devices.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace dori_launcher::voice {

struct VoiceConfig {
  bool enabled = true;
  bool muted = false;
  bool deafened = false;
  std::optional<std::string> input_device;   // none: no device chosen
  std::optional<std::string> output_device;  // none: no device chosen
  float input_volume = 1.0F;
  float output_volume = 1.0F;
  bool auto_sensitivity = true;
  float threshold = -45.0F;  // decibels
  bool high_pass = true;
  bool limiter = true;
};

// The settings in the text; the defaults for text that is not one record
// (bad JSON, a value of the wrong type, a key given twice, text after it).
VoiceConfig parse_voice_config(std::string_view text);
// {data folder}/config/launcher-voice.json
std::filesystem::path voice_config_path(const std::filesystem::path& data_dir);
// The file's settings; the defaults when it is missing or unreadable. Blocks.
VoiceConfig load_voice_config(const std::filesystem::path& data_dir);

// Whether the system device `candidate` is the saved device `wanted`: both
// trimmed, without leading "OpenAL Soft on " prefixes and lower-cased, are
// equal or one contains the other. An empty name on either side matches
// nothing.
bool same_device(std::string_view wanted, std::string_view candidate);

}  // namespace dori_launcher::voice
