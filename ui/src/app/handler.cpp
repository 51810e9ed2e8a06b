#include "app/handler.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "app/event_wait.hpp"
#include "app/keymap.hpp"
#include "app/sdl_displays.hpp"
#include "app/show_state.hpp"
#include "app/system_clipboard.hpp"
#include "app/window_icon.hpp"
#include "app/window_map.hpp"
#include "app/x_errors.hpp"
#include "present/direct_rendering.hpp"
#include "present/software.hpp"

#include "dori/guards.hpp"
#include "dori/system/properties.hpp"
#include "dori/thread.hpp"
#include "dori/ui/app/mailbox.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "dori/ui/app/display.hpp"
#include "dori/ui/app/exit_hook.hpp"
#include "dori/ui/app/gates.hpp"
#include "dori/ui/app/graphics.hpp"
#include "dori/ui/app/placement.hpp"
#include "dori/ui/app/purge.hpp"
#include "dori/ui/app/run.hpp"
#include "dori/ui/app/watchdog.hpp"
#include "dori/ui/app/window_resync.hpp"
#include "dori/ui/clipboard.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/event/file_drag.hpp"
#include "dori/ui/event/routing.hpp"
#include "dori/ui/paint/step_work.hpp"
#include "dori/ui/perf.hpp"
#include "dori/ui/scene3d/gpu.hpp"
#include "dori/ui/scene3d/view.hpp"
#include "dori/ui/scene3d/worker.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/ui_sounds/sounds.hpp"
#include "paint/window_picture.hpp"

namespace dori_ui::app {

namespace {

using std::chrono::milliseconds;

std::chrono::microseconds whole_us(std::chrono::steady_clock::duration d) {
  return std::chrono::duration_cast<std::chrono::microseconds>(d);
}

event::MouseButton button_of(Uint8 b) {
  switch (b) {
    case SDL_BUTTON_LEFT: return event::MouseButton::Primary;
    case SDL_BUTTON_MIDDLE: return event::MouseButton::Middle;
    case SDL_BUTTON_RIGHT: return event::MouseButton::Secondary;
    default: return event::MouseButton::None;
  }
}

Uint32 window_flags(const ui::WindowSpec& spec) {
  Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
  if (spec.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (spec.undecorated || spec.transparent) flags |= SDL_WINDOW_BORDERLESS;
  if (spec.always_on_top) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
  return flags;
}

// A window presented through the shared OpenGL context.
NativeWindow gl_native_window(present::WindowPtr window, std::shared_ptr<present::GlContext> context,
                              bool see_through) {
  NativeWindow native;
  native.presenter = std::make_unique<present::GlPresenter>(window.get(), std::move(context), see_through);
  native.window = std::move(window);
  native.see_through = see_through;
  return native;
}

}  // namespace

std::optional<bool> software_choice() {
  if (const char* env = std::getenv("DORI_SOFTWARE")) {
    const std::string_view value(env);
    if (value == "true" || value == "1") return true;
    if (value == "false" || value == "0") return false;
  }
  const std::optional<std::string> prop = dori_system::properties::get("dori.software");
  if (prop && (prop->empty() || *prop == "true")) return true;
  if (prop && *prop == "false") return false;
  return std::nullopt;
}

bool software_forced() { return software_choice() == true; }

AppHandler::AppHandler(ui::Ui& ui) : ui_(ui) {
  input_method_ = SDL_IsTextInputActive() == SDL_TRUE;
  ui_.clipboard().set_system_source(&sdl_clipboard);
  wake_event_ = SDL_RegisterEvents(1);
  // One pending wake-up at most: posting never floods SDL's queue. The
  // wait queues an event pushed from another thread itself and wakes
  // (SDL_PushEvent then says 0, "filtered"; the launcher sets no filter
  // that would refuse it).
  ui_.set_wake_callback([pending = wake_pending_, type = wake_event_] {
    if (type == static_cast<Uint32>(-1) || pending->exchange(true)) return;
    SDL_Event e{};
    e.type = type;
    if (SDL_PushEvent(&e) < 0) pending->store(false);
  });
}

AppHandler::~AppHandler() {
  ui_.set_wake_callback(nullptr);
  // The OpenGL contexts go with the handler, the render worker's too.
  scene3d::gpu::hand_to_worker(nullptr);
  scene3d::gpu::forget_context();
  for (auto& [id, w] : windows_) SDL_HideWindow(w.window.get());
}

template <class F>
bool AppHandler::guarded(const char* name, F&& body) {
  try {
    body();
    return true;
  } catch (...) {
    // The failure hook hears of it, named by the task that was running,
    // else by this step.
    const std::string task = take_interrupted_task();
    dori::thread::report_caught(task.empty() ? std::string(name) : task);
  }
  const Instant now = dori::clock::steady_now();
  while (!failures_.empty() && now - failures_.front() >= std::chrono::seconds(5)) failures_.pop_front();
  failures_.push_back(now);
  std::fprintf(stderr, "[ui] a panic in %s was caught; the launcher keeps running (%zu in the last 5 s)\n", name,
               failures_.size());
  if (failures_.size() > 100) {
    uncontained_ = std::string("too many failures in ") + name;
    exit_ = true;
    return false;
  }
  return true;
}

dori::Status AppHandler::run() {
  guarded("resumed", [&] { open_missing_windows(); });
  // The start counts as the player's last input until one comes.
  give_back_.input(dori::clock::steady_now());
  while (!exit_) {
    SDL_Event e;
    // What the frames kept of their buffers goes back as GiveBack says.
    const Instant sleeping = dori::clock::steady_now();
    const bool quiet = quiet_wait(flow_, sleeping);
    const GiveBack::Now giving = give_back_.take(sleeping, quiet);
    if (giving.still_parts && quiet) let_go_of_still_parts(ui_);
    if (giving.buffers || giving.still_parts || paint::let_go_of_idle_window_pictures(sleeping)) {
      give_back_frame_buffers();
    }
    std::optional<Instant> until = flow_.until;
    if (quiet) {
      give_back_.quiet(sleeping);
      until = earlier(until, give_back_.due());
    }
    if (wait_.next(e, until)) {
      handle(e);
      // The wait has just read the connection: what it queued is handled.
      while (!exit_ && take_queued(e)) handle(e);
    } else {
      guarded("new_events", [&] {
        // The requested resume time was reached.
        const Instant now = dori::clock::steady_now();
        if (due(wait_deadline_, now)) {
          for (auto& [id, w] : windows_) {
            if (ui_.window_wake_due(w.index)) ui_.windows()[w.index].needs_repaint = true;
          }
          wait_deadline_.reset();
        }
      });
    }
    if (exit_) break;
    if (!guarded("about_to_wait", [&] { about_to_wait(); })) break;
    // The redraws asked for by the turn arrive next, then the input that
    // came meanwhile, then another turn: a long paint never lets a timer
    // of that turn end before a key already queued.
    while (!redraw_.empty() && !exit_) {
      std::vector<Uint32> ids = std::exchange(redraw_, {});
      guarded("window_event", [&] {
        for (Uint32 id : ids) {
          if (NativeWindow* w = find(id)) paint(*w);
        }
        give_back_.painted();
      });
      // The 3-D frames the turn asked for are drawn once the windows
      // are presented.
      scene3d::view::send_held_frames();
      handle_queued();
      if (exit_) break;
      if (!guarded("about_to_wait", [&] { about_to_wait(); })) break;
    }
    scene3d::view::send_held_frames();
  }
  // The loop is exiting, also on an error: the windows go out of sight,
  // then the exit steps run.
  for (auto& [id, w] : windows_) SDL_HideWindow(w.window.get());
  run_exit_hook();
  if (uncontained_) return dori::Error(*uncontained_);
  if (open_error_) return dori::Error(*open_error_);
  return dori::ok();
}

std::vector<ShellDisplay> AppHandler::current_shell_displays() const {
  std::vector<std::pair<SDL_Window*, double>> shown;
  for (const auto& [id, w] : windows_) shown.emplace_back(w.window.get(), scale_of(w));
  return shell_displays(shown);
}

void AppHandler::follow_minimized(std::size_t index, bool minimized) {
  ui::Window& rec = ui_.windows()[index];
  if (rec.minimized == minimized) return;
  rec.minimized = minimized;
  ui_.fire_with(index, event::kWindowMinimizedChanged);
}

NativeWindow* AppHandler::find(Uint32 window_id) {
  const auto it = windows_.find(window_id);
  return it == windows_.end() ? nullptr : &it->second;
}

double AppHandler::scale_of(const NativeWindow& w) const {
  int lw = 0;
  int lh = 0;
  SDL_GetWindowSize(w.window.get(), &lw, &lh);
  const int pw = w.presenter->output_size().first;
  return lw > 0 && pw > 0 ? static_cast<double>(pw) / lw : 1.0;
}

void AppHandler::handle(const SDL_Event& e) {
  if (e.type == wake_event_) {
    wake_pending_->store(false);
    // Counted as staged tasks: a turn runs them, not the next paced frame.
    ui_.stage_posted_tasks();
    return;
  }
  if (e.type == SDL_QUIT) {
    // The session asks the application to end: as closing the main window.
    guarded("window_event", [&] { ui_.request_window_close(0); });
    events_pending_ = true;
    return;
  }
  guarded("window_event", [&] { window_event(e); });
}

void AppHandler::handle_queued() {
  SDL_Event e;
  while (!exit_ && SDL_PollEvent(&e) == 1) handle(e);
}

void AppHandler::window_event(const SDL_Event& e) {
  events_pending_ = true;
  Uint32 id = 0;
  switch (e.type) {
    case SDL_WINDOWEVENT: id = e.window.windowID; break;
    case SDL_MOUSEMOTION: id = e.motion.windowID; break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: id = e.button.windowID; break;
    case SDL_MOUSEWHEEL: id = e.wheel.windowID; break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: id = e.key.windowID; break;
    case SDL_TEXTINPUT: id = e.text.windowID; break;
    case SDL_TEXTEDITING: id = e.edit.windowID; break;
    case SDL_DROPFILE: id = e.drop.windowID; break;
    default: return;
  }
  NativeWindow* w = find(id);
  if (!w || w->index >= ui_.windows().size()) return;
  if (e.type != SDL_WINDOWEVENT) give_back_.input(dori::clock::steady_now());
  const std::size_t index = w->index;
  const double scale = scale_of(*w);
  switch (e.type) {
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
          const WindowShowState state = show_state(e.window.event, SDL_GetWindowFlags(w->window.get()));
          ui::Window& rec = ui_.windows()[index];
          const bool maximized = state.maximized.value_or(rec.maximized);
          const bool maximized_changed = rec.maximized != maximized;
          rec.maximized = maximized;
          follow_minimized(index, state.minimized);
          if (e.window.data1 > 0 && e.window.data2 > 0) {
            ui_.set_window_scale(index, scale);
            ui_.set_window_size(index, e.window.data1, e.window.data2);
            ui_.windows()[index].needs_repaint = true;
          }
          if (maximized_changed) ui_.fire_with(index, event::kWindowMaximizedChanged);
          break;
        }
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN: {
          // SDL sends these without a size change when only the state changes.
          const WindowShowState state = show_state(e.window.event, SDL_GetWindowFlags(w->window.get()));
          follow_minimized(index, state.minimized);
          if (state.maximized) ui_.set_window_maximized(index, *state.maximized);
          break;
        }
        case SDL_WINDOWEVENT_MOVED: window_moved(index, e.window.data1, e.window.data2); break;
        case SDL_WINDOWEVENT_CLOSE: ui_.request_window_close(index); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST: {
          const bool focused = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
          if (focused) ui_sounds::warm_up();
          ui_.windows()[index].system_focus = focused;
          if (const std::optional<node::NodeId> f = ui_.focused_node(index)) {
            ui_.set_focused_bit(*f, focused);
            ui_.fire(*f, event::kFocusChanged);
          }
          ui_.fire_with(index, event::kWindowFocusChanged);
          if (!focused) {
            std::vector<std::uint64_t> auto_hide;
            for (const popup::Popup& p : ui_.popups()) {
              if (p.window == index && p.options.close_on_outside_press) auto_hide.push_back(p.handle);
            }
            for (auto it = auto_hide.rbegin(); it != auto_hide.rend(); ++it) ui_.close_popup(*it);
          }
          break;
        }
        case SDL_WINDOWEVENT_HIDDEN:
          // Unmapped without being hidden here: maybe destroyed from outside.
          if (!w->hidden) (void)x_errors::exists(w->window.get());
          break;
        case SDL_WINDOWEVENT_ENTER: ui_sounds::warm_up(); break;
        case SDL_WINDOWEVENT_LEAVE: event::handle_pointer_moved(ui_, index, std::nullopt); break;
        case SDL_WINDOWEVENT_EXPOSED:
          ui_.windows()[index].needs_repaint = true;
          w->presenter->force_full();
          break;
        default: break;
      }
      break;
    case SDL_MOUSEMOTION:
      w->pointer_x = e.motion.x;
      w->pointer_y = e.motion.y;
      if (w->drag) {
        drag_to_pointer(*w, e.motion.x, e.motion.y);
        break;
      }
      event::handle_pointer_moved(ui_, index, std::make_pair<double, double>(e.motion.x, e.motion.y));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (w->drag && e.type == SDL_MOUSEBUTTONUP) {
        // The release ends a manual drag and reaches no node.
        w->drag.reset();
        SDL_CaptureMouse(SDL_FALSE);
        break;
      }
      // A press arrives with its own position; routing reads the stored one.
      ui_.pointer().positions[index] = {e.button.x, e.button.y};
      event::handle_pointer_button(ui_, index, button_of(e.button.button), e.type == SDL_MOUSEBUTTONDOWN,
                                   modifiers_of(SDL_GetModState()));
      break;
    case SDL_MOUSEWHEEL: {
      const double sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0 : 1.0;
      event::handle_scroll(ui_, index, modifiers_of(SDL_GetModState()), false, sign * e.wheel.preciseX * -40.0,
                           sign * e.wheel.preciseY * 40.0);
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      w->modifiers = modifiers_of(e.key.keysym.mod);
      w->key_mod = e.key.keysym.mod;
      event::handle_key_event(ui_, index, key_code(e.key.keysym.sym, e.key.keysym.scancode), e.type == SDL_KEYDOWN,
                              w->modifiers);
      break;
    case SDL_TEXTINPUT:
      if (const std::optional<node::NodeId> focus = ui_.focused_node(index)) ui_.set_preedit(*focus, "");
      if (types_text(w->key_mod)) event::handle_typed_text(ui_, index, e.text.text);
      break;
    case SDL_TEXTEDITING:
      if (const std::optional<node::NodeId> focus = ui_.focused_node(index)) ui_.set_preedit(*focus, e.edit.text);
      break;
    case SDL_DROPFILE: {
      // The target is found from where the pointer is at the drop.
      int gx = 0;
      int gy = 0;
      int wx = 0;
      int wy = 0;
      SDL_GetGlobalMouseState(&gx, &gy);
      SDL_GetWindowPosition(w->window.get(), &wx, &wy);
      ui_.pointer().positions[index] = {static_cast<double>(gx - wx), static_cast<double>(gy - wy)};
      if (e.drop.file) {
        w->dropped.emplace_back(e.drop.file);
        SDL_free(e.drop.file);
      }
      break;
    }
    default: break;
  }
}

void AppHandler::about_to_wait() {
  const Instant now = dori::clock::steady_now();
  // Every turn sets the wait; a turn that fails is tried again a frame later.
  flow_ = {now + milliseconds(16)};
  TurnState state;
  state.now = now;
  state.events_pending = std::exchange(events_pending_, false);
  state.smoke = smoke_.has_value();
  state.paced_frame = paced_frame_;
  state.wait_deadline = wait_deadline_;
  state.local_tasks = ui_.local_task_count();
  state.software_window = std::any_of(windows_.begin(), windows_.end(), [](const auto& e) { return e.second.paced; });
  for (const auto& [id, w] : windows_) {
    const ui::Window& rec = ui_.windows()[w.index];
    if (rec.open && rec.needs_repaint) state.window_needs_repaint = true;
  }
  const TurnChoice choice = choose_turn(state);
  if (choice.turn == Turn::None) {
    flow_ = choice.flow;
  } else if (choice.turn == Turn::Light) {
    light_turn(now);
  } else {
    full_turn(now, state.events_pending);
  }
}

void AppHandler::light_turn(Instant now) {
  ui_.run_posted_tasks();
  ui_.layout();
  scene3d::view::render_pending(ui_);
  open_missing_windows();
  sync_windows();
  if (exit_) return;
  wait_deadline_ = earlier(wait_deadline_, ui_.take_wake_deadline());
  if (ui_.local_task_count() > 0 || due(wait_deadline_, now)) {
    full_turn(now, false);
    return;
  }
  for (const auto& [id, w] : windows_) {
    const ui::Window& rec = ui_.windows()[w.index];
    if (rec.open && rec.needs_repaint) redraw_.push_back(id);
  }
  flow_ = {earlier(paced_frame_, wait_deadline_)};
}

void AppHandler::full_turn(Instant now, bool input) {
  deliver_dropped_files();
  if (wait_deadline_ && now >= *wait_deadline_) wait_deadline_.reset();
  const bool tracing = perf::open();
  const auto pulse_start = tracing ? dori::clock::steady_now() : Instant{};
  const std::uint64_t sent_before = scene3d::view::paced_frames_sent();
  const bool busy = anim::pulse(ui_, false);
  const std::uint64_t sent_after = scene3d::view::paced_frames_sent();
  if (take_give_back_request()) give_back_.soon(take_still_parts_request());
  if (take_render_purge()) {
    purge_render_caches(ui_);
    gpu_purge_ = true;
    scene3d::gpu::purge_worker_caches();
  }
  if (tracing) {
    if (const std::optional<std::string> line = slow_pulse_line(dori::clock::steady_now() - pulse_start)) {
      perf::write_line(*line);
    }
  }
  if (smoke_) {
    if (smoke_->wants_shot(now)) {
      for (ui::Window& rec : ui_.windows()) rec.needs_repaint = true;
    }
    if (smoke_->report_due(now)) {
      if (!windows_.empty()) {
        const NativeWindow& w = windows_.begin()->second;
        const auto [pw, ph] = w.presenter->output_size();
        smoke_window_ = SmokeWindow{pw, ph, scale_of(w)};
      }
      smoke_ended_ = true;
      exit_ = true;
      return;
    }
  }
  open_missing_windows();
  sync_windows();
  if (exit_) return;
  now = dori::clock::steady_now();
  std::optional<Instant> next_wake = ui_.take_wake_deadline();
  bool redraw_requested = false;
  for (auto& [id, w] : windows_) {
    ui::Window& rec = ui_.windows()[w.index];
    if (ui_.window_wake_due(w.index)) rec.needs_repaint = true;
    if (rec.open && rec.needs_repaint) {
      if (const std::optional<Instant> held =
              paint_held_until(input, sent_before, sent_after, w.last_present, now)) {
        next_wake = earlier(next_wake, *held);
      } else if (w.last_present && now - *w.last_present < milliseconds(16)) {
        next_wake = earlier(next_wake, *w.last_present + milliseconds(16));
      } else {
        redraw_.push_back(id);
        redraw_requested = true;
      }
    } else if (!wait_deadline_) {
      if (const std::optional<milliseconds> due_in = ui_.next_window_wake(w.index)) {
        next_wake = earlier(next_wake, now + *due_in);
      }
    }
  }
  // A due deadline that is no window's own wake only needs a turn, not a paint.
  wait_deadline_ = earlier(next_wake, wait_deadline_);
  paced_frame_ = paced_frame_time(busy, ui_.pulse_wake_delay(), now);
  flow_ = wake_rule(redraw_requested, busy || ui_.pulse_wake_delay().has_value(), ui_.pulse_wake_delay(),
                    wait_deadline_, smoke_.has_value(), now);
}

void AppHandler::deliver_dropped_files() {
  for (auto& [id, w] : windows_) {
    if (!w.dropped.empty()) event::drop_files(ui_, w.index, std::exchange(w.dropped, {}));
  }
}

void AppHandler::paint(NativeWindow& w) {
  if (w.index >= ui_.windows().size()) return;
  const auto [pw, ph] = w.presenter->output_size();
  ui::Window& rec = ui_.windows()[w.index];
  const bool had = w.presenter->full_pending();
  dori_canvas::gfx::Surface* surface = w.presenter->ensure_raster_surface(pw, ph);
  if (!surface) return;
  std::optional<dori_canvas::gfx::Rect> band;
  if (w.presenter->full_pending() && !had) rec.full_repaint = true;  // a new surface
  const bool tracing = perf::open();
  // The 3-D frames queued for the GPU are drawn first: their pictures are
  // painted in this paint.
  const bool gl_window = gl_ && !software_ && gl_->make_current(w.window.get());
  if (gl_window) scene3d::gpu::draw_subscene(ui_);
  std::optional<std::chrono::microseconds> painting;
  (void)paint::take_step_work();
  if ((rec.open && rec.needs_repaint) || rec.full_repaint) {
    ui_.forget_window_repaint(w.index);
    const auto start = tracing ? dori::clock::steady_now() : Instant{};
    band = ui_.repaint_window(w.index, surface->canvas());
    ui_.windows()[w.index].needs_repaint = false;
    if (tracing) painting = whole_us(dori::clock::steady_now() - start);
  }
  if (smoke_) {
    smoke_->count_frame();
    if (smoke_->wants_shot(dori::clock::steady_now())) smoke_->take_shot(w.presenter->snapshot_png());
  }
  std::chrono::microseconds swapping{0};
  if (band || w.presenter->full_pending()) {
    const auto start = tracing ? dori::clock::steady_now() : Instant{};
    // The boxes the repaint painted: what lies between them kept its pixels.
    w.presenter->present_frame(band ? std::span<const dori_canvas::gfx::Rect>(ui_.windows()[w.index].repainted)
                                    : std::span<const dori_canvas::gfx::Rect>());
    // The buffer swap is timed; a software present is not.
    if (tracing && !software_) swapping = whole_us(dori::clock::steady_now() - start);
  }
  if (gl_window && std::exchange(gpu_purge_, false) && gl_->make_current(w.window.get())) {
    scene3d::gpu::release_caches();
  }
  if (painting) {
    perf::write_line("frame " + std::to_string(painting->count()) + " " + std::to_string(swapping.count()));
    perf::set_paint_cache_bytes(ui_.layer_cache().bytes() + ui_.fill_cache().bytes());
  }
  if (w.icon_due) set_window_icon(w.window.get(), *std::exchange(w.icon_due, nullptr));
  // Counted from every paint, also one that changed no pixel: the next
  // comes 16 ms later at the soonest; a step's work done in the paint is
  // counted as the step's.
  const std::chrono::nanoseconds step_work = paint::take_step_work();
  if (w.paced) w.last_present = dori::clock::steady_now() - step_work;
}

void AppHandler::open_missing_windows() {
  for (std::size_t i = 0; i < ui_.windows().size(); ++i) {
    if (!ui_.windows()[i].open) continue;
    const std::uint64_t serial = ui_.windows()[i].serial;
    const bool shown = std::any_of(windows_.begin(), windows_.end(),
                                   [&](const auto& e) { return e.second.index == i && e.second.serial == serial; });
    if (shown) continue;
    if (std::optional<std::string> error = open_window(i)) {
      open_error_ = std::move(error);
      exit_ = true;
      return;
    }
  }
}

std::optional<std::string> AppHandler::open_window(std::size_t index) {
  const std::vector<ShellDisplay> displays = current_shell_displays();
  ui::Window& rec = ui_.windows()[index];
  if (rec.spec.placement) apply_placement(rec, display_rects(display_list(displays)));
  // No part of a window opens outside the displays' usable areas.
  const std::vector<DisplayRect> usable = usable_areas(displays);
  const bool centred = rec.x == 0 && rec.y == 0;
  keep_on_usable_area(rec, usable, centred);
  const bool system_centres = centred && usable.empty();
  const int x = system_centres ? SDL_WINDOWPOS_CENTERED : whole_units(rec.x);
  const int y = system_centres ? SDL_WINDOWPOS_CENTERED : whole_units(rec.y);
  const present::MakeWindow make = [&, x, y](std::uint32_t extra) {
    SDL_Window* w = SDL_CreateWindow(rec.spec.title.c_str(), x, y, std::max(whole_units(rec.width), 1),
                                     std::max(whole_units(rec.height), 1), window_flags(rec.spec) | extra);
    if (w && rec.spec.min_width && *rec.spec.min_width > 0) {
      SDL_SetWindowMinimumSize(w, whole_units(*rec.spec.min_width), whole_units(rec.spec.min_height.value_or(0)));
    }
    return w;
  };
  perf::mark("opening_window");
  const std::optional<bool> choice = software_ ? std::nullopt : software_choice();
  if (choice == true) {
    std::fputs("[ui] software rendering forced (DORI_SOFTWARE)\n", stderr);
    software_ = true;
  } else if (!software_ && !gl_ && !choice && present::x_direct_rendering() == false) {
    // Mesa would draw on the CPU: OpenGL is not even loaded.
    std::fputs("[ui] presenting in software: the display offers OpenGL no graphics card\n", stderr);
    software_ = true;
  }
  const bool opaque = force_opaque(std::getenv("DORI_UI_FORCE_OPAQUE"));
  const bool see_through = transparent_attribute(rec.spec.transparent, software_,
                                                 gl_ ? std::optional(gl_->see_through()) : std::nullopt, opaque);
  dori::Result<NativeWindow> opened = dori::Error("");
  if (software_) {
    opened = open_software_window(make);
  } else if (gl_) {
    // A later window shares the first one's pixel format and context.
    present::WindowPtr window = gl_->make_window(make);
    if (!window) return std::string("the window could not be opened: ") + SDL_GetError();
    if (!gl_->make_current(window.get())) return std::string("the OpenGL context failed: ") + SDL_GetError();
    opened = gl_native_window(std::move(window), gl_, see_through);
  } else {
    opened = open_first_window(make, {gl_tiers_skipped(std::getenv("DORI_UI_GL_TIERS")), see_through, opaque});
  }
  if (!opened) return opened.error().full();
  NativeWindow native = std::move(*opened);
  x_errors::learn_extensions(native.window.get());
  wait_.watch(native.window.get());
  ui_.windows()[index].see_through = native.see_through;
  native.icon_due = rec.spec.icon;
  // A swap that cannot wait for the display is paced like a software
  // present, and so is a frame shown without a swap.
  if (!software_) native.paced = SDL_GL_SetSwapInterval(1) != 0 || native.presenter->shows_parts();
  native.index = index;
  native.serial = rec.serial;
  ui_.set_window_scale(index, scale_of(native));
  show_window(native.window.get());
  SDL_RaiseWindow(native.window.get());
  perf::mark("window_visible");
  int lw = 0;
  int lh = 0;
  SDL_GetWindowSize(native.window.get(), &lw, &lh);
  if (lw > 0) ui_.set_window_size(index, lw, lh);
  int wx = 0;
  int wy = 0;
  SDL_GetWindowPosition(native.window.get(), &wx, &wy);
  const Uint32 id = SDL_GetWindowID(native.window.get());
  windows_.erase(id);
  install_hit_test(windows_.emplace(id, std::move(native)).first->second);
  ui_.set_displays(display_list(current_shell_displays()));
  ui_.windows()[index].needs_repaint = true;
  // The record starts where the window opened (a window manager may not
  // report it); later moves follow.
  window_moved(index, wx, wy);
  return std::nullopt;
}

dori::Result<NativeWindow> AppHandler::open_first_window(const present::MakeWindow& make,
                                                         const present::GlSearchOptions& options) {
  std::vector<std::string> failures;
  std::optional<present::GlWindow> found = present::search_gl(make, options, failures);
  if (!found) {
    software_ = true;
    const std::string failure = gl_search_failure(failures);
    dori::Result<NativeWindow> opened = open_software_window(make);
    if (!opened) return dori::Error(failure + "\nSoftware rendering: " + opened.error().full());
    announce_graphics_notice(software_notice(failure));
    return opened;
  }
  perf::mark("gl_ready");
  if (software_rasteriser(found->context->renderer()) && software_choice() != false) {
    // Painting is on the CPU either way: copying the frame costs less than
    // drawing it once more with OpenGL on the CPU.
    dori::Result<NativeWindow> opened = open_software_window(make);
    if (opened) {
      std::fprintf(stderr, "[ui] presenting in software: the OpenGL renderer is %s\n",
                   found->context->renderer().c_str());
      software_ = true;
      return opened;
    }
  }
  if (!failures.empty() || found->attempt != &present::kContextAttempts[0]) {
    announce_graphics_notice(gl_fallback_notice(found->attempt->name, found->format->name, failures));
  }
  gl_ = found->context;
  scene3d::gpu::load_entry_points();
  if (scene3d::gpu::takes_jobs()) {
    // The render worker draws the 3-D frames with a context of its own, so
    // the UI thread never waits on their drawing.
    dori::Result<std::unique_ptr<scene3d::gpu::WorkerContext>> worker = gl_->make_worker_context();
    if (worker) {
      scene3d::gpu::hand_to_worker(std::move(*worker));
    } else {
      std::fprintf(stderr, "[ui] 3D drawn during the paint: the render worker has no OpenGL context (%s)\n",
                   worker.error().message.c_str());
    }
  }
  return gl_native_window(std::move(found->window), gl_, options.see_through && gl_->see_through());
}

dori::Result<NativeWindow> AppHandler::open_software_window(const present::MakeWindow& make) {
  NativeWindow native;
  native.window.reset(make(0));
  if (!native.window) return dori::Error(std::string("the window could not be opened: ") + SDL_GetError());
  dori::Result<std::unique_ptr<present::SoftwarePresenter>> presenter =
      present::SoftwarePresenter::make(native.window.get());
  if (!presenter) return dori::Error(presenter.error().full());
  native.presenter = std::move(*presenter);
  perf::mark("software_ready");
  return native;
}

void AppHandler::close_gone_windows() {
  const std::vector<std::uint64_t> gone = x_errors::take_gone();
  if (gone.empty()) return;
  for (auto& [id, w] : windows_) {
    const std::uint64_t x = x_errors::x_window_of(w.window.get());
    if (x == 0 || std::find(gone.begin(), gone.end(), x) == gone.end()) continue;
    if (w.index >= ui_.windows().size() || !ui_.windows()[w.index].open) continue;
    std::fprintf(stderr, "[ui] window %zu was destroyed from outside: it closes\n", w.index);
    ui_.request_window_close(w.index);
    if (ui_.windows()[w.index].open) ui_.close_window(w.index);
  }
}

void AppHandler::sync_windows() {
  close_gone_windows();
  if (ui_.quit_requested()) {
    for (auto& [id, w] : windows_) SDL_HideWindow(w.window.get());
    start_quit_watchdog();
    exit_ = true;
    return;
  }
  const bool resync = take_window_resync();
  for (auto it = windows_.begin(); it != windows_.end();) {
    NativeWindow& w = it->second;
    // A closed record's window goes, also when a new record took its slot.
    if (w.index >= ui_.windows().size() || !ui_.windows()[w.index].open || ui_.windows()[w.index].serial != w.serial) {
      it = windows_.erase(it);
      continue;
    }
    std::vector<ui::WindowRequest> requests = std::exchange(ui_.windows()[w.index].requests, {});
    for (const ui::WindowRequest& r : requests) carry_out(w, r);
    if (resync) {
      // SDL leaves a window already in that state alone.
      if (w.hidden) {
        SDL_HideWindow(w.window.get());
      } else {
        show_window(w.window.get());
      }
    }
    show_cursor(w);
    follow_input_method(w);
    ++it;
  }
  // No window left open ends the loop.
  if (windows_.empty()) exit_ = true;
}

void keep_process_signals() { SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"); }

dori::Status run(ui::Ui& ui, const Startup& startup) {
  // The notice tells of this run's first window, not of an earlier run's.
  clear_graphics_notice();
  keep_process_signals();
  // A desktop window or an error: SDL's last resort, the offscreen driver,
  // would run the launcher with windows nobody sees. SDL_VIDEODRIVER wins.
  if (!SDL_GetHint(SDL_HINT_VIDEODRIVER)) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland");
  // Every press reaches the window, also one read within 10 ms of the window
  // gaining focus, which SDL would drop: a busy loop reads a press together
  // with a focus change that came long before it.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    const dori::Status no_video = dori::Error(std::string("no video: ") + SDL_GetError());
    run_exit_hook();
    return no_video;
  }
  perf::mark("event_loop_built");
  dori::Status result = dori::ok();
  {
    keep_frame_buffers();
    // A window destroyed from outside no longer ends the process.
    const x_errors::Guard x_guard;
    AppHandler handler(ui);
    // From here on the pulse renders the 3-D frames asked for.
    scene3d::view::set_defer_to_pulse(true);
    scene3d::view::hold_worker_frames(true);
    {
      // The thread runs the interface from the setup to the loop's end.
      const auto ui_thread = dori::thread::mark_ui_thread();
      const Gates gates = decide_gates(dori_system::properties::get, perf::open(), startup.data_dir);
      if (gates.refusal) {
        // The loop shuts down on its first turn.
        std::fprintf(stderr, "%s\n", gates.refusal->c_str());
        ui.request_quit();
        ui.wake();
      } else if (gates.smoke) {
        std::error_code ignored;
        std::filesystem::create_directories(*gates.smoke, ignored);
      }
      if (startup.show_notice) arm_graphics_notice(ui, startup.show_notice);
      if (!gates.refusal) {
        if (startup.setup) {
          perf::mark("setup_called");
          startup.setup(ui);
          perf::mark("created");
          if (startup.tours) startup.tours(ui, gates);
        }
        if (gates.auto_launch && startup.auto_launch) startup.auto_launch(ui, *gates.auto_launch);
        if (startup.begin) startup.begin(ui);
        if (gates.smoke && startup.walkers) startup.walkers(ui, gates);
      }
      if (const char* folder = std::getenv("DORI_UI_SMOKE")) handler.start_smoke(folder);
      result = handler.run();
    }
    scene3d::view::hold_worker_frames(false);
    // Written once the loop is over: the report reads a file.
    handler.write_smoke_report();
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return result;
}

}  // namespace dori_ui::app
