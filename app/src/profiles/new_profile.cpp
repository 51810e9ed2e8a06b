/*
 * Creates a profile on a worker, then starts its jar install and passes the outcome to the
 * caller's callback.
 */
#include "dori/launcher/profiles/new_profile.hpp"

#include <utility>

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/profiles/loader_jars.hpp"
#include "dori/launcher/widgets/background.hpp"

namespace dori_launcher::profiles {

using dori_core::instance::Instance;
using dori_ui::ui::Ui;

// Made runs once on either path, with nothing after a failure. It is called without a test, so it
// must hold a function.
void make_new(Ui& ui, NewProfile profile, std::string failure_title, Made made) {
  widgets::background(
      ui,
      [data = app::app()->env().data_dir, profile = std::move(profile)] {
        return Instance::create(data, profile.name, profile.mc_version, profile.icon);
      },
      [failure_title = std::move(failure_title), made = std::move(made)](Ui& u, dori::Result<Instance> created) {
        const app::AppPtr owner = app::app();
        if (!created) {
          owner->show_message(u, failure_title, created.error().text());
          made(u, std::nullopt);
          return;
        }
        // Comes before the next line, which moves the profile away.
        install_mod_loader_jars(owner, u, *created);
        made(u, std::move(*created));
      });
}

}  // namespace dori_launcher::profiles
