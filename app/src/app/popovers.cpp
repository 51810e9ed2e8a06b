#include "dori/launcher/app/popovers.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include "dori/clock.hpp"
#include "dori/launcher/app/account.hpp"
#include "dori/launcher/app/news.hpp"
#include "dori/launcher/app/page.hpp"
#include "dori/launcher/app/play_target.hpp"
#include "dori/launcher/shell/game_window.hpp"
#include "dori/launcher/shell/launch_bar.hpp"
#include "dori/launcher/shell/popover.hpp"
#include "dori/launcher/shell/top_bar.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/head.hpp"
#include "dori/launcher/widgets/icon_tile.hpp"
#include "dori/launcher/widgets/icons.hpp"
#include "dori/net/auth/session.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/social.hpp"
#include "dori/system/game/game.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/layout/area.hpp"

namespace dori_launcher::app {

using dori_net::auth::session::MinecraftSession;
using dori_ui::ui::Ui;

namespace {

using dori_ui::layout::kGrowAlways;
using dori_ui::layout::kUnbounded;
constexpr std::string_view kMedium = "-fx-font-family: 'Geist Medium';";
constexpr std::int64_t kReportWindowMs = 1'209'600'000;  // 14 days

NodeId text(Ui& ui, std::string_view cls, std::string_view value) {
  return ui.label(dori_ui::node::kLabel, "Label", {"label", std::string(cls)}, value);
}

NodeId icon(Ui& ui, std::string_view name, std::string_view colour, double size, double stroke) {
  return ui.icon(name, dori_ui::color::Color::parse(colour), size, stroke);
}

// An HBox row, spacing 12 and centred on the left, with the popover row look.
NodeId popover_row(Ui& ui, const std::vector<NodeId>& children, double spacing = 12) {
  const NodeId row = ui.hbox(children, spacing);
  ui.set_alignment(row, dori_ui::css::Pos::CenterLeft);
  ui.add_class(row, "popover-row");
  return row;
}

// A title over a subtitle.
NodeId two_lines(Ui& ui, std::string_view title, std::string_view subtitle) {
  return ui.vbox({text(ui, "t-strong", title), text(ui, "t-muted", subtitle)}, 2);
}

// A badge row: a 32 x 32 tinted badge, the title and subtitle.
NodeId badge_row(Ui& ui, std::string_view glyph, std::string_view colour, std::string_view title,
                 std::string_view subtitle) {
  return popover_row(ui, {widgets::tinted_badge(ui, glyph, colour, 32, 9, 16, 1.9), two_lines(ui, title, subtitle)});
}

void open_sign_in(Ui& ui) { pages::table().sign_in.open_and_start(app(), ui); }

// An icon and a medium-weight label.
NodeId icon_row(Ui& ui, std::string_view glyph, std::string_view label, std::string_view label_style) {
  const NodeId l = text(ui, "t-strong", label);
  ui.set_style(l, label_style);
  return popover_row(ui, {icon(ui, glyph, "#A9A9B3", 17, 1.9), l});
}

NodeId section(Ui& ui, std::string_view title) { return text(ui, "popover-section", title); }

}  // namespace

// ---- Account popover ---------------------------------------------------------

NodeId nav_row(Ui& ui, std::string_view glyph, std::string_view label, std::string_view page) {
  const NodeId row = icon_row(ui, glyph, label, kMedium);
  shell::popover::on_click(ui, row, [page = std::string(page)](Ui& u) { app()->navigate(u, page); });
  return row;
}

NodeId account_content(Ui& ui, const AccountView& view) {
  const NodeId root = ui.vbox({}, 2);
  const auto add = [&](NodeId child) { ui.insert_child(root, Ui::kEnd, child); };
  if (view.account) {
    const NodeId head = widgets::head(ui, view.account->uuid, view.account->username, 40);
    const NodeId header =
        ui.hbox({head, ui.vbox({text(ui, "t-heading", view.account->username),
                                text(ui, "t-muted", "Dori Client player")},
                               2)},
                12);
    ui.set_alignment(header, dori_ui::css::Pos::CenterLeft);
    ui.set_padding(header, {6, 8, 10, 8});
    add(header);
    add(nav_row(ui, "user", "My profile", "account"));
    add(nav_row(ui, "gift", "Invite friends \u00b7 earn coins", "referrals"));
    add(nav_row(ui, "skin", "Skins", "skins"));
  } else {
    const NodeId row = badge_row(ui, "user", "#FF7A7E", "Sign in with Microsoft", "Needed to play and sync cosmetics");
    shell::popover::on_click(ui, row, open_sign_in);
    add(row);
  }
  add(nav_row(ui, "palette", "Themes", "themes"));

  if (!view.accounts.empty()) add(section(ui, "ACCOUNTS"));
  for (const MinecraftSession& account : view.accounts) {
    const NodeId name = text(ui, "t-strong", account.username);
    ui.set_hgrow(name, kGrowAlways);
    ui.set_max_width(name, kUnbounded);
    const NodeId row = popover_row(ui, {widgets::head(ui, account.uuid, account.username, 24), name}, 10);
    const bool current = view.account && view.account->uuid == account.uuid;
    if (current) ui.insert_child(row, Ui::kEnd, icon(ui, "check", "#3DDC97", 15, 2.4));
    shell::popover::on_click(ui, row, [account, current](Ui& u) {
      if (current) return;
      const AppPtr a = app();
      const bool was_signed_in = a->account().has_value();
      // The store is rewritten off the UI thread; the App switches at once.
      widgets::background(
          u, [store = a->services()->accounts, uuid = account.uuid] {
            if (store) dori_net::auth::session::switch_account(*store, uuid);
            return true;
          },
          [](Ui&, bool) {});
      a->set_account(u, account);
      refresh_for_account(a, u, was_signed_in);
    });
    add(row);
  }

  const NodeId add_account = icon_row(ui, "plus", "Add account", kMedium);
  shell::popover::on_click(ui, add_account, open_sign_in);
  add(add_account);
  if (view.account) {
    const NodeId sign_out = icon_row(ui, "logout", "Sign out", "-fx-text-fill: -dori-danger;");
    shell::popover::on_click(ui, sign_out, [](Ui& u) { app()->sign_out(u); });
    add(sign_out);
  }
  return root;
}

void account_popover(const AppPtr& app, Ui& ui, NodeId anchor) {
  AccountView view;
  view.account = app->account();
  widgets::background(
      ui,
      [store = app->services() ? app->services()->accounts : nullptr] {
        if (!store) return std::vector<MinecraftSession>{};
        return dori_net::auth::session::display_order(dori_net::auth::session::load_accounts(*store));
      },
      [view = std::move(view), anchor](Ui& u, std::vector<MinecraftSession> accounts) mutable {
        if (!u.live(anchor)) return;
        view.accounts = std::move(accounts);
        shell::popover::open(u, anchor, account_content(u, view), 2, 290);
      });
}

// ---- Notifications popover ---------------------------------------------------

std::vector<dori_core::Json> recent_report_threads(const std::vector<dori_core::Json>& threads, std::int64_t now_ms) {
  const std::int64_t cutoff = now_ms < 0 ? -kReportWindowMs : now_ms - kReportWindowMs;
  std::vector<dori_core::Json> out;
  for (const dori_core::Json& thread : threads) {
    // An entry that is no object counts as one without these members.
    const bool object = thread.is_object();
    const auto answered = object ? thread.find("answered") : thread.end();
    if (object && answered != thread.end() && answered->is_boolean() && answered->get<bool>()) continue;
    const auto updated = object ? thread.find("updated") : thread.end();
    bool recent = cutoff <= 0;
    if (object && updated != thread.end() && updated->is_number_integer()) {
      // An unsigned value above the signed range counts as 0.
      const bool too_large = updated->is_number_unsigned() &&
                             updated->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX);
      recent = (too_large ? 0 : updated->get<std::int64_t>()) >= cutoff;
    }
    if (recent) out.push_back(thread);
  }
  return out;
}

NodeId notice_row(Ui& ui, std::string_view glyph, std::string_view colour, std::string_view title,
                  std::string_view subtitle, std::string_view page) {
  const NodeId row = badge_row(ui, glyph, colour, title, subtitle);
  shell::popover::on_click(ui, row, [page = std::string(page)](Ui& u) { app()->navigate(u, page); });
  return row;
}

namespace {

constexpr std::string_view kGreen = "#3DDC97";

NodeId download_row(Ui& ui, const NoticesView& view, std::optional<std::pair<NodeId, NodeId>>& download_view) {
  const NodeId badge = widgets::tinted_badge(ui, "download", kGreen, 32, 9, 16, 1.9);
  const NodeId bar = ui.progress_bar(view.download_fraction);
  ui.set_max_width(bar, kUnbounded);
  ui.set_pref_height(bar, 6);
  const NodeId status = text(ui, "t-muted", view.download_text);
  const NodeId lines =
      ui.vbox({text(ui, "t-strong", "Downloading Dori " + view.downloading_version.value_or("")), bar, status}, 5);
  ui.set_hgrow(lines, kGrowAlways);
  const NodeId row = ui.hbox({badge, lines}, 12);
  ui.set_alignment(row, dori_ui::css::Pos::CenterLeft);
  ui.set_padding(row, {8, 10, 8, 10});
  download_view = std::make_pair(bar, status);
  return row;
}

std::optional<NodeId> update_row(Ui& ui, const NoticesView& view,
                                 std::optional<std::pair<NodeId, NodeId>>& download_view) {
  if (view.downloading) return download_row(ui, view, download_view);
  if (view.update_ready) {
    const NodeId row = badge_row(ui, "download", kGreen, "Launcher " + view.update_ready->version + " is ready",
                                 "Downloaded - click to restart and update");
    shell::popover::on_click(ui, row, [release = *view.update_ready](Ui& u) {
      if (!pages::table().update.popup_showing()) pages::table().update.show_ready(u, release);
    });
    return row;
  }
  if (view.update_available) {
    const NodeId row = badge_row(ui, "download", kGreen, "Update ready",
                                 "Dori Client " + view.update_available->version + " - install now");
    shell::popover::on_click(ui, row, [release = *view.update_available](Ui& u) {
      pages::table().update.show_dialog(u, release, std::nullopt);
    });
    return row;
  }
  return std::nullopt;
}

std::string field_text(const dori_core::Json& object, std::string_view key, std::string_view fallback) {
  const auto at = object.find(key);
  return at != object.end() && at->is_string() ? at->get<std::string>() : std::string(fallback);
}

}  // namespace

NodeId notices_content(Ui& ui, const NoticesView& view, std::optional<std::pair<NodeId, NodeId>>& download_view) {
  download_view.reset();
  const NodeId root = ui.vbox({section(ui, "NOTIFICATIONS")}, 2);
  const auto add = [&](NodeId child) { ui.insert_child(root, Ui::kEnd, child); };
  if (const auto row = update_row(ui, view, download_view)) add(*row);
  if (view.social) {
    for (const auto& request : view.social->incoming) {
      add(notice_row(ui, "user-plus", "#5AA9FF", request.username + " wants to be friends", "Open Friends to accept",
                     "friends"));
    }
    for (const auto& f : view.social->friends) {
      if (f.unread <= 0) continue;
      const std::string count = f.unread == 1 ? "a message" : std::to_string(f.unread) + " messages";
      add(notice_row(ui, "message", "#BCA6FF", f.username + " sent you " + count, "Open the chat", "friends"));
    }
  }
  for (const dori_core::Json& thread : recent_report_threads(view.report_threads, view.now_ms)) {
    const auto unread = thread.find("unread");
    const bool is_unread = unread != thread.end() && unread->is_boolean() && unread->get<bool>();
    const NodeId row = badge_row(ui, "message", "#FFB547", is_unread ? "New reply to your report" : "Reply to your report",
                                 field_text(thread, "title", "your report"));
    shell::popover::on_click(ui, row, [thread](Ui& u) { pages::table().reports.show(app(), u, thread); });
    add(row);
  }
  if (view.unread_news > 0) {
    const std::string title = view.unread_news == 1 ? "1 new post" : std::to_string(view.unread_news) + " new posts";
    add(notice_row(ui, "news", "#FF7A7E", title, "Read what's new", "news"));
  }
  for (const RunningNotice& game : view.running) {
    const NodeId row = badge_row(ui, "play", kGreen, game.name + " is running", game.where + " \u00b7 view log");
    shell::popover::on_click(ui, row, [game = game.game](Ui& u) {
      if (game) shell::game_window::show(*app(), u, game);
    });
    add(row);
  }
  if (ui.children(root).size() == 1) {
    const NodeId caught_up = text(ui, "t-muted", "You're all caught up.");
    ui.set_padding(caught_up, {8, 10, 12, 10});
    add(caught_up);
  }
  return root;
}

void notifications_popover(const AppPtr& app, Ui& ui, NodeId anchor) {
  shell::refresh_bell(app, ui);
  NoticesView view;
  {
    const auto state = app->state().borrow();
    view.downloading = state->downloading;
    view.downloading_version = state->downloading_version;
    view.download_fraction = state->download_fraction;
    view.download_text = state->download_text;
    view.update_ready = state->update_ready;
    view.update_available = state->update_available;
  }
  app->state().borrow_mut()->download_view.reset();
  if (app->net() && app->net()->social) view.social = app->net()->social->snapshot();
  view.report_threads = pages::table().reports.threads();
  view.now_ms = dori::clock::now_millis();
  view.unread_news = unread_news_count(*app);
  // The saved servers' names come from a file.
  widgets::background(
      ui,
      [view = std::move(view), data_dir = app->env().data_dir]() mutable {
        for (const auto& game : dori_system::game::running_games()) {
          RunningNotice notice;
          notice.name = game->profile.name.value_or("");
          notice.where = game->server ? server_for_target(data_dir, *game->server) : "Singleplayer";
          notice.game = game;
          view.running.push_back(std::move(notice));
        }
        return view;
      },
      [anchor](Ui& u, NoticesView shown) {
        if (!u.live(anchor)) return;
        std::optional<std::pair<NodeId, NodeId>> download_view;
        const NodeId content = notices_content(u, shown, download_view);
        if (shell::popover::open(u, anchor, content, 1, 340).first && download_view) {
          dori_launcher::app::app()->state().borrow_mut()->download_view = download_view;
        }
      });
}

// ---- Play target popover -----------------------------------------------------

double play_list_limit(std::optional<double> anchor_top) {
  if (!anchor_top) return 350;
  return std::clamp(*anchor_top - 90 - 70, 160.0, 440.0);
}

NodeId popover_button(Ui& ui, std::string_view label, std::string_view glyph, std::string_view page) {
  const NodeId button = ui.button(label);
  ui.add_class(button, "button-sm");
  ui.set_graphic(button, icon(ui, glyph, "#C9C9D1", 15, 1.9));
  shell::popover::on_click(ui, button, [page = std::string(page)](Ui& u) { app()->navigate(u, page); });
  return button;
}

NodeId play_content(Ui& ui, const std::vector<TargetRow>& rows, std::size_t selected, double limit) {
  const NodeId list = ui.vbox({}, 2);
  if (!rows.empty()) ui.insert_child(list, Ui::kEnd, section(ui, "PLAY NEXT"));
  const std::size_t shown = std::min(rows.size(), kListedTargets);
  for (std::size_t i = 0; i < shown; ++i) {
    const PlayTarget& target = rows[i].target;
    const std::string subtitle = target.server ? "Server \u00b7 via " + target.profile.name.value_or("")
                                               : "Fabric " + target.profile.mc_version.value_or("");
    const NodeId lines = two_lines(ui, rows[i].title, subtitle);
    ui.set_hgrow(lines, kGrowAlways);
    const NodeId row = popover_row(ui, {widgets::target_icon(ui, target.profile, target.server, 34), lines});
    if (i == selected) {
      ui.insert_child(row, Ui::kEnd, icon(ui, "check", "#3DDC97", 16, 2.4));
      ui.add_class(row, "popover-row-active");
    }
    shell::popover::on_click(ui, row, [i](Ui& u) {
      const AppPtr a = app();
      {
        auto state = a->state().borrow_mut();
        state->target_index = i;
        state->reselect_by_index = true;
        state->play_into.reset();
      }
      shell::launch_bar::update(*a, u);
      if (a->state().borrow()->page == "home") pages::table().home.show(a, u);
    });
    ui.insert_child(list, Ui::kEnd, row);
  }
  const NodeId scroll = ui.scroll_pane(list);
  ui.set_hbar_policy(scroll);
  ui.set_fit_to_width(scroll);
  // As tall as the label and the rows it lists (at most nine), never past
  // the room above the anchor: no row is cut while there is room for it.
  ui.set_max_height(scroll, limit);
  if (dori_ui::node::Node* n = ui.node(scroll)) {
    if (auto* pane = n->kind.get<dori_ui::node::ScrollPaneData>()) pane->pref_viewport_width = -1;
  }
  ui.set_style(scroll, "-fx-background-color: transparent; -fx-background: transparent;");
  const NodeId actions = ui.hbox({popover_button(ui, "Library", "library", "library"),
                                  popover_button(ui, "New profile", "plus", "new-profile")},
                                 8);
  ui.set_padding(actions, {8, 4, 2, 4});
  return ui.vbox({scroll, actions}, 4);
}

void play_popover(const AppPtr& app, Ui& ui, NodeId anchor) {
  if (!ui.live(anchor)) return;
  const std::shared_ptr<const PlayData> data = app->play_data();
  std::vector<TargetRow> rows;
  for (const PlayTarget& target : data->targets) {
    TargetRow row;
    row.title = target.server ? server_for_target(data->servers, *target.server) : target.profile.name.value_or("");
    row.target = target;
    rows.push_back(std::move(row));
  }
  const std::size_t selected = app->state().borrow()->target_index;
  std::optional<double> top;
  if (ui.window_of(anchor)) top = ui.bounds_in_scene(anchor).y;
  shell::popover::open(ui, anchor, play_content(ui, rows, selected, play_list_limit(top)), 2, 340);
}

}  // namespace dori_launcher::app
