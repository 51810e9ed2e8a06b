#include "dori/launcher/widgets/small.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>
#include <optional>
#include <utility>

#include "dori/ascii.hpp"
#include "dori/clock.hpp"
#include "dori/core/files/text.hpp"
#include "dori/guards.hpp"
#include "dori/launcher/common/log.hpp"
#include "dori/launcher/common/res.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/system/process.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/app/mailbox.hpp"
#include "dori/ui/app/window_resync.hpp"
#include "dori/ui/clipboard.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/layout/fixed_size.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/tooltip.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::widgets {

namespace node = dori_ui::node;

namespace {

constexpr std::string_view kBackArrow = "M7.4 0.6 L8.8 2 L4.8 6 H16 V8 H4.8 L8.8 12 L7.4 13.4 L0.8 7 Z";
constexpr std::int64_t kExpiringWithinMs = 21'600'000;
constexpr int kCopyAttempts = 3;
constexpr double kResyncDelayMs = 800;

}  // namespace

NodeId put_in_place(dori_ui::ui::Ui& ui, NodeId old, NodeId fresh) {
  const dori_ui::node::Node* n = ui.node(old);
  if (!n || !n->parent) {
    ui.destroy(fresh);
    return old;
  }
  const NodeId parent = *n->parent;
  std::vector<NodeId> children = ui.children(parent);
  std::replace(children.begin(), children.end(), old, fresh);
  ui.replace_children(parent, children);
  return fresh;
}

bool copy_to_clipboard(dori_ui::ui::Ui& ui, std::string_view text) {
  for (int attempt = 0; attempt < kCopyAttempts; ++attempt) {
    dori_ui::clipboard::set_text(ui.clipboard(), text);
    if (dori_ui::clipboard::get_text(ui.clipboard()) == text) return true;
  }
  log_info("Clipboard: copy failed on every route");
  return false;
}

void copy_with_feedback(dori_ui::ui::Ui& ui, std::string_view text, NodeId label) {
  ui.set_text(label, copy_to_clipboard(ui, text) ? "Copied" : "Copy failed");
}

void set_action(dori_ui::ui::Ui& ui, NodeId button, UiClosure action) {
  if (!action) return;
  ui.set_event_handler(button, dori_ui::event::EventType::Action,
                       [action = std::move(action)](dori_ui::ui::Ui& u, dori_ui::event::InputEvent&) { (*action)(u); });
}

void on_action(dori_ui::ui::Ui& ui, NodeId button, std::function<void(dori_ui::ui::Ui&)> action) {
  set_action(ui, button, std::make_shared<const std::function<void(dori_ui::ui::Ui&)>>(std::move(action)));
}

bool hold_until_reply(dori_ui::ui::Ui& ui, NodeId pressed) {
  const dori_ui::node::Node* n = ui.node(pressed);
  if (!n || n->disabled) return false;
  ui.set_disable(pressed, true);
  return true;
}

void let_go(dori_ui::ui::Ui& ui, NodeId pressed) {
  if (ui.live(pressed)) ui.set_disable(pressed, false);
}

void on_click(dori_ui::ui::Ui& ui, NodeId node, std::function<void(dori_ui::ui::Ui&)> action) {
  ui.set_event_handler(node, dori_ui::event::EventType::Clicked,
                       [action = std::move(action)](dori_ui::ui::Ui& u, dori_ui::event::InputEvent& e) {
                         e.consumed = true;
                         action(u);
                       });
}

bool inside_button(const dori_ui::ui::Ui& ui, NodeId target, NodeId card) {
  for (std::optional<NodeId> at = target; at && *at != card;) {
    const dori_ui::node::Node* n = ui.node(*at);
    if (!n) return false;
    if (n->type_name == "Button") return true;
    at = n->parent;
  }
  return false;
}

void set_margin(dori_ui::ui::Ui& ui, NodeId node, double top, double right, double bottom, double left) {
  dori_ui::node::Node* n = ui.node(node);
  if (!n) return;
  n->margin = dori_ui::css::Insets{top, right, bottom, left};
  ui.request_layout(node);
}

void clip_to_bounds(dori_ui::ui::Ui& ui, NodeId node, double arc) {
  const NodeId clip = ui.rectangle(0, 0);
  if (arc > 0) ui.set_arc_size(clip, arc, arc);
  ui.set_clip(node, clip);
  ui.bind_size_to(node, dori_ui::event::kWidthChanged, clip);
  ui.bind_size_to(node, dori_ui::event::kHeightChanged, clip);
}

NodeId scrolling_page(dori_ui::ui::Ui& ui, NodeId content, std::string_view page_class) {
  const NodeId scroll = ui.scroll_pane(content);
  ui.set_fit_to_width(scroll);
  ui.add_class(scroll, "scroll-pane");
  ui.set_hbar_policy(scroll);
  ui.set_vgrow(scroll, dori_ui::layout::kGrowAlways);
  const NodeId root = ui.vbox({scroll}, 0);
  ui.add_class(root, "page");
  ui.add_class(root, page_class);
  return root;
}

NodeId text_label(dori_ui::ui::Ui& ui, std::string_view cls, std::string_view text, bool wrap) {
  return classed_label(ui, {"label", std::string(cls)}, text, wrap);
}

NodeId classed_label(dori_ui::ui::Ui& ui, std::vector<std::string> classes, std::string_view text, bool wrap) {
  const NodeId n = ui.label(node::kLabel, "Label", std::move(classes), text);
  if (wrap) ui.set_wrap_text(n, true);
  return n;
}

NodeId back_button(dori_ui::ui::Ui& ui, std::string_view page, UiClosure action) {
  const NodeId arrow = ui.svg_path(kBackArrow);
  ui.add_class(arrow, "back-arrow");
  const NodeId button = ui.button("");
  ui.set_graphic(button, arrow);
  ui.add_class(button, "back-icon-button");
  auto tip = dori_ui::ui::Tooltip::make(page.empty() ? std::string("Back") : "Back to " + std::string(page));
  tip.show_delay_ms = 300;
  ui.set_tooltip(button, std::move(tip));
  set_action(ui, button, std::move(action));
  return button;
}

namespace {

// Kept on a node: frees the animation when the node is freed.
class AnimationLease {
 public:
  AnimationLease(dori_ui::ui::Ui& ui, std::size_t animation) : ui_(ui), animation_(animation) {}
  ~AnimationLease() { ui_.remove_animation(animation_); }
  AnimationLease(const AnimationLease&) = delete;
  AnimationLease& operator=(const AnimationLease&) = delete;

 private:
  dori_ui::ui::Ui& ui_;
  std::size_t animation_;
};

}  // namespace

NodeId spinner(dori_ui::ui::Ui& ui, double size) {
  const NodeId arc = ui.create(node::Kind(node::Shape{node::Arc{0, 0, size / 2, size / 2, 0, 270}}), "Arc");
  ui.set_fill(arc, std::nullopt);
  ui.set_stroke(arc, dori_ui::color::Color::parse("#ffffff99"));
  if (node::Node* n = ui.node(arc)) {
    n->style.edit().stroke_width = std::max(size / 9, 2.0);
    n->style.edit().line_cap = dori_ui::css::StrokeLineCap::Round;
  }
  const std::size_t turn = ui.spin(arc, 900);
  if (dori_ui::anim::Animation* a = ui.animation(turn)) {
    a->set_interpolator(dori_ui::anim::Interpolator::linear());
    a->set_cycle_count(-1);
  }
  const NodeId box = ui.stack_pane({arc});
  ui.set_min_size(box, size + 4, size + 4);
  ui.set_pref_size(box, size + 4, size + 4);
  ui.set_max_size(box, size + 4, size + 4);
  // Turns only while it hangs in a window: a detached spinner costs nothing,
  // and a destroyed one gives its animation slot back.
  ui.set_data(box, std::make_shared<AnimationLease>(ui, turn));
  ui.on(box, dori_ui::event::kSceneChanged, [turn, arc](dori_ui::ui::Ui& u, NodeId self) {
    u.stop_animation(turn);
    u.set_transform_field(arc, &node::Node::rotate, 0);
    if (u.window_of(self)) u.play(turn);
  });
  return box;
}

NodeId coin_image(dori_ui::ui::Ui& ui, double size) {
  const double box = std::min(2 * size, 96.0);
  const NodeId view = ui.image_view(res::image("dori-coin.png", box, box));
  ui.set_fit_width(view, size);
  ui.set_fit_height(view, size);
  ui.set_smooth(view, true);
  return view;
}

NodeId coin_picture(dori_ui::ui::Ui& ui, double size) {
  const NodeId holder = ui.stack_pane({coin_image(ui, size)});
  dori_ui::layout::set_fixed_size(ui, holder, size, size);
  return holder;
}

bool web_address(std::string_view target) {
  const std::string head = dori::ascii::lower(target.substr(0, 8));
  return (head.starts_with("https://") && target.size() > 8) || (head.starts_with("http://") && target.size() > 7);
}

bool openable(std::string_view target) { return target.starts_with('/') || web_address(target); }

namespace {

// A web address as the log may hold it: its scheme and host only, since the
// rest may carry a secret (a checkout's payment session, a token).
std::string scheme_and_host(std::string_view address) {
  const std::size_t start = address.find("://") + 3;
  const std::string_view authority = address.substr(start, address.find_first_of("/?#", start) - start);
  return dori::ascii::lower(address.substr(0, start)) + std::string(dori::guards::authority_host(authority));
}

void log_open_failure(const std::string& target, const dori::Status& failed) {
  log_info("Couldn't open " + (web_address(target) ? scheme_and_host(target) : target) + ": " +
           failed.error().message);
}

}  // namespace

void open_or_log(const std::string& target) {
  if (!openable(target)) {
    log_info("Couldn't open a target that is not a web address or an absolute path");
    return;
  }
  // Starting the opener waits on the system; a click never does.
  const dori::Status started = dori::thread::spawn_behind(
      "dori-open", [target, counted = std::make_shared<const completions::RunningJob>()] {
        if (const dori::Status opened = dori_system::process::open(target); !opened) log_open_failure(target, opened);
      });
  if (!started) log_open_failure(target, started);
}

void raise_progress(dori_ui::ui::Ui& ui, NodeId progress, double value) {
  const dori_ui::node::Node* n = ui.node(progress);
  const auto* data = n ? n->kind.get<dori_ui::node::ProgressData>() : nullptr;
  if (!data || std::isnan(value) || value <= data->progress) return;
  ui.set_progress(progress, value);
}

void post_text_and_progress(const dori_ui::app::Wake& wake, NodeId label, NodeId progress, std::string text,
                            double fraction, const char* poster) {
  (void)wake.post(dori_ui::app::Task{[label, progress, text = std::move(text), fraction](dori_ui::ui::Ui& ui) {
                                       if (!ui.live(label)) return;
                                       ui.set_text(label, text);
                                       ui.set_progress(progress, fraction);
                                     },
                                     poster});
}

void scroll_to_end(dori_ui::ui::Ui& ui, NodeId scroll_pane) {
  if (ui.live(scroll_pane)) ui.set_vvalue(scroll_pane, 1.0);
}

void resync_windows_later(dori_ui::ui::Ui& ui) {
  const std::size_t pause = ui.add_animation(dori_ui::anim::AnimationKind::Pause, {}, {}, kResyncDelayMs);
  ui.animation(pause)->set_on_finished(dori_ui::anim::make_action([pause](dori_ui::ui::Ui& u) {
    u.remove_animation(pause);
    dori_ui::app::request_window_resync();
    u.wake();
  }));
  ui.play(pause);
}

std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text) {
  dori_core::files::Base64Bytes bytes(text.size());
  for (const char c : text) {
    if (c == '\r' || c == '\n') continue;
    if (c == '=') break;
    if (!bytes.add(c)) return std::nullopt;
  }
  return std::move(bytes).take();
}

std::string local_time_text(std::int64_t epoch_ms, const char* pattern) {
  // Whole seconds, rounded down also before the epoch.
  std::int64_t seconds = epoch_ms / 1000;
  if (epoch_ms % 1000 < 0) --seconds;
  const auto t = static_cast<std::time_t>(seconds);
  std::tm local{};
  if (!localtime_r(&t, &local)) return "";
  char text[64];
  return std::strftime(text, sizeof text, pattern, &local) ? text : "";
}

std::string local_clock_text(std::int64_t epoch_ms) { return local_time_text(epoch_ms, "%H:%M"); }

std::string json_string_or(const dori_core::Json& value, std::string_view key, std::string_view fallback) {
  if (!value.is_object()) return std::string(fallback);
  const auto it = value.find(key);
  if (it == value.end() || it->is_null()) return std::string(fallback);
  if (it->is_string()) return it->get<std::string>();
  return it->dump(-1, ' ', false, dori_core::Json::error_handler_t::replace);
}

GameSignIn session_for_game(const dori_net::auth::session::MinecraftSession& session, std::int64_t now_ms) {
  GameSignIn out;
  out.access_token = session.minecraft_access_token.value_or("");
  out.uuid = session.uuid;
  out.username = session.username;
  out.expiring = now_ms >= session.access_token_expires_at_epoch_millis - kExpiringWithinMs;
  return out;
}

GameSignIn session_for_game(const dori_net::auth::session::MinecraftSession& session) {
  const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(dori::clock::wall_now().time_since_epoch());
  return session_for_game(session, std::max<std::int64_t>(since.count(), 0));
}

}  // namespace dori_launcher::widgets
