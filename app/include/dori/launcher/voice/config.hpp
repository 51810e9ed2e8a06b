#pragma once
// The voice settings record, config/launcher-voice.json read and written,
// and the rule that finds a saved audio device among the system's devices.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "dori/core/json.hpp"
#include "dori/result.hpp"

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

// The settings in the text, an object by key or an array in field order;
// the defaults for text that is not one record (bad JSON, a value of the
// wrong type, a key given twice, text after it).
VoiceConfig parse_voice_config(std::string_view text);
// Sets the record's eleven keys in the object, its other keys kept in place.
void set_config_keys(const VoiceConfig& config, dori_core::Json& out);
// The file's text for the record: the object the file already holds (its
// other keys kept in place) with the eleven keys set, or the eleven alone;
// two-space indents, floats as the shortest text of their double value.
std::string voice_config_text(const VoiceConfig& config, std::string_view existing);
// {data folder}/config/launcher-voice.json
std::filesystem::path voice_config_path(const std::filesystem::path& data_dir);
// The file's settings; the defaults when it is missing or unreadable. Blocks.
VoiceConfig load_voice_config(const std::filesystem::path& data_dir);
// Writes a voice settings file whole through "{name}.{pid}.tmp" and a
// rename, making its folder first. A failure leaves the old file; a file
// its reader could not use (`usable` false, or over `limit` bytes) is kept
// aside first. Blocks.
dori::Status write_config_file(const std::filesystem::path& path, const std::string& text,
                               const std::function<bool(const std::string& bytes)>& usable,
                               std::size_t limit = static_cast<std::size_t>(-1));
// Writes the record to `settings_path` as write_config_file does (a file
// load_voice_config could not read is kept aside). Blocks.
dori::Status save_settings(const std::filesystem::path& settings_path, const VoiceConfig& config);

// Whether the system device `candidate` is the saved device `wanted`: both
// trimmed, without leading "OpenAL Soft on " prefixes and lower-cased, are
// equal or one contains the other. An empty name on either side matches
// nothing.
bool same_device(std::string_view wanted, std::string_view candidate);

}  // namespace dori_launcher::voice
