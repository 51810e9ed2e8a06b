// The Discord banner: its nodes, the link status request and the link-code
// request behind its Copy button.

#include "dori/launcher/screens/store/view/banner.hpp"

#include "parts.hpp"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

#include "dori/core/endpoints.hpp"
#include "dori/core/json.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/kit/kit.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/api.hpp"
#include "dori/net/social/store.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::store::view {
namespace {

using dori_core::Json;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;
namespace social_store = dori_net::social::store;

constexpr const char* kSignIn = "Sign in to link your Discord.";

// Handles to the nodes that replies change. The callbacks hold copies of it, and the copies share
// one invite string, so a link written by a reply is the one the Join button opens.
struct Banner {
  NodeId root;
  NodeId subtitle;
  NodeId copy;
  NodeId join;
  // The invitation the Join button opens; replies may replace it.
  std::shared_ptr<std::string> invite;
};

// Empty text counts as blank too. The characters are taken as unsigned because isspace is
// undefined for negative values.
bool blank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

std::optional<std::string> text_at(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// Both settings are needed: a node that is invisible but still managed keeps its space in the
// layout.
void hide(Ui& ui, NodeId node) {
  ui.set_visible(node, false);
  ui.set_managed(node, false);
}

void show_status(Ui& ui, const Banner& b, const std::optional<Json>& reply) {
  // The page can be left or built again while the request runs, and then these nodes are gone.
  if (!ui.live(b.root)) return;
  // Without a reply Copy stays as it was, disabled on a new banner, and the remembered link state
  // is not touched.
  if (!reply) {
    ui.set_text(b.subtitle, kSignIn);
    return;
  }
  if (reply->is_object()) {
    // A missing or blank link keeps the invitation already held.
    if (const auto link = text_at(*reply, "inviteUrl"); link && !blank(*link)) *b.invite = *link;
    const auto linked = reply->find("linked");
    // Anything but a boolean true counts as not linked. The result outlives this banner, so the
    // next one built can start hidden.
    discord_linked() = linked != reply->end() && linked->is_boolean() && linked->get<bool>();
    if (discord_linked()) {
      hide(ui, b.root);
      ui.set_text(b.subtitle,
                  "Linked as " + text_at(*reply, "discordName").value_or("") + " - the cloak is in your Locker.");
      ui.set_style(b.subtitle, "-fx-text-fill: -dori-green;");
      ui.set_disable(b.copy, true);
      ui.set_text(b.copy, "Linked");
      return;
    }
  } else {
    discord_linked() = false;
  }
  ui.set_disable(b.copy, false);
}

void ask_status(Ui& ui, const Banner& b) {
  // The state is taken when the task is made. A missing state and a failed request both end as no
  // reply, which show_status answers with the sign-in line.
  widgets::background(
      ui,
      [state = store_state()]() -> std::optional<Json> {
        if (!state) return std::nullopt;
        auto reply = dori_net::social::api::get(*state, "/v1/discord/status");
        if (!reply) return std::nullopt;
        return std::move(*reply);
      },
      [b](Ui& u, std::optional<Json> reply) { show_status(u, b, reply); });
}

void show_code(Ui& ui, const Banner& b, const Json& reply) {
  ui.set_disable(b.copy, false);
  const bool object = reply.is_object();
  const std::string code = object ? text_at(reply, "code").value_or("") : std::string();
  // Minutes are rounded down: 599 seconds read as 9.
  const std::int64_t minutes = object ? whole_number(reply, "expiresInSeconds") / 60 : 0;
  const std::string valid = "(valid " + std::to_string(minutes) + " min).";
  // When the clipboard refuses, the code itself is shown so that the player can type it.
  ui.set_text(b.subtitle, widgets::copy_to_clipboard(ui, code)
                              ? "Copied! Paste it in the Discord link channel " + valid
                              : "Your code: " + code + " - type it in the Discord link channel " + valid);
  // Here the reply's link only fills a blank invitation, whereas show_status replaces one that is
  // already set.
  if (!blank(*b.invite) || !object) return;
  if (const auto link = text_at(reply, "inviteUrl")) {
    *b.invite = *link;
    ui.set_disable(b.join, blank(*link));
  }
}

void ask_code(Ui& ui, const Banner& b) {
  // Held while the request runs, so a second click cannot ask for another code. Success and
  // failure both release it.
  ui.set_disable(b.copy, true);
  ui.set_text(b.subtitle, "Getting a code...");
  kit::run(
      ui,
      [state = store_state()]() -> kit::Outcome<Json> {
        // A returned string is the failure, so this text reaches the last callback and is shown as
        // the subtitle.
        if (!state) return std::string("Dori Network is turned off in the launcher settings");
        auto reply = dori_net::social::api::post_json(*state, "/v1/discord/code", Json::object());
        if (!reply) return reply.error().message;
        return std::move(*reply);
      },
      [b](Ui& u, Json reply) {
        if (u.live(b.root)) show_code(u, b, reply);
      },
      [b](Ui& u, std::string failure) {
        if (!u.live(b.root)) return;
        u.set_disable(b.copy, false);
        u.set_text(b.subtitle, failure.empty() ? "Something went wrong" : failure);
      });
}

}  // namespace

// Hands out a reference, so callers set the flag through it. The flag is per thread and starts
// false: a background task reading it would not see what the UI thread stored.
bool& discord_linked() {
  thread_local bool linked = false;
  return linked;
}

bool joinable(std::string_view link) {
  return link.size() > 8 && (link.starts_with("http://") || link.starts_with("https://"));
}

NodeId discord_banner(Ui& ui) {
  const NodeId icon = ui.icon("link", dori_ui::color::Color::parse("#8EA1FF"), 20, 1.9);
  const NodeId tile = ui.stack_pane({icon});
  ui.set_min_size(tile, 46, 46);
  ui.set_pref_size(tile, 46, 46);
  ui.set_max_size(tile, 46, 46);
  ui.set_style(tile, "-fx-background-color: rgba(88,101,242,0.18); -fx-background-radius: 12;");
  const NodeId title = widgets::text_label(ui, "t-strong", "Join the Dori Discord \u00b7 free Dori Neon cloak");
  ui.set_style(title, "-fx-font-size: 17px;");
  const NodeId subtitle = widgets::text_label(ui, "t-muted",
                                              "Giveaways, sales first, the VIP role and help - link your Minecraft "
                                              "account there and the cloak is yours. It isn't sold in the Store.",
                                              true);
  const NodeId text = ui.vbox({title, subtitle}, 3);
  ui.set_hgrow(text, dori_ui::layout::kGrowAlways);
  const NodeId copy = button_label(ui, {"button", "glass-button"}, "Copy link code");
  // Disabled until a status reply says the account is not linked.
  ui.set_disable(copy, true);
  const NodeId join = button_label(ui, {"button"}, "Join the Discord");
  ui.set_style(join, "-fx-background-color: #5865F2; -fx-border-color: transparent; -fx-text-fill: white;");
  const NodeId root = ui.hbox({tile, text, copy, join}, 16);
  ui.set_alignment(root, dori_ui::css::Pos::CenterLeft);
  ui.add_class(root, "card");
  ui.add_class(root, "store-discord");
  ui.set_padding(root, {18, 20, 18, 18});
  ui.set_style(root,
               "-fx-border-color: rgba(88,101,242,0.55); -fx-border-width: 1.5; -fx-border-radius: 14; "
               "-fx-background-color: linear-gradient(to right, rgba(88,101,242,0.20), rgba(88,101,242,0.04));");

  const Banner b{root, subtitle, copy, join,
                 std::make_shared<std::string>(dori_core::endpoints::current().discord_invite)};
  // Captures the shared pointer and not the text, so a click uses the latest link a reply has
  // stored.
  widgets::on_action(ui, join, [invite = b.invite](Ui&) {
    if (joinable(*invite)) widgets::open_or_log(*invite);
  });
  widgets::on_action(ui, copy, [b](Ui& u) { ask_code(u, b); });
  // A link known from an earlier reply hides the banner before it is first seen. The status is
  // still asked for, which keeps the flag up to date for the next build.
  if (discord_linked()) hide(ui, root);
  ask_status(ui, b);
  return root;
}

}  // namespace dori_launcher::screens::store::view
