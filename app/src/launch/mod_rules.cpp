/*
 * Compares a profile's mod jars with the rules of the server about to be joined and, when
 * something stands out, asks the player before the start goes on. Loading the rules and opening
 * the jars happen on a worker, while the dialog and its answer run with the Ui. The PlayContext is
 * moved from step to step, and a start that reaches this point ends in either checks_done or
 * cancel_start. The dialog can also be shown without a context, and then the answer only touches
 * files and settings.
 */
#include "dori/launcher/launch/mod_rules.hpp"

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

#include "dori/ascii.hpp"
#include "dori/core/mods/client_jar.hpp"
#include "dori/core/mods/file_switch.hpp"
#include "dori/core/instance/installed_assets.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/modinfo/quick_mod_ids.hpp"
#include "dori/launcher/app/dialogs.hpp"
#include "dori/launcher/widgets/selected.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/system/properties.hpp"
#include "dori/ui/dialog/dialog.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"
#include "launch/carry.hpp"

namespace dori_launcher::launch {
namespace {

namespace sp = dori_core::data::server_profiles;
namespace dialog = dori_ui::dialog;
using dori_ui::ui::Ui;

using widgets::text_label;

// The title of the install record wins, then the name read from the jar, then the file name
// without its last extension: "abc-1.2.jar" with neither shows as "abc-1.2".
std::string display_name(const std::filesystem::path& file,
                         const std::optional<dori_core::instance::InstalledAsset>& record,
                         const std::optional<std::string>& mod_name) {
  if (record && record->title) return *record->title;
  if (mod_name) return *mod_name;
  return file.stem().string();
}

// The answer's effects on files come first, so that a dialog without a
// start (the scripted one) has them too.
void answer(const app::AppPtr& app, Ui& ui, const std::string& server_id, const std::vector<ModRuleHit>& hits,
            NodeId check, const dialog::DialogResult& result, std::optional<PlayContext> context) {
  // The check box counts with every answer, Cancel included.
  if (widgets::is_selected(ui, check)) sp::hide_warning(app->env().data_dir, server_id);
  // An answer is recognised by both label and letter, so these must stay equal to the buttons set
  // up in show_mod_rules.
  const bool turn_off = result == dialog::DialogButton{"Turn them off & play", 'O'};
  if (turn_off) {
    for (const ModRuleHit& hit : hits) {
      if (!hit.path.has_filename()) continue;
      // A file already holding the new name goes to the backups first; a
      // failure leaves the mod as it is.
      (void)dori_core::mods::switch_file(hit.path.parent_path(), hit.path.filename().string(), false);
    }
  }
  // Without a context no start is waiting, so there is nothing to go on with or to cancel.
  if (!context) return;
  if (turn_off || result == dialog::DialogButton{"Play anyway", 'U'}) {
    checks_done(app, ui, std::move(*context));
  } else {
    // Every other result ends here, and the profile's start mark must go, or the next Play would
    // be told that it is already starting.
    cancel_start(app, *context);
  }
}

}  // namespace

void show_mod_rules(Ui& ui, const sp::ServerProfile& server, ModRuleFindings findings,
                    std::optional<PlayContext> context) {
  // Filled in by mod_rules_content, which therefore has to run before the result handler copies
  // it.
  NodeId check;
  dialog::DialogSpec spec;
  spec.title = server.name + " - mod rules";
  spec.custom_content = mod_rules_content(ui, server, findings, &check);
  spec.buttons = {{"Cancel", 'C'}, {"Play anyway", 'U'}};
  // With recommendations alone there is nothing to turn off, so the third button stays away.
  if (!findings.hits.empty()) spec.buttons.push_back({"Turn them off & play", 'O'});
  dialog::DialogHandle handle = dialog::build(ui, spec);
  // The answer runs once: the first call takes what the slot holds.
  auto slot = std::make_shared<std::optional<std::optional<PlayContext>>>(std::move(context));
  *handle.on_result = [slot, id = server.id, hits = std::move(findings.hits), check](Ui& u,
                                                                                     dialog::DialogResult result) {
    // The outer optional tells whether the answer is still due, the inner one whether a start
    // waits. A dialog without a start thus still gets its one answer.
    if (!*slot) return;
    std::optional<PlayContext> carried = std::move(**slot);
    slot->reset();
    answer(app::app(), u, id, hits, check, result, std::move(carried));
  };
  app::show_over_shell(ui, handle);
}

// Each thread has its own source, so a replacement is seen only on the thread that set it.
ModRuleSource& mod_rule_source() {
  thread_local ModRuleSource source{&sp::load, &sp::evaluate};
  return source;
}

ModRuleFindings find_mod_rule_hits(const std::filesystem::path& data_dir, const std::string& profile_id,
                                   const sp::ServerProfile& server, const ModRuleSource& source) {
  std::map<std::string, dori_core::instance::InstalledAsset> records;
  for (auto& r : dori_core::instance::read_installed_assets(data_dir, profile_id, dori_core::instance::ContentKind::Mod)) {
    // Keyed by file name; of two records with the same name the first one read is kept.
    if (r.filename) records.emplace(*r.filename, r);
  }
  ModRuleFindings out;
  // Runs parallel to server.recommend, index by index.
  std::vector<bool> found(server.recommend.size(), false);
  for (const auto& entry : dori_core::mods::list_folder(dori_core::instance::mods_dir(data_dir, profile_id))) {
    const std::string& name = entry.name;
    const std::filesystem::path& file = entry.path;
    // A name such as "a.jar.disabled" is passed over, so that file neither breaks a rule nor
    // fulfils a recommendation.
    if (!name.ends_with(".jar")) continue;
    const dori_core::modinfo::QuickModIds ids = dori_core::modinfo::quick_mod_ids(file);
    const auto it = records.find(name);
    const std::optional<dori_core::instance::InstalledAsset> record =
        it == records.end() ? std::nullopt : std::optional(it->second);
    for (const sp::ModRule& rule : server.forbid) {
      if (source.evaluate && source.evaluate(rule, file, record, ids)) {
        out.hits.push_back({file, display_name(file, record, ids.name), rule.label});
        // One hit per jar is enough: the first matching rule gives the label, and the file is
        // listed and later turned off once.
        break;
      }
    }
    for (std::size_t i = 0; i < server.recommend.size(); ++i) {
      // Any one jar fulfils a recommendation, and later jars are no longer tested against it.
      // Without an evaluate function there are no hits and all recommendations count as missing.
      if (!found[i] && source.evaluate && source.evaluate(server.recommend[i], file, record, ids)) {
        found[i] = true;
      }
    }
  }
  for (std::size_t i = 0; i < server.recommend.size(); ++i) {
    if (!found[i]) out.missing.push_back(server.recommend[i]);
  }
  return out;
}

NodeId mod_rules_content(Ui& ui, const sp::ServerProfile& server, const ModRuleFindings& findings, NodeId* check) {
  std::vector<NodeId> children;
  const bool hits = !findings.hits.empty();
  children.push_back(text_label(ui, "error-dialog-title",
                                server.name + (hits ? " doesn't allow some of your mods" : " recommends some mods")));
  if (hits) {
    children.push_back(text_label(ui, "rules-head", "Not allowed there - you could get banned:"));
    for (const ModRuleHit& hit : findings.hits) {
      // The rule is named only when it adds something: display "Minimap" with rule "minimap" stays
      // "Minimap", while rule "Maps" gives "Minimap  (Maps)".
      const std::string suffix =
          dori::ascii::equal_ignoring_case(hit.rule, hit.display) ? std::string() : "  (" + hit.rule + ")";
      children.push_back(text_label(ui, "rules-bad", "\u2022  " + hit.display + suffix));
    }
  }
  if (!findings.missing.empty()) {
    children.push_back(text_label(ui, "rules-head", "Recommended there:"));
    for (const sp::ModRule& rule : findings.missing) {
      children.push_back(text_label(ui, "rules-good", "\u2022  " + rule.label));
    }
  }
  if (server.note && !dori::unicode_space::trim(*server.note).empty()) {
    children.push_back(text_label(ui, "t-muted", *server.note, true));
  }
  children.push_back(text_label(
      ui, "t-muted", "These rules are collected by Dori and can be wrong - you can always play anyway.", true));
  const NodeId box = ui.check_box("Don't warn me for " + server.name + " again");
  children.push_back(box);
  if (check) *check = box;
  const NodeId content = ui.vbox(children, 8);
  ui.add_class(content, "mod-rules");
  ui.set_padding(content, {6, 6, 6, 6});
  ui.set_pref_width(content, 460);
  return content;
}

void check_mod_rules(const app::AppPtr& app, Ui& ui, PlayContext context) {
  // Nobody is expected to answer a dialog in the first two cases, and without a server there are
  // no rules to compare with.
  if (app->scripted() || dori_system::properties::get("dori.autoLaunch") || !context.server) {
    checks_done(app, ui, std::move(context));
    return;
  }
  // Copied here because the source is thread-local: the worker asking for it would get its own
  // one.
  const ModRuleSource source = mod_rule_source();
  const std::filesystem::path data_dir = app->env().data_dir;
  // The server's rules come from the cache or the service and every mod jar
  // is opened: all of it on a worker.
  const std::string id = context.id();
  // Copied out, like the id, before the context is moved into the carrier below.
  const std::string address = *context.server;
  using Found = std::optional<std::pair<sp::ServerProfile, ModRuleFindings>>;
  detail::carry_on_worker(
      ui, std::move(context),
      [env = app->env(), data_dir, id, address, source]() -> Found {
        std::optional<sp::ServerProfile> server = source.load ? source.load(env, address) : std::nullopt;
        // No rules for the address, or warnings hidden for this server, both give an empty result
        // and skip the reading of the jars.
        if (!server || sp::hidden_warnings(data_dir, server->id)) return std::nullopt;
        ModRuleFindings findings = find_mod_rule_hits(data_dir, id, *server, source);
        return std::pair{std::move(*server), std::move(findings)};
      },
      [](Ui& u, Found found, PlayContext carried) {
        // Missing recommendations alone are enough to show the dialog.
        if (!found || (found->second.hits.empty() && found->second.missing.empty())) {
          checks_done(app::app(), u, std::move(carried));
          return;
        }
        show_mod_rules(u, found->first, std::move(found->second), std::move(carried));
      });
}

}  // namespace dori_launcher::launch
