// The Home page's name slot, until the page brings its own.

#include <optional>
#include <string>
#include <string_view>

#include "dori/launcher/screens/home/player_stage.hpp"

namespace dori_launcher::screens::home {
namespace {

std::optional<std::string>& name_slot() {
  thread_local std::optional<std::string> slot;
  return slot;
}

}  // namespace

void remember_name(std::optional<std::string> name) { name_slot() = std::move(name); }

bool name_changed(std::string_view name) { return !name_slot() || *name_slot() != name; }

}  // namespace dori_launcher::screens::home
