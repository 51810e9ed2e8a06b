/*
 * Supplies the built-in themes and keeps custom themes and the chosen theme as two JSON files in
 * the config folder of the data directory. Loading parses the text strictly and refuses the whole
 * file when one known field is bad. Saving writes the whole file anew through one helper, which
 * locks the path and first moves an unusable old file aside. Changes to a single custom theme hold
 * that lock from loading to saving, so that another holder's save cannot fall between the two.
 */
#include "dori/core/theme/theme.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "dori/core/env.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/gson.hpp"
#include "dori/guards.hpp"
#include "dori/core/record_io.hpp"

namespace dori_core::theme {
namespace {

namespace fs = std::filesystem;

// Ties a JSON key to a member pointer, so reading, writing and is_own_key all walk the same table
// and a new integer key is entered in one place.
struct IntField {
  const char* key;
  std::int32_t LauncherTheme::*member;
};
struct FloatField {
  const char* key;
  float LauncherTheme::*member;
};

// The stored keys in their written order: name, the integers, the floats.
constexpr std::array<IntField, 6> kIntFields{{
    {"background", &LauncherTheme::background},
    {"surface", &LauncherTheme::surface},
    {"accentStart", &LauncherTheme::accent_start},
    {"accentEnd", &LauncherTheme::accent_end},
    {"text", &LauncherTheme::text},
    {"cornerRadius", &LauncherTheme::corner_radius},
}};
constexpr std::array<FloatField, 3> kFloatFields{{
    {"blurIntensity", &LauncherTheme::blur_intensity},
    {"animationSpeed", &LauncherTheme::animation_speed},
    {"panelOpacity", &LauncherTheme::panel_opacity},
}};

bool is_own_key(const std::string& key) {
  if (key == "name") return true;
  for (const auto& f : kIntFields)
    if (key == f.key) return true;
  for (const auto& f : kFloatFields)
    if (key == f.key) return true;
  return false;
}

fs::path custom_themes_path(const Env& env) { return env.data_dir / "config" / "custom-themes.json"; }
fs::path choice_path(const Env& env) { return env.data_dir / "config" / "theme.json"; }

// Any number, narrowed to the nearest 32-bit float (infinity beyond its range).
bool read_f32(const Json& v, float& out) {
  if (!v.is_number()) return false;
  double d = v.get<double>();
  // Half an ulp above the largest float still rounds down to it.
  constexpr double kOverflow = 340282356779733661637539395458142568448.0;  // 2^128 - 2^103
  // The bound itself counts as overflow because a tie rounds to even, here up to 2^128. Casting a
  // double beyond the float range is undefined, so infinity is set by hand: -3.5e38 becomes minus
  // infinity.
  if (std::fabs(d) >= kOverflow) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    out = std::signbit(d) ? -kInf : kInf;
  } else {
    out = static_cast<float>(d);
  }
  return true;
}

// Keys that are absent leave the defaults of `out` in place, so an empty object is a valid theme.
// On false, `out` may be partly filled and must be dropped, as read_themes does.
bool read_theme(const Json& v, LauncherTheme& out) {
  if (!v.is_object()) return false;
  for (auto it = v.begin(); it != v.end(); ++it) {
    const std::string& key = it.key();
    const Json& value = it.value();
    if (key == "name") {
      if (!record_io::read_field(value, out.name)) return false;
      continue;
    }
    // Unknown keys are kept in `extra` in file order, so that theme_json can write them back;
    // `extra` must already hold a JSON object for get_ref to work.
    bool own = false;
    for (const auto& f : kIntFields) {
      if (key != f.key) continue;
      if (!record_io::read_field(value, out.*f.member)) return false;
      own = true;
    }
    for (const auto& f : kFloatFields) {
      if (key != f.key) continue;
      if (!read_f32(value, out.*f.member)) return false;
      own = true;
    }
    // The reader refuses a theme holding a key twice, so each other key is
    // new here: appended rather than looked up along the keys before it.
    if (!own) out.extra.get_ref<Json::object_t&>().emplace_back(key, value);
  }
  return true;
}

Json theme_json(const LauncherTheme& theme) {
  Json out = Json::object();
  out["name"] = theme.name;
  for (const auto& f : kIntFields) out[f.key] = theme.*f.member;
  for (const auto& f : kFloatFields) out[f.key] = gson::float_value(theme.*f.member);
  if (theme.extra.is_object()) {
    // An extra entry named like a known key is skipped, or it would overwrite the member's value
    // just written.
    for (auto it = theme.extra.begin(); it != theme.extra.end(); ++it)
      if (!is_own_key(it.key())) out[it.key()] = it.value();
  }
  return out;
}

// Strict JSON in which a theme object, or the top-level object's `themes`,
// never holds a key twice.
bool parse_themes_text(std::string_view text, Json& out) {
  // nlohmann's parser would skip a leading UTF-8 byte order mark, so it is refused before parsing.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") return false;
  JsonKeysSeen keys;
  std::string top_key;
  bool repeated = false;
  Json::parser_callback_t check = [&](int depth, Json::parse_event_t event, Json& parsed) {
    const bool again = keys.again(event, parsed);
    if (event == Json::parse_event_t::key) {
      const auto& key = parsed.get_ref<const std::string&>();
      // In {"themes":[{"name":"A"}]} the key `themes` arrives at depth 1 and `name` at depth 3, as
      // the object, the array and the theme each add one level. Repeats deeper inside a theme's
      // values, or of other top-level keys, are not refused here.
      const bool checked = (depth == 1 && key == "themes") || (depth == 3 && top_key == "themes");
      if (checked && again) repeated = true;
      if (depth == 1) top_key = key;
    }
    // True keeps the parsed value; a repeat is only noted and turns into a failure once parsing
    // has ended.
    return true;
  };
  auto parsed = parse_json(text, check);
  if (!parsed || repeated) return false;
  out = std::move(*parsed);
  return true;
}

// An empty list is valid, while one bad theme makes the whole text unusable, which on a save means
// the old file is set aside.
std::optional<Themes> read_themes(std::string_view text) {
  Json v;
  if (!parse_themes_text(text, v) || !v.is_object()) return std::nullopt;
  auto list = v.find("themes");
  if (list == v.end() || !list->is_array()) return std::nullopt;
  Themes out;
  for (const Json& item : *list) {
    LauncherTheme theme;
    if (!read_theme(item, theme)) return std::nullopt;
    out.themes.push_back(std::move(theme));
  }
  return out;
}

// The reader of theme.json, used to tell whether a file is worth keeping.
std::optional<Persisted> read_persisted(std::string_view text) {
  Json v;
  if (!gson::parse_strict(text, v) || !v.is_object()) return std::nullopt;
  Persisted out;
  if (auto name = v.find("themeName"); name != v.end() && !record_io::read_field(*name, out.theme_name))
    return std::nullopt;
  if (auto overrides = v.find("moduleColorOverrides"); overrides != v.end()) {
    if (!overrides->is_object()) return std::nullopt;
    out.module_color_overrides = *overrides;
  }
  return out;
}

Json themes_json(const Themes& themes) {
  Json list = Json::array();
  for (const auto& t : themes.themes) list.push_back(theme_json(t));
  // The inner pair starts with a string, so nlohmann builds an object with one key and not an
  // array.
  return Json{{"themes", std::move(list)}};
}

Json persisted_json(const Persisted& persisted) {
  Json out = Json::object();
  if (persisted.theme_name) out["themeName"] = *persisted.theme_name;
  out["moduleColorOverrides"] = persisted.module_color_overrides;
  return out;
}

// Writes a record file in the file form under its lock, first moving aside a
// file that its reader cannot use.
template <class Read>
dori::Status save_file(const fs::path& path, const Json& value, Read&& read) {
  // The lock is taken before the check, so the file judged is the one replaced among all who use
  // this lock. If setting it aside fails, the save stops and the old file is not overwritten.
  files::PathLock lock(path);
  if (auto kept = files::set_aside_if_unusable(path, [&](const std::string& bytes) { return read(bytes).has_value(); });
      !kept)
    return kept;
  return gson::write_json_file(path, value);
}

// Colours come in unsigned so they can be written as 0xAARRGGBB; the members hold the same bits
// signed, so 0xFF0C0A0A is stored as -15988214.
LauncherTheme preset(const char* name, std::uint32_t background, std::uint32_t surface, std::uint32_t accent_start,
                     std::uint32_t accent_end, std::uint32_t text, float blur, float speed) {
  LauncherTheme t;
  t.name = name;
  t.background = static_cast<std::int32_t>(background);
  t.surface = static_cast<std::int32_t>(surface);
  t.accent_start = static_cast<std::int32_t>(accent_start);
  t.accent_end = static_cast<std::int32_t>(accent_end);
  t.text = static_cast<std::int32_t>(text);
  t.corner_radius = 10;
  t.blur_intensity = blur;
  t.animation_speed = speed;
  t.panel_opacity = 0.92f;
  return t;
}

// The match is exact, including case: "Nord" is built in, "nord" is not.
bool is_builtin_name(const std::string& name) {
  auto presets = builtin_themes();
  return std::any_of(presets.begin(), presets.end(), [&](const LauncherTheme& t) { return t.name == name; });
}

}  // namespace

// The names act as identifiers: save_theme_choice stores them and uses them to tell a built-in
// theme from a custom one.
std::vector<LauncherTheme> builtin_themes() {
  return {
      preset("Dori Dark", 0xFF0C0A0A, 0xFF141011, 0xFFD7262D, 0xFFC21F26, 0xFFF4EFEE, 0.6f, 1.0f),
      preset("Midnight", 0xFF090D18, 0xFF111726, 0xFF4F7DFF, 0xFF3B5BDB, 0xFFEEF1FF, 0.5f, 1.0f),
      preset("Nord", 0xFF2A303B, 0xFF333A47, 0xFF88C0D0, 0xFF81A1C1, 0xFFECEFF4, 0.4f, 1.0f),
      preset("Monochrome", 0xFF0D0D0D, 0xFF171717, 0xFFE6E6E6, 0xFFBDBDBD, 0xFFF5F5F5, 0.3f, 0.8f),
      preset("Emerald", 0xFF07110D, 0xFF0F1B16, 0xFF22C17A, 0xFF16A066, 0xFFE8FFF4, 0.5f, 1.0f),
      preset("Sunset", 0xFF130C0A, 0xFF1D1411, 0xFFFF7A3D, 0xFFE85D2A, 0xFFFFF3EC, 0.5f, 1.0f),
  };
}

// A missing file and an unusable one both give an empty list, so callers cannot tell them apart.
std::vector<LauncherTheme> load_custom_themes(const Env& env) {
  (void)files::ensure_data_dirs(env);
  const dori::thread::AllowBlocking small_config_record;
  auto bytes = files::read_file(custom_themes_path(env));
  if (!bytes) return {};
  auto themes = read_themes(*bytes);
  if (!themes) return {};
  return std::move(themes->themes);
}

dori::Status save_custom_themes(const Env& env, const std::vector<LauncherTheme>& themes) {
  if (auto st = files::ensure_data_dirs(env); !st) return st;
  return save_file(custom_themes_path(env), themes_json(Themes{themes}), read_themes);
}

dori::Status update_custom_theme(const Env& env, const LauncherTheme& theme) {
  // save_file locks the same path again further down, so this relies on PathLock allowing nested
  // use.
  files::PathLock lock(custom_themes_path(env));
  auto themes = load_custom_themes(env);
  auto it = std::find_if(themes.begin(), themes.end(), [&](const LauncherTheme& t) { return t.name == theme.name; });
  // A theme that is not in the list is not added, and nothing is written. Of several with the same
  // name, only the first is replaced.
  if (it == themes.end()) return dori::ok();
  *it = theme;
  return save_custom_themes(env, themes);
}

dori::Status delete_custom_theme(const Env& env, std::string_view name) {
  files::PathLock lock(custom_themes_path(env));
  auto themes = load_custom_themes(env);
  // Unlike an update, this takes out every theme with the name; with no match the file stays
  // untouched.
  auto removed = std::erase_if(themes, [&](const LauncherTheme& t) { return t.name == name; });
  if (removed == 0) return dori::ok();
  return save_custom_themes(env, themes);
}

std::optional<Persisted> load_theme_choice(const Env& env) {
  const dori::thread::AllowBlocking small_config_record;
  auto text = files::read_file(choice_path(env));
  if (!text) return std::nullopt;
  return read_persisted(*text);
}

dori::Status save_theme_choice(const Env& env, const LauncherTheme& theme) {
  if (auto st = files::ensure_data_dirs(env); !st) return st;
  // A custom theme's values are stored before the choice, so a failure there leaves the old choice
  // in place. Built-in themes need only their name saved.
  if (!is_builtin_name(theme.name)) {
    if (auto st = update_custom_theme(env, theme); !st) return st;
  }
  Persisted choice;
  choice.theme_name = theme.name;
  return save_file(choice_path(env), persisted_json(choice), read_persisted);
}

// The order of the extensions decides which file wins when several exist. stat follows links, so a
// link to a regular file counts, while a folder of that name is passed over.
std::optional<fs::path> home_background_path(const fs::path& data_dir) {
  for (const std::string_view ext : kHomeBackgroundExtensions) {
    fs::path candidate = data_dir / "backgrounds" / ("home." + std::string(ext));
    struct stat st{};
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return candidate;
  }
  return std::nullopt;
}

}  // namespace dori_core::theme
