/*
 * Holds the two Customize documents, the screens' and the glass menus', as JSON objects in memory.
 * Each is read from its file on first use and then served from memory, so edits show in later
 * reads on the same thread but reach the disk only through the matching save call. Saving makes
 * the text at once and leaves the writing to the look writer. The typed readers accept loosely
 * written values and answer with a fallback for what they can't use.
 */
#include "dori/launcher/screens/customize/file/documents.hpp"

#include <algorithm>
#include <charconv>
#include <climits>

#include "dori/ascii.hpp"
#include "dori/core/files/text.hpp"
#include "dori/java_cast.hpp"
#include "dori/launcher/common/log.hpp"
#include "dori/launcher/screens/customize/file/look_files.hpp"
#include "dori/launcher/screens/store/item_pages/look_writer.hpp"
#include "dori/system/properties.hpp"

namespace dori_launcher::screens::customize_file {

namespace fs = std::filesystem;
namespace look_writer = store::item_pages::look_writer;
using dori_core::Json;

namespace {

// One document per thread: an edit made on one thread is not seen on another, so a save must come
// from the thread that made the edit.
thread_local app::BorrowCell<ScreensDocument> t_screens;
thread_local app::BorrowCell<GlassDocument> t_glass;

// Relative on purpose: read_object takes the data folder and this part separately and reads
// beneath the folder.
const fs::path kScreensFile = fs::path("config") / "screens.json";
const fs::path kGlassFile = fs::path("config") / "glass.json";

// A stored number, or a text that reads whole as a decimal number after
// trimming ("nan" and "inf" included).
std::optional<double> number_of(const Json* value) {
  if (!value) return std::nullopt;
  if (value->is_number()) return value->get<double>();
  if (!value->is_string()) return std::nullopt;
  const std::string_view text = dori_core::files::trim_java(value->get_ref<const std::string&>());
  double out = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  // The whole text must be used up: " 1.5 " gives 1.5 after trimming, while "12px" stops at the
  // "p" and gives nothing. A number too large for a double is refused as well.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return out;
}

const Json* member(const Json& section, std::string_view key) {
  // The returned pointer points into the section and holds only while that is alive and unchanged.
  if (!section.is_object()) return nullptr;
  const auto it = section.find(key);
  return it == section.end() ? nullptr : &*it;
}

// The whole number of a stored number, exactly for whole numbers and by
// truncation for floats.
std::int64_t whole_of(const Json& value) {
  // Asked first because is_number_integer is true for unsigned numbers too. Values above INT64_MAX
  // are held at INT64_MAX instead of wrapping to negative ones.
  if (value.is_number_unsigned()) {
    const auto v = value.get<std::uint64_t>();
    return v > static_cast<std::uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<std::int64_t>(v);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  return dori::java::to_long(value.get<double>());
}

}  // namespace

std::optional<std::string> screen_look_property() {
  std::optional<std::string> value = dori_system::properties::get("dori.screenLook");
  // An empty property counts as unset, so screens_path never returns an empty path because of it.
  if (!value || value->empty()) return std::nullopt;
  return value;
}

fs::path screens_path(const fs::path& data_dir) {
  if (const auto target = screen_look_property()) return fs::path(*target);
  return data_dir / kScreensFile;
}

void remove_members(Json& object, std::span<const std::string_view> names) {
  if (!object.is_object()) return;
  // The members to keep are moved into a new object in their old order, then it takes the place of
  // the old one.
  Json kept = Json::object();
  for (auto& [key, value] : object.items()) {
    if (std::find(names.begin(), names.end(), key) == names.end()) kept[key] = std::move(value);
  }
  object = std::move(kept);
}

Json& section_mut(Json& object, std::string_view name) {
  // A missing section, or one that is not an object, becomes an empty object here, even when the
  // caller only wants to read. The reference can go stale once the outer object gains or loses a
  // member.
  Json& slot = object[std::string(name)];
  if (!slot.is_object()) slot = Json::object();
  return slot;
}

// Example: {"title": {"align": "left", "accent": "#fff"}, "menu": {}} becomes {"title": {"accent":
// "#fff"}, "version": 1, "pause": {}}. A second run changes nothing more, which lets
// upgrade_at_start tell an up-to-date file by comparing.
Json migrate(Json object) {
  static constexpr std::string_view kOldTitle[] = {"align", "moved", "scale", "buttons", "hoverColor", "shadow",
                                                   "glow",  "brand", "jump",  "footer",  "store",      "scrim"};
  static constexpr std::string_view kOldPause[] = {"align", "panel", "cards"};
  static constexpr std::string_view kOldTop[] = {"menu"};
  if (!object.is_object()) object = Json::object();
  object["version"] = 1u;
  remove_members(section_mut(object, "title"), kOldTitle);
  remove_members(section_mut(object, "pause"), kOldPause);
  remove_members(object, kOldTop);
  return object;
}

DocumentRef<ScreensDocument> screens_document(const fs::path& data_dir) {
  {
    // The inner block ends this borrow before the DocumentRef below is made on the same cell.
    const auto ref = t_screens.borrow_mut();
    // data_dir counts only for the first read on a thread; later calls get the held document until
    // forget_documents drops it.
    if (!ref->object) {
      ref->object =
          migrate(screen_look_property() ? read_object(screens_path(data_dir)) : read_object(data_dir, kScreensFile));
    }
  }
  return DocumentRef<ScreensDocument>(t_screens);
}

Json section(const fs::path& data_dir, std::string_view name) { return section_mut(*screens_document(data_dir), name); }

void save_screens(const fs::path& data_dir) {
  // Path and text are worked out now and owned by the lambda, so later edits don't alter this
  // write and the writer never touches the thread's document.
  look_writer::write([target = screens_path(data_dir), text = pretty_text(*screens_document(data_dir))] {
    if (auto saved = write_through_temp(target, "screens.json.tmp", text); !saved) {
      log_warn("Couldn't save the Customize settings", saved.error());
    }
  });
}

std::string get_text(const Json& section, std::string_view key, std::string_view fallback) {
  const Json* value = member(section, key);
  if (!value) return std::string(fallback);
  if (value->is_string()) return value->get<std::string>();
  // Written as JSON text: 5 gives "5" and true gives "true". Null, arrays and objects take the
  // fallback.
  if (value->is_boolean() || value->is_number()) return value->dump();
  return std::string(fallback);
}

std::int32_t get_int(const Json& section, std::string_view key, std::int32_t fallback) {
  const Json* value = member(section, key);
  if (!value || !(value->is_number() || value->is_string())) return fallback;
  std::int64_t whole = 0;
  if (value->is_number()) {
    // Stored numbers skip number_of, so large whole ones don't lose digits by passing through a
    // double.
    whole = whole_of(*value);
  } else if (const std::optional<double> number = number_of(value)) {
    whole = dori::java::to_long(*number);
  } else {
    return fallback;
  }
  // Keeps the low 32 bits rather than clamping: 4294967297 gives 1 and 2147483648 gives
  // -2147483648.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(whole) & 0xFFFFFFFFu));
}

double get_number(const Json& section, std::string_view key) { return number_of(member(section, key)).value_or(1.0); }

bool logo_shown(const Json& section) {
  const Json* value = member(section, "logo");
  if (!value) return true;
  if (value->is_boolean()) return value->get<bool>();
  if (value->is_string()) return dori::ascii::equal_ignoring_case(value->get_ref<const std::string&>(), "true");
  // A number hides the logo, whatever its value; null, an array or an object shows it, like a
  // missing member.
  return !value->is_number();
}

DocumentRef<GlassDocument> glass_document(const fs::path& data_dir) {
  {
    const auto ref = t_glass.borrow_mut();
    // Read as it stands, without a migration, and from data_dir even when dori.screenLook is set.
    if (!ref->object) ref->object = read_object(data_dir, kGlassFile);
  }
  return DocumentRef<GlassDocument>(t_glass);
}

std::int32_t glass_int(const fs::path& data_dir, std::string_view key, std::int32_t fallback) {
  return get_int(*glass_document(data_dir), key, fallback);
}

void set_glass_int(const fs::path& data_dir, std::string_view key, std::int32_t value) {
  // Non-negative whole numbers are of the kind a reader gives them.
  (*glass_document(data_dir))[std::string(key)] =
      value < 0 ? Json(static_cast<std::int64_t>(value)) : Json(static_cast<std::uint64_t>(value));
}

void save_glass(const fs::path& data_dir) {
  look_writer::write([target = data_dir / kGlassFile, text = compact_text(*glass_document(data_dir))] {
    if (auto saved = write_through_temp(target, "glass.json.tmp", text); !saved) {
      log_warn("Couldn't save the in-game look", saved.error());
    }
  });
}

// Edits not yet saved are lost, and the next use reads the files again; other threads keep their
// documents.
void forget_documents() {
  t_screens.borrow_mut()->object.reset();
  t_glass.borrow_mut()->object.reset();
}

}  // namespace dori_launcher::screens::customize_file
