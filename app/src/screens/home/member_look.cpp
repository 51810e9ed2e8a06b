// A lobby member's look: the skin from the session server and the worn
// cosmetics from the service, fetched side by side off the UI thread, where
// the wardrobe also tells which of them it knows; then the figure dressed in
// them, store cape pictures loaded once per key.

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "dori/clock.hpp"
#include "dori/core/json.hpp"
#include "dori/core/network/network.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/cosmetics/wardrobe.hpp"
#include "dori/launcher/screens/home/party_lobby.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/net/auth/skin.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/json.hpp"
#include "dori/net/social/social.hpp"
#include "dori/thread.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::home::party_lobby {
namespace {

using dori_core::Json;
using dori_ui::ui::Ui;

constexpr auto kRetryWait = std::chrono::seconds(2);
constexpr auto kCosmeticsLimit = std::chrono::seconds(15);
// One member's entry: a few ids and colours, far under this.
constexpr std::uint64_t kCosmeticsReplyLimit = 64 << 10;

std::mutex g_sources_mutex;
std::optional<MemberSources> g_sources;

// Store cape pictures by "store:{id}", and the looks waiting for a picture
// by "hd:store:{id}" (UI thread).
using CapeWaiter = std::function<void(Ui&, const std::optional<dori_ui::image::Image>&)>;
std::map<std::string, dori_ui::image::Image>& cape_pictures() {
  thread_local std::map<std::string, dori_ui::image::Image> cache;
  return cache;
}
std::map<std::string, std::vector<CapeWaiter>>& cape_waiters() {
  thread_local std::map<std::string, std::vector<CapeWaiter>> pending;
  return pending;
}

// "capeId", "wingsId" or "auraId" when it is a text that is not empty.
std::optional<std::string> worn(const std::optional<Json>& cosmetics, std::string_view key) {
  if (!cosmetics) return std::nullopt;
  auto id = dori_net::json::get_string(*cosmetics, key);
  if (!id || id->empty()) return std::nullopt;
  return id;
}

// Gives the waiter the store cape's picture: at once from the cache, else
// when the one load of its key delivers.
void with_cape_picture(Ui& ui, const std::string& cape_id, const std::string& source, CapeWaiter waiter) {
  const std::string key = "store:" + cape_id;
  if (const auto hit = cape_pictures().find(key); hit != cape_pictures().end()) {
    waiter(ui, hit->second);
    return;
  }
  const std::string pending_key = "hd:" + key;
  std::vector<CapeWaiter>& waiters = cape_waiters()[pending_key];
  waiters.push_back(std::move(waiter));
  if (waiters.size() > 1) return;
  widgets::background(
      ui, [env = app::app()->env(), source] { return wardrobe::wardrobe().load_cape_picture(env, source); },
      [key, pending_key](Ui& u, std::optional<dori_ui::image::Image> picture) {
        if (picture) cape_pictures().insert_or_assign(key, *picture);
        const auto found = cape_waiters().find(pending_key);
        if (found == cape_waiters().end()) return;
        const std::vector<CapeWaiter> waiting = std::move(found->second);
        cape_waiters().erase(found);
        for (const CapeWaiter& each : waiting) each(u, picture);
      });
}

void dress(Ui& ui, NodeId figure, const figure::Look& look) {
  if (!ui.live(figure)) return;
  figure::maker().dress_member(ui, figure, look);
  if (look.aura) figure::maker().attach_member_aura(ui, figure, *look.aura);
}

MemberSources sources_in_use() {
  {
    std::lock_guard lock(g_sources_mutex);
    if (g_sources) return *g_sources;
  }
  const app::AppPtr app = app::app();
  const auto social = app && app->net() ? app->net()->social : nullptr;
  return live_sources(app ? app->env().data_dir : std::filesystem::path(),
                      social ? social->agent() : dori_net::http::Agent());
}

}  // namespace

std::optional<Json> cosmetics_of(const dori_net::http::Agent& agent, const std::string& base,
                                 const std::string& member_id) {
  // The service's contract: a GET that carries the JSON body.
  dori_net::http::Request request = dori_net::http::Request::get(base + "/v1/cosmetics/of");
  request.header("Content-Type", "application/json");
  Json body = Json::object();
  body["uuids"] = Json::array({member_id});
  body["includeOnline"] = true;
  request.body = body.dump();
  request.time_limit = kCosmeticsLimit;
  request.body_limit = kCosmeticsReplyLimit;
  const auto response = dori_net::http::request(agent, std::move(request));
  if (!response || response->status != 200) return std::nullopt;
  // The strict read: its nesting is bounded and its keys are looked up in
  // linear time.
  const dori::Result<Json> reply = dori_core::parse_json(dori_net::http::read_body_string(*response));
  if (!reply || !reply->is_object()) return std::nullopt;
  const auto users = reply->find("users");
  if (users == reply->end() || !users->is_array() || users->empty() || !users->front().is_object()) return std::nullopt;
  return users->front();
}

MemberSources live_sources(std::filesystem::path data_dir, dori_net::http::Agent agent) {
  MemberSources sources;
  sources.skin = [](const std::string& id) -> std::optional<figure::Skin> {
    auto skin = dori_net::auth::skin::profile_skin(*dori_net::auth::skin::lobby_skin_cache(), id);
    if (!skin || !skin->png) return std::nullopt;
    return figure::Skin{std::make_shared<const std::vector<std::uint8_t>>(skin->png->begin(), skin->png->end()),
                        skin->slim};
  };
  sources.cosmetics = [data_dir = std::move(data_dir), agent = std::move(agent)](const std::string& id) {
    const auto base = dori_core::network::server_url(data_dir);
    return base ? cosmetics_of(agent, *base, id) : std::nullopt;
  };
  sources.wait_before_retry = [] { dori::clock::sleep(kRetryWait); };
  return sources;
}

KnownCosmetics known_cosmetics(const dori_core::Env& env, const std::optional<Json>& cosmetics) {
  KnownCosmetics known;
  wardrobe::Wardrobe& wardrobe = wardrobe::wardrobe();
  if (auto wings = worn(cosmetics, "wingsId"); wings && wardrobe.knows_wings(env, *wings)) known.wings = wings;
  if (auto aura = worn(cosmetics, "auraId"); aura && wardrobe.knows_aura(env, *aura)) known.aura = aura;
  if (auto cape = worn(cosmetics, "capeId")) {
    known.cape_source = wardrobe.catalog_cape(env, *cape);
    if (known.cape_source) known.cape = std::move(cape);
  }
  return known;
}

MemberLook fetch_member(const std::string& member_id, const MemberSources& sources) {
  MemberLook look;
  {
    const auto ask_cosmetics = [&] {
      static_cast<void>(dori::thread::guard([&] { look.cosmetics = sources.cosmetics(member_id); }));
    };
    // Joined at the end of this scope; without a second thread it runs here.
    std::optional<std::jthread> second;
    try {
      second.emplace(ask_cosmetics);
    } catch (const std::system_error&) {
      ask_cosmetics();
    }
    std::optional<figure::Skin> skin;
    static_cast<void>(dori::thread::guard([&] {
      skin = sources.skin(member_id);
      if (!skin) {
        sources.wait_before_retry();
        skin = sources.skin(member_id);
      }
    }));
    look.skin = std::move(skin);
  }
  return look;
}

void build_other(Ui& ui, NodeId box, const LobbyMember& member, MemberLook fetched) {
  if (!ui.live(box)) return;
  if (!fetched.skin) {
    place_figure(ui, box, member, figure::maker().member_viewer(ui, member.uuid, member.name, std::nullopt));
    return;
  }
  figure::Look look;
  look.skin = *fetched.skin;
  look.wings = fetched.known.wings;
  look.aura = fetched.known.aura;
  if (!fetched.known.cape) {
    const auto figure = figure::maker().member_viewer(ui, member.uuid, member.name, look);
    if (figure && look.aura) figure::maker().attach_member_aura(ui, *figure, *look.aura);
    place_figure(ui, box, member, figure);
    return;
  }
  // The figure stands at once; it is dressed when the cape's picture is in.
  const auto figure = figure::maker().member_viewer(ui, member.uuid, member.name, std::nullopt);
  place_figure(ui, box, member, figure);
  if (!figure) return;
  with_cape_picture(ui, *fetched.known.cape, *fetched.known.cape_source,
                    [figure = *figure, look](Ui& u, const std::optional<dori_ui::image::Image>& picture) mutable {
                      look.cape = picture;
                      dress(u, figure, look);
                    });
}

void start_figure_task(Ui& ui, NodeId box, const LobbyMember& member) {
  widgets::background(
      ui,
      [id = member.uuid, sources = sources_in_use(), env = app::app()->env()] {
        MemberLook look = fetch_member(id, sources);
        look.known = known_cosmetics(env, look.cosmetics);
        return look;
      },
      [box, member](Ui& u, MemberLook look) { build_other(u, box, member, std::move(look)); });
}

void set_sources(std::optional<MemberSources> sources) {
  std::lock_guard lock(g_sources_mutex);
  g_sources = std::move(sources);
}

}  // namespace dori_launcher::screens::home::party_lobby
