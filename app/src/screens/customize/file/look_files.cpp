#include "dori/launcher/screens/customize/file/look_files.hpp"

#include <fcntl.h>

#include <vector>

#include "dori/core/files/files.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/guards.hpp"

namespace dori_launcher::screens::customize_file {

namespace fs = std::filesystem;
using dori_core::Json;

namespace {

Json object_of(const dori::Result<std::string>& text) {
  if (!text) return Json::object();
  dori::Result<Json> parsed = parse_look_file(*text);
  if (!parsed || !parsed->is_object()) return Json::object();
  return std::move(*parsed);
}

std::string text_of(const Json& value, int indent) {
  try {
    return value.dump(indent);
  } catch (const Json::exception&) {
    return "{}";
  }
}

}  // namespace

dori::Result<Json> parse_look_file(std::string_view text) {
  // The members counted per open object; once one has too many, every
  // later event is dropped, so nothing more is built.
  std::vector<std::size_t> members;
  bool refused = false;
  const Json::parser_callback_t count = [&](int, Json::parse_event_t event, Json&) {
    if (refused) return false;
    if (event == Json::parse_event_t::object_start) {
      members.push_back(0);
    } else if (event == Json::parse_event_t::object_end) {
      if (!members.empty()) members.pop_back();
    } else if (event == Json::parse_event_t::key && !members.empty() && ++members.back() > kLookFileMembers) {
      refused = true;
      return false;
    }
    return true;
  };
  dori::Result<Json> parsed = dori_core::parse_json(text, count);
  if (refused) return dori::Error("an object of more than " + std::to_string(kLookFileMembers) + " members");
  return parsed;
}

Json read_object(const fs::path& data_dir, const fs::path& relative) {
  const dori::thread::AllowBlocking small_config_record;
  return object_of(dori_core::folder_io::read_beneath(data_dir, relative, kLookFileLimit));
}

Json read_object(const fs::path& path) {
  const dori::thread::AllowBlocking small_config_record;
  return object_of(dori_core::folder_io::read_regular(AT_FDCWD, path, kLookFileLimit));
}

std::string pretty_text(const Json& value) { return text_of(value, 2); }

std::string compact_text(const Json& value) { return text_of(value, -1); }

dori::Status write_through_temp(const fs::path& target, std::string_view temp_name, const std::string& bytes) {
  // A synced write can wait long on a busy disk: the look writer's work.
  dori::thread::note_blocking("customize_file::write_through_temp", target.native());
  const fs::path folder = target.parent_path();
  if (!folder.empty()) {
    if (auto made = dori_core::files::create_dirs(folder); !made) return made;
  }
  // A file the caps refused (or that is no JSON) read as the empty object:
  // kept aside rather than replaced by what was built from nothing.
  if (auto kept = dori_core::files::set_aside_if_unusable(
          target, [](const std::string& text) { return parse_look_file(text).ok(); }, kLookFileLimit);
      !kept)
    return kept;
  return dori_core::files::write_through_temp(target, folder / temp_name, bytes);
}

}  // namespace dori_launcher::screens::customize_file
