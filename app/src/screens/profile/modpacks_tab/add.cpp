// Adding a modpack to the profile, from the catalogue or a .mrpack file: a
// local pack's game version and download hosts checked first, the install
// on a worker, and its name recorded among the profile's modpacks.
#include <algorithm>
#include <utility>

#include "dori/core/download/download.hpp"
#include "dori/core/env.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/modpack/profile_packs.hpp"
#include "dori/core/unicode_case.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/dialogs.hpp"
#include "dori/launcher/screens/profile/install/install.hpp"
#include "dori/launcher/screens/profile/modpacks_tab/modpacks_tab.hpp"
#include "dori/launcher/widgets/alert.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/toast.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/filechooser/chooser.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::instance::modpacks_tab {

namespace {

using dori_core::modrinth::ProjectVersion;
using dori_ui::ui::Ui;

// The hosts the .mrpack format lets a pack download from: the catalogue's
// file host, GitHub's web and raw-content hosts and GitLab's web host.
constexpr std::string_view kUsualHosts[] = {"cdn.modrinth.com", "github.com", "raw.githubusercontent.com",
                                            "gitlab.com"};
// Most hosts the warning spells out, which keeps the dialog's text short.
constexpr std::size_t kHostsNamed = 4;

// Lists the doubts in a dialog, separated by blank lines, and adds the pack only if the user
// agrees. The handler keeps its own copies of the name and path, as the answer comes after this
// call has returned.
void confirm_add(Ui& ui, const TabPtr& tab, const std::string& name, const fs::path& path,
                 const std::vector<std::string>& doubts) {
  dori_ui::dialog::DialogSpec spec = widgets::alert(ui, 3);
  spec.title = "Add " + name + "?";
  spec.header = "Add \"" + name + "\" anyway?";
  std::string content;
  for (const std::string& doubt : doubts) content += (content.empty() ? "" : "\n\n") + doubt;
  spec.content = content;
  dori_ui::dialog::DialogHandle handle = dori_ui::dialog::build(ui, spec);
  *handle.on_result = [tab, name, path](Ui& u, dori_ui::dialog::DialogResult result) {
    // Only the OK button goes on. Closing the dialog or choosing another button ends here, and so
    // does a tab that has gone away while the question was open.
    if (!result || result->code != 'O' || result->label != "OK" || !u.live(tab->host)) return;
    add_pack(u, tab, name, path);
  };
  app::show_over_shell(ui, handle);
}

}  // namespace

// Downloads the version's chosen file into cache/mrpacks under the data folder and returns its
// path. Each check returns its own error before the download starts, and the path is returned only
// once the download has succeeded.
dori::Result<fs::path> fetch_pack(const dori_core::Env& env, const ProjectVersion& version) {
  const dori_core::modrinth::VersionFile* file = install::chosen_file(version);
  if (!file) return dori::Error("This modpack version has no downloadable file.");
  const fs::path cache = env.data_dir / "cache" / "mrpacks";
  if (const dori::Status made = dori_core::files::create_dirs(cache); !made) return made.error();
  const std::string name = dori_core::files::file_name_string(fs::path(file->filename));
  // The name comes from the catalogue and becomes part of a path, so an empty one or one that
  // isn't a plain name ends the fetch before it is joined to the cache folder.
  if (name.empty() || !dori_core::files::is_plain_name(name)) return dori::Error("bad file name");
  // Only a web address is fetched, whatever the record says.
  if (!dori_core::download::is_web_address(file->url)) return dori::Error("The pack's address isn't a web address.");
  // Without a published hash the download is given none and has only the size to go by.
  const std::optional<std::string> sha1 = file->hashes ? file->hashes->sha1 : std::nullopt;
  const fs::path target = cache / name;
  if (const dori::Status got =
          dori_core::download::download_verified(env, file->url, target, sha1, static_cast<std::int64_t>(file->size));
      !got) {
    return got.error();
  }
  return target;
}

// The chooser answers later through the callback, which holds the tab alive until then. Both
// spellings of the ending are listed so that either matches where patterns are case-sensitive.
void choose_mrpack(Ui& ui, const TabPtr& tab) {
  dori_ui::filechooser::ChooserSpec spec("Choose a modpack");
  spec.filter("Modrinth modpack", {"*.mrpack", "*.MRPACK"});
  dori_ui::filechooser::choose(ui, spec, dori_ui::filechooser::ChooserKind::OpenFile,
                               [tab](Ui& u, dori_ui::filechooser::Paths picked) { mrpack_chosen(u, tab, picked); });
}

// An empty list means nothing was picked and changes nothing. Only the first path is used.
void mrpack_chosen(Ui& ui, const TabPtr& tab, const std::vector<std::string>& paths) {
  if (!paths.empty()) add_from_file(ui, tab, paths.front());
}

// Takes the first dropped file with the right ending, in any case: from a.zip, B.MRPACK and
// c.mrpack it adds B.MRPACK only. The event is marked consumed just in that case, so a drop
// without a modpack is left for other handlers.
void accept_dropped_mrpack(Ui& ui, const TabPtr& tab, dori_ui::event::InputEvent& event) {
  for (const fs::path& path : event.paths) {
    if (dori_core::unicode_case::lower(path.string()).ends_with(".mrpack")) {
      event.consumed = true;
      add_from_file(ui, tab, path);
      return;
    }
  }
}

// Collects the host of each download address that isn't on the usual list. A host is repeated once
// for each address that names it, and warnings() removes the repeats.
std::vector<std::string> unusual_hosts(const std::vector<dori_core::modpack::MrpackFile>& files) {
  std::vector<std::string> out;
  for (const dori_core::modpack::MrpackFile& file : files) {
    if (!file.downloads) continue;
    for (const std::string& address : *file.downloads) {
      const auto scheme = address.find("://");
      if (scheme == std::string::npos) continue;
      // The host starts three characters after the position of "://" and runs to the first slash,
      // question mark or hash, or to the end if there is none. With the scheme https the separator
      // is at index 5, so the host starts at index 8.
      const std::string_view rest = std::string_view(address).substr(scheme + 3);
      const std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
      // The comparison is exact, so a listed host written with a port or in capitals still counts
      // as unusual and leads to a question.
      if (std::find(std::begin(kUsualHosts), std::end(kUsualHosts), host) == std::end(kUsualHosts)) {
        out.emplace_back(host);
      }
    }
  }
  return out;
}

// Returns at most two sentences, one about the game version and one about the hosts. An empty
// result is what lets add_from_file() add the pack without asking.
std::vector<std::string> warnings(const dori_core::modpack::MrpackIndex& index, const std::string& game_version) {
  std::vector<std::string> out;
  if (index.dependencies) {
    // A pack that names no Minecraft version gives no warning. One made for 1.20.1 does in a 1.21
    // profile, and also in a profile whose version is unknown, since that arrives here as empty
    // text.
    if (const auto made_for = index.dependencies->find("minecraft");
        made_for != index.dependencies->end() && made_for->second != game_version) {
      out.push_back("The pack is made for Minecraft " + made_for->second + ", this profile is " + game_version +
                    ": its mods may not start.");
    }
  }
  std::vector<std::string> hosts = unusual_hosts(index.files);
  if (!hosts.empty()) {
    // Sorting comes first because std::unique only removes neighbours: b, a, b becomes a, b, b and
    // then a, b. The cut to kHostsNamed follows last, so repeats don't use up the places.
    std::sort(hosts.begin(), hosts.end());
    hosts.erase(std::unique(hosts.begin(), hosts.end()), hosts.end());
    if (hosts.size() > kHostsNamed) hosts.resize(kHostsNamed);
    std::string named;
    for (const std::string& host : hosts) named += (named.empty() ? "" : ", ") + host;
    out.push_back("It downloads from sites modpacks don't normally use (" + named +
                  "). Only continue if you trust this file.");
  }
  return out;
}

// Falls back to the file's name without its ending, so skyblock.mrpack is shown as "skyblock".
std::string display_name(const dori_core::modpack::MrpackIndex& index, const fs::path& path) {
  return index.name ? *index.name : path.stem().string();
}

// Reads the pack's index on a worker, then either adds the pack, asks first or shows why it
// couldn't be read. Nothing is installed before the index has been read and checked.
void add_from_file(Ui& ui, const TabPtr& tab, const fs::path& path) {
  widgets::background(
      ui, [path] { return dori_core::modpack::read_mrpack(path); },
      [tab, path](Ui& u, dori::Result<dori_core::modpack::MrpackIndex> index) {
        // The tab may have been closed while the file was being read, and in that case even an
        // error is dropped.
        if (!u.live(tab->host)) return;
        if (!index) {
          app::show_alert(u, 4, "Couldn't read the modpack", std::nullopt, index.error().text());
          return;
        }
        const std::string name = display_name(*index, path);
        const std::vector<std::string> doubts = warnings(*index, tab->profile.mc_version.value_or(""));
        if (doubts.empty()) {
          add_pack(u, tab, name, path);
        } else {
          confirm_add(u, tab, name, path, doubts);
        }
      });
}

// Swaps the tab's whole content for a label and a progress bar, which also takes away the controls
// that could start another add. add_pack_done() brings the search view back.
void add_pack(Ui& ui, const TabPtr& tab, const std::string& name, const Source& source) {
  const NodeId label = ui.label(dori_ui::node::kLabel, "Label", {"label", "ps-label"}, "Adding " + name + "...");
  const NodeId progress = ui.progress_bar(0);
  ui.set_pref_width(progress, 320);
  const NodeId adding = ui.vbox({label, progress}, 12);
  ui.set_alignment(adding, dori_ui::css::Pos::Center);
  ui.replace_children(tab->host, {adding});
  widgets::background(
      ui,
      [env = app::app()->env(), id = tab->profile.id.value_or(""), name, source,
       report = install::progress_to(ui, progress)] { return add_task(env, id, name, source, report); },
      [tab](Ui& u, AddResult result) { add_pack_done(u, tab, std::move(result)); });
}

// The worker's part, which touches no interface node: progress goes out through the callback and
// the outcome through the result. A catalogue version is fetched into the cache first, while a
// local path is used where it lies.
AddResult add_task(const dori_core::Env& env, const std::string& profile_id, const std::string& name,
                   const Source& source, const AddProgress& progress) {
  fs::path pack;
  if (const auto* version = std::get_if<ProjectVersion>(&source)) {
    auto fetched = fetch_pack(env, *version);
    if (!fetched) return fetched.error();
    pack = std::move(*fetched);
    // A finished fetch moves the bar to 5 percent, and install_mrpack() then reports through the
    // same callback. The check allows for an empty callback.
    if (progress) progress(0.05);
  } else {
    pack = std::get<fs::path>(source);
  }
  auto installed = dori_core::modpack::install_mrpack(env, profile_id, pack, progress);
  if (!installed) return installed.error();
  // The pack is in the profile whether or not its name could be written down.
  (void)dori_core::modpack::record_added_modpack(dori_core::instance::dir(env.data_dir, profile_id), name);
  return Added{name, installed->installed, installed->skipped};
}

void add_pack_done(Ui& ui, const TabPtr& tab, AddResult result) {
  if (!ui.live(tab->host)) return;
  // The search view is rebuilt before the outcome is looked at, so a failed add doesn't leave the
  // tab stuck on the "Adding" label. The alert or toast then appears over the restored view.
  browse_view(ui, tab);
  if (!result) {
    app::show_alert(ui, 4, "Couldn't add the modpack", "Couldn't add the modpack", result.error().text());
    return;
  }
  widgets::toast(ui, tab->host, "check", "#3DDC97", added_text(*result));
}

// With 12 installed and 3 skipped the text reads "Name: added 12, 3 you already had". The second
// half is left out when nothing was skipped.
std::string added_text(const Added& added) {
  std::string text = added.name + ": added " + std::to_string(added.installed);
  if (added.already > 0) text += ", " + std::to_string(added.already) + " you already had";
  return text;
}

}  // namespace dori_launcher::screens::instance::modpacks_tab
