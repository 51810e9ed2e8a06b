// A game version's metadata (and a loader profile, which has its shape) as
// launch preparation reads it: libraries with their rules and natives, the
// argument arrays with rules and features, the old argument line, and the
// Java version.

#include "dori/core/json.hpp"
#include "dori/core/launch/arguments.hpp"
#include "dori/core/launch/java_choice.hpp"
#include "dori/core/launch/libraries.hpp"
#include "dori/core/unicode_space.hpp"
#include "fuzz_support.hpp"
#include "launch/game_files.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace launch = dori_core::launch;
  using dori_core::Json;
  using launch::detail::member;
  using launch::detail::text_member;

  const auto version = dori_core::parse_json(dori_fuzz::text_of(data, size));
  if (!version) return 0;

  // The document stands for both the loader profile and the version.
  if (const Json* libraries = member(*version, "libraries")) {
    auto resolved = launch::resolve_libraries(dori_fuzz::scratch_dir(), *libraries, *libraries);
    launch::apply_lwjgl_override(resolved, dori_fuzz::scratch_dir());
  }

  const launch::Substitutions substitutions = {
      {"auth_player_name", "Player"}, {"version_name", "1.21"},     {"game_directory", "/games/p"},
      {"assets_root", "/assets"},     {"assets_index_name", "17"}, {"classpath", "a.jar:b.jar"},
      {"natives_directory", "/n"},    {"quickPlayMultiplayer", "example.org"}};
  const launch::Features features = {"is_quick_play_multiplayer", "has_custom_resolution"};
  const Json* arguments = member(*version, "arguments");
  if (const Json* jvm = member(arguments, "jvm")) (void)launch::expand_arguments(*jvm, substitutions, features);
  if (const Json* game = member(arguments, "game")) (void)launch::expand_arguments(*game, substitutions, {});
  if (const std::string* old_arguments = text_member(&*version, "minecraftArguments")) {
    for (std::string_view arg : dori_core::unicode_space::split(*old_arguments))
      (void)launch::substitute_placeholders(arg, substitutions);
  }
  (void)launch::java_major_of(*version);
  return 0;
}
