#pragma once
// "Duplicate profile": a new profile made from another one under a name the
// player confirms.

#include <string>

#include "dori/core/instance/instance.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::profiles {

// "{name} (Copy)", what the name field proposes.
std::string copy_name(const dori_core::instance::Instance& source);

// Shows the name dialog; "OK" copies the profile (read again from its
// folder) on a background task, then shows Home ("Duplicate Profile" says a
// failure). Returns at once.
void duplicate(dori_ui::ui::Ui& ui, const dori_core::instance::Instance& source);
// The copy itself under that name, and what follows it.
void duplicate_as(dori_ui::ui::Ui& ui, const dori_core::instance::Instance& source, const std::string& name);

}  // namespace dori_launcher::profiles
