#pragma once
// The doctor panel: the doctor's verdict on one profile (a ring with a tick
// or a problem count, a headline, a subline, the fix buttons and one card
// per issue), its re-check and its fix runs. Three places show it: the
// profile page (mode 0), the crash report dialog (mode 1) and the doctor
// dialog before a Play (mode 2). UI thread only; the re-check action and the
// fixes run on "dori-background" threads.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dori/core/instance/instance.hpp"
#include "dori/doctor/diagnosis.hpp"
#include "dori/doctor/doctor.hpp"
#include "dori/launcher/launch/launch.hpp"
#include "dori/launcher/screens/crash/files.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::doctor_panel {

using dori_ui::node::NodeId;
namespace diagnosis = dori_doctor::diagnosis;

inline constexpr std::uint8_t kProfilePage = 0;
inline constexpr std::uint8_t kCrashReport = 1;
inline constexpr std::uint8_t kBeforePlay = 2;

// What the panel tells its holder; each does nothing unless set.
struct Callbacks {
  // A fix run applied at least one fix (the flag: it was "Fix all").
  std::function<void(dori_ui::ui::Ui&, bool fix_all)> after_fix;
  // "Send bug report" with the diagnosis its card was built from.
  std::function<void(dori_ui::ui::Ui&, const std::optional<diagnosis::Diagnosis>&)> report;
  // Every diagnosis shown, before any node changes.
  std::function<void(dori_ui::ui::Ui&, const diagnosis::Diagnosis&)> on_diagnosis;
};

// One issue and the fix chosen for it.
using Plan = dori_doctor::doctor::Job;

struct DoctorPanel;
using DoctorPanelPtr = std::shared_ptr<DoctorPanel>;

// A card's chosen option, as its position among the issue's fix options.
using ChoiceCell = std::shared_ptr<std::size_t>;

struct DoctorPanel {
  dori_core::instance::Instance profile;
  crash_report::RecheckAction recheck;
  Callbacks callbacks;
  NodeId root;  // "doctor"
  NodeId cards;
  NodeId ring;
  NodeId headline;
  NodeId subline;
  NodeId fix_all;
  NodeId actions;
  std::optional<diagnosis::Diagnosis> current;
  // The shown cards' problems with the option chosen on each.
  std::vector<std::pair<diagnosis::Issue, ChoiceCell>> chosen;
  std::optional<std::size_t> spin;
  std::uint8_t mode = kProfilePage;
  bool busy = false;  // a fix run is under way

  // Checks the profile again on a worker (nothing while a fix run is under
  // way); the last result to arrive is shown.
  static void refresh(const DoctorPanelPtr& panel, dori_ui::ui::Ui& ui);
  // Applies the plans on a worker (one run per panel at a time, none
  // without a diagnosis), shows its progress on the working nodes, then
  // shows the new diagnosis (except in mode 1) and calls after-fix.
  static void run(const DoctorPanelPtr& panel, dori_ui::ui::Ui& ui, std::vector<Plan> plans,
                  std::vector<NodeId> working, bool fix_all);
};

// Builds the panel; shows `diagnosis` at once, or checks the profile first.
DoctorPanelPtr headline(dori_ui::ui::Ui& ui, const dori_core::instance::Instance& profile, std::uint8_t mode,
                        std::optional<diagnosis::Diagnosis> diagnosis, crash_report::RecheckAction recheck,
                        Callbacks callbacks);
// Shows the diagnosis: ring, texts, fix-all button and cards.
void ring_view(const DoctorPanelPtr& panel, dori_ui::ui::Ui& ui, diagnosis::Diagnosis diagnosis);

// The action of "Fix all": runs the option chosen on each fixable card.
void fix_all(const DoctorPanelPtr& panel, dori_ui::ui::Ui& ui);

// The action of one option toggle: selects the toggle (its group's other
// options are deselected) and records its position in the card's cell.
struct ChooseOption {
  ChoiceCell choice;
  NodeId toggle;
  std::size_t position = 0;

  void operator()(dori_ui::ui::Ui& ui) const;
};

// Makes `option` the toggle's action handler, replacing the one before.
void set_choose_option(dori_ui::ui::Ui& ui, ChooseOption option);

// The profile page's poll: every 1200 ms the profile's fingerprint is taken
// on a worker (one at a time); a change checks the panel again. Gives the
// timeline, which runs while the page's node lives.
std::size_t start_poll(dori_ui::ui::Ui& ui, const DoctorPanelPtr& panel);

// The doctor's dialog before a Play whose diagnosis holds a blocking issue
// ("Dori Doctor").
void before_play(dori_ui::ui::Ui& ui, launch::PlayContext context);
// The same for a profile and its diagnosis; without a start (the scripted
// dialog) the answer only records what was played anyway.
void before_play(dori_ui::ui::Ui& ui, dori_core::instance::Instance profile,
                 std::optional<diagnosis::Diagnosis> diagnosis, std::optional<launch::PlayContext> context);

// The scripted mode's opener of the start dialogs and a few others by name,
// with demo data; an unknown name only writes "gate script: no dialog {}"
// to standard error.
void open_scripted_dialog(dori_ui::ui::Ui& ui, const std::string& name);

}  // namespace dori_launcher::screens::doctor_panel
