// The search's index: Play targets, saved servers, pages and store items,
// and the data they are built from, read on a background task.

#include <algorithm>
#include <utility>

#include "dori/ascii.hpp"
#include "dori/core/data/wings/wings.hpp"
#include "dori/launcher/app/page.hpp"
#include "dori/launcher/app/play_target.hpp"
#include "dori/launcher/shell/home_search.hpp"
#include "dori/launcher/shell/launch_bar.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/icon_tile.hpp"
#include "dori/launcher/widgets/icons.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::shell::home_search {
namespace {

namespace data = dori_core::data;
using dori_core::instance::Instance;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

using Action = std::shared_ptr<const std::function<void(Ui&)>>;
using Icon = std::shared_ptr<const std::function<NodeId(Ui&)>>;

// Shared and constant, so copies of an entry share one function instead of copying what it
// captured.
Action action(std::function<void(Ui&)> run) { return std::make_shared<const std::function<void(Ui&)>>(std::move(run)); }
Icon icon(std::function<NodeId(Ui&)> make) { return std::make_shared<const std::function<NodeId(Ui&)>>(std::move(make)); }

Icon tile_icon(std::string name) {
  return icon([name = std::move(name)](Ui& ui) { return widgets::icon_tile(ui, name); });
}

Icon target_icon(std::optional<Instance> profile, std::optional<std::string> server) {
  return icon([profile = std::move(profile), server = std::move(server)](Ui& ui) {
    return widgets::target_icon(ui, profile, server, 32);
  });
}

// Makes the target at this position of the Play targets list the selected
// one, as the user's choice, and shows Home.
Action select_target(std::size_t position) {
  return action([position](Ui& ui) {
    const app::AppPtr app = app::app();
    {
      // The borrow ends with this block, before update and show are handed the app.
      auto state = app->state().borrow_mut();
      state->target_index = position;
      state->reselect_by_index = true;
    }
    launch_bar::update(*app, ui);
    app::pages::table().home.show(app, ui);
  });
}

// Each target with a server gets an entry, while those without one are listed once per profile id.
// Positions are taken from the full list, not from the entries written: for profile A, A on a
// server, and A again, the entries select 0 and 1, and the third is skipped.
void add_targets(const SearchData& data, std::vector<SearchEntry>& out) {
  std::vector<std::string> seen;
  for (std::size_t i = 0; i < data.targets.size(); ++i) {
    const app::PlayTarget& t = data.targets[i];
    const std::string name = t.profile.name.value_or("");
    const std::string version = t.profile.mc_version.value_or("");
    if (t.server) {
      // The address is the title here, so the profile's name and version go into the keywords to
      // be found as well.
      out.push_back({*t.server, "via " + name + "  \u00b7  " + version, name + " " + version + " " + *t.server,
                     select_target(i), target_icon(t.profile, t.server)});
      continue;
    }
    const std::string id = t.profile.id.value_or("");
    // Profiles without an id all compare as the empty string, so only the first of them is listed.
    if (std::find(seen.begin(), seen.end(), id) != seen.end()) continue;
    seen.push_back(id);
    out.push_back({name, "Fabric " + version, version + " fabric", select_target(i),
                   icon([profile = t.profile](Ui& ui) { return widgets::profile_icon(ui, profile, 32); })});
  }
}

void add_servers(const SearchData& data, std::vector<SearchEntry>& out) {
  for (const auto& server : data.servers) {
    const std::string address = app::server_key(server);
    std::optional<Instance> profile;
    // Checked first, because two absent ids would compare equal and link the server to a profile
    // that has no id. A linked id with no matching profile leaves the server without one.
    if (server.instance_id) {
      const auto it = std::find_if(data.profiles.begin(), data.profiles.end(),
                                   [&](const Instance& p) { return p.id == server.instance_id; });
      if (it != data.profiles.end()) profile = *it;
    }
    const std::string profile_text =
        profile ? profile->name.value_or("") + " " + profile->mc_version.value_or("") : std::string();
    // Host names ignore case, so a saved address still finds its target when the two are written
    // differently. The first match wins.
    const auto target = std::find_if(data.targets.begin(), data.targets.end(), [&](const app::PlayTarget& t) {
      return t.server && dori::ascii::equal_ignoring_case(*t.server, address);
    });
    // A server that is also a Play target gets selected there by its position; one that isn't
    // leads to the Servers page.
    Action run = target != data.targets.end()
                     ? select_target(static_cast<std::size_t>(target - data.targets.begin()))
                     : action([](Ui& ui) { app::app()->navigate(ui, "servers"); });
    out.push_back({server.name.value_or(""), profile ? address + "  \u00b7  " + profile_text : address,
                   server.host + " " + profile_text, std::move(run), target_icon(profile, address)});
  }
}

void add_pages(std::vector<SearchEntry>& out) {
  for (const Page& p : PAGES) {
    const std::string page = p.page;
    out.push_back({p.title, p.subtitle, p.keywords, action([page](Ui& ui) {
                     const app::AppPtr app = app::app();
                     // Tested when the entry is run, not when the index is built, so signing in or
                     // out needs no new index.
                     if (page == "account" && !app->account()) {
                       app::pages::table().sign_in.open(app, ui, "Sign in to see your profile.");
                     } else {
                       app->navigate(ui, page);
                     }
                   }),
                   tile_icon(p.icon)});
  }
}

// One kind of store item: each record's name over the kind's subtitle,
// opening its store page with a copy of the record.
template <class Record>
void add_kind(const std::vector<Record>& records, const char* subtitle, const char* keywords, const char* icon_name,
              void (*page)(const app::AppPtr&, Ui&, const Record&), std::vector<SearchEntry>& out) {
  for (const Record& record : records) {
    out.push_back({record.name, subtitle, keywords,
                   action([record, page](Ui& ui) { page(app::app(), ui, record); }), tile_icon(icon_name)});
  }
}

// Stands in for comparing entries, whose actions and icons are functions and can't be compared.
// Order counts too: the same entries in another order are a change.
std::vector<std::string> texts(const std::vector<SearchEntry>& entries) {
  std::vector<std::string> out;
  for (const SearchEntry& e : entries) out.push_back(e.title + '\n' + e.subtitle + '\n' + e.keywords);
  return out;
}

// The index of the data read last; every use reads the data again, one
// read at a time, and a change refreshes the field's open popup.
class DiskIndex : public std::enable_shared_from_this<DiskIndex> {
 public:
  explicit DiskIndex(dori_core::Env env) : env_(std::move(env)) {}

  // Returns what is held at once and never waits; newer data reaches the popup later through
  // arrived.
  std::vector<SearchEntry> entries(Ui& ui, NodeId field) {
    // While arrived refreshes the popup, a call from there must not start another read, or a
    // refresh could set off the next one.
    if (!applying_) {
      if (loading_) {
        // However many calls come during a read, they add up to a single further read once it
        // ends.
        again_ = true;
      } else {
        load(ui, field);
      }
    }
    return entries_;
  }

 private:
  void load(Ui& ui, NodeId field) {
    loading_ = true;
    // The task gets its own copy of the environment and touches no member, while the entries are
    // built in the callback. The weak pointer lets the index go away during a read, whose result
    // is then dropped.
    widgets::background(
        ui, [env = env_] { return read_data(env); },
        [weak = weak_from_this(), field](Ui& u, SearchData data) {
          if (const auto self = weak.lock()) self->arrived(u, field, build_index(data));
        });
  }

  void arrived(Ui& ui, NodeId field, std::vector<SearchEntry> fresh) {
    loading_ = false;
    // Compared before the move below replaces the old entries.
    const bool changed = texts(fresh) != texts(entries_);
    entries_ = std::move(fresh);
    // The flag is cleared before the new read starts, so calls made during that read can set it
    // again. This comes before the early return, as the read is due even when nothing changed.
    if (std::exchange(again_, false)) load(ui, field);
    // With the same texts, or with no popup open, there is nothing to redraw; the new entries are
    // still kept for the next call.
    if (!changed || !popup_nodes(ui, field)) return;
    applying_ = true;
    refresh(ui, field);
    applying_ = false;
  }

  dori_core::Env env_;
  // Built from empty data, so the pages can be found before the first read has come back.
  std::vector<SearchEntry> entries_ = build_index(SearchData{});
  bool loading_ = false;
  bool again_ = false;
  bool applying_ = false;
};

}  // namespace

// Each row gives the title, subtitle, keywords, page name and icon name. The page name is what
// navigate receives, except that "account" leads to sign-in when nobody is signed in. The array's
// size must be changed along with the rows: too many don't compile, too few leave blank entries at
// the end.
const std::array<Page, 18> PAGES = {{
    {"Home", "Page", "start", "home", "home"},
    {"Library", "Page \u00b7 all profiles", "profiles instances", "library", "library"},
    {"Servers", "Page", "multiplayer", "servers", "server"},
    {"Store", "Page \u00b7 wings, cloaks, auras", "shop buy cosmetics", "store", "store"},
    {"Get coins", "Store \u00b7 Dori Coins", "coins buy balance", "coins", "store"},
    {"Locker", "Page \u00b7 your cosmetics", "cosmetics cloaks capes wings auras equip", "locker", "locker"},
    {"Skins", "Locker \u00b7 change your skin", "skin change upload", "skins", "skin"},
    {"News", "Page", "updates changelog", "news", "news"},
    {"Clips", "Page \u00b7 recordings & screenshots", "media video screenshots", "clips", "clips"},
    {"Friends", "Page \u00b7 friends & party", "chat party social", "friends", "friends"},
    {"Invite friends", "Earn Dori Coins", "referral code invite", "referrals", "gift"},
    {"Settings", "Page", "options preferences memory ram", "settings", "settings"},
    {"Customize", "Page",
     "title screen pause menu escape loading screen background buttons font layout customize", "customize",
     "palette"},
    {"Report a bug", "Send the Dori team a bug report", "bug report problem broken issue feedback", "bug-report",
     "bug"},
    {"Themes", "Settings \u00b7 colors", "theme colors appearance custom", "themes", "palette"},
    {"Switch from another client", "Import keybinds, servers, mods",
     "lunar dawn feather modrinth curseforge import", "client-import", "swap"},
    {"New profile", "Create a profile", "create add instance", "new-profile", "plus"},
    {"My profile", "Account", "account player stats", "account", "user"},
}};

StoreItems read_store_items(const dori_core::Env& env) {
  StoreItems items;
  items.wings = data::wings::in_store(env);
  items.cloaks = data::catalog::load(env);
  // The catalog also holds cloaks that are not in the store, so they are filtered here; the other
  // kinds are asked for their store items directly.
  std::erase_if(items.cloaks, [](const data::catalog::CapeOffer& cape) { return !cape.in_store; });
  items.kill_effects = data::kill_fx::in_store(env);
  items.shields = data::shields::in_store(env);
  items.auras = data::auras::in_store(env);
  return items;
}

std::vector<SearchEntry> store_items(const StoreItems& items) {
  // Holds one page function per kind, each taking that kind's record type, so a mismatched list
  // and page fail to compile.
  const app::pages::Table::StoreItems& item_pages = app::pages::table().store_items;
  std::vector<SearchEntry> out;
  add_kind(items.wings, "Store \u00b7 Wings", "wings store item", "wings", item_pages.wings, out);
  add_kind(items.cloaks, "Store \u00b7 Cloak", "cloak store item", "cape", item_pages.cape, out);
  add_kind(items.kill_effects, "Store \u00b7 Kill effect", "kill effect store item", "aura", item_pages.kill_fx,
           out);
  add_kind(items.shields, "Store \u00b7 Shield", "shield store item", "shield", item_pages.shield, out);
  add_kind(items.auras, "Store \u00b7 Aura", "aura store item", "aura", item_pages.aura, out);
  return out;
}

// Runs on the background task, so it works from the environment alone and uses no Ui.
SearchData read_data(const dori_core::Env& env) {
  SearchData data;
  // Assigns just the base part of the data, the play lists; the store part is filled separately
  // below.
  static_cast<app::PlayLists&>(data) = app::read_play_lists(env.data_dir);
  data.store = read_store_items(env);
  return data;
}

// The entries stand in this order: Play targets, servers, pages, store items. Select actions hold
// positions in data.targets, so they fit the list as it was when this data was read.
std::vector<SearchEntry> build_index(const SearchData& data) {
  std::vector<SearchEntry> out;
  add_targets(data, out);
  add_servers(data, out);
  add_pages(out);
  std::vector<SearchEntry> store = store_items(data.store);
  std::move(store.begin(), store.end(), std::back_inserter(out));
  return out;
}

// The returned function owns the index and keeps it alive. It has to be made as a shared pointer,
// since load takes a weak one from it.
IndexSource disk_index(dori_core::Env env) {
  auto index = std::make_shared<DiskIndex>(std::move(env));
  return [index](Ui& ui, NodeId field) { return index->entries(ui, field); };
}

}  // namespace dori_launcher::shell::home_search
