/*
 * Turns the voice settings into JSON and back, and keeps them in a file under the data directory.
 * Reading is all or nothing: text the strict reader refuses gives the default settings. Saving
 * merges the known keys into the JSON already on disk, so foreign keys survive, and writes through
 * a temporary file. A separate comparison decides whether two device names mean the same device.
 */
#include "dori/launcher/voice/config.hpp"

#include <unistd.h>

#include <array>

#include "dori/core/files/files.hpp"
#include "dori/core/json.hpp"
#include "dori/core/strict_json.hpp"
#include "dori/core/unicode_case.hpp"
#include "dori/guards.hpp"
#include "dori/unicode_space.hpp"

namespace dori_core::strict_json {

template <>
struct Read<float> {
  static void read(Reader& r, float& out) {
    // Only a number can start with a minus or a digit, so strings, null and booleans become a type
    // error before the value is taken.
    if (r.peek() != '-' && (r.peek() < '0' || r.peek() > '9')) r.invalid_type("f32");
    out = r.value().get<float>();
  }
};

template <>
struct Record<dori_launcher::voice::VoiceConfig> {
  using V = dori_launcher::voice::VoiceConfig;
  static constexpr std::string_view kExpected = "struct VoiceConfig";
  // These names must stay equal to the keys in set_config_keys, whose output is read back through
  // this table.
  static std::array<Field<V>, 11> fields() {
    return {field<&V::enabled>("enabled"),
            field<&V::muted>("muted"),
            field<&V::deafened>("deafened"),
            field<&V::input_device>("inputDevice"),
            field<&V::output_device>("outputDevice"),
            field<&V::input_volume>("inputVolume"),
            field<&V::output_volume>("outputVolume"),
            field<&V::auto_sensitivity>("autoSensitivity"),
            field<&V::threshold>("threshold"),
            field<&V::high_pass>("highPass"),
            field<&V::limiter>("limiter")};
  }
};

}  // namespace dori_core::strict_json

namespace dori_launcher::voice {
namespace {

constexpr std::string_view kOpenAlPrefix = "OpenAL Soft on ";

// "OpenAL Soft on OpenAL Soft on Speakers" becomes "speakers"; the prefix is matched with its
// exact case, so it goes before the lower-casing.
std::string normalised(std::string_view name) {
  name = dori::unicode_space::trim(name);
  while (name.starts_with(kOpenAlPrefix)) name.remove_prefix(kOpenAlPrefix.size());
  return dori_core::unicode_case::lower(name);
}

}  // namespace

VoiceConfig parse_voice_config(std::string_view text) {
  dori::Result<VoiceConfig> read = dori_core::strict_json::read_text<VoiceConfig>(text);
  return read ? std::move(read).value() : VoiceConfig{};
}

std::filesystem::path voice_config_path(const std::filesystem::path& data_dir) {
  return data_dir / "config" / "launcher-voice.json";
}

VoiceConfig load_voice_config(const std::filesystem::path& data_dir) {
  const dori::thread::AllowBlocking small_config_record;
  const dori::Result<std::string> text = dori_core::files::read_file(voice_config_path(data_dir));
  return text ? parse_voice_config(text.value()) : VoiceConfig{};
}

// Sets only its own keys and leaves the others in out alone; an unset device is stored as null.
void set_config_keys(const VoiceConfig& config, dori_core::Json& out) {
  const auto device = [](const std::optional<std::string>& name) {
    return name ? dori_core::Json(*name) : dori_core::Json(nullptr);
  };
  // The 32-bit value as the double it equals; NaN and infinities print null.
  const auto number = [](float value) { return dori_core::Json(static_cast<double>(value)); };
  const std::pair<const char*, dori_core::Json> values[] = {
      {"enabled", config.enabled},
      {"muted", config.muted},
      {"deafened", config.deafened},
      {"inputDevice", device(config.input_device)},
      {"outputDevice", device(config.output_device)},
      {"inputVolume", number(config.input_volume)},
      {"outputVolume", number(config.output_volume)},
      {"autoSensitivity", config.auto_sensitivity},
      {"threshold", number(config.threshold)},
      {"highPass", config.high_pass},
      {"limiter", config.limiter},
  };
  for (const auto& [key, value] : values) out[key] = value;
}

std::string voice_config_text(const VoiceConfig& config, std::string_view existing) {
  dori::Result<dori_core::Json> old = dori_core::parse_json(existing);
  // Old text that doesn't parse or isn't an object is dropped, and the result starts from an empty
  // object.
  dori_core::Json out = old && old.value().is_object() ? std::move(old).value() : dori_core::Json::object();
  set_config_keys(config, out);
  // Invalid UTF-8, say in a device name, is replaced here; the default handler would throw.
  return out.dump(2, ' ', false, dori_core::Json::error_handler_t::replace);
}

dori::Status write_config_file(const std::filesystem::path& path, const std::string& text,
                               const std::function<bool(const std::string&)>& usable, std::size_t limit) {
  const dori::thread::AllowBlocking small_config_record;
  (void)dori_core::files::create_dirs(path.parent_path());
  // If an unusable old file can't be set aside, the error is returned before anything is written
  // over it.
  if (auto kept = dori_core::files::set_aside_if_unusable(path, usable, limit); !kept) return kept;
  std::filesystem::path temp = path;
  // For process 4321, launcher-voice.json gets launcher-voice.json.4321.tmp beside it, so two
  // processes don't share a temporary file.
  temp.replace_extension("json." + std::to_string(::getpid()) + ".tmp");
  return dori_core::files::write_through_temp(path, temp, text);
}

dori::Status save_settings(const std::filesystem::path& settings_path, const VoiceConfig& config) {
  const dori::thread::AllowBlocking small_config_record;
  const dori::Result<std::string> existing = dori_core::files::read_file(settings_path);
  return write_config_file(
      settings_path, voice_config_text(config, existing ? std::string_view(existing.value()) : ""),
      [](const std::string& bytes) { return dori_core::strict_json::read_text<VoiceConfig>(bytes).ok(); });
}

bool same_device(std::string_view wanted, std::string_view candidate) {
  const std::string want = normalised(wanted);
  const std::string have = normalised(candidate);
  // An empty name is found inside every string, so it would match any device.
  if (want.empty() || have.empty()) return false;
  // Either name may contain the other: "Headset" matches "OpenAL Soft on Headset Mono".
  return want == have || want.find(have) != std::string::npos || have.find(want) != std::string::npos;
}

}  // namespace dori_launcher::voice
