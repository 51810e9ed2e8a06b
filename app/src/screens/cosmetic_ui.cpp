/*
 * Fetches an account's skin, reads what the player has equipped, and builds the dressed figure
 * from both, with a cache for skins and pictures beside it. Slow work runs in background workers
 * that return plain values; the callbacks that get the Ui then fill the cache and change nodes.
 * fetch_skin delivers a skin to its caller, and dressed_player takes one and puts the figure into
 * a host node. The cache belongs to the thread that asks for it, so a worker must not use it to
 * pass on results.
 */
#include "dori/launcher/screens/cosmetic_ui.hpp"

#include <utility>
#include <vector>

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/wardrobe.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/net/auth/session_types.hpp"
#include "dori/net/auth/skin.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/social.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::cosmetic_ui {
namespace {

constexpr int kMaxCapeScale = 16;
constexpr double kDressedScale = 22;

// The map is sorted, so keys with the same prefix stand together from lower_bound on, and the loop
// ends at the first other key. The erase returns the next entry, which keeps the iterator valid.
void drop_prefixed(std::map<std::string, Picture>& table, const std::string& prefix) {
  for (auto it = table.lower_bound(prefix); it != table.end() && it->first.starts_with(prefix);) {
    it = table.erase(it);
  }
}

}  // namespace

Cache& cache() {
  thread_local Cache instance;
  return instance;
}

// Only one skin is remembered, so another account's id gives nothing rather than the wrong skin.
std::optional<figure::Skin> remembered_skin(const std::string& account_id) {
  const std::optional<RememberedSkin>& remembered = cache().skin;
  if (!remembered || remembered->account_id != account_id) return std::nullopt;
  return remembered->skin;
}

void remember_skin(const std::string& account_id, const figure::Skin& skin) {
  cache().skin = RememberedSkin{account_id, skin};
}

// Forgets the skin alone; the pictures stay until drop_pictures names their key.
void clear_card_cache() { cache().skin.reset(); }

// Drops a cosmetic's pictures at every size. The "@" ends the key within the sized tables: "red@"
// matches "red@64" but not "red2@64".
void drop_pictures(const std::string& key) {
  Cache& c = cache();
  c.pictures.erase(key);
  c.cape_pictures.erase(key);
  drop_prefixed(c.sized_pictures, key + "@");
  drop_prefixed(c.sized_cape_pictures, key + "@");
}

// Missing data and an empty PNG both count as no skin. The bytes go into a shared constant buffer,
// so copies of the Skin don't copy the picture.
std::optional<figure::Skin> skin(const dori_net::auth::skin::SkinContext& context,
                                 const dori_net::auth::session::MinecraftSession& account) {
  std::optional<dori_net::auth::skin::SkinData> data = dori_net::auth::skin::own_skin(context, account);
  if (!data || data->png.empty()) return std::nullopt;
  auto png = std::make_shared<const std::vector<std::uint8_t>>(data->png.begin(), data->png.end());
  return figure::Skin{std::move(png), data->slim};
}

void fetch_skin(dori_ui::ui::Ui& ui, const dori_net::auth::session::MinecraftSession& account,
                std::function<void(dori_ui::ui::Ui&, std::optional<figure::Skin>)> then) {
  const app::AppPtr owner = app::app();
  std::optional<dori_net::auth::skin::SkinContext> context;
  // The context is put together before the worker starts, so the worker needn't reach into the
  // app. Without a connection it stays empty, and then is still called, with no skin.
  if (owner->net() && owner->net()->social) {
    context = dori_net::auth::skin::SkinContext{owner->net()->social->agent(), owner->env().data_dir, owner->net()->heads};
  }
  widgets::background(
      ui,
      [context = std::move(context), account]() -> std::optional<figure::Skin> {
        if (!context) return std::nullopt;
        return skin(*context, account);
      },
      [id = account.uuid, then = std::move(then)](dori_ui::ui::Ui& u, std::optional<figure::Skin> fetched) {
        // Remembered before then runs, so the caller can already find it in the cache. A failed
        // fetch leaves the skin remembered earlier in place.
        if (fetched) remember_skin(id, *fetched);
        then(u, std::move(fetched));
      });
}

Wear equipped_wear(const std::filesystem::path& data_dir) {
  wardrobe::Equipped equipped = wardrobe::equipped(data_dir);
  Wear wear;
  // Wings the wardrobe doesn't know are left out; the aura is passed on unchecked.
  if (equipped.wings && wardrobe::wardrobe().knows_wings(*equipped.wings)) wear.wings = std::move(equipped.wings);
  wear.aura = std::move(equipped.aura);
  return wear;
}

Dressing load_dressing(const std::filesystem::path& data_dir) {
  Dressing dressing;
  dressing.wear = equipped_wear(data_dir);
  if (const std::optional<std::string> cape = wardrobe::equipped(data_dir).cape) {
    dressing.cape = wardrobe::wardrobe().wearable_cape(data_dir, *cape, kMaxCapeScale);
  }
  return dressing;
}

figure::Look look_of(const figure::Skin& skin, const Dressing& dressing, double scale) {
  return figure::Look{skin, dressing.cape, dressing.wear.wings, dressing.wear.aura, scale};
}

void dress(dori_ui::ui::Ui& ui, NodeId figure, const std::optional<std::string>& aura) {
  if (aura) figure::maker().attach_aura(ui, figure, *aura);
}

// No skin empties the host at once. Otherwise the outfit is loaded on a worker, and the host keeps
// its old content until the new figure is ready.
void dressed_player(NodeId host, dori_ui::ui::Ui& ui, std::optional<figure::Skin> skin) {
  if (!skin) {
    ui.replace_children(host, {});
    return;
  }
  widgets::background(
      ui, [data_dir = app::app()->env().data_dir] { return load_dressing(data_dir); },
      [host, skin = std::move(*skin)](dori_ui::ui::Ui& u, Dressing dressing) {
        const figure::Look look = look_of(skin, dressing, kDressedScale);
        const std::optional<NodeId> figure = figure::maker().dressed_viewer(u, look);
        if (figure) dress(u, *figure, look.aura);
        if (!u.live(host)) {
          // The host went away during the load. The new figure has no parent that would take it
          // along, so it is destroyed here.
          if (figure) u.destroy(*figure);
          return;
        }
        u.replace_children(host, figure ? std::vector<NodeId>{*figure} : std::vector<NodeId>{});
      });
}

}  // namespace dori_launcher::screens::cosmetic_ui
