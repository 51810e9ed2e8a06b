// The sale page: its guards, the card over the scrim, its countdown (held
// with the render gate) and its one closing.

#include "dori/launcher/screens/store/sale/page.hpp"

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "dori/core/files/append.hpp"
#include "dori/core/files/text.hpp"
#include "dori/core/unicode_case.hpp"
#include "dori/launcher/app/splash.hpp"
#include "dori/launcher/app/start.hpp"
#include "dori/launcher/screens/store/coins/reply.hpp"
#include "dori/launcher/screens/store/format.hpp"
#include "dori/launcher/screens/store/sale/rules.hpp"
#include "dori/launcher/shell/shell.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/fade_out.hpp"
#include "dori/launcher/widgets/held_animations.hpp"
#include "dori/launcher/widgets/play_once.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/store.hpp"
#include "dori/saturating.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/anim/builders.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/key.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/system/log.hpp"
#include "dori/utf8.hpp"

namespace dori_launcher::screens::store::sale {
namespace {

namespace reply = coins::reply;
using dori_core::Json;
using dori_ui::layout::kUsePref;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

// The seen-sales file only ever grows by one short line per sale; anything
// past this is not ours to parse.
constexpr std::size_t kSeenFileMax = 1u << 20;
constexpr double kCloseMs = 200;

// Whether the seen-sales file lets the page open for the id: a file that
// is missing lets it; one that cannot be read, is too large or is not
// UTF-8 keeps the page closed, so that a sale shows at most once.
bool unseen(const std::filesystem::path& file, const std::string& id) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return !ec;
  const dori::Result<std::string> text = dori_core::files::read_at_most(file, kSeenFileMax);
  if (!text || !dori::utf8::valid(*text)) return false;
  return !seen_in(*text, id);
}

// Writes the id down as the page shows; a failure is logged and the page
// opens all the same.
bool remember(const std::filesystem::path& file, const std::string& id) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  const dori::Status appended = dori_core::files::append_line(file, id);
  if (!appended) dori_system::log::warn("Couldn't note the sale in " + file.string(), appended.error());
  return appended.ok();
}

// The guards that need no file: no first run, an active current sale and
// nothing covering the shell.
bool may_open(const app::App& app, Ui& ui, const std::optional<Json>& sale) {
  return app.has_shell() && !app::first_run() && sale && announced_active(*sale) && !app.overlay_open(ui);
}

bool in_tour(const app::App& app) {
  const auto& net = app.net();
  return net && net->core && dori_net::social::store::tour_mode(*net->core);
}

// Of the packs, the one with the highest price (the first of equals).
const Json* featured(const Json& catalog) {
  const auto list = catalog.is_object() ? catalog.find("coinPacks") : catalog.end();
  if (list == catalog.end() || !list->is_array()) return nullptr;
  const Json* best = nullptr;
  for (const Json& pack : *list) {
    if (!best || reply::number(pack, "price") > reply::number(*best, "price")) best = &pack;
  }
  return best;
}

std::string price_text(double amount, std::string_view symbol) {
  return dori_core::files::format_decimal(amount, 2) + " " + std::string(symbol);
}

std::string pitch(std::int64_t percent) {
  const std::string rest = "every coin pack - the biggest deal Dori runs this year.";
  return percent == 50 ? "Half price on " + rest : std::to_string(percent) + "% off " + rest;
}

NodeId label(Ui& ui, std::string_view cls, std::string_view text) {
  return widgets::classed_label(ui, {"label", std::string(cls)}, text);
}

struct PageState {
  NodeId layer;
  widgets::AnimationSlot countdown = std::make_shared<std::optional<std::size_t>>();
  bool closing = false;
};

void close_page(Ui& ui, PageState& state) {
  if (std::exchange(state.closing, true)) return;
  widgets::free_slot(ui, *state.countdown);
  widgets::fade_out_and_remove(ui, state.layer, kCloseMs, nullptr);
}

// The card rises into place by whole device pixels, shown meanwhile as the
// picture made at its first paint: each frame of the rise moves that
// picture instead of painting the card's gradients and texts again at a
// new place within the pixel. At rest it is painted as before.
std::size_t rise(Ui& ui, NodeId card) {
  namespace anim = dori_ui::anim;
  constexpr double kRise = 24;
  constexpr double kRiseMs = 460;
  const auto set = [card](Ui& u, double y) {
    if (!u.live(card)) return;
    const std::optional<std::size_t> window = u.window_of(card);
    const double scale = window ? u.windows()[*window].scale : 1;
    u.set_translate_y(card, scale > 0 ? std::round(y * scale) / scale : y);
  };
  const auto get = [card](Ui& u) {
    const dori_ui::node::Node* n = u.node(card);
    return n ? n->translate_y : 0.0;
  };
  const anim::Target target = anim::Target::custom(std::make_shared<const std::function<void(Ui&, double)>>(set),
                                                   std::make_shared<const std::function<double(Ui&)>>(get));
  const anim::Action at_rest = anim::make_action([card](Ui& u) {
    if (dori_ui::node::Node* n = u.node(card)) n->still_picture = false;
    u.request_paint(card);
  });
  ui.node(card)->still_picture = true;
  set(ui, kRise);
  return ui.timeline({anim::KeyFrame{0, {{kRise, anim::Interpolator::linear(), target}}, nullptr},
                      anim::KeyFrame{kRiseMs, {{0.0, app::back_out(0.9), target}}, at_rest}});
}

void build(const app::AppPtr& app, Ui& ui, const Json& catalog, const Json& sale) {
  const auto state = std::make_shared<PageState>();
  const auto dismiss = [state](Ui& u) { close_page(u, *state); };
  const auto take_deal = [state](Ui& u) {
    close_page(u, *state);
    app::app()->navigate(u, "coins");
  };

  const NodeId scrim = ui.region();
  ui.add_class(scrim, "sale-scrim");
  const std::string name = dori_core::unicode_case::upper(reply::text(sale, "name"));
  const NodeId eyebrow = label(ui, "sale-eyebrow", name + "  \u00b7  LIVE NOW");
  const std::int64_t percent = reply::integer(sale, "percent");
  const NodeId big = label(ui, "sale-percent", std::to_string(percent) + "%");
  const NodeId off = label(ui, "sale-off", "OFF");
  ui.set_min_width(big, kUsePref);
  ui.set_min_width(off, kUsePref);
  const NodeId big_row = ui.hbox({big, off}, 12);
  ui.set_alignment(big_row, dori_ui::css::Pos::BottomLeft);
  const NodeId line = widgets::classed_label(ui, {"label", "sale-pitch"}, pitch(percent), true);
  const NodeId countdown = label(ui, "sale-countdown", countdown_text(sale));
  const NodeId left = ui.vbox({eyebrow, big_row, line, countdown}, 10);
  ui.set_pref_width(left, 420);
  ui.set_min_width(left, 380);

  const NodeId right = ui.vbox({}, 10);
  if (const Json* pack = featured(catalog); pack && reply::present(*pack, "fullPrice")) {
    const std::string title =
        format_thousands(dori::saturating_add(reply::integer(*pack, "coins"), reply::integer(*pack, "bonus"))) + " Dori Coins";
    ui.insert_child(right, Ui::kEnd,
                    offer_row(ui, "sparkles", title, currency_symbol(catalog), reply::number(*pack, "fullPrice"),
                              reply::number(*pack, "price"), take_deal));
  }
  const NodeId later = ui.button("Maybe later");
  ui.add_class(later, "ghost-button");
  const NodeId deal = ui.button("Get the deal");
  ui.add_class(deal, "primary-button");
  ui.add_class(deal, "button-lg");
  widgets::on_action(ui, later, dismiss);
  widgets::on_action(ui, deal, take_deal);
  const NodeId buttons = ui.hbox({later, deal}, 10);
  ui.set_alignment(buttons, dori_ui::css::Pos::CenterRight);
  ui.insert_child(right, Ui::kEnd, buttons);
  ui.set_alignment(right, dori_ui::css::Pos::Center);
  ui.set_pref_width(right, 330);

  const NodeId content = ui.hbox({left, right}, 34);
  ui.set_alignment(content, dori_ui::css::Pos::CenterLeft);
  ui.set_padding(content, {34, 36, 32, 38});
  const NodeId card = ui.stack_pane({content});
  ui.add_class(card, "sale-card");
  ui.set_max_size(card, kUsePref, kUsePref);
  widgets::clip_to_bounds(ui, card, 44);

  const NodeId layer = ui.stack_pane({scrim, card});
  ui.add_class(layer, "sale-layer");
  state->layer = layer;
  ui.insert_child(app->shell_handles().window_root, Ui::kEnd, layer);

  const Json copy = sale;
  *state->countdown = ui.timeline({dori_ui::anim::KeyFrame{
      1000, {}, dori_ui::anim::make_action([countdown, copy](Ui& u) { u.set_text(countdown, countdown_text(copy)); })}});
  ui.animation(**state->countdown)->set_cycle_count(-1);
  ui.play(**state->countdown);
  // An idle window ticks no countdown: the gate holds it while it is closed.
  dori_ui::render_gate::register_animation(ui, **state->countdown);
  widgets::hold_for(ui, layer, {state->countdown});

  ui.set_event_handler(scrim, dori_ui::event::EventType::Clicked,
                       [dismiss](Ui& u, dori_ui::event::InputEvent&) { dismiss(u); });
  // Escape is "Maybe later", Enter "Get the deal", wherever the focus is.
  ui.add_event_handler(
      layer, dori_ui::event::EventType::KeyPressed,
      [dismiss, take_deal](Ui& u, dori_ui::event::InputEvent& e) {
        if (e.key == dori_ui::event::key::kEscape) dismiss(u);
        else if (e.key == dori_ui::event::key::kEnter) take_deal(u);
        else return;
        e.consumed = true;
      },
      true);
  ui.focus(deal);

  // The scrim and the card fade in each on its own: the scrim so paints as
  // one fill of its dimmed colour, not through a layer as large as the
  // window.
  ui.set_opacity(scrim, 0);
  ui.set_opacity(card, 0);
  const std::size_t dim = ui.fade(scrim, std::nullopt, 1, 240);
  const std::size_t show = ui.fade(card, std::nullopt, 1, 240);
  widgets::play_together_once(ui, {dim, show, rise(ui, card)});
}

}  // namespace

std::string currency_symbol(const Json& catalog) {
  const auto it = catalog.is_object() ? catalog.find("currency") : catalog.end();
  if (it == catalog.end() || !it->is_string()) return "\u20ac";
  const std::string code = it->get<std::string>();
  if (code == "EUR") return "\u20ac";
  if (code == "USD") return "$";
  return code;
}

NodeId offer_row(Ui& ui, std::string_view icon, std::string_view title, std::string_view symbol, double full_price,
                 double price, std::function<void(Ui&)> action) {
  const NodeId heading = label(ui, "sale-offer-title", title);
  const NodeId old = ui.text_node(price_text(full_price, symbol));
  ui.add_class(old, "sale-old-price");
  const NodeId now = label(ui, "sale-new-price", price_text(price, symbol));
  const NodeId prices = ui.hbox({old, now}, 8);
  ui.set_alignment(prices, dori_ui::css::Pos::BaselineLeft);
  const NodeId texts = ui.vbox({heading, prices}, 2);
  const NodeId picture = ui.icon(icon, dori_ui::color::Color::parse("#F7C04A"), 22, 1.9);
  const NodeId row = ui.hbox({picture, texts}, 12);
  ui.add_class(row, "sale-offer");
  ui.set_alignment(row, dori_ui::css::Pos::CenterLeft);
  ui.set_padding(row, {12, 14, 12, 14});
  ui.node(row)->style.edit().cursor = dori_ui::css::Cursor::Hand;
  ui.set_event_handler(row, dori_ui::event::EventType::Clicked,
                       [action = std::move(action)](Ui& u, dori_ui::event::InputEvent&) { action(u); });
  return row;
}

void page(const app::AppPtr& app, Ui& ui, const Json& catalog) {
  const std::optional<Json> sale = current(catalog);
  if (!may_open(*app, ui, sale)) return;
  // The seen-sales file is read, and later written, off the UI thread; the
  // guards are asked again once its answer is back.
  const std::string id = reply::text(*sale, "id");
  // An id with a line feed would be written as several lines and never
  // match itself: its page would open on every run.
  if (id.find('\n') != std::string::npos) return;
  const std::filesystem::path file = seen_path(app->env().data_dir);
  widgets::background(
      ui, [file, id] { return unseen(file, id); },
      [catalog, file, id](Ui& u, bool open) {
        const app::AppPtr a = app::app();
        const std::optional<Json> again = current(catalog);
        if (!open || !may_open(*a, u, again)) return;
        if (in_tour(*a)) {
          // The tour writes nothing and shows only its demonstration.
          if (a->net()->core->tour.sale) build(a, u, catalog, *again);
          return;
        }
        widgets::background(
            u, [file, id] { return remember(file, id); }, [](Ui&, bool) {});
        build(a, u, catalog, *again);
      });
}

}  // namespace dori_launcher::screens::store::sale
