// The window shell side of the loop: carrying out the requests queued on
// window records, the manual move and resize drag, the pointer's cursor and
// the input method's place.

#include "app/handler.hpp"
#include "app/window_map.hpp"
#include "app/x_errors.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>

#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/event/routing.hpp"
#include "dori/ui/ui/chrome.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::app {

namespace {

SDL_HitTestResult SDLCALL edge_hit_test(SDL_Window*, const SDL_Point* area, void* data) {
  const auto* target = static_cast<const HitTarget*>(data);
  if (target->index >= target->ui->windows().size()) return SDL_HITTEST_NORMAL;
  const ui::Window& w = target->ui->windows()[target->index];
  if (!w.open) return SDL_HITTEST_NORMAL;
  return hit_test_result(ui::window_edge(area->x, area->y, w.width, w.height, w.maximized));
}

// The pointer on the screen: the window's position plus the pointer in it.
std::pair<double, double> screen_pointer(SDL_Window* window, double x, double y) {
  int wx = 0;
  int wy = 0;
  SDL_GetWindowPosition(window, &wx, &wy);
  return {wx + x, wy + y};
}

}  // namespace

int whole_units(double v) {
  const double clamped = std::isfinite(v) ? std::clamp(v, -1e6, 1e6) : 0.0;
  return static_cast<int>(std::lround(clamped));
}

void AppHandler::install_hit_test(NativeWindow& w) {
  const ui::WindowSpec& spec = ui_.windows()[w.index].spec;
  if (!(spec.undecorated || spec.transparent) || !spec.resizable) return;
  // The window system resizes at the edges itself; where it cannot, the
  // edge handlers post resize requests and the loop drags by hand.
  w.hit_target = std::make_unique<HitTarget>(HitTarget{&ui_, w.index});
  if (SDL_SetWindowHitTest(w.window.get(), &edge_hit_test, w.hit_target.get()) != 0) w.hit_target.reset();
}

void AppHandler::carry_out(NativeWindow& w, const ui::WindowRequest& request) {
  SDL_Window* window = w.window.get();
  if (std::holds_alternative<ui::request::Minimize>(request)) {
    SDL_MinimizeWindow(window);
  } else if (const auto* m = std::get_if<ui::request::SetMaximized>(&request)) {
    if (m->maximized) {
      SDL_MaximizeWindow(window);
    } else {
      restore_window(window);
    }
  } else if (const auto* t = std::get_if<ui::request::SetTitle>(&request)) {
    SDL_SetWindowTitle(window, t->title.c_str());
  } else if (std::holds_alternative<ui::request::DragWindow>(request)) {
    // SDL cannot hand a press that is under way to the window manager.
    start_drag(w, 0);
  } else if (const auto* r = std::get_if<ui::request::DragResize>(&request)) {
    start_drag(w, r->edge);
  } else if (const auto* size = std::get_if<ui::request::SetSize>(&request)) {
    SDL_SetWindowSize(window, std::max(whole_units(size->width), 1), std::max(whole_units(size->height), 1));
  } else if (const auto* at = std::get_if<ui::request::SetPosition>(&request)) {
    // SDL places the content area: the frame's corner lies above and left.
    int top = 0;
    int left = 0;
    if (SDL_GetWindowBordersSize(window, &top, &left, nullptr, nullptr) != 0) top = left = 0;
    SDL_SetWindowPosition(window, whole_units(at->x) + left, whole_units(at->y) + top);
  } else if (std::holds_alternative<ui::request::Show>(request)) {
    w.hidden = false;
    // A window destroyed from outside closes at the next turn instead.
    if (!x_errors::exists(window)) return;
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) != 0) restore_window(window);
    show_window(window);
    SDL_RaiseWindow(window);
  } else if (std::holds_alternative<ui::request::Hide>(request)) {
    SDL_HideWindow(window);
    w.hidden = true;
  } else if (std::holds_alternative<ui::request::ToFront>(request)) {
    const Uint32 flags = SDL_GetWindowFlags(window);
    if ((flags & SDL_WINDOW_SHOWN) != 0 && (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) == 0) {
      SDL_RaiseWindow(window);
    }
  }
}

void AppHandler::start_drag(NativeWindow& w, std::uint8_t edge) {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  SDL_GetWindowPosition(w.window.get(), &x, &y);
  SDL_GetWindowSize(w.window.get(), &width, &height);
  const auto [px, py] = screen_pointer(w.window.get(), w.pointer_x, w.pointer_y);
  w.drag = WindowDrag{static_cast<double>(x), static_cast<double>(y), static_cast<double>(width),
                      static_cast<double>(height), px, py, edge};
  SDL_CaptureMouse(SDL_TRUE);
  // The drag takes the button's release: no node sees it.
  event::cancel_press(ui_);
}

void AppHandler::drag_to_pointer(NativeWindow& w, double x, double y) {
  const ui::WindowSpec& spec = ui_.windows()[w.index].spec;
  const auto [px, py] = screen_pointer(w.window.get(), x, y);
  const ui::Bounds frame = dragged_frame(*w.drag, px, py, std::max(spec.min_width.value_or(0), 400.0),
                                          std::max(spec.min_height.value_or(0), 300.0));
  SDL_SetWindowPosition(w.window.get(), static_cast<int>(frame.x), static_cast<int>(frame.y));
  if (w.drag->edge != 0) {
    SDL_SetWindowSize(w.window.get(), static_cast<int>(frame.width), static_cast<int>(frame.height));
  }
  // SDL reports no move that it made itself.
  int at_x = 0;
  int at_y = 0;
  SDL_GetWindowPosition(w.window.get(), &at_x, &at_y);
  const ui::Window& rec = ui_.windows()[w.index];
  if (rec.x != at_x || rec.y != at_y) window_moved(w.index, at_x, at_y);
}

void AppHandler::window_moved(std::size_t index, double x, double y) {
  ui_.windows()[index].x = x;
  ui_.windows()[index].y = y;
  ui_.fire_with(index, event::kWindowMoved);
}

void AppHandler::show_cursor(NativeWindow& w) {
  w.cursor = chosen_cursor(ui_, w.index);
  // SDL has one cursor: the window under the pointer decides.
  if (SDL_GetMouseFocus() == w.window.get() || windows_.size() == 1) cursors_.show(w.cursor);
}

void AppHandler::follow_input_method(NativeWindow& w) {
  if (SDL_GetKeyboardFocus() != w.window.get()) return;
  const std::optional<InputArea> area = input_method_area(ui_, w.index);
  if (area) {
    if (!input_method_) {
      SDL_StartTextInput();
      input_method_ = true;
    }
    if (area != input_area_) {
      SDL_Rect rect{static_cast<int>(area->x), static_cast<int>(area->y), 1, static_cast<int>(area->height + 0.5)};
      SDL_SetTextInputRect(&rect);
    }
  } else if (input_method_) {
    SDL_StopTextInput();
    // Typed text still reaches the focused node; only composing stops.
    SDL_EventState(SDL_TEXTINPUT, SDL_ENABLE);
    input_method_ = false;
  }
  input_area_ = area;
}

}  // namespace dori_ui::app
