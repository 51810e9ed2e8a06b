// The account page: its entry, the hero, the Connections card with the
// sign-out and the world totals' place.

#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "dori/clock.hpp"
#include "dori/core/data/badges.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/settings/playtime.hpp"
#include "dori/launcher/app/dialogs.hpp"
#include "dori/launcher/app/free_in_steps.hpp"
#include "dori/launcher/app/listeners.hpp"
#include "dori/launcher/app/play_target.hpp"
#include "dori/launcher/common/res.hpp"
#include "dori/launcher/screens/account/profile.hpp"
#include "dori/launcher/screens/cosmetics/cosmetic_ui.hpp"
#include "dori/launcher/screens/home/page.hpp"
#include "dori/launcher/screens/locker/worn_write.hpp"
#include "dori/launcher/shell/nav_rail.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/head.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/launcher/widgets/toast.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/store.hpp"
#include "dori/system/connectivity.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::account::profile {
namespace {

using dori_net::auth::session::MinecraftSession;
using dori_ui::ui::Ui;
namespace fs = std::filesystem;

using dori_ui::layout::kGrowAlways;
using dori_ui::layout::kUnbounded;
using dori_ui::layout::kUsePref;
constexpr const char* kToastGreen = "#3DDC97";
constexpr const char* kWarning = "#ff9a9a";

using widgets::text_label;

NodeId icon_button(Ui& ui, std::string_view label, std::string_view icon, std::string_view colour) {
  const NodeId button = ui.button(label);
  ui.set_graphic(button, ui.icon(icon, dori_ui::color::Color::parse(colour), 15, 1.9));
  return button;
}

// The OG badge flags and the play time the page shows, read together on a
// worker.
struct Records {
  dori_core::settings::PlayTime playtime;
  bool og_eligible = false;
  bool og_in_use = false;
};

// The OG badge with its check box; the box shows or hides the badge. The
// choice shows at once and is written on the equip files' writer; one that
// could not be saved is put back.
NodeId og_group(Ui& ui, const fs::path& data_dir, bool in_use) {
  // The badge's opacity mirrors the check box: full when the badge is in use, faded when it isn't.
  // The two are changed together here, on a click and when a failed save is undone.
  const NodeId badge = ui.image_view(res::image("badge_og.png", 52, 26));
  ui.set_tooltip(badge, dori_ui::ui::Tooltip::make("OG - one of the first players of Dori"));
  const NodeId box = ui.check_box("Show OG badge");
  ui.set_selected(box, in_use);
  ui.set_opacity(badge, in_use ? 1.0 : 0.45);
  widgets::on_action(ui, box, [box, badge, data_dir](Ui& u) {
    // Reads the box after the click, so this is the new choice. A node that can't be found counts
    // as off.
    const dori_ui::node::Node* n = u.node(box);
    const auto* data = n ? n->kind.get<dori_ui::node::LabelData>() : nullptr;
    const bool on = data && data->selected;
    u.set_opacity(badge, on ? 1.0 : 0.45);
    widgets::background(
        u,
        [data_dir, on] {
          return locker::view::write_worn_waiting(
              data_dir, nullptr, [data_dir, on] { return static_cast<bool>(dori_core::data::badges::save_og(data_dir, "use", on)); });
        },
        [box, badge, on](Ui& v, bool saved) {
          // The save may have waited for the writer, and the page can be gone by then. The choice
          // is saved all the same; just the feedback is dropped.
          if (!v.live(box)) return;
          if (saved) {
            widgets::toast(v, box, "check", kToastGreen,
                           on ? "OG badge on - others see it within a minute" : "Normal badge again");
            return;
          }
          // Goes back to the state before the click: a failed switch to on clears the box and
          // fades the badge again.
          v.set_selected(box, !on);
          v.set_opacity(badge, on ? 0.45 : 1.0);
          widgets::toast(v, box, "warning", kWarning, "Your badge choice couldn't be saved. Please try again.");
        });
  });
  const NodeId group = ui.hbox({badge, box}, 6);
  ui.set_alignment(group, dori_ui::css::Pos::CenterLeft);
  return group;
}

NodeId grey_badge(Ui& ui, std::string_view value) {
  const NodeId badge = text_label(ui, "badge", value);
  ui.add_class(badge, "badge-grey");
  return badge;
}

// Since when the player plays Dori, after the status; none before the play
// time is read.
std::string player_since(const dori_core::settings::PlayTime& playtime) {
  // The text brings its own separator, so it can be appended directly: "Online  ·  Dori player
  // since March 2024". An empty result adds nothing.
  if (playtime.first_recorded_epoch_millis <= 0) return {};
  return "  \u00b7  Dori player since " + local_date(playtime.first_recorded_epoch_millis, "%B %Y");
}

// "Online" or "Offline" with its dot, and what `since` holds after it, as the
// launcher is; it follows each change while the page lives. `show` puts it
// up again (once `since` changed).
struct StatusLine {
  NodeId node{};
  std::shared_ptr<std::string> since;
  std::shared_ptr<const std::function<void(Ui&)>> show;
};
// Builds the label, draws it once and then registers the same function as a connectivity listener.
// The returned parts let fill_records add the "since" text later without knowing how the line is
// put together.
StatusLine status_line(Ui& ui) {
  const NodeId status = text_label(ui, "t-body", "");
  const NodeId dot = ui.region();
  ui.add_class(dot, "status-dot");
  ui.set_graphic(status, dot);
  // Shared between the drawing function and the returned StatusLine. Writing through one pointer
  // is seen by the other at the next draw, whether fill_records or a connectivity change causes
  // it.
  auto since = std::make_shared<std::string>();
  const auto show = std::make_shared<const std::function<void(Ui&)>>([status, dot, since](Ui& u) {
    // A call that comes after the label is gone does nothing.
    if (!u.live(status)) return;
    const bool offline = dori_system::connectivity::is_offline();
    u.set_text(status, (offline ? "Offline" : "Online") + *since);
    u.toggle_class(dot, "status-dot-off", offline);
  });
  (*show)(ui);
  app::add_listener(ui, app::app()->state().borrow_mut()->connectivity_listeners, status, show);
  return {status, std::move(since), show};
}

// The parts of the page the records fill in once they are read.
struct Filled {
  NodeId badges;
  StatusLine status;
  NodeId summary;
  NodeId played;
};

// Stacks two layers: the player figure at the right and, over it, the row with head, name and
// buttons. It sets two members of filled, badges and status; build sets the other two.
NodeId hero(Ui& ui, const MinecraftSession& account, Filled& filled) {
  // The spinner holds the figure's place until the skin callback below hands this pane to
  // dressed_player.
  const NodeId holder = ui.stack_pane({widgets::spinner(ui, 30)});
  ui.set_pref_size(holder, 260, 300);
  ui.set_max_size(holder, 260, 300);
  ui.set_child_alignment(holder, dori_ui::css::Pos::CenterRight);
  widgets::set_margin(ui, holder, 0, 36, 0, 0);
  // The figure stays inside its box, which keeps clear of the hero's round
  // corners: a square clip here costs the first frame far less than a
  // rounded one around the whole hero.
  const NodeId clip = ui.rectangle(0, 0);
  // The rectangle starts at zero size and takes the holder's width and height through the two
  // bindings, so the clip follows the holder when it is laid out.
  ui.set_overlay(holder, clip);
  ui.bind_size_to(holder, dori_ui::event::kWidthChanged, clip);
  ui.bind_size_to(holder, dori_ui::event::kHeightChanged, clip);
  cosmetic_ui::skin(ui, account, [holder](Ui& u, std::optional<figure::Skin> skin) {
    cosmetic_ui::dressed_player(holder, u, std::move(skin));
  });

  const NodeId ring = ui.stack_pane({widgets::head(ui, account.uuid, account.username, 112)});
  ui.set_style(ring,
               "-fx-border-color: -dori-accent-text; -fx-border-width: 2; -fx-border-radius: 26; "
               "-fx-background-radius: 26; -fx-padding: 4;");
  // Keeps the border tight around the head instead of letting the layout stretch the ring.
  ui.set_max_size(ring, kUsePref, kUsePref);

  const NodeId name = text_label(ui, "t-display", account.username);
  ui.set_style(name, "-fx-font-size: 38px;");
  const NodeId badge_row = ui.hbox({grey_badge(ui, "Java Edition"), grey_badge(ui, "Microsoft account")}, 8);
  ui.set_alignment(badge_row, dori_ui::css::Pos::CenterLeft);
  // Kept so that fill_records can put the OG badge into this row once its flags are read.
  filled.badges = badge_row;
  filled.status = status_line(ui);
  const NodeId status = filled.status.node;

  const NodeId locker = icon_button(ui, "Open Locker", "locker", "#E4E4E8");
  widgets::on_action(ui, locker, [](Ui& u) { app::app()->navigate(u, "skins"); });
  const NodeId invite = icon_button(ui, "Invite friends", "gift", "#2A1E02");
  ui.add_class(invite, "buy-button");
  widgets::on_action(ui, invite, [](Ui& u) { app::app()->navigate(u, "referrals"); });
  const NodeId copy = ui.button("Copy UUID");
  ui.add_class(copy, "ghost-button");
  // The id is copied into the lambda, as the account reference need not outlive this call. The
  // button is captured so the toast can appear at it.
  widgets::on_action(ui, copy, [copy, uuid = account.uuid](Ui& u) {
    widgets::copy_to_clipboard(u, uuid);
    widgets::toast(u, copy, "check", kToastGreen, "UUID copied");
  });

  const NodeId info = ui.vbox({name, badge_row, status, ui.hbox({locker, invite, copy}, 10)}, 10);
  ui.set_alignment(info, dori_ui::css::Pos::CenterLeft);
  const NodeId row = ui.hbox({ring, info}, 24);
  ui.set_alignment(row, dori_ui::css::Pos::CenterLeft);
  ui.set_padding(row, {28, 32, 28, 32});
  ui.set_child_alignment(row, dori_ui::css::Pos::CenterLeft);
  // The row lies over the figure. Without this its empty areas would take the mouse events meant
  // for the figure below.
  ui.node(row)->pick_on_bounds = 0;

  // Later children lie on top, so the row has to come after the figure's holder.
  const NodeId card = ui.stack_pane({holder, row});
  ui.set_min_height(card, 230);
  ui.set_style(card,
               "-fx-background-color: radial-gradient(center 78% 40%, radius 60%, -dori-accent-glow 0%, transparent "
               "100%), linear-gradient(to bottom, -dori-surface-2, -dori-background); -fx-background-radius: 20; "
               "-fx-border-color: -dori-hairline; -fx-border-radius: 20;");
  return card;
}

// The Discord row reads "Checking..." until the service answers.
NodeId connections_card(Ui& ui, const MinecraftSession& account) {
  const NodeId microsoft =
      connection_row(ui, "MS", "#2F6FD6", "Microsoft",
                     microsoft_status(account.access_token_expires_at_epoch_millis, dori::clock::now_millis()), true);
  const NodeId discord = connection_row(ui, "D", "#5865F2", "Discord", "", false);
  // Relies on the shape connection_row builds: the row's last child is the text column, with the
  // name first and the status last.
  const NodeId column = ui.children(discord).back();
  // Taken as a copy, because the column's child list changes two lines on while the old status
  // label is still needed.
  const std::vector<NodeId> parts = ui.children(column);
  const NodeId checking = text_label(ui, "t-muted", "Checking...");
  ui.set_children(column, {parts.front(), checking});
  // The label was only taken out of the column above, so it is destroyed here rather than left
  // without a parent.
  ui.destroy(parts.back());
  const NodeId staff = ui.vbox({}, 8);
  // Stays hidden until fill_staff_panel has an answer with a team, so other players don't see an
  // empty gap.
  ui.set_visible(staff, false);
  // Comes after the waiting label is in place: without a network context the label is set to "Not
  // available" during this very call.
  connections(ui, checking, staff);

  const NodeId spacer = ui.region();
  // Takes the spare height, which pushes the sign-out button to the bottom of the card.
  ui.set_vgrow(spacer, kGrowAlways);
  const NodeId sign_out = ui.button("Sign out");
  ui.add_class(sign_out, "danger-button");
  ui.add_class(sign_out, "button-sm");
  ui.set_max_width(sign_out, kUnbounded);
  // The name is copied because the click comes long after the account reference was passed in.
  // Signing out happens in the confirm dialog's callback, not on the click.
  widgets::on_action(ui, sign_out, [username = account.username](Ui& u) {
    app::confirm(u, "Sign out", "Sign out of " + username + "?", std::nullopt,
                 [](Ui& done) { app::app()->sign_out(done); });
  });

  const NodeId card = ui.vbox({text_label(ui, "t-heading", "Connections"), microsoft, discord, staff, spacer, sign_out}, 14);
  ui.add_class(card, "card");
  ui.set_padding(card, {18, 18, 18, 18});
  ui.set_min_width(card, 260);
  ui.set_pref_width(card, 280);
  return card;
}

// Shows a line of text first and hands the pane to read_world_totals with one saves folder per
// profile, in the order of the list.
NodeId world_tiles(Ui& ui, const std::vector<dori_core::instance::Instance>& profiles, const fs::path& data_dir) {
  const NodeId pane = ui.flow_pane({text_label(ui, "t-muted", "Reading world statistics...")}, 12, 12);
  store::view::fit_columns(ui, pane, kTileGap, kMinTileWidth);
  std::vector<fs::path> saves;
  for (const auto& profile : profiles) saves.push_back(dori_core::instance::saves_dir(data_dir, profile.id.value_or("")));
  read_world_totals(ui, pane, std::move(saves));
  return pane;
}

// Replaces the page's placeholders once the records are read. The callback gets a copy of filled,
// so its four members must be set before this call.
void fill_records(Ui& ui, const Filled& filled, std::vector<dori_core::instance::Instance> profiles,
                  std::int32_t balance, const fs::path& data_dir) {
  widgets::background(
      ui,
      [data_dir] {
        // The values follow the order of the members of Records. The last two are both bool, so
        // swapping them would still compile.
        return Records{dori_core::settings::PlayTime::load(data_dir), dori_core::data::badges::og_eligible(data_dir),
                       dori_core::data::badges::og_in_use(data_dir)};
      },
      [filled, profiles = std::move(profiles), balance, data_dir](Ui& u, const Records& read) {
        // The summary row stands for the whole page here: badges, status and the played card
        // belong to the same page and leave with it.
        if (!u.live(filled.summary)) return;  // the page is gone
        *filled.status.since = player_since(read.playtime);
        (*filled.status.show)(u);
        // Both cards are built again from the real play time and take the places of the ones build
        // made from an empty record.
        widgets::put_in_place(u, filled.summary, summary_row(u, read.playtime, balance));
        widgets::put_in_place(u, filled.played, most_played_card(u, profiles, read.playtime));
        // Players who aren't eligible get no check box at all. Index 0 puts the badge before "Java
        // Edition".
        if (read.og_eligible) u.insert_child(filled.badges, 0, og_group(u, data_dir, read.og_in_use));
      });
}

}  // namespace

// Shows the account page, or the home page when nobody is signed in. The rail entry is marked only
// on the signed-in path.
void show(const app::AppPtr& app, Ui& ui) {
  app->set_page_fn(&show);
  const std::optional<MinecraftSession> account = app->account();
  if (!account) {
    home::show(app, ui);
    return;
  }
  // Built in full before the content is switched, from a local copy of the account.
  const NodeId page = build(ui, *account);
  // Its answers (the totals, the connections, the showcase) only fill in
  // nodes of this page: once it leaves it is freed over frames.
  app::free_replaced_page_in_steps();
  app->set_content(ui, page);
  shell::nav_rail::set_active(app, ui, "account");
}

// Lays out the whole page without waiting for files or services, then lets workers fill it in. The
// order of the first calls matters: hero, the summary row and the played card complete filled,
// which fill_records then copies.
NodeId build(Ui& ui, const MinecraftSession& account) {
  const app::AppPtr app = app::app();
  const fs::path data_dir = app->env().data_dir;
  // The profiles as the App's Play data holds them (read off the UI thread).
  const std::shared_ptr<const app::PlayData> play = app->play_data();
  // Before the play data is there the page is built with no profiles, so the played card and the
  // world totals start from an empty list.
  const std::vector<dori_core::instance::Instance> profiles = play ? play->profiles : std::vector<dori_core::instance::Instance>{};
  const auto& store = app->net() ? app->net()->store : nullptr;
  // The value -1 keeps "no store" apart from a real balance of 0. The same number goes into the
  // first summary row and into the one fill_records builds.
  const std::int32_t balance = store ? dori_net::social::store::balance(*store) : -1;

  // The layout at once; the play time and the OG badge once a worker read
  // them.
  Filled filled;
  const NodeId top = hero(ui, account, filled);
  // The empty braces pass a default play time, as the real one is still to be read from disk.
  filled.summary = summary_row(ui, {}, balance);
  filled.played = most_played_card(ui, profiles, {});
  fill_records(ui, filled, profiles, balance, data_dir);
  const NodeId wearing = showcase(ui, app->env());
  const NodeId linked = connections_card(ui, account);
  const NodeId totals = world_tiles(ui, profiles, data_dir);
  const NodeId heading =
      ui.hbox({text_label(ui, "t-title-sm", "Singleplayer"), text_label(ui, "t-muted", "From your worlds' Minecraft statistics")}, 12);
  ui.set_alignment(heading, dori_ui::css::Pos::BaselineLeft);

  const NodeId page = ui.vbox({top, filled.summary, ui.hbox({filled.played, wearing, linked}, 14), heading, totals}, 20);
  ui.set_padding(page, {0, 4, 24, 0});
  // The scroll pane is what the caller gets as the page, with the column of cards inside it
  // following its width.
  const NodeId scroll = ui.scroll_pane(page);
  ui.add_class(scroll, "scroll-pane");
  ui.set_fit_to_width(scroll);
  ui.set_hbar_policy(scroll);
  return scroll;
}

}  // namespace dori_launcher::screens::account::profile
