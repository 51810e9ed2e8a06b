#include "dori/launcher/screens/servers/discover/partner.hpp"

#include <algorithm>
#include <cctype>
#include <limits>
#include <utility>
#include <vector>

#include "dori/core/network/network.hpp"
#include "dori/core/server.hpp"
#include "dori/core/unicode_case.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/profile/packs/icon_view.hpp"
#include "dori/launcher/screens/profile/tabs.hpp"
#include "dori/launcher/screens/servers/card.hpp"
#include "dori/launcher/screens/servers/dialogs.hpp"
#include "dori/launcher/screens/servers/motd.hpp"
#include "dori/launcher/widgets/pooled.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/launcher/widgets/toast.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/tooltip.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"
#include "dori/url.hpp"
#include "dori/utf8.hpp"
#include "../parts.hpp"

namespace dori_launcher::screens::discover {
namespace {

using dori_core::Json;
using dori_ui::css::Pos;
using dori_ui::ui::Ui;

constexpr double kIconBox = 48;

using servers::parts::label;

NodeId row(Ui& ui, const std::vector<NodeId>& children, double spacing) {
  const NodeId r = ui.hbox(children, spacing);
  ui.set_alignment(r, Pos::CenterLeft);
  return r;
}

const Json* member(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(std::string(key));
  return it == object.end() ? nullptr : &*it;
}

bool hex_colour(std::string_view text) {
  if (text.size() != 4 && text.size() != 7 && text.size() != 9) return false;
  if (text.front() != '#') return false;
  return std::all_of(text.begin() + 1, text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

constexpr std::string_view kPlaying = "-fx-text-fill: -dori-text; -fx-font-size: 12px;";

void show_playing(Ui& ui, NodeId square, NodeId status, std::int64_t players) {
  ui.remove_class(square, "status-square-off");
  ui.set_text(status, group_digits(players) + " playing");
  ui.set_style(status, kPlaying);
}

}  // namespace

std::string group_digits(std::int64_t value) {
  const bool negative = value < 0;
  // The magnitude as unsigned: the lowest value has no positive twin.
  std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  std::string digits = std::to_string(magnitude);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return negative ? "-" + out : out;
}

std::string text_of(const Json& object, std::string_view key) {
  const Json* v = member(object, key);
  return v && v->is_string() ? v->get<std::string>() : std::string();
}

std::int64_t integer_of(const Json& object, std::string_view key) {
  const Json* v = member(object, key);
  if (!v) return 0;
  if (v->is_number_integer() && !v->is_number_unsigned()) return v->get<std::int64_t>();
  if (v->is_number_unsigned()) {
    const auto u = v->get<std::uint64_t>();
    return u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) ? static_cast<std::int64_t>(u) : 0;
  }
  return 0;
}

bool flag_of(const Json& object, std::string_view key) {
  const Json* v = member(object, key);
  return v && v->is_boolean() && v->get<bool>();
}

std::optional<std::string> content_of(const Json& object, std::string_view key) {
  std::string text = text_of(object, key);
  if (dori::unicode_space::trim(text).empty()) return std::nullopt;
  return text;
}

std::string accent_of(const Json& partner) {
  const std::string accent = text_of(partner, "accent");
  return hex_colour(accent) ? accent : std::string("#ff2d3c");
}

std::string letter_of(std::string_view name) {
  if (name.empty()) return "";
  const std::size_t length = dori::utf8::code_point_cut(name, 1).value_or(name.size());
  return dori_core::unicode_case::upper(name.substr(0, length));
}

std::optional<std::string> perks_of(const Json& partner) {
  std::vector<std::string> items;
  if (const Json* codes = member(partner, "codes"); codes && codes->is_array() && !codes->empty()) {
    const Json& first = (*codes)[0];
    const std::int64_t percent = integer_of(first, "percent");
    items.push_back("Code " + text_of(first, "code") +
                    (percent >= 1 ? " \u00b7 " + std::to_string(percent) + "% off coins" : std::string()));
  }
  if (const Json* reward = member(partner, "reward"); reward && reward->is_object()) {
    const std::int64_t minutes = integer_of(*reward, "minutes");
    items.push_back(minutes >= 1 ? "Free cosmetic after " + std::to_string(minutes) + " min"
                                 : std::string("Free cosmetic"));
  }
  if (items.empty()) return std::nullopt;
  std::string out = items.front();
  for (std::size_t i = 1; i < items.size(); ++i) out += "   \u00b7   " + items[i];
  return out;
}

std::string icon_url(std::string_view base, const Json& partner) {
  return std::string(base) + "/v1/partners/icon/" + dori::url::path_segment(text_of(partner, "id")) +
         "?s=128&v=" + dori::url::path_segment(text_of(partner, "icon"));
}

HostPort split_address(std::string_view address) {
  const std::size_t colon = address.find(':');
  if (colon == std::string_view::npos || colon == 0 || address.find(':', colon + 1) != std::string_view::npos) {
    return {std::string(address), 25565};
  }
  return {std::string(address.substr(0, colon)), servers::read_u16(address.substr(colon + 1)).value_or(25565)};
}

dori_net::net::pinger::PingOptions partner_ping_options() {
  const auto base = dori_core::network::server_url(app::app()->env().data_dir);
  return {.public_only = !(base && dori_core::network::is_loopback_address(*base))};
}

void ping_locally(Ui& ui, const std::string& address,
                  std::function<void(Ui&, std::optional<widgets::ServerStatus>)> done) {
  HostPort target = split_address(address);
  servers::ping_address(
      ui, std::move(target.host), target.port,
      [done = std::move(done)](Ui& u, servers::PingOutcome outcome) {
        if (outcome) {
          done(u, std::move(outcome).value());
        } else {
          done(u, std::nullopt);
        }
      },
      partner_ping_options());
}

void show_icon(Ui& ui, NodeId box, const dori_ui::image::Image& picture, bool smooth) {
  const NodeId view = ui.image_view(picture);
  ui.set_fit_width(view, kIconBox);
  ui.set_fit_height(view, kIconBox);
  ui.set_smooth(view, smooth);
  const NodeId clip = ui.rectangle(kIconBox, kIconBox);
  ui.set_arc_size(clip, 20, 20);
  ui.set_clip(view, clip);
  ui.replace_children(box, {view});
}

NodeId partner_card(Ui& ui, const Json& partner, NodeId join) {
  const std::string address = text_of(partner, "address");
  const bool playable = dori_core::server::playable_address(address);

  // Icon: the service's picture, else the letter (a favicon may replace it).
  const NodeId box = ui.stack_pane({});
  ui.set_min_size(box, kIconBox, kIconBox);
  ui.set_max_size(box, kIconBox, kIconBox);
  ui.set_style(box, "-fx-background-color: #0f0c0c; -fx-background-radius: 10;");
  const auto base = dori_core::network::server_url(app::app()->env().data_dir);
  const Json* icon = member(partner, "icon");
  const bool service_icon = base && icon && !icon->is_null();
  if (service_icon) {
    widgets::pooled(
        ui, [url = icon_url(*base, partner)] { return instance::packs::fetch_icon(url, instance::packs::kIconBound); },
        [box](Ui& u, std::optional<dori_ui::image::Image> picture) {
          if (picture && u.live(box)) show_icon(u, box, *picture, true);
        });
  } else {
    const NodeId letter = label(ui, {}, letter_of(text_of(partner, "name")));
    ui.set_style(letter, "-fx-text-fill: " + accent_of(partner) + "; -fx-font-size: 24px; -fx-font-weight: 900;");
    ui.replace_children(box, {letter});
  }

  const NodeId name = label(ui, {"t-strong"}, text_of(partner, "name"));
  ui.set_style(name, "-fx-font-size: 15px;");
  const NodeId name_row = row(ui, {name, label(ui, {"partner-tag"}, "PARTNER")}, 8);
  const NodeId square = ui.region();
  ui.add_class(square, "status-square");
  const NodeId status = label(ui, {}, "");
  const NodeId status_row = row(ui, {square, status}, 7);
  if (flag_of(partner, "online")) {
    show_playing(ui, square, status, integer_of(partner, "players"));
  } else {
    ui.add_class(square, "status-square-off");
    ui.set_style(status, "-fx-text-fill: -dori-text-3; -fx-font-size: 12px;");
    ui.set_text(status, playable ? "Checking\u2026" : "Offline");
    if (playable) {
      ping_locally(ui, address,
                   [square, status, box, service_icon](Ui& u, std::optional<widgets::ServerStatus> r) {
                     if (!u.live(status)) return;
                     if (!r) {
                       u.set_text(status, "Offline");
                       return;
                     }
                     show_playing(u, square, status, r->reply.players_online);
                     if (!service_icon && r->favicon && u.live(box)) show_icon(u, box, *r->favicon, false);
                   });
    }
  }
  if (const auto versions = content_of(partner, "versions")) {
    const NodeId line = label(ui, {}, "\u00b7  " + *versions);
    ui.set_style(line, "-fx-text-fill: -dori-text-3; -fx-font-size: 11.5px;");
    ui.insert_child(status_row, dori_ui::ui::Ui::kEnd, line);
  }
  const NodeId info = ui.vbox({name_row, status_row}, 4);
  const NodeId top = row(ui, {box, info}, 12);

  const NodeId description = label(ui, {"t-muted"}, content_of(partner, "description").value_or(""));
  ui.set_wrap_text(description, false);
  ui.set_max_width(description, std::numeric_limits<double>::infinity());

  const NodeId copy = ui.button(address);
  ui.add_class(copy, "ghost-button");
  ui.set_graphic(copy, ui.icon("copy", dori_ui::color::Color::parse("#A9A9B3"), 12, 1.9));
  ui.set_style(copy, "-fx-font-size: 11.5px; -fx-padding: 4 9 4 9;");
  dori_ui::ui::Tooltip tip = dori_ui::ui::Tooltip::make("Copy the address");
  tip.show_delay_ms = 1000;
  tip.hide_delay_ms = 200;
  ui.set_tooltip(copy, tip);
  widgets::on_action(ui, copy, [address, copy](Ui& u) {
    widgets::copy_to_clipboard(u, address);
    widgets::toast(u, copy, "check", "#3DDC97", "Address copied");
  });
  if (!playable) ui.set_disable(join, true);
  const NodeId bottom = row(ui, {copy, instance::spacer(ui), join}, 8);

  std::vector<NodeId> parts{top, description};
  if (const auto perks = perks_of(partner)) parts.push_back(label(ui, {"partner-perks"}, *perks));
  parts.push_back(bottom);
  const NodeId card = ui.vbox(parts, 9);
  ui.set_padding(card, {14, 14, 14, 14});
  ui.add_class(card, "partner-card");
  ui.set_pref_width(card, 360);
  ui.set_min_width(card, 300);
  ui.set_max_width(card, 420);
  ui.set_max_height(card, -std::numeric_limits<double>::infinity());
  ui.add_event_handler(card, dori_ui::event::EventType::Entered,
                       [card](Ui& u, dori_ui::event::InputEvent&) { u.set_translate_y(card, -2); });
  ui.add_event_handler(card, dori_ui::event::EventType::Exited,
                       [card](Ui& u, dori_ui::event::InputEvent&) { u.set_translate_y(card, 0); });
  return card;
}

}  // namespace dori_launcher::screens::discover
