#pragma once
// What the figure screens share about the player's cosmetics: the skin and
// pictures remembered on the UI thread, the account's skin fetch, the
// equipped wear, the pictures a dressed figure needs, and the account page's
// dressed figure.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "dori/launcher/screens/figure_maker.hpp"
#include "dori/ui/image.hpp"

namespace dori_net::auth::session {
struct MinecraftSession;
}
namespace dori_net::auth::skin {
struct SkinContext;
}

namespace dori_launcher::screens::cosmetic_ui {

using dori_ui::node::NodeId;
using Picture = std::shared_ptr<const dori_ui::image::Image>;

// The skin last fetched, under its account's id.
struct RememberedSkin {
  std::string account_id;
  figure::Skin skin;
};

// One per UI thread. Two picture tables looked up by exact key, two whose
// keys carry a size after "@" ("lib:id@..."), searched by prefix.
struct Cache {
  std::optional<RememberedSkin> skin;
  std::map<std::string, Picture> pictures;
  std::map<std::string, Picture> cape_pictures;
  std::map<std::string, Picture> sized_pictures;
  std::map<std::string, Picture> sized_cape_pictures;
};

// This thread's cache.
Cache& cache();
// The remembered skin when it is that account's.
std::optional<figure::Skin> remembered_skin(const std::string& account_id);
void remember_skin(const std::string& account_id, const figure::Skin& skin);
// Forgets the remembered skin.
void clear_card_cache();
// Drops the pictures of the key: its entries in the exact tables and those
// under "{key}@" in the sized ones.
void drop_pictures(const std::string& key);

// The account's skin (the services, else its cached copy). Blocks: not on
// the UI thread.
std::optional<figure::Skin> skin(const dori_net::auth::skin::SkinContext& context,
                                 const dori_net::auth::session::MinecraftSession& account);

// Fetches the account's skin on a background task. The completion (UI
// thread) remembers a fetched skin under the account's id first, then
// hands the skin (or none) on.
void fetch_skin(dori_ui::ui::Ui& ui, const dori_net::auth::session::MinecraftSession& account,
                std::function<void(dori_ui::ui::Ui&, std::optional<figure::Skin>)> then);

// The equipped wings (only wings the wardrobe knows) and aura.
struct Wear {
  std::optional<std::string> wings;
  std::optional<std::string> aura;
};
// Reads files: not on the UI thread.
Wear equipped_wear(const std::filesystem::path& data_dir);

// What a dressed figure needs besides the skin, read off the UI thread: the
// equipped cape's frames (none without a wearable cape) and the wear.
struct Dressing {
  std::optional<dori_ui::image::Image> cape;
  Wear wear;
};
Dressing load_dressing(const std::filesystem::path& data_dir);
// The look of the skin in that dressing; `scale` 0 leaves the viewer's own.
figure::Look look_of(const figure::Skin& skin, const Dressing& dressing, double scale);
// Puts the aura's effect on a figure (nothing without one).
void dress(dori_ui::ui::Ui& ui, NodeId figure, const std::optional<std::string>& aura);

// The account page's dressed figure in `host`: no skin empties the host;
// with one the wear loads on a background task and the figure then takes
// the host's place of whatever it held.
void dressed_player(NodeId host, dori_ui::ui::Ui& ui, std::optional<figure::Skin> skin);

}  // namespace dori_launcher::screens::cosmetic_ui
