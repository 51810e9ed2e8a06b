/*
 * Keeps the two look choices, the menu theme and the screens look, in JSON files below the data
 * folder. Questions read the file afresh, while changes are queued on the look writer, which
 * reads, edits and saves the object as one job. Because of that, a question asked right after a
 * change can still get the old answer until the job has run; callers that need to know pass a
 * `written` callback. In both files "chosen" records that the player's choice is settled.
 */
#include "dori/launcher/screens/customize/look_files.hpp"

#include <optional>
#include <string>
#include <utility>

#include "dori/ascii.hpp"
#include "dori/core/files/text.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/common/log.hpp"
#include "dori/launcher/screens/customize/file/look_files.hpp"
#include "dori/launcher/screens/store/item_pages/look_writer.hpp"

namespace dori_launcher::screens::customize {

namespace fs = std::filesystem;
namespace look_writer = store::item_pages::look_writer;
using dori_core::Json;
using dori_ui::ui::Ui;

namespace {

// Relative paths: they are joined to the data root only when a file is read or written.
const fs::path kMenuTheme = fs::path("config") / "menu-theme.json";
const fs::path kScreensLook = fs::path("config") / "dori-screens.json";

// Strict about the type: a missing key, a number or the string "true" all count as false.
bool stored_true(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_boolean() && it->get<bool>();
}

// Case and surrounding blanks don't matter, so " Classic " is classic. A missing, non-string or
// unknown theme is taken as glass.
bool classic_in(const Json& menu_theme) {
  const auto it = menu_theme.find("theme");
  return it != menu_theme.end() && it->is_string() &&
         dori::ascii::equal_ignoring_case(dori_core::files::trim_java(it->get_ref<const std::string&>()), "classic");
}

// Reads a look file below the data folder on the look writer, changes it
// and writes it back through "{name}.tmp" when `change` says there is
// anything to write: a change asked for later sees this one's result. A
// failed write is logged as "{failure}: {reason}" (dropped for no
// `failure`); `written` is told on the UI thread whether the file holds the
// change.
void change_file(Ui& ui, const fs::path& relative, bool pretty, std::function<bool(Json&)> change,
                 std::string failure, Written written) {
  // The data root is looked up here, on the calling thread, and travels with the job by value.
  look_writer::write(
      ui,
      [root = app::data_root(), relative, pretty, change = std::move(change), failure = std::move(failure)] {
        Json object = customize_file::read_object(root, relative);
        // Nothing to change counts as success: `written` hears true although no file was touched.
        if (!change(object)) return true;
        const std::string text = pretty ? customize_file::pretty_text(object) : customize_file::compact_text(object);
        const dori::Status saved = customize_file::write_through_temp(
            root / relative, relative.filename().string() + ".tmp", text);
        if (!saved && !failure.empty()) log_info(failure + ": " + saved.error().text());
        return saved.ok();
      },
      [written = std::move(written)](Ui& u, bool stored) {
        if (written) written(u, stored);
      });
}

void store_menu_theme(Ui& ui, std::optional<bool> classic, Written written) {
  change_file(
      ui, kMenuTheme, false,
      [classic](Json& object) {
        // Without a look given, one chosen before stays as it is.
        if (!classic && stored_true(object, "chosen")) return false;
        // With no look given, the stored one is kept but normalised: "CLASSIC" is saved as
        // "classic", and an empty object becomes "glass".
        object["theme"] = classic.value_or(classic_in(object)) ? "classic" : "glass";
        object["chosen"] = true;
        return true;
      },
      "Couldn't save the menu look", std::move(written));
}

}  // namespace

Json load_menu_theme() { return customize_file::read_object(app::data_root(), kMenuTheme); }

bool menu_theme_chosen() { return stored_true(load_menu_theme(), "chosen"); }

bool menu_theme_is_classic() { return classic_in(load_menu_theme()); }

void save_menu_theme(Ui& ui, bool classic, Written written) { store_menu_theme(ui, classic, std::move(written)); }

// Passing no look settles the question with whatever is stored. After a card click in the dialog
// has been saved, this finds "chosen" set and writes nothing.
void mark_menu_theme_chosen(Ui& ui) { store_menu_theme(ui, std::nullopt, {}); }

Json load_screens_look() { return customize_file::read_object(app::data_root(), kScreensLook); }

// Switches every listed screen to the same value and marks the look as chosen. The object is
// edited in place, so its other keys survive.
void set_menu_look(Ui& ui, bool dori_look, Written written) {
  change_file(
      ui, kScreensLook, true,
      [dori_look](Json& object) {
        for (const char* key : {"advancements", "controls", "statistics", "resourcePacks", "title", "pause", "servers",
                                "worlds", "dialogs"}) {
          object[key] = dori_look;
        }
        object["chosen"] = true;
        return true;
      },
      "Couldn't save the menu style", std::move(written));
}

// Sets only the mark and leaves the per-screen values alone. The empty failure text means a failed
// write is not logged.
void mark_screens_look_chosen(Ui& ui) {
  change_file(
      ui, kScreensLook, true,
      [](Json& object) {
        if (stored_true(object, "chosen")) return false;
        object["chosen"] = true;
        return true;
      },
      {}, {});
}

bool screens_look_chosen() { return stored_true(load_screens_look(), "chosen"); }

// "servers" speaks for the whole group, because set_menu_look writes all the keys alike. Empty
// means no usable value is stored, which differs from a stored false.
std::optional<bool> stored_screens_look() {
  const Json object = load_screens_look();
  const auto it = object.find("servers");
  if (it == object.end() || !it->is_boolean()) return std::nullopt;
  return it->get<bool>();
}

// Without a stored value the Dori look is the default.
bool screens_look_is_dori() { return stored_screens_look().value_or(true); }

}  // namespace dori_launcher::screens::customize
