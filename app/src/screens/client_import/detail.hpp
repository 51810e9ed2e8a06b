#pragma once
// What the detail, the mod list and the import run share.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/data/client_import/source.hpp"
#include "dori/core/instance/instance.hpp"
#include "dori/core/world/import_source.hpp"
#include "dori/launcher/screens/client_import/page.hpp"

namespace dori_launcher::screens::client_import {

// The check mark of a chosen or finished step (an SVG path).
inline constexpr std::string_view kCheck = "M9 16.17L4.83 12l-1.42 1.41L9 19 21 7l-1.41-1.41z";

// The kinds a source offers, with the count shown under those that have one.
struct Offer {
  ChoiceKind kind;
  std::optional<std::size_t> count;
};
// File checks and counts: blocking, for a background task.
std::vector<Offer> offered_kinds(const Source& source, const std::filesystem::path& data_dir);

// The on switches of the page's choices; kinds not offered are off.
dori_core::data::client_import::ImportChoices import_choices(const std::vector<std::pair<ChoiceKind, bool>>& choices);

// Where "Bring it over" puts the source.
struct Target {
  bool new_profile = true;
  std::string name;        // as typed
  std::string default_name;
  std::optional<std::string> version{};
  std::optional<dori_core::instance::Instance> existing{};
};

// The profile's name: the typed one trimmed, else the default.
std::string target_name(const Target& target);

// "Bring it over": gets the profile, or makes it on a background task while
// card 3 is held, turns card 3 into the progress view and runs the import on
// a background task; its completion shows the result card.
void bring_it_over(const app::AppPtr& app, dori_ui::ui::Ui& ui, const StatePtr& state, const Target& target);

// Lists the source's mods into `list` as chips, then looks them up in the
// catalogue; results of an older detail are dropped.
void mod_list(const app::AppPtr& app, dori_ui::ui::Ui& ui, const StatePtr& state, const Source& source, NodeId list);

// The progress throttle: a fraction passes when it is 1 or more, or at least
// 0.005 above the last one that passed.
class Throttle {
 public:
  bool pass(double fraction);

 private:
  std::mutex mutex_;
  double last_ = -1;
};

}  // namespace dori_launcher::screens::client_import
