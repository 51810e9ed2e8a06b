/*
 * Copies a profile under a name the user confirms. duplicate opens the name dialog with a
 * suggestion, and its callback passes the chosen name to duplicate_as, which copies on a worker
 * and then returns to the home page.
 */
#include "dori/launcher/profiles/duplicate.hpp"

#include <optional>
#include <utility>

#include "dori/core/instance/duplicate.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/find_profile.hpp"
#include "dori/launcher/profiles/name_dialog.hpp"
#include "dori/launcher/widgets/background.hpp"

namespace dori_launcher::profiles {

using dori_core::instance::Instance;
using dori_ui::ui::Ui;

// "Survival" suggests "Survival (Copy)". It is just the field's first text, which the user can
// change.
std::string copy_name(const Instance& source) { return source.name.value_or("") + " (Copy)"; }

void duplicate_as(Ui& ui, const Instance& source, const std::string& name) {
  widgets::background(
      ui,
      [data = app::app()->env().data_dir, source, name]() -> std::optional<std::string> {
        // Tested first because the lookup below dereferences the id.
        if (!source.id) return dori_core::instance::no_usable_id().text();
        // The record as it is now, not as the caller saw it.
        const Instance fresh = app::find_profile(data, *source.id).value_or(source);
        auto copy = dori_core::instance::duplicate(data, fresh, name);
        if (!copy) return copy.error().text();
        return std::nullopt;
      },
      [](Ui& u, std::optional<std::string> failure) {
        const app::AppPtr a = app::app();
        if (failure) a->show_message(u, "Duplicate Profile", *failure);
        // Runs after a failure as well, so the profile data is refreshed whatever the copy ended
        // with.
        a->refresh_play_data(u);
        a->navigate(u, "home");
      });
}

void duplicate(Ui& ui, const Instance& source) {
  show_name_dialog(ui, "Duplicate Profile", "Duplicate \"" + source.name.value_or("") + "\"", "New profile name:",
                   copy_name(source), [source](Ui& u, std::string name) { duplicate_as(u, source, name); });
}

}  // namespace dori_launcher::profiles
