#pragma once
// The launcher tour: its steps over the shell.

#include <cstddef>

#include "dori/launcher/app/app.hpp"

namespace dori_launcher::screens::launcher_tour {

struct Tour {
  // Starts the tour at the step.
  static void show(const app::AppPtr& app, dori_ui::ui::Ui& ui, std::size_t step);
};

}  // namespace dori_launcher::screens::launcher_tour
