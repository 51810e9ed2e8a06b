#pragma once
// The cape library: the acceptable bundles of the `capes` folder, brought
// in step with the catalogue capes the player owns; where an offer's
// pictures come from; the worn cloak in the per-account cosmetics-cape.json
// and the cloaks the player may wear. Blocking; `equipped`, `set_equipped`
// and `wearable` read or write small files only.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/data/cape_library/bundle.hpp"
#include "dori/core/data/catalog/catalog.hpp"
#include "dori/core/data/change_signal.hpp"
#include "dori/result.hpp"

namespace dori_core {
struct Env;
}

namespace dori_core::data::cape_library {

// Told the id of a bundle whose animation the sync replaced. Set once at
// start-up; called on the syncing thread.
using FramesListener = std::function<void(const std::string& cape_id)>;
void set_frames_listener(FramesListener listener);

// Notified after the worn cloak changed.
ChangeSignal& changed();

// The acceptable bundles in the order the folder lists them. A bundle is
// opened again only when its modification time or length changed.
std::vector<LibraryCape> list(const Env& env);
// The source item id recorded for the cape's bundle; none when empty.
std::optional<std::string> source_item_id(const LibraryCape& cape);

// Brings the library in step with the owned catalogue capes: a bundle for
// each newly owned cape, and a new animation for a bundle whose catalogue
// animation changed (the frames listener is told). Failures leave the cape
// for the next sync; syncs never overlap.
void entries(const Env& env);

// The offer's animation: its shipped file, else its catalogue file (or the
// placeholder picture). Fails with "Missing bundled store resource {}".
dori::Result<std::string> offer_gif(const Env& env, const catalog::CapeOffer& offer);
// Whether the bytes are the offer's catalogue animation (true when there is
// none to compare with).
bool verify_offer_gif(const catalog::CapeOffer& offer, std::string_view bytes);
// The picture of an offer: its catalogue card when it has one, else its
// animation.
dori::Result<std::string> texture_for(const Env& env, const catalog::CapeOffer& offer);

// "equippedCapeId" of the active account's cosmetics-cape.json.
std::optional<std::string> equipped(const std::filesystem::path& data_dir);
// Writes the worn cloak (none for no cloak) and notifies `changed`. Fails
// with "Failed to save cloak equip state".
dori::Status set_equipped(const Env& env, const std::optional<std::string>& cape_id);
// The cloaks the player may wear, in display order: their own cloaks, one
// bundle per catalogue cape (the worn one when there are several), catalogue
// cloaks only when owned (before the wallet is known, only the worn one).
std::vector<LibraryCape> wearable(const Env& env);

}  // namespace dori_core::data::cape_library
