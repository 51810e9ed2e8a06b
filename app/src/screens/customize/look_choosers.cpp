#include "dori/launcher/screens/customize/look_choosers.hpp"

#include <cstdint>
#include <memory>
#include <optional>

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/dialogs.hpp"
#include "dori/launcher/common/res.hpp"
#include "dori/launcher/screens/customize/look_files.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/dialog/dialog.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::customize {

using dori_ui::ui::Ui;
namespace dialog = dori_ui::dialog;

namespace {

constexpr double kCardSpacing = 14;
constexpr double kDialogTextWidth = 600;
constexpr double kThemeDialogDelayMs = 400;

// A card: the picture, the title and the wrapped description.
NodeId card_box(Ui& ui, NodeId picture, std::string_view title, std::string_view description) {
  const NodeId box = ui.vbox(
      {picture, widgets::text_label(ui, "t-strong", title), widgets::text_label(ui, "t-muted", description, true)}, 8);
  ui.set_padding(box, {10, 10, 10, 10});
  ui.set_max_width(box, 300);
  return box;
}

// How a chooser stores a card's value.
using Store = void (*)(Ui& ui, bool value, Written written);

// The two cards in a row; a primary click on either selects it, tells the
// callback and stores its value. The card of the last value stored is kept
// in memory: once the last click's write is done, a failed one brings it
// back.
NodeId chooser_row(Ui& ui, NodeId first, bool first_value, NodeId second, ChangeCallback on_change, Store store,
                   bool first_selected) {
  struct Shown {
    bool first_stored;
    std::uint64_t clicks = 0;
  };
  const auto shown = std::make_shared<Shown>(Shown{first_selected});
  const auto show = [first, second](Ui& u, bool first_shown) {
    u.set_style(first, card_style(first_shown));
    u.set_style(second, card_style(!first_shown));
  };
  for (const NodeId card : {first, second}) {
    const bool value = card == first ? first_value : !first_value;
    ui.set_event_handler(card, dori_ui::event::EventType::Clicked, [=](Ui& u, dori_ui::event::InputEvent& e) {
      if (e.button != dori_ui::event::MouseButton::Primary) return;
      show(u, card == first);
      const std::uint64_t click = ++shown->clicks;
      store(u, value, [=](Ui& v, bool stored) {
        if (stored) shown->first_stored = card == first;
        if (click == shown->clicks && v.live(first)) show(v, shown->first_stored);
      });
      if (on_change) (*on_change)(u, value);
    });
  }
  return ui.hbox({first, second}, kCardSpacing);
}

// A look dialog over the main window: the heading, the wrapped text, the
// chooser and a "Done" button on the right, with one "Close" in the bar;
// "Done" closes it too, and `on_closed` runs once however it closed.
void show_look_dialog(Ui& ui, std::string_view title, std::string_view heading, std::string_view text, NodeId chooser,
                      std::function<void(Ui&)> on_closed) {
  (void)app::app()->shell_handles();  // the Fault before anything is built
  const NodeId description = widgets::text_label(ui, "t-muted", text, true);
  ui.set_max_width(description, kDialogTextWidth);
  const NodeId done = ui.label(dori_ui::node::kButton, "Button", {"button", "primary-button"}, "Done");
  dialog::mark_default(ui, done);
  const NodeId bar = ui.hbox({done}, 0);
  ui.set_alignment(bar, dori_ui::css::Pos::CenterRight);
  const NodeId content =
      ui.vbox({widgets::text_label(ui, "error-dialog-title", heading), description, chooser, bar}, kCardSpacing);
  dialog::DialogHandle handle = dialog::build(ui, app::close_only_spec(title, content));
  widgets::on_action(ui, done, [popup = handle.popup, on_result = handle.on_result](Ui& u) {
    dialog::Dialog::close(popup, on_result, u, std::nullopt);
  });
  *handle.on_result = [on_closed = std::move(on_closed)](Ui& u, dialog::DialogResult) { on_closed(u); };
  app::show_over_shell(ui, handle);
}

}  // namespace

std::string card_style(bool selected) {
  return std::string(
             "-fx-cursor: hand; -fx-background-radius: 14; -fx-border-radius: 14; -fx-border-width: 2; "
             "-fx-background-color: rgba(255,255,255,") +
         (selected ? "0.07" : "0.03") +
         "); -fx-border-color: " + (selected ? "-dori-accent" : "rgba(255,255,255,0.08)") + ";";
}

NodeId look_card(Ui& ui, int picture, std::string_view title, std::string_view description, bool selected) {
  const std::optional<dori_ui::image::Image> image =
      res::image(picture == 0 ? kGlassPicture : kClassicPicture, 252, 132);
  const NodeId view = ui.image_view(image);
  ui.set_fit_width(view, 252);
  ui.set_fit_height(view, 132);
  ui.set_preserve_ratio(view, true);
  ui.set_smooth(view, true);
  const NodeId frame = ui.stack_pane({view});
  ui.set_alignment(frame, dori_ui::css::Pos::Center);
  ui.set_min_size(frame, 280, 156);
  ui.set_pref_size(frame, 280, 156);
  ui.set_max_size(frame, 280, 156);
  ui.set_style(frame,
               "-fx-background-radius: 12; -fx-background-color: radial-gradient(center 50% 45%, radius 70%, "
               "rgba(255,255,255,0.10) 0%, transparent 100%), linear-gradient(to bottom, rgba(0,0,0,0.22), "
               "rgba(0,0,0,0.34));");
  const NodeId card = card_box(ui, frame, title, description);
  ui.set_style(card, card_style(selected));
  return card;
}

NodeId screens_look_card(Ui& ui, int picture, std::string_view title, std::string_view description, bool selected) {
  const std::optional<dori_ui::image::Image> image =
      res::image(picture == 1 ? kDoriMenusPicture : kMinecraftMenusPicture, 280, 151);
  const NodeId view = ui.image_view(image);
  ui.set_fit_width(view, 280);
  ui.set_fit_height(view, 151);
  const NodeId clip = ui.rectangle(280, 151);
  ui.set_arc_size(clip, 16, 16);
  ui.set_clip(view, clip);
  const NodeId card = card_box(ui, view, title, description);
  ui.set_style(card, "-fx-cursor: hand;");
  ui.set_style(card, card_style(selected));
  return card;
}

NodeId menu_theme_chooser(Ui& ui, ChangeCallback on_change) {
  const bool classic = menu_theme_is_classic();
  const NodeId glass = look_card(ui, 0, "Glass", "Frosted glass over your game, white accents", !classic);
  const NodeId old = look_card(ui, 1, "Classic", "Solid dark panels and red accents, like before", classic);
  return chooser_row(ui, glass, false, old, std::move(on_change), save_menu_theme, !classic);
}

NodeId menu_look_chooser(Ui& ui, ChangeCallback on_change) {
  const bool dori = screens_look_is_dori();
  const NodeId ours = screens_look_card(ui, 1, "Dori menus", "Glass cards, partner servers, favourites", dori);
  const NodeId vanilla = screens_look_card(ui, 0, "Minecraft menus", "The screens you know from vanilla", !dori);
  return chooser_row(ui, ours, true, vanilla, std::move(on_change), set_menu_look, dori);
}

void menu_theme_dialog(Ui& ui) {
  if (menu_theme_chosen()) return;
  show_look_dialog(
      ui, "Your menu look", "Pick your menu look",
      "Dori's in-game menus (R-Shift, Edit HUD, module settings) now come in two looks. Same menus, same buttons - "
      "only the style changes. You can switch any time in the game: R-Shift > Settings > Menu look.",
      menu_theme_chooser(ui, {}), [](Ui& u) { mark_menu_theme_chosen(u); });
}

void offer_menu_look(Ui& ui) {
  // Each prompt waits until the player closed whatever covers the shell (the
  // sale page, a dialog); a start asks for one look at most: the menu theme
  // comes at a later start, once the screens look is chosen.
  app::when_shell_clear(ui, [](Ui& u) {
    if (screens_look_chosen()) {
      u.after_delay(kThemeDialogDelayMs, [](Ui& v) { app::when_shell_clear(v, menu_theme_dialog); });
      return;
    }
    show_look_dialog(
        u, "Your Minecraft menus", "New: Dori menus everywhere",
        "The server list, world selection and every screen around them now come in Dori's look. Prefer Minecraft's "
        "own? Pick it here - you can switch any time in the game (R-Shift > Settings > Dori screens).",
        menu_look_chooser(u, {}), [](Ui& v) { mark_screens_look_chosen(v); });
  });
}

}  // namespace dori_launcher::screens::customize
