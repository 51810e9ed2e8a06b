#pragma once
// The dialog "Upload your own cloak" for a picked picture: what the file is,
// the cloak in 3-D with its outside beside it, where the picture sits, the
// quality, the name and the cloth physics; "Add to my cloaks" hands the
// texture job to the cloak upload task. The file is read and decoded on a
// background task before the dialog opens; every preview renders on one.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dori/core/data/cape_library/bundle.hpp"
#include "dori/launcher/screens/locker/cape_import/read.hpp"
#include "dori/result.hpp"
#include "dori/ui/dialog/dialog.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::locker::cape_import {

using dori_ui::node::NodeId;

inline constexpr const char* kTitle = "Upload your own cloak";
inline constexpr const char* kAdd = "Add to my cloaks";
// A burst of control changes renders the preview once, this long after the last.
inline constexpr double kQuietMs = 120;
// The preview's size, and the largest scale it paints at.
inline constexpr double kPreviewWidth = 230;
inline constexpr double kPreviewHeight = 250;
inline constexpr std::uint64_t kPreviewMaxScale = 8;

// What the info lines say about the source in one mode.
struct InfoTexts {
  std::string badge;
  std::string badge_style;
  std::string title;
  std::string message;
  std::string link;
  bool placement = false;  // the placement controls are shown
};
// " Animated: {n} frames - ..." for an animated source, else empty.
std::string animated_note(const ImportSource& source);
InfoTexts info_texts(const ImportSource& source, bool convert);

// The dialog's live state, shared by its handlers; UI thread only.
struct ImportState {
  std::shared_ptr<const ImportSource> source;
  cape_art::PaintSettings settings;
  bool auto_background = true;
  std::uint32_t picked_colour = 0xFFFFFFFFu;  // the colour field's, opaque ARGB
  bool convert = false;
  bool built = false;
  bool added = false;
  std::uint64_t generation = 0;
  std::uint64_t renders = 0;  // preview renders started
  NodeId page;
  NodeId badge, title, message, link, preview_pane, outside_view, placement_box, name_field;
  std::optional<NodeId> colour_field;
  std::vector<NodeId> physics;  // stiffness, gravity, damping, wind, segments
  std::optional<std::size_t> quiet;  // the one quiet timer's slot
};

// A GridPane (gaps 10 and 8) of one row per label and control.
NodeId form_grid(dori_ui::ui::Ui& ui, const std::vector<std::pair<std::string, NodeId>>& rows);

// The dialog for a read source, built; `show` puts it over the main window.
struct ImportDialog {
  std::shared_ptr<ImportState> state;
  dori_ui::dialog::DialogHandle handle;
  NodeId scroll;
};
ImportDialog build_dialog(dori_ui::ui::Ui& ui, std::shared_ptr<const ImportSource> source, NodeId page);

// Refills badge, title, message and link, shows the placement controls
// only while converting, then renders the preview. Nothing before the
// dialog is built.
void update_info(const std::shared_ptr<ImportState>& state, dori_ui::ui::Ui& ui);
void render_preview(const std::shared_ptr<ImportState>& state, dori_ui::ui::Ui& ui);
// A control changed: one more generation, and the quiet timer started again.
void changed(const std::shared_ptr<ImportState>& state, dori_ui::ui::Ui& ui);
// The background the settings get: 0 while "Auto", else the picked colour.
std::uint32_t background_of(const ImportState& state);
// The cloth physics sliders as a preset (a slider that is gone reads 0).
dori_core::data::cape_library::CapePhysicsPresetData physics_of(const dori_ui::ui::Ui& ui, const ImportState& state);
// The name field's text trimmed, "Cloak" when blank.
std::string cloak_name(std::string_view typed);
// The dialog's close: the first "Add to my cloaks" starts the upload task.
void add_to_cloaks(const std::shared_ptr<ImportState>& state, dori_ui::ui::Ui& ui,
                   const dori_ui::dialog::DialogResult& result);
// The upload task's end: a toast and My Uploads, or "Upload failed".
void on_cloak_added(dori_ui::ui::Ui& ui, NodeId page, const std::string& name, const dori::Status& added);

}  // namespace dori_launcher::screens::locker::cape_import
