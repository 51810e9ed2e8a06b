// Opening and moving popups, context menus and MenuButton menus, and the
// clean-up of closed popup contents.

#include <algorithm>
#include <chrono>

#include "dori/ui/event/event.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::ui {

namespace {

// A press this soon after a control's popup closed does not reopen it.
constexpr auto kReopenGuard = std::chrono::milliseconds(300);

using PopupCell = std::shared_ptr<std::optional<std::uint64_t>>;

popup::PopupOptions menu_options() {
  popup::PopupOptions options;
  options.close_on_outside_press = true;
  options.close_on_escape = true;
  options.keep_inside = true;
  return options;
}

}  // namespace

std::uint64_t Ui::show_popup(std::size_t window, NodeId content, popup::PopupOptions options, double x, double y) {
  const std::uint64_t id = popup_counter_++;
  if (window >= windows_.size() || !windows_[window].open || !live(content)) return id;
  std::optional<NodeId> scrim;
  if (options.scrim_classes) {
    scrim = alloc_node(node::Kind(), "Region");
    for (const std::string& cls : *options.scrim_classes) add_class(*scrim, cls);
    node(*scrim)->internal = true;
  }
  popups_.push_back(popup::Popup{std::move(options), dori::clock::steady_now(), id, window, content, x, y, nullptr,
                                 scrim});
  std::vector<NodeId>& layers = windows_[window].layers;
  if (scrim) layers.push_back(*scrim);
  layers.push_back(content);
  restyle(content);
  request_layout(content);
  set_pseudo_class(content, "showing", true);
  request_paint(content);
  notify_scene_change(content);
  return id;
}

popup::Popup* Ui::find_popup(std::uint64_t handle) {
  const auto it = std::find_if(popups_.begin(), popups_.end(), [&](const popup::Popup& p) { return p.handle == handle; });
  return it == popups_.end() ? nullptr : &*it;
}

void Ui::move_popup(std::uint64_t handle, double x, double y) {
  popup::Popup* p = find_popup(handle);
  if (!p) return;
  p->x = x;
  p->y = y;
  request_layout(p->content);
}

void Ui::destroy_popup_content_later(NodeId content, const char* task_name) {
  post_task(
      [content](Ui& ui) {
        // Shown again meanwhile: its new popup owns it.
        const bool shown = std::any_of(ui.popups_.begin(), ui.popups_.end(),
                                       [&](const popup::Popup& p) { return p.content == content; });
        if (!shown) ui.destroy(content);
      },
      task_name);
}

std::optional<std::size_t> Ui::window_to_open(NodeId control, std::optional<std::uint64_t> popup, bool show) {
  if (popup && find_popup(*popup)) {
    if (!show) close_popup(*popup);
    return std::nullopt;
  }
  return show ? window_of(control) : std::nullopt;
}

bool Ui::popup_recently_closed(NodeId node) const {
  const auto it = pointer_.popup_closed_at.find(node);
  if (it == pointer_.popup_closed_at.end()) return false;
  const auto now = dori::clock::steady_now();
  return now >= it->second && now - it->second < kReopenGuard;
}

std::uint64_t Ui::show_context_menu(std::size_t window, std::vector<MenuItem> items, double x, double y) {
  const PopupCell cell = std::make_shared<std::optional<std::uint64_t>>();
  const NodeId menu = create(node::Kind::vbox(true), "VBox", {"context-menu"});
  for (MenuItem& item : items) {
    NodeId row;
    if (item.separator) {
      row = create(node::Kind::plain(node::KindTag::StackPane), "StackPane", {"menu-item", "separator-menu-item"},
                   {create(node::Kind(), "Region", {"separator"})});
      insert_child(menu, kEnd, row);
      continue;
    }
    if (item.custom) {
      row = create(node::Kind::hbox(true), "HBox", {"menu-item", "custom-menu-item"}, {*item.custom});
      insert_child(menu, kEnd, row);
      continue;
    }
    const NodeId text = label(node::kLabel, "Label", {"label"}, item.text);
    if (item.graphic) set_graphic(text, item.graphic);
    row = create(node::Kind::hbox(true), "HBox", {"menu-item"}, {text});
    for (const std::string& cls : item.classes) add_class(row, cls);
    if (!item.style.empty()) set_style(row, item.style);
    node(row)->style.edit().alignment = css::Pos::CenterLeft;
    if (item.disabled) {
      set_disable(row, true);
    } else {
      set_event_handler(row, event::EventType::Released,
                        [cell, action = item.action, close = item.close_on_activate](Ui& ui, event::InputEvent& e) {
                          if (e.button != event::MouseButton::Primary) return;
                          if (close && *cell) ui.close_popup(**cell);
                          if (action) (*action)(ui);
                        });
    }
    insert_child(menu, kEnd, row);
  }
  if (window < windows_.size()) node(menu)->anchor = windows_[window].root;
  const std::uint64_t handle = show_popup(window, menu, menu_options(), x, y);
  *cell = handle;
  if (popup::Popup* p = find_popup(handle)) {
    p->on_close = std::make_shared<const std::function<void(Ui&)>>(
        [menu](Ui& ui) { ui.destroy_popup_content_later(menu, "context menu clean-up"); });
  } else {
    destroy(menu);  // shown nowhere
  }
  return handle;
}

void Ui::set_menu_showing(NodeId button, bool show) {
  node::Node* n = node(button);
  auto* data = n ? n->kind.get<node::WrapperData>() : nullptr;
  if (!data || !data->items) return;
  const std::optional<std::size_t> window = window_to_open(button, data->popup, show);
  if (!window) return;
  const std::shared_ptr<const std::vector<MenuItem>> items = data->items;
  const Bounds b = bounds_in_window(button);
  const std::uint64_t handle = show_context_menu(*window, *items, b.x, b.y + b.height);
  popup::Popup* p = find_popup(handle);
  if (!p) return;
  const NodeId menu = p->content;
  node(menu)->anchor = button;
  restyle(menu);
  node(button)->kind.get<node::WrapperData>()->popup = handle;
  set_pseudo_class(button, "showing", true);
  const auto destroy_menu = p->on_close;
  p->on_close = std::make_shared<const std::function<void(Ui&)>>([button, menu, items, destroy_menu](Ui& ui) {
    ui.set_pseudo_class(button, "showing", false);
    if (ui.live(button)) {
      ui.pointer_.popup_closed_at[button] = dori::clock::steady_now();
      // The item nodes belong to the button: they leave the menu before it
      // is freed, for the next opening.
      for (const MenuItem& item : *items) {
        for (const std::optional<NodeId>& part : {item.graphic, item.custom}) {
          if (part && ui.top_of(*part) == menu) ui.detach(*part);
        }
      }
    }
    (*destroy_menu)(ui);
  });
}

}  // namespace dori_ui::ui
