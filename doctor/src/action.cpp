/*
 * Gives actions and fixes the texts they are compared by. action_key names what is done and to
 * what, fix_key joins the keys of a whole fix, and action_target names only the thing touched, so
 * that two different actions on one target can be recognised. File actions pass their path through
 * stripped_file_name, which makes a mod's plain and ".disabled" names count as one. Nothing here
 * reads the disk; the results depend on the action's fields alone.
 */
#include "dori/doctor/action.hpp"

#include <algorithm>
#include <vector>

#include "dori/core/files/files.hpp"
#include "dori/utf8.hpp"
#include "overloaded.hpp"

namespace dori_doctor {
namespace {

std::string file_name(const std::filesystem::path& path) {
  return dori::utf8::lossy(dori_core::files::file_name_string(path));
}

// An absent value still yields a key, such as "loader:null", which equals the key of a value whose
// text is "null".
std::string or_null(const std::optional<std::string>& text) { return text ? *text : "null"; }

}  // namespace

std::string stripped_file_name(const std::filesystem::path& path) {
  std::string name = file_name(path);
  constexpr std::string_view kDisabled = ".disabled";
  // Removes the marker wherever it stands, not just at the end, and searches from the start again
  // after each cut, so pieces that join into a new marker go too: "a.dis.disabledabled" becomes
  // "a.disabled" and then "a".
  for (std::size_t at; (at = name.find(kDisabled)) != std::string::npos;) name.erase(at, kDisabled.size());
  return name;
}

std::string action_key(const Action& action) {
  using namespace action;
  // std::visit needs a branch for every alternative, so a new action type does not compile until
  // it is given a key here and a target in action_target. Remove keeps ".disabled" in its key,
  // unlike Disable and Enable: removing "a.jar" and "a.jar.disabled" are two keys with one target.
  return std::visit(Overloaded{
                        [](const Disable& a) { return "disable:" + stripped_file_name(a.file); },
                        [](const Enable& a) { return "enable:" + stripped_file_name(a.file); },
                        [](const Remove& a) { return "remove:" + file_name(a.file); },
                        [](const Install& a) { return "install:" + a.project; },
                        [](const Update& a) {
                          std::string key = "update:" + or_null(a.id);
                          // Only an exact "id:" version becomes part of the key. Updates of
                          // "sodium" to "1.2" or to a range share "update:sodium", while "id:abc"
                          // gives "update:sodium:id:abc".
                          if (a.version && a.version->size() >= 3 && a.version->starts_with("id:"))
                            key += ":" + *a.version;
                          return key;
                        },
                        [](const Graphics& a) { return "graphics:" + a.renderer; },
                        [](const Memory& a) { return "memory:" + std::to_string(a.mb); },
                        [](const RenderDistance& a) { return "render-distance:" + std::to_string(a.chunks); },
                        [](const Option& a) { return "option:" + a.key + "=" + a.value; },
                        [](const Loader& a) { return "loader:" + or_null(a.version); },
                        [](const ClearFabricCache&) { return std::string("fabric-cache:clear"); },
                        [](const ClearEssentialCache&) { return std::string("essential-cache:clear"); },
                        [](const ClearCds&) { return std::string("cds:clear"); },
                        [](const UseG1&) { return std::string("gc:g1"); },
                        [](const ShadersOff&) { return std::string("shaders:off"); },
                    },
                    action);
}

std::string fix_key(std::span<const Action> actions) {
  std::vector<std::string> keys;
  keys.reserve(actions.size());
  for (const Action& a : actions) keys.push_back(action_key(a));
  // Sorting makes the key independent of the order of the actions: memory 4096 and disabling a.jar
  // give "disable:a.jar+memory:4096" either way round. Repeated actions stay repeated, and no
  // actions give an empty key.
  std::sort(keys.begin(), keys.end());
  std::string out;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (i > 0) out += '+';
    out += keys[i];
  }
  return out;
}

std::string action_target(const Action& action) {
  using namespace action;
  // Option leaves out its value, so two values for one option meet on the same target. Install
  // goes by `id` here but by `project` in its key.
  return std::visit(Overloaded{
                        [](const Disable& a) { return "file:" + stripped_file_name(a.file); },
                        [](const Enable& a) { return "file:" + stripped_file_name(a.file); },
                        [](const Remove& a) { return "file:" + stripped_file_name(a.file); },
                        [](const Update& a) { return "file:" + stripped_file_name(a.file); },
                        [](const Install& a) { return "install:" + a.id; },
                        [](const Graphics&) { return std::string("graphics"); },
                        [](const Memory&) { return std::string("memory"); },
                        [](const RenderDistance&) { return std::string("render-distance"); },
                        [](const Option& a) { return "option:" + a.key; },
                        [](const Loader&) { return std::string("loader"); },
                        [](const ClearFabricCache&) { return std::string("fabric-cache"); },
                        [](const ClearEssentialCache&) { return std::string("essential-cache"); },
                        [](const ClearCds&) { return std::string("cds"); },
                        [](const UseG1&) { return std::string("gc"); },
                        [](const ShadersOff&) { return std::string("shaders"); },
                    },
                    action);
}

}  // namespace dori_doctor
