#pragma once
// A new profile made on a background task: its folders, its record and its
// first files are written there, never on the UI thread.

#include <functional>
#include <optional>
#include <string>

#include "dori/core/instance/instance.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::profiles {

// What the new profile starts with.
struct NewProfile {
  std::string name;
  std::string mc_version;
  std::optional<dori_core::instance::Icon> icon;
};

using Made = std::function<void(dori_ui::ui::Ui&, std::optional<dori_core::instance::Instance>)>;

// Makes the profile in the data folder on a background task and returns at
// once. Back on the UI thread a failure is shown under `failure_title` and
// `made` gets nothing; a made profile gets its loader jars, then goes to
// `made`.
void make_new(dori_ui::ui::Ui& ui, NewProfile profile, std::string failure_title, Made made);

}  // namespace dori_launcher::profiles
