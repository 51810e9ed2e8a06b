#pragma once
// The parts of the profile settings dialog: rows and tiles, the memory
// section with its save action, the graphics API and sandbox switches, and
// the sizing and closing of the card.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dori/core/instance/instance.hpp"
#include "dori/core/memory.hpp"
#include "dori/core/settings/settings.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/result.hpp"

namespace dori_launcher::screens::instance_settings {

using dori_ui::node::NodeId;
using Action = std::function<void(dori_ui::ui::Ui&)>;

// ---- The profile's records ------------------------------------------------

// What the dialog shows of the profile's files, read on a worker before it
// is built, so that building reads none.
struct Records {
  dori_core::instance::Instance profile;  // as stored; the given one when it is gone
  bool sandbox = false;                   // the stored record's sandbox switch
  bool performance = false;
  bool distant_horizons = false;
  std::string loader;  // the pinned Fabric Loader; empty for an unsupported version
  std::int64_t machine_mb = 0;
  dori_core::memory::MemoryPlan auto_plan;     // with the memory fields left out
  dori_core::memory::MemoryPlan profile_plan;  // the profile's own, with its reserve status
  bool vulkan_patch = false;                   // Vulkan through the client mod's patch
  bool opengl = false;                         // the renderer chosen now
};
// Blocks: worker threads.
Records read_records(const dori_core::Env& env, const dori_core::instance::Instance& given,
                     const dori_core::settings::Settings& settings);

// The dialog's writes, one after another in the order asked, off the UI
// thread; `done` runs on the UI thread with the result.
void save_in_order(dori_ui::ui::Ui& ui, std::function<dori::Status()> work,
                   std::function<void(dori_ui::ui::Ui&, dori::Status)> done);

// ---- Rows and tiles ------------------------------------------------------

// One settings row appended to the section: icon box, title over hint, the
// controls. Gives the row.
NodeId row(dori_ui::ui::Ui& ui, NodeId section, std::string_view icon, std::string_view title, std::string_view hint,
           const std::vector<NodeId>& controls);
// A tooltip of the text, at most 360 wide.
void row_tooltip(dori_ui::ui::Ui& ui, NodeId node, std::string_view text);
// An action tile: the icon above its text, sharing its row's width.
NodeId tile(dori_ui::ui::Ui& ui, std::string_view icon, std::string_view text);

// The card's preferred and largest size in a space of width x height:
// (min(W - 60, 940), min(H - 60, 650)); nothing unless both are above 0.
std::optional<std::pair<double, double>> card_size(double width, double height);
void fit_card(dori_ui::ui::Ui& ui, NodeId card, NodeId reference);

// Creates and opens the profile's folder (its logs folder with `logs`); a
// profile id that is not one plain name, or a folder that cannot be made,
// shows "Couldn't open folder".
void open_folder(dori_ui::ui::Ui& ui, std::string_view profile_id, bool logs);
// The version change card over the host, filled by the version change's
// screens; its backdrop closes it only while it is not checking or moving.
void open_version_change(dori_ui::ui::Ui& ui, const dori_core::instance::Instance& profile, app::UiAction on_changed,
                         NodeId host);
// The card's largest height over an anchor of that height: min(h - 60, 640).
double version_card_max_height(double anchor_height);

// ---- Memory & Java, change tracking and saving ---------------------------

// Whether the launcher plans the profile's memory: no maximum, or the old
// default pair 4096 / 4096 (a minimum absent counts as 4096).
bool is_automatic(const dori_core::instance::Instance& profile);
// A slider's value as the label shows it: rounded to whole MB, in GB with
// one decimal ("3.0 GB").
std::string slider_text(double mb);
// What the memory fields become: none when automatic; else the maximum is
// the larger value and a minimum of 4096 under a maximum of 4096 is stored
// as 4095, so that the pair does not read as automatic.
struct StoredMemory {
  std::optional<std::int32_t> min_mb;
  std::optional<std::int32_t> max_mb;
};
StoredMemory stored_memory(bool automatic, double minimum, double maximum);

// What the save action reads, and the changed flag it clears.
struct Page {
  dori_core::instance::Instance profile;
  std::shared_ptr<bool> changed = std::make_shared<bool>(false);
  NodeId performance;
  NodeId distant_horizons;
  NodeId java_arguments;
  NodeId reserve;
  NodeId low_memory;
  NodeId automatic;
  NodeId minimum;
  NodeId maximum;
  NodeId minimum_row;
  NodeId maximum_row;
  NodeId reserve_row;
};
using PagePtr = std::shared_ptr<Page>;

// The value label of a slider, and the slider: continuous values, the label
// following every change, which also sets the changed flag.
std::pair<NodeId, NodeId> memory_slider(dori_ui::ui::Ui& ui, const std::shared_ptr<bool>& changed, double maximum,
                                        double value, double minimum);
// Builds the "Memory & Java" section for the page's profile.
NodeId memory_section(dori_ui::ui::Ui& ui, const PagePtr& page, const Records& records);
// After a check box changed: the rows follow, then everything pending is
// saved.
void on_check(dori_ui::ui::Ui& ui, const PagePtr& page);
// Writes what changed since the last save to the stored profile (read again
// by id, so changes made elsewhere stay) and its performance-mods state, in
// order on a worker. A profile gone from disk is not made again: one INFO
// line.
void save(dori_ui::ui::Ui& ui, const PagePtr& page);

// ---- Game: the graphics API switch and the sandbox switch ----------------

NodeId graphics_row(dori_ui::ui::Ui& ui, NodeId section, const Records& records);
NodeId sandbox_row(dori_ui::ui::Ui& ui, NodeId section, const Records& records);
// The overshooting ease-out the knob slides with (strength 0.9).
double knob_ease(double t);

// ---- Closing -------------------------------------------------------------

// Every way of closing: once only, the save action first, then the exit.
struct Closer {
  std::shared_ptr<bool> closing = std::make_shared<bool>(false);
  PagePtr page;
  std::optional<NodeId> card;
  NodeId backdrop;
};
using CloserPtr = std::shared_ptr<Closer>;
void close(dori_ui::ui::Ui& ui, const CloserPtr& closer);

}  // namespace dori_launcher::screens::instance_settings
