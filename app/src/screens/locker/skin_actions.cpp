// What the SKIN section's buttons do. The network and file work runs on
// background threads; the completions set the hint line or rebuild the
// Locker on the UI thread.

#include <algorithm>
#include <memory>
#include <optional>
#include <span>

#include "dori/canvas/codec/codec.hpp"
#include "dori/canvas/image/skin.hpp"
#include "dori/core/files/files.hpp"
#include "dori/launcher/screens/cosmetics/cosmetic_ui.hpp"
#include "dori/launcher/screens/locker/cape_art/texture_job.hpp"
#include "dori/launcher/screens/locker/skins.hpp"
#include "dori/launcher/screens/locker/view.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/toast.hpp"
#include "dori/net/auth/skin.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/social.hpp"
#include "dori/ui/filechooser/chooser.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"

namespace dori_launcher::screens::locker::view {
namespace {

using dori_ui::ui::Ui;
namespace library = dori_core::data::skin_library;
namespace fs = std::filesystem;

// The actions share one shape: values are gathered on the UI thread and copied into a worker's
// function, and the completion then writes the state, the hint or the page. Skins copied by name
// or chosen as files join the library and become the selected one, while wearing uploads a library
// skin to the account. Copying by name and wearing also hold a busy token that the state record
// sees only weakly, so a second click does nothing while the first job lives. The automatic
// account copy shows no text of its own.
constexpr const char* kSizeRefused = "A skin must be a 64x64 (or old 64x32) PNG";
// A skin is under 20 KB: a larger file is refused before it is read.
constexpr std::uint64_t kAddedFileLimit = 1 << 20;

// A new skin, or the error text.
struct Added {
  // This field alone decides the outcome: select_added reads the error text only when no skin is
  // present.
  std::optional<library::Skin> skin;
  std::string error;
};

Added added(dori::Result<library::Skin> result) {
  if (!result) return {std::nullopt, result.error().text()};
  return {std::move(*result), {}};
}

fs::path data_dir() { return app::app()->env().data_dir; }

// The new skin becomes the selected one and the Locker is built again.
void select_added(Ui& ui, const Added& result, NodeId hint, NodeId page) {
  if (!result.skin) {
    show_skin_error(ui, hint, result.error);
    return;
  }
  // Stored before the rebuild, so that the new page already finds this skin selected.
  state()->picked_skin = result.skin->id;
  refresh_after_skin_change(ui, page);
}

// A node that is gone or is not a label reads as unticked, which matters because the file chooser
// answers some time after the click.
bool checked(const Ui& ui, NodeId box) {
  const dori_ui::node::Node* n = ui.node(box);
  const auto* data = n ? n->kind.get<dori_ui::node::LabelData>() : nullptr;
  return data && data->selected;
}

// The decoder is given a view of the string's bytes, not a copy, so the string has to outlive the
// call. Bytes that do not decode give none.
std::optional<dori_canvas::codec::Pixels> decoded(const std::string& png) {
  auto pixels = dori_canvas::codec::decode(std::span(reinterpret_cast<const std::uint8_t*>(png.data()), png.size()),
                                           dori_canvas::image::kClassicSkin);
  if (!pixels) return std::nullopt;
  return std::move(*pixels);
}

// The automatic copy's work: whether the library changed, or whether it
// failed; and whether the account's skin is the one kept from before (what
// the page's head and figure show): then only the library changed.
struct Copied {
  bool changed = false;
  bool failed = false;
  bool skin_kept = false;
};

Copied copy_account_skin(const std::optional<dori_net::auth::skin::SkinContext>& context,
                         const dori_net::auth::session::MinecraftSession& account, const fs::path& dir) {
  // With no network context the default result says neither changed nor failed, so the completion
  // leaves the page alone.
  if (!context) return {};
  // Read before own_skin is asked, so it is what the cache held beforehand, whatever that call may
  // store.
  const std::optional<dori_net::auth::skin::SkinData> kept = dori_net::auth::skin::read_cached_skin(dir, account.uuid);
  const std::optional<dori_net::auth::skin::SkinData> own = dori_net::auth::skin::own_skin(*context, account);
  if (!own) return {};
  // Both the file bytes and the arm model have to agree. With nothing cached this is false, and a
  // change then leads to the full refresh.
  const bool skin_kept = kept && kept->png == own->png && kept->slim == own->slim;
  if (const auto pixels = decoded(own->png)) {
    if (const auto match = matching_saved_skin(dir, library::skins(dir), *pixels)) {
      // The saved copy is already the equipped one, so nothing is written and the Locker is not
      // rebuilt.
      if (match->id == library::equipped_id(dir)) return {};
      const dori::Status equipped = library::set_equipped(dir, *match);
      // Exactly one of the first two flags is set, depending on whether the equipped id could be
      // saved.
      return Copied{static_cast<bool>(equipped), !equipped, skin_kept};
    }
  }
  // Reached when no saved skin has the same pixels or the account's picture did not decode. If
  // equipping then fails, the skin stays in the library, where a later try can match it instead of
  // adding it again.
  auto skin = library::add(dir, account.username, own->png, own->slim);
  if (!skin) return {false, true};
  const dori::Status equipped = library::set_equipped(dir, *skin);
  return Copied{static_cast<bool>(equipped), !equipped, skin_kept};
}

}  // namespace

// Returns a token, or null while an earlier one is still held. There is no call to end the work:
// the slot frees itself when the last copy of the token goes, so the caller must keep one in its
// callbacks. The test and the store happen under one hold of the record.
std::shared_ptr<const void> start_busy(std::weak_ptr<const void> LockerState::*slot) {
  auto s = state();
  if (!((*s).*slot).expired()) return nullptr;
  auto busy = std::make_shared<const bool>(true);
  (*s).*slot = busy;
  return busy;
}

// Compares decoded pixels, not file bytes, so the same picture saved with another PNG compression
// still matches. Pictures that cannot be read or decoded are passed over, the arm model is not
// compared, and the first match in list order wins.
std::optional<library::Skin> matching_saved_skin(const fs::path& dir, const std::vector<library::Skin>& skins,
                                                 const dori_canvas::codec::Pixels& account) {
  for (const library::Skin& skin : skins) {
    const auto bytes = library::read_picture(dir, skin);
    if (!bytes) continue;
    const auto pixels = decoded(*bytes);
    if (pixels && pixels->width == account.width && pixels->height == account.height && pixels->argb == account.argb)
      return skin;
  }
  return std::nullopt;
}

std::string skin_file_name(const fs::path& file) {
  std::string name = dori_core::files::file_name_string(file);
  // "knight.png" has ten characters and is cut to the first six, "knight". The ending is matched
  // in lower case only; other names are kept whole.
  if (name.ends_with(".png")) name.resize(name.size() - 4);
  return name;
}

void copy_player_skin(Ui& ui, NodeId field, NodeId hint, NodeId page) {
  const std::string typed(dori::unicode_space::trim(ui.text(field)));
  // A blank field returns before the busy slot is taken and before the hint is touched.
  if (typed.empty()) return;
  const std::shared_ptr<const void> busy = start_busy(&LockerState::skin_copy);
  if (!busy) return;
  ui.set_text(hint, "Looking up " + typed + "...");
  widgets::background(
      ui, [dir = data_dir(), typed] { return added(library::add_from_player(dir, typed)); },
      [hint, page, busy](Ui& u, Added result) {
        // Done before select_added rebuilds the page, and only on success, so a failed lookup does
        // not clear the typed name.
        if (result.skin) clear_copied_name(u);
        select_added(u, result, hint, page);
      });
}

void add_skin_file(Ui& ui, NodeId slim, NodeId hint, NodeId page) {
  dori_ui::filechooser::ChooserSpec spec("Choose a skin PNG (64x64)");
  spec.filter("Skin PNG", {"*.png"});
  dori_ui::filechooser::choose(ui, spec, dori_ui::filechooser::ChooserKind::OpenFile,
                               [slim, hint, page](Ui& u, dori_ui::filechooser::Paths paths) {
                                 // No paths means that no file was chosen. The arm-model box is
                                 // read only now, so a tick changed while the chooser was open
                                 // counts.
                                 if (paths.empty()) return;
                                 add_chosen_skin(u, fs::path(paths.front()), checked(u, slim), hint, page);
                               });
}

void add_chosen_skin(Ui& ui, const fs::path& file, bool slim, NodeId hint, NodeId page) {
  widgets::background(
      ui,
      [dir = data_dir(), file, name = skin_file_name(file), slim]() -> Added {
        // Read as the cloak import reads its pick: the file may lie in a
        // profile's screenshots, which the game may swap meanwhile.
        auto bytes = cape_art::read_picked(file, kAddedFileLimit);
        // Tested ahead of the general failure so that an oversized file, above 1,048,576 bytes,
        // gets the message about skin size instead of the one about unreadable files.
        if (!bytes && bytes.error().code == std::errc::file_too_large) return {std::nullopt, kSizeRefused};
        if (!bytes) {
          return {std::nullopt, "\"" + dori_core::files::file_name_string(file) + "\" isn't a PNG we can open."};
        }
        return added(library::add(dir, name, *bytes, slim));
      },
      [hint, page](Ui& u, Added result) { select_added(u, result, hint, page); });
}

void wear_skin(Ui& ui, const library::Skin& skin, NodeId hint, NodeId page, bool worn) {
  // A skin already worn ends here, before the sign-in check, the busy slot and the upload.
  if (worn) return;
  const app::AppPtr app = app::app();
  if (!app->account()) {
    ui.set_text(hint, "Sign in first.");
    return;
  }
  // Held by the sign-in check and then the upload: a sign-in that never
  // calls back lets go of it too.
  const std::shared_ptr<const void> busy = start_busy(&LockerState::skin_upload);
  if (!busy) return;
  const std::string name = skin.name.value_or("");
  ui.set_text(hint, "Uploading " + name + " to your Minecraft account...");
  app->require_signed_in(
      ui, std::make_shared<const std::function<void(Ui&, const dori_net::auth::session::MinecraftSession&)>>(
              [skin, name, hint, page, busy](Ui& u, const dori_net::auth::session::MinecraftSession& session) {
                widgets::background(
                    u,
                    [dir = data_dir(), skin, token = session.minecraft_access_token.value_or(""),
                     uuid = session.uuid]() -> std::string {
                      const dori::Status uploaded = library::upload(dir, skin, token, uuid);
                      if (uploaded) return {};
                      // The completion takes an empty string as success, so a failure without text
                      // needs words of its own or it would be announced as a changed skin.
                      return uploaded.error().text().empty() ? "Something went wrong" : uploaded.error().text();
                    },
                    [name, hint, page, busy](Ui& done, std::string error) {
                      if (!error.empty()) {
                        show_skin_error(done, hint, error);
                        return;
                      }
                      // Both caches are dropped before the refresh, so the rebuilt page does not
                      // draw from pictures of the previous skin.
                      cosmetic_ui::clear_card_cache();
                      cosmetic_ui::forget_cached_skin();
                      // The page may have been left during the upload. Only the toast depends on
                      // it here; the caches are cleared either way.
                      if (done.live(page)) widgets::toast(done, page, "check", "#3DDC97", "Skin changed to " + name);
                      refresh_after_skin_change(done, page);
                    });
              }));
}

void delete_skin(Ui& ui, const library::Skin& skin, NodeId hint, NodeId page) {
  // The list and the file are written on a worker, under the library's lock.
  widgets::background(
      ui,
      [dir = data_dir(), skin]() -> std::optional<std::string> {
        const dori::Status removed = library::remove(dir, skin);
        // None means success here, so an error with an empty text still counts as a failure.
        if (removed) return std::nullopt;
        return removed.error().text();
      },
      [hint, page](Ui& u, std::optional<std::string> error) {
        if (error) {
          u.set_text(hint, "Couldn't delete: " + *error);
          return;
        }
        // The pick is dropped whichever skin it named, so the rebuilt page cannot look for the id
        // just removed.
        state()->picked_skin.reset();
        refresh_after_skin_change(u, page);
      });
}

void auto_copy_account_skin(Ui& ui, const dori_net::auth::session::MinecraftSession& account, NodeId page) {
  const app::AppPtr app = app::app();
  std::optional<dori_net::auth::skin::SkinContext> context;
  // The context stays unset without a network or its social part, and the worker then returns at
  // once.
  if (app->net() && app->net()->social) {
    context = dori_net::auth::skin::SkinContext{app->net()->social->agent(), app->env().data_dir, app->net()->heads};
  }
  widgets::background(
      ui, [context = std::move(context), account, dir = app->env().data_dir] { return copy_account_skin(context, account, dir); },
      [uuid = account.uuid, page](Ui& u, Copied result) {
        if (result.failed) {
          auto s = state();
          // A failure takes the account off the list of those already copied; the other outcomes
          // leave it there.
          std::erase(s->auto_copied_accounts, uuid);
          return;
        }
        if (!result.changed) return;
        // The account's skin as before shows only in the library's
        // section; a new one in the tab's head and the stage's figure too.
        if (result.skin_kept) {
          reread_for_section(u, page);
        } else {
          refresh_after_skin_change(u, page);
        }
      });
}

}  // namespace dori_launcher::screens::locker::view
