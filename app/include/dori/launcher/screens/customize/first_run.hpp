#pragma once
// The first run's look step: the two in-game menu looks settled to their
// defaults (so the start-up prompt of later runs stays away), then the
// onboarding card over the main window with its brand column, step list and
// page area; and its close, after which the Getting-started card shows once.

#include <cstddef>
#include <vector>

#include "dori/core/data/client_import/source.hpp"
#include "dori/launcher/screens/onboarding/onboarding.hpp"

namespace dori_launcher::screens::customize {

// Writes the look defaults when they were never chosen, then lays the card
// over the main window at step `start` (the last one when past the end):
// "Sign in", then "Bring your stuff" when other launchers' setups were
// found. It fades and scales in, except in the scripted mode.
onboarding::StatePtr first_run_look_step(dori_ui::ui::Ui& ui,
                                         std::vector<dori_core::data::client_import::Source> offer,
                                         std::size_t start);
// Fades the card out over 200 ms (once, however often asked), then shows
// the Getting-started card; opens the import page at once when the player
// asked to bring their stuff.
void close_onboarding(dori_ui::ui::Ui& ui, const onboarding::StatePtr& state);

}  // namespace dori_launcher::screens::customize
