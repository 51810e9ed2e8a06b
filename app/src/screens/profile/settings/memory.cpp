// The "Memory & Java" section, the dialog's change tracking and its save
// action.

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "dori/core/memory.hpp"
#include "dori/core/mods/performance_mods.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/find_profile.hpp"
#include "dori/launcher/common/log.hpp"
#include "dori/launcher/screens/profile/settings.hpp"
#include "dori/launcher/screens/profile/settings/parts.hpp"
#include "dori/launcher/widgets/selected.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"

namespace dori_launcher::screens::instance_settings {

using dori_core::instance::Instance;
using dori_ui::ui::Ui;

namespace {

constexpr const char* kReserveTip =
    "Java normally starts with a small heap and collects garbage often (short stutters). With enough free RAM, Dori "
    "reserves 1.5-3 GB for it at the start, so it collects far less often - but that memory stays with the game until "
    "it closes. Only on PCs with 12 GB or more, never next to another running game, and only when 4 GB stays free "
    "after the reserved memory. When on, it would now be: {}.";
constexpr const char* kLowMemoryTip =
    "Only for PCs that run out of memory. The game keeps a tight heap and hands unused memory back, so it collects "
    "garbage about three times as often: the slowest frames get noticeably worse (the 1% low frame rate drops by about "
    "a quarter). Leave it off if the game runs without running out of RAM.";

// Divides by 1024, not 1000, so 1536 MB is shown as 1.5 GB.
std::string gb(double mb) { return dori_core::memory::format_number(mb / 1024, 1) + " GB"; }

std::string filled(std::string_view pattern, std::string_view value) {
  std::string out(pattern);
  // Fills the first pair of braces only, and a pattern without one comes back unchanged. The
  // inserted value is not searched again.
  if (const auto at = out.find("{}"); at != std::string::npos) out.replace(at, 2, value);
  return out;
}

std::string joined(const std::vector<std::string>& lines, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? std::string(separator) : std::string()) + lines[i];
  return out;
}

std::int32_t whole_mb(double value) {
  const double rounded = std::round(value);
  // Clamps while the value is still a double, because converting one outside the 32-bit range to
  // an integer is undefined. Rounding comes first, so 2047.5 becomes 2048.
  return static_cast<std::int32_t>(std::clamp(rounded, double(std::numeric_limits<std::int32_t>::min()),
                                              double(std::numeric_limits<std::int32_t>::max())));
}

NodeId check(Ui& ui, bool on) {
  const NodeId box = ui.check_box("");
  ui.set_selected(box, on);
  return box;
}

}  // namespace

bool is_automatic(const Instance& p) {
  if (!p.ram_max_mb) return true;
  // A stored maximum of exactly 4096 also counts as automatic when the minimum is missing or 4096
  // too. A minimum of 2048 with the same maximum is a manual choice. stored_memory() has to work
  // around this pair.
  return *p.ram_max_mb == 4096 && (!p.ram_min_mb || *p.ram_min_mb == 4096);
}

// Rounds to whole megabytes as stored_memory() does, so the label shows the value that a save
// would write.
std::string slider_text(double mb) { return gb(std::round(mb)); }

StoredMemory stored_memory(bool automatic, double minimum, double maximum) {
  if (automatic) return {};
  const std::int32_t a = whole_mb(minimum);
  const std::int32_t b = whole_mb(maximum);
  // The sliders move independently, so the minimum may lie above the maximum. The maximum is then
  // raised: 6000 and 5000 are stored as 6000 and 6000.
  const std::int32_t top = std::max(a, b);
  // A manual 4096 / 4096 would be read back as automatic by is_automatic(). Storing it as 4095 /
  // 4096 keeps it manual at the cost of one megabyte.
  return {a == 4096 && top == 4096 ? 4095 : a, top};
}

std::pair<NodeId, NodeId> memory_slider(Ui& ui, const std::shared_ptr<bool>& changed, double maximum, double value,
                                        double minimum) {
  const NodeId slider = ui.slider(minimum, maximum, value);
  ui.set_pref_width(slider, 240);
  const NodeId label = ui.label(dori_ui::node::kLabel, "Label", {"label", "settings-value"}, slider_text(value));
  // A fixed minimum width keeps the slider in place while the text beside it changes length.
  ui.set_min_width(label, 60);
  ui.set_alignment(label, dori_ui::css::Pos::CenterRight);
  // Dragging updates the label and raises the shared flag but writes nothing. The value reaches
  // the disk with the next checkbox click or when the dialog closes.
  ui.on(slider, dori_ui::event::kValueChanged, [slider, label, changed](Ui& u, NodeId) {
    if (!u.live(slider)) return;
    u.set_text(label, slider_text(u.slider_value(slider)));
    *changed = true;
  });
  return {slider, label};
}

NodeId memory_section(Ui& ui, const PagePtr& page, const Records& records) {
  const Instance& profile = page->profile;
  const std::int64_t machine = records.machine_mb;
  const bool automatic = is_automatic(profile);
  const dori_core::memory::MemoryPlan& auto_plan = records.auto_plan;
  // In automatic mode the slider starts at the heap that the automatic plan would use now, so
  // switching to manual begins from a sensible value. A missing minimum starts at the same place
  // as the maximum.
  const double max_start = automatic || !profile.ram_max_mb ? double(auto_plan.heap_mb) : double(*profile.ram_max_mb);
  const double min_start = profile.ram_min_mb ? double(*profile.ram_min_mb) : max_start;

  const NodeId section = ui.vbox({}, 4);
  page->automatic = check(ui, automatic);
  const std::string right_now =
      gb(double(auto_plan.heap_mb)) + ", " + (auto_plan.use_zgc ? "ZGC (low-pause)" : "G1");
  const NodeId automatic_row =
      row(ui, section, "zap", "Automatic memory", filled("Right now: {}", right_now), {page->automatic});
  row_tooltip(ui, automatic_row, joined(auto_plan.reasons, " - "));

  const auto [max_slider, max_label] = memory_slider(ui, page->changed, double(machine), max_start, 1024);
  page->maximum = max_slider;
  page->maximum_row = row(ui, section, "chevron-up", "Maximum", filled("This PC has {}", gb(double(machine))),
                          {max_slider, max_label});
  const auto [min_slider, min_label] = memory_slider(ui, page->changed, double(machine), min_start, 512);
  page->minimum = min_slider;
  page->minimum_row = row(ui, section, "chevron-down", "Minimum", "Reserved at the start", {min_slider, min_label});
  // The rows' first state is set here because on_check() runs only after a click. Both places must
  // follow the same rule.
  ui.set_disable(page->minimum_row, automatic);
  ui.set_disable(page->maximum_row, automatic);

  const auto reserve_value = profile.extra.is_object() ? profile.extra.find("reserveMemory") : profile.extra.end();
  // Reserving is on by default: only an explicit boolean false turns it off, while a missing key
  // or a value of another type leaves it on. The object test comes first because extra may hold
  // something else.
  const bool reserve_off = profile.extra.is_object() && reserve_value != profile.extra.end() &&
                           reserve_value->is_boolean() && !reserve_value->get<bool>();
  page->reserve = check(ui, !reserve_off);
  const dori_core::memory::MemoryPlan& profile_plan = records.profile_plan;
  page->reserve_row = row(ui, section, "sparkles", "Reserve memory up front",
                          "Fewer short stutters on PCs with 12 GB or more", {page->reserve});
  row_tooltip(ui, page->reserve_row,
              filled(kReserveTip, dori_core::memory::reserve_status_text(profile_plan.reserve)));

  const auto low_value = profile.extra.is_object() ? profile.extra.find("lowMemory") : profile.extra.end();
  // The opposite default to the one above: low memory mode needs an explicit boolean true, and
  // anything else counts as off.
  const bool low = profile.extra.is_object() && low_value != profile.extra.end() && low_value->is_boolean() &&
                   low_value->get<bool>();
  page->low_memory = check(ui, low);
  const NodeId low_row = row(ui, section, "layers", "Low memory mode", "About 0.6 GB less RAM, but more short stutters",
                             {page->low_memory});
  row_tooltip(ui, low_row, kLowMemoryTip);
  // Low memory mode greys out the reserve row but leaves its box as it is, so the choice is still
  // saved and returns when the mode is switched off.
  ui.set_disable(page->reserve_row, low);

  page->java_arguments = ui.text_field(profile.extra_jvm_args.value_or(""), false, "text-field", "TextField");
  ui.set_input_prompt(page->java_arguments, "e.g. -XX:+UseG1GC");
  ui.set_pref_width(page->java_arguments, 260);
  ui.on(page->java_arguments, dori_ui::event::kTextChanged,
        [changed = page->changed](Ui&, NodeId) { *changed = true; });
  row(ui, section, "terminal", "Java arguments", "Added to the start command", {page->java_arguments});
  return section;
}

void on_check(Ui& ui, const PagePtr& page) {
  // One handler serves all five boxes, so the rows are worked out again from the current state
  // whichever was clicked. The flag must be raised before save(), which returns at once when it is
  // not set.
  const bool automatic = widgets::is_selected(ui, page->automatic);
  ui.set_disable(page->minimum_row, automatic);
  ui.set_disable(page->maximum_row, automatic);
  ui.set_disable(page->reserve_row, widgets::is_selected(ui, page->low_memory));
  *page->changed = true;
  save(ui, page);
}

namespace {

// What a save writes, taken from the page's controls.
struct Saved {
  // Plain values copied from the controls, so the worker that writes them needs no access to the
  // Ui. The name serves only the log messages.
  std::string id;
  std::string name;
  bool performance = false;
  bool distant_horizons = false;
  bool reserve = false;
  bool low_memory = false;
  StoredMemory memory;
  std::string arguments;
};

// Blocks: the save's worker.
dori::Status write_saved(const std::filesystem::path& data, const Saved& saved) {
  // Starts from the profile as it is on disk now, not from the copy the dialog opened with. Fields
  // that this dialog does not edit thus keep what was written in the meantime. A deleted profile
  // is not created again.
  std::optional<Instance> stored = app::find_profile(data, saved.id);
  if (!stored) {
    log_info("Couldn't save the profile: \"" + saved.name + "\" is no longer on disk");
    return dori::Error("no longer on disk");
  }
  auto mods = dori_core::mods::PerformanceMods::load(data, saved.id);
  // The mods record is written only when one of the two switches differs from the stored one.
  if (mods.enabled != saved.performance || mods.distant_horizons != saved.distant_horizons) {
    mods.enabled = saved.performance;
    mods.distant_horizons = saved.distant_horizons;
    dori_core::mods::PerformanceMods::save(data, saved.id, mods);
  }
  Instance updated =
      dori_core::instance::with_reserve_memory(*stored, saved.reserve ? std::nullopt : std::optional<bool>(false));
  if (saved.low_memory) {
    updated.extra["lowMemory"] = true;
  } else {
    // Off is stored as a missing key, which memory_section() reads the same way as false.
    dori_core::instance::remove_extra(updated.extra, "lowMemory");
  }
  // In automatic mode both values are empty, and is_automatic() recognises that on the next read.
  updated.ram_min_mb = saved.memory.min_mb;
  updated.ram_max_mb = saved.memory.max_mb;
  updated.extra_jvm_args = saved.arguments.empty() ? std::nullopt : std::optional(saved.arguments);
  if (auto written = Instance::save(data, updated); !written) log_info("Couldn't save the profile: " + written.error().text());
  return dori::ok();
}

}  // namespace

void save(Ui& ui, const PagePtr& page) {
  // Reads and clears the flag in one step, so closing right after a checkbox click does not write
  // the same values twice. An edit made later raises it again.
  if (!std::exchange(*page->changed, false)) return;
  Saved saved;
  saved.id = page->profile.id.value_or("");
  saved.name = page->profile.name.value_or("");
  saved.performance = widgets::is_selected(ui, page->performance);
  saved.distant_horizons = widgets::is_selected(ui, page->distant_horizons);
  saved.reserve = widgets::is_selected(ui, page->reserve);
  saved.low_memory = widgets::is_selected(ui, page->low_memory);
  saved.memory = stored_memory(widgets::is_selected(ui, page->automatic), ui.slider_value(page->minimum),
                               ui.slider_value(page->maximum));
  // Surrounding spaces are dropped, so a field holding only spaces becomes empty and is stored as
  // no arguments at all.
  saved.arguments = std::string(dori::unicode_space::trim(ui.text(page->java_arguments)));
  save_in_order(
      ui, [data = app::app()->env().data_dir, saved = std::move(saved)] { return write_saved(data, saved); },
      // Play and the launch bar read the Play data: they follow the save.
      [](Ui& u, const dori::Status& written) {
        // The status is an error when the profile was no longer on disk, and the refresh is then
        // skipped.
        if (written) app::app()->refresh_play_data(u);
      });
}

}  // namespace dori_launcher::screens::instance_settings
