// Building a dialog pane, showing it over a window and closing it.

#include "dori/ui/dialog/dialog.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>

#include "dori/ui/anim/animation.hpp"
#include "dori/ui/anim/builders.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/focus.hpp"
#include "dori/ui/event/key.hpp"
#include "dori/ui/event/keyboard.hpp"
#include "dori/ui/event/routing.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/glass/glass.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/ui_motion/motion.hpp"

namespace dori_ui::dialog {

namespace {

// The corner of a dialog pane whose style gives none.
constexpr double kPaneRadius = 18.0;

using event::EventType;
using event::InputEvent;

constexpr double kButtonSpacing = 10.0;
constexpr double kWindowMargin = 16.0;  // kept free above and below a pane as tall as the window
constexpr double kEntranceScale = 0.96;
constexpr double kFadeMs = 180.0;
constexpr double kScaleMs = 220.0;

const char* kind_class(AlertKind kind) {
  switch (kind) {
    case 1: return "information";
    case 2: return "warning";
    case 3: return "confirmation";
    default: return "error";
  }
}

void place_in_grid(ui::Ui& ui, NodeId id, std::uint32_t column) {
  node::Node* n = ui.node(id);
  if (!n) return;
  n->column_index = column;
  n->row_index = 0;
  n->column_span = 1;
  n->row_span = 1;
  ui.request_layout(id);
}

layout::TrackConstraint grid_column(css::Priority grow, bool fill) {
  layout::TrackConstraint c;
  c.first = static_cast<std::uint8_t>(grow);
  c.fill = fill ? 1 : 0;
  return c;
}

// A label's default or cancel flag with its pseudo-class.
void mark_flag(ui::Ui& ui, NodeId button, bool node::LabelData::*flag, std::string_view pseudo) {
  node::Node* n = ui.node(button);
  auto* label = n ? n->kind.get<node::LabelData>() : nullptr;
  if (!label) return;
  label->*flag = true;
  ui.set_pseudo_class(button, pseudo, true);
}

std::optional<NodeId> live_or_none(const ui::Ui& ui, std::optional<NodeId> id) {
  return id && ui.live(*id) ? id : std::nullopt;
}

// The text with every occurrence of `part` taken out.
std::string strip_all(std::string text, std::string_view part) {
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at)) text.erase(at, part.size());
  return text;
}

// The pressed button goes to the caller's veto, then closes the dialog.
void on_button_action(ui::Ui& ui, const DialogHandle& handle, const DialogButton& pressed) {
  if (const std::shared_ptr<const ButtonCallback> veto = *handle.on_button) {
    if (!(*veto)(ui, pressed)) return;
  }
  Dialog::close(handle.popup, handle.on_result, ui, pressed);
}

// Keeps the pane's size between its minimum and preferred, within the window.
double centred_extent(double min, double pref, double room) {
  return std::min(std::max(min, pref), std::max(room, min));
}

void play_entrance(ui::Ui& ui, NodeId pane, std::optional<NodeId> scrim) {
  ui.set_opacity(pane, 0);
  for (double node::Node::*field : {&node::Node::scale_x, &node::Node::scale_y}) {
    node::Node* n = ui.node(pane);
    if (!n || n->*field == kEntranceScale) continue;
    n->*field = kEntranceScale;
    ui.request_paint(pane);
  }
  const std::size_t fade = ui.fade(pane, std::nullopt, 1.0, kFadeMs);
  const std::size_t scale = ui.scale_to(pane, {}, {1.0, 1.0}, kScaleMs);
  ui.animation(scale)->set_interpolator(anim::Interpolator::spline_of(0.2, 0.8, 0.25, 1.0));
  ui_motion::play_and_clean_up(ui, ui.animate_together({fade, scale}), {fade, scale});
  if (!scrim) return;
  ui.set_opacity(*scrim, 0);
  ui_motion::play_and_clean_up(ui, ui.fade(*scrim, std::nullopt, 1.0, kFadeMs), {});
}

// Moving the popup by dragging any part of the pane that lets presses through.
void add_drag_handlers(ui::Ui& ui, NodeId pane, const PopupCell& popup) {
  const auto offset = std::make_shared<std::optional<std::pair<double, double>>>();
  ui.add_event_handler(pane, EventType::Pressed, [popup, offset](ui::Ui& u, InputEvent& e) {
    if (e.button != event::MouseButton::Primary || !*popup) return;
    if (const popup::Popup* p = u.find_popup(**popup)) *offset = std::make_pair(e.scene_x - p->x, e.scene_y - p->y);
  });
  ui.add_event_handler(pane, EventType::Dragged, [popup, offset](ui::Ui& u, InputEvent& e) {
    if (!*offset || !*popup) return;
    u.move_popup(**popup, e.scene_x - (*offset)->first, e.scene_y - (*offset)->second);
  });
  // A filter, so that a release consumed below still ends the drag.
  ui.add_event_handler(
      pane, EventType::Released, [offset](ui::Ui&, InputEvent&) { offset->reset(); }, true);
}

// The focused control answered Enter itself (leaving the key for the
// window's shortcuts): a button or check box pressed, a choice list opened,
// an editable text area's line feed. No button of its dialog or form is
// pressed behind it.
bool answered_enter_itself(ui::Ui& ui, NodeId target) {
  const node::Node* n = ui.node(target);
  if (n == nullptr) return false;
  if (const auto* label = n->kind.get<node::LabelData>()) return label->flavour != node::kLabel;
  if (n->kind.get<node::ComboBoxData>() != nullptr) return true;
  const auto* input = n->kind.get<node::TextInputData>();
  return input && input->multiline && input->editable;
}

// The first button of the subtree, in tree order, with the flag set that
// shows (it and its parents down from `at` visible) and takes presses.
std::optional<NodeId> first_flagged(const ui::Ui& ui, NodeId at, bool node::LabelData::*flag) {
  const node::Node* n = ui.node(at);
  if (!n || !n->visible) return std::nullopt;
  const auto* label = n->kind.get<node::LabelData>();
  if (label && label->*flag && !event::disabled_in_chain(ui, at)) return at;
  for (const NodeId child : n->children) {
    if (const std::optional<NodeId> hit = first_flagged(ui, child, flag)) return hit;
  }
  return std::nullopt;
}

// The button Enter presses: the bar's default, else one the content marked.
std::optional<NodeId> default_button(const ui::Ui& ui, const DialogHandle& handle) {
  if (const std::optional<NodeId> bar = handle.first_button(is_default_code)) return bar;
  return first_flagged(ui, handle.pane, &node::LabelData::is_default);
}

void add_key_handler(ui::Ui& ui, NodeId pane, const DialogHandle& handle) {
  ui.add_event_handler(pane, EventType::KeyPressed, [handle](ui::Ui& u, InputEvent& e) {
    // A button that took the key may have closed the dialog already.
    if (!*handle.popup) return;
    if (e.key == event::key::kEnter) {
      if (answered_enter_itself(u, e.target)) return;
      if (const std::optional<NodeId> button = default_button(u, handle)) {
        u.fire_action(*button);
        e.consumed = true;
      }
    } else if (e.key == event::key::kEscape) {
      if (const std::optional<NodeId> button = handle.first_button(is_cancel_code)) {
        u.fire_action(*button);
      } else {
        Dialog::close(handle.popup, handle.on_result, u, std::nullopt);
      }
      e.consumed = true;
    }
  });
}

// The first text field under `root` in Tab order.
std::optional<NodeId> first_text_field(ui::Ui& ui, NodeId root) {
  for (NodeId candidate : event::focus_traversal_order(ui, root)) {
    const node::Node* n = ui.node(candidate);
    if (n && n->kind.tag() == node::KindTag::TextInput) return candidate;
  }
  return std::nullopt;
}

// The first text field takes what the player types; without one the
// default button (the bar's, else one the content marked), so the space or
// Enter does what the dialog offers, never Cancel.
void focus_first(ui::Ui& ui, const DialogHandle& handle) {
  ui.node(handle.pane)->focus_traversable = true;
  ui.focus(first_text_field(ui, handle.pane).value_or(default_button(ui, handle).value_or(handle.pane)));
}

// Once the dialog closes with the focus still in it (or gone), the node that
// had the focus before it gets it back, when it is still in the window: a
// form under an alert answers its keys again.
void give_focus_back_on_close(ui::Ui& ui, std::size_t window, std::uint64_t popup, NodeId pane) {
  const std::optional<NodeId> before = window < ui.windows().size() ? ui.focused_node(window) : std::nullopt;
  popup::Popup* shown = ui.find_popup(popup);
  if (!before || !shown) return;
  shown->on_close = std::make_shared<const std::function<void(ui::Ui&)>>([window, back = *before, pane](ui::Ui& u) {
    if (window >= u.windows().size() || !u.live(back) || u.window_of(back) != window) return;
    const std::optional<NodeId> now = u.focused_node(window);
    if (now && !event::is_ancestor_or_self(u, pane, *now)) return;
    u.focus(back);
  });
}

}  // namespace

std::optional<NodeId> DialogHandle::button(std::string_view label, char code) const {
  for (const BarButton& b : *buttons) {
    if (b.code == code && b.label == label) return b.node;
  }
  return std::nullopt;
}

std::optional<NodeId> DialogHandle::first_button(bool (*test)(char)) const {
  for (const BarButton& b : *buttons) {
    if (test(b.code)) return b.node;
  }
  return std::nullopt;
}

void mark_default(ui::Ui& ui, NodeId button) { mark_flag(ui, button, &node::LabelData::is_default, "default"); }

void mark_cancel(ui::Ui& ui, NodeId button) { mark_flag(ui, button, &node::LabelData::cancel, "cancel"); }

void focus_first(ui::Ui& ui, NodeId root) {
  const std::optional<NodeId> field = first_text_field(ui, root);
  ui.focus(field ? *field : first_flagged(ui, root, &node::LabelData::is_default).value_or(root));
}

void install_form_keys(ui::Ui& ui, NodeId root) {
  ui.add_event_handler(root, EventType::KeyPressed, [root](ui::Ui& u, InputEvent& e) {
    if (e.key == event::key::kTab && !e.modifiers.alt) {
      event::move_focus_within(u, e.window, root, e.modifiers.shift);
      e.consumed = true;
      return;
    }
    const bool enter = e.key == event::key::kEnter;
    if (!enter && e.key != event::key::kEscape) return;
    if (enter && answered_enter_itself(u, e.target)) return;
    const auto flag = enter ? &node::LabelData::is_default : &node::LabelData::cancel;
    if (const std::optional<NodeId> button = first_flagged(u, root, flag)) {
      u.fire_action(*button);
      e.consumed = true;
    }
  });
}

void Dialog::close(const PopupCell& popup, const ResultCell& on_result, ui::Ui& ui, DialogResult result) {
  if (const std::optional<std::uint64_t> open = std::exchange(*popup, std::nullopt)) ui.close_popup(*open);
  if (std::optional<ResultCallback> report = std::exchange(*on_result, std::nullopt)) (*report)(ui, std::move(result));
}

DialogHandle build(ui::Ui& ui, const DialogSpec& spec) {
  const std::optional<NodeId> graphic = live_or_none(ui, spec.graphic);
  const std::optional<NodeId> custom_content = live_or_none(ui, spec.custom_content);
  const bool header_shown = spec.header && !spec.header->empty();

  std::optional<NodeId> graphic_container;
  if (graphic) {
    graphic_container = ui.create(node::Kind::plain(node::KindTag::StackPane), "StackPane", {}, {*graphic});
    ui.set_classes(*graphic_container, {"graphic-container"});
  }
  const NodeId header_panel = ui.create(node::Kind(node::GridPaneData{}), "GridPane");
  ui.set_max_width(header_panel, layout::kUnbounded);
  std::vector<NodeId> children{header_panel};
  std::optional<NodeId> header_label;
  if (header_shown) {
    ui.set_classes(header_panel, {"header-panel"});
    header_label = ui.label(node::kLabel, "Label", {"label"}, *spec.header);
    ui.set_wrap_text(*header_label, true);
    ui.set_alignment(*header_label, css::Pos::CenterLeft);
    ui.set_max_size(*header_label, layout::kUnbounded, layout::kUnbounded);
    place_in_grid(ui, *header_label, 0);
    ui.insert_child(header_panel, ui::Ui::kEnd, *header_label);
    const NodeId beside =
        graphic_container.value_or(ui.create(node::Kind::plain(node::KindTag::StackPane), "StackPane"));
    place_in_grid(ui, beside, 1);
    ui.insert_child(header_panel, ui::Ui::kEnd, beside);
    ui.node(header_panel)->kind.get<node::GridPaneData>()->column_constraints = {
        grid_column(css::Priority::Always, true), grid_column(css::Priority::Never, false)};
    ui.request_layout(header_panel);
  } else if (graphic_container) {
    children.push_back(*graphic_container);
  }

  const std::string content_text = spec.content.value_or("");
  const NodeId content_label = ui.label(node::kLabel, "Label", {"label"}, content_text);
  ui.add_class(content_label, "content");
  ui.set_max_size(content_label, layout::kUnbounded, layout::kUnbounded);
  ui.set_wrap_text(content_label, true);
  ui.set_pref_width(content_label, kContentWidth);
  ui.set_visible(content_label, !content_text.empty() && !custom_content);
  children.push_back(content_label);
  if (custom_content && !ui.has_class(*custom_content, "content")) ui.add_class(*custom_content, "content");
  const NodeId content = custom_content.value_or(content_label);

  std::vector<DialogButton> ordered = spec.buttons;
  order_buttons(ordered);
  const NodeId spacer = ui.region();
  ui.set_hgrow(spacer, static_cast<std::uint8_t>(css::Priority::Always));
  const NodeId row = ui.create(node::Kind::hbox(true), "HBox", {}, {spacer});
  ui.set_spacing(row, kButtonSpacing);
  ui.set_classes(row, {"container"});
  ui.set_alignment(row, css::Pos::Center);
  auto buttons = std::make_shared<std::vector<BarButton>>();
  bool has_default = false;
  for (const DialogButton& b : ordered) {
    const NodeId node = ui.button(b.label);
    if (is_default_code(b.code) && !has_default) {
      mark_default(ui, node);
      has_default = true;
    }
    if (is_cancel_code(b.code)) mark_cancel(ui, node);
    ui.insert_child(row, ui::Ui::kEnd, node);
    buttons->push_back({b.label, b.code, node});
  }
  const NodeId bar = ui.create(node::Kind(std::make_shared<ButtonBarLayout>(row)), "ButtonBar", {}, {row});
  ui.set_classes(bar, {"button-bar"});
  ui.set_max_width(bar, layout::kUnbounded);
  children.push_back(bar);
  if (custom_content) children.push_back(*custom_content);

  const auto layout = std::make_shared<PaneLayout>(header_shown ? std::optional<NodeId>(header_panel) : std::nullopt,
                                                   header_shown ? std::nullopt : graphic_container, header_panel,
                                                   content, bar);
  const NodeId pane = ui.create(node::Kind(std::shared_ptr<node::Custom>(layout)), "DialogPane", {}, children);
  ui.add_class(pane, "dialog-pane");
  if (spec.kind != 0) {
    ui.add_class(pane, "alert");
    ui.add_class(pane, kind_class(spec.kind));
  }
  for (const std::string& cls : spec.classes) ui.add_class(pane, cls);
  ui.set_pseudo_class(pane, header_shown ? "header" : "no-header", true);

  DialogHandle handle{buttons,
                      std::make_shared<std::optional<std::uint64_t>>(),
                      std::make_shared<std::optional<ResultCallback>>(),
                      std::make_shared<std::shared_ptr<const ButtonCallback>>(),
                      pane,
                      content,
                      header_label};
  for (const BarButton& b : *buttons) {
    ui.add_event_handler(b.node, EventType::Action,
                         [handle, pressed = DialogButton{b.label, b.code}](ui::Ui& u, InputEvent&) {
                           on_button_action(u, handle, pressed);
                         });
  }
  return handle;
}

void show(ui::Ui& ui, std::size_t window, DialogHandle& handle) {
  const NodeId pane = handle.pane;
  if (!ui.has_class(pane, "dori-dialog")) ui.add_class(pane, "dori-dialog");
  const bool known = window < ui.windows().size();
  std::string root_style;
  if (const node::Node* root = known ? ui.node(ui.windows()[window].root) : nullptr; root && root->inline_style) {
    root_style = strip_all(strip_all(*root->inline_style, "-fx-background-color: -dori-background;"),
                         "-fx-background-color: transparent;");
  }
  const node::Node* n = ui.node(pane);
  ui.set_style(pane, root_style + (n && n->inline_style ? *n->inline_style : std::string()));
  ui.add_class(pane, "root");

  popup::PopupOptions options;
  options.scrim_classes = std::vector<std::string>{"modal-scrim"};
  options.keep_inside = true;
  const std::uint64_t id = ui.show_popup(window, pane, std::move(options), 0, 0);
  *handle.popup = id;
  ui.apply_css(pane);
  // Frosted glass: what lies behind the pane never shows through it.
  glass::glass_panel(ui, pane, glass::corner_radius(ui, pane, kPaneRadius));

  const double ww = known ? ui.windows()[window].width : 0;
  const double wh = known ? ui.windows()[window].height : 0;
  const double w = centred_extent(ui.compute_size(pane, 0, 0, -1), ui.compute_size(pane, 1, 0, -1), ww);
  if (known) {
    // The pane keeps inside the window; a content text taller than that scrolls.
    ui.set_max_height(pane, std::max(wh - 2 * kWindowMargin, 0.0));
    const node::Node* p = ui.node(pane);
    const auto* custom = p ? p->kind.custom() : nullptr;
    auto* layout = custom ? dynamic_cast<PaneLayout*>(custom->get()) : nullptr;
    if (layout && ui.compute_size(pane, 1, 1, w) > wh - 2 * kWindowMargin) {
      layout->scroll_content(ui, pane);
      ui.apply_css(pane);
    }
  }
  const auto centre = [&] {
    const double h = centred_extent(ui.compute_size(pane, 0, 1, w), ui.compute_size(pane, 1, 1, w),
                                    known ? ui.compute_size(pane, 2, 1, w) : wh);
    ui.move_popup(id, std::round((ww - w) / 2), std::round((wh - h) / 2));
  };
  centre();
  // Content that measures itself at the width it got (wrapped findings)
  // asks its height in the first layout: centred again for that height.
  ui.layout();
  centre();

  const popup::Popup* shown = ui.find_popup(id);
  play_entrance(ui, pane, shown ? shown->scrim : std::nullopt);
  add_drag_handlers(ui, pane, handle.popup);
  add_key_handler(ui, pane, handle);
  give_focus_back_on_close(ui, window, id, pane);
  focus_first(ui, handle);
}

}  // namespace dori_ui::dialog
