// The scripted mode's dialogs by name, with demo data.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/dialogs.hpp"
#include "dori/launcher/launch/mod_rules.hpp"
#include "dori/launcher/screens/crash/doctor_panel.hpp"
#include "dori/launcher/screens/profile/profile_code.hpp"
#include "dori/launcher/screens/running/system_check.hpp"
#include "dori/launcher/screens/social/report_dialog.hpp"
#include "dori/launcher/screens/tester/report_questions.hpp"
#include "dori/launcher/screens/update/dialog.hpp"
#include "dori/utf8.hpp"

namespace dori_launcher::screens::doctor_panel {
namespace {

namespace sp = dori_core::data::server_profiles;
using dori_system::system_health::Finding;
using dori_ui::ui::Ui;

// A fixed profile for the doctor demo. Its version matches the one named in the demo issue texts,
// so change them together.
dori_core::instance::Instance demo_profile() {
  dori_core::instance::Instance p;
  p.id = "demo";
  p.name = "Demo";
  p.mc_version = "1.21.4";
  return p;
}

// Supplies one finding of each kind: X-Ray is forbidden and found, Sodium is recommended and
// missing. The findings are written by hand, so no mod folder is scanned here.
void demo_rules(Ui& ui) {
  sp::ServerProfile server;
  server.id = "demo-smp";
  server.name = "Demo SMP";
  server.note = "Be kind in chat.";
  server.forbid = {{"file", "xray", "X-Ray"}};
  server.recommend = {{"file", "sodium", "Sodium"}};
  launch::ModRuleFindings findings;
  // Only a path is put together here, for the jar shown as the hit; nothing in this function
  // creates or opens it.
  const auto mods = app::app()->env().data_dir / "instances" / "demo" / "mods";
  findings.hits = {{mods / "xray-1.0.jar", "X-Ray", "X-Ray"}};
  // Copied from the server's own list, so the missing mods and the recommendations agree.
  findings.missing = server.recommend;
  launch::show_mod_rules(ui, server, std::move(findings), std::nullopt);
}

// Hands a ready-made diagnosis to the panel, so no real check runs. The two issues differ on
// purpose in shape: the first carries a fix with an update action, the second is a tip with no
// fixes.
void demo_doctor(Ui& ui) {
  diagnosis::Diagnosis d;
  d.issues = {diagnosis::Issue::make(
                  "outdated:sodium", "Sodium is too old for 1.21.4",
                  "This Sodium was made for an older Minecraft and crashes on this one.",
                  {diagnosis::Fix::make("Update Sodium", "To the version made for 1.21.4",
                                        {dori_doctor::action::Update{"mods/sodium.jar", "Sodium", std::nullopt,
                                                                     std::nullopt, false}})}),
              diagnosis::Issue::make("memory-tip", "The game could use more memory",
                                     "Give it 4 GB or more for big mod lists.", {}, diagnosis::Severity::Tip)};
  d.signature = "0123456789abcdef";
  d.cause = "java.lang.NoSuchMethodError: sodium";
  before_play(ui, demo_profile(), std::move(d), std::nullopt);
}

// Follows the layout of a Java stack trace, with the exception line first and a tab before each
// frame. The "error" dialog gets it as its log text.
const char* kDemoTrace =
    "java.lang.IllegalStateException: Couldn't create the window\n"
    "\tat net.minecraft.client.Window.<init>(Window.java:120)\n"
    "\tat net.minecraft.client.Minecraft.<init>(Minecraft.java:480)\n";

}  // namespace

// Opens one dialog for an exact, case-sensitive name. The branches that need content build it in
// place, so a script needs neither a server nor a crashed game to reach them.
void open_scripted_dialog(Ui& ui, const std::string& name) {
  if (name == "join") {
    // The callback is empty: a join made from the scripted dialog has no follow-up here.
    profile_code::show_join(ui, std::make_shared<const std::function<void(Ui&, const dori_core::instance::Instance&)>>(
                                    [](Ui&, const dori_core::instance::Instance&) {}));
  } else if (name == "error") {
    std::optional<std::filesystem::path> home;
    // getenv() returns null when HOME is unset, and the test stops before the UTF-8 check in that
    // case. An unset or badly encoded HOME leaves the path empty, and the dialog still opens.
    if (const char* h = std::getenv("HOME"); h && dori::utf8::valid(h)) home = std::filesystem::path(h);
    app::show_error_dialog(ui, "Couldn't start the game",
                           "Minecraft stopped right after starting. The log below may say why.", std::string(kDemoTrace),
                           home);
  } else if (name == "rules") {
    demo_rules(ui);
  } else if (name == "doctor") {
    demo_doctor(ui);
  } else if (name == "repair") {
    update_dialog::repair(ui);
  } else if (name == "report") {
    social::report_dialog::show(ui, "00000000000000000000000000000042", "DemoPlayer", "friend chat");
  } else if (name == "reportq") {
    // The thread holds the user's message first and the team's question last, so the demo report
    // ends on a question still waiting for its answer.
    report_questions::show(app::app(), ui,
                           dori_core::Json{{"id", "r1"},
                                           {"title", "The game froze on the title screen"},
                                           {"unread", true},
                                           {"thread",
                                            {{{"from", "user"}, {"text", "The title screen froze after the logo."}},
                                             {{"from", "team"},
                                              {"name", "Mira"},
                                              {"text", "Which graphics card do you have?"}}}}});
  } else if (name == "syscheck-all") {
    // The rows carry 0, 1 and 2 in their last field, one of each; the launch variant below uses
    // only rows with 2.
    system_check::show_all(ui, {{"CPU", "8 cores", 0}, {"Java", "The bundled Java 21", 1},
                                {"Disk space", "300 MB left on the game's disk", 2}});
  } else if (name == "syscheck-launch") {
    system_check::before_play(ui,
                              {{"Memory", "Only 1.2 GB free - close some programs first.", 2},
                               {"Disk space", "300 MB left on the game's disk", 2}},
                              std::nullopt);
  } else {
    // An unknown name opens nothing. The function returns no result, so this line on stderr is the
    // only sign of a misspelt name.
    std::fprintf(stderr, "gate script: no dialog %s\n", name.c_str());
  }
}

}  // namespace dori_launcher::screens::doctor_panel
