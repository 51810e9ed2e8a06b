// The layout pass of a frame: restyle, size the roots and layers to their
// windows, lay out what is dirty, place popups, then tell the nodes whose
// size changed.

#include <unordered_set>

#include "dori/ui/app/mailbox.hpp"
#include "dori/ui/css/cascade.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/text/font.hpp"
#include "dori/ui/ui/ui.hpp"
#include "layout/rounding.hpp"

namespace dori_ui::ui {

namespace {

// Handlers that keep resizing each other cannot stall a frame.
constexpr int kMaxRounds = 4;

enum class LayerRole : std::uint8_t { Plain, Filling, Placed };

}  // namespace

void Ui::layout() {
  if (in_layout_) {
    lay_out_windows();
    return;
  }
  in_layout_ = true;
  if (!takes_font_answers_) {
    // Texts laid out on this thread may wait for the font worker: its
    // answers are taken in a task, and the texts laid out again.
    takes_font_answers_ = true;
    fonts_seen_ = text::fonts_generation();
    text::set_font_answer_call(serial_, [to_ui = waker()] { to_ui.post([](Ui& ui) { ui.take_font_answers(); }); });
  }
  take_font_answers();
  const dori::clock::SteadyTime started = dori::clock::steady_now();
  // Kept even when a handler throws out of the pass.
  struct Timed {
    Ui& ui;
    dori::clock::SteadyTime started;
    ~Timed() {
      const auto took = dori::clock::steady_now() - started;
      if (took.count() > 0) ui.layout_time_ += std::chrono::duration_cast<std::chrono::nanoseconds>(took);
      ui.in_layout_ = false;
    }
  } timed{*this, started};
  lay_out_windows();
}

void Ui::take_font_answers() {
  (void)text::take_font_answers();
  if (fonts_seen_ == text::fonts_generation()) return;
  fonts_seen_ = text::fonts_generation();
  for (const Window& w : windows_) {
    if (!w.open) continue;
    request_layout_below(w.root);
    for (const NodeId layer : w.layers) request_layout_below(layer);
  }
}

void Ui::lay_out_windows() {
  for (int round = 0; round < kMaxRounds;) {
    needs_restyle_ = false;
    needs_layout_ = false;
    const std::size_t count = windows_.size();
    for (std::size_t i = 0; i < count; ++i) {
      if (i >= windows_.size() || !windows_[i].open) continue;
      const NodeId root = windows_[i].root;
      // What the window's walk changes reaches its layers, which look names
      // up through their anchors.
      std::vector<std::string> changed_names;
      css::apply_declarations(*this, root, false, &changed_names);
      resize(root, windows_[i].width, windows_[i].height);
      layout_node(root);
      const std::vector<NodeId> layers = windows_[i].layers;
      for (NodeId layer : layers) {
        css::apply_declarations(*this, layer, false, &changed_names);
        LayerRole role = LayerRole::Plain;
        const popup::Popup* placed = nullptr;
        for (const popup::Popup& p : popups_) {
          if (p.content == layer) {
            role = p.scrim == layer ? LayerRole::Filling : LayerRole::Placed;
            placed = &p;
            break;
          }
          if (p.scrim == layer) {
            role = LayerRole::Filling;
            break;
          }
        }
        if (role == LayerRole::Filling) {
          resize(layer, windows_[i].width, windows_[i].height);
          relocate(layer, 0, 0);
        } else if (role == LayerRole::Placed) {
          double x = placed->x;
          double y = placed->y;
          const bool keep_inside = placed->options.keep_inside;
          apply_css(layer);
          const double width = layout::bounded(compute_size(layer, 0, 0, -1), compute_size(layer, 1, 0, -1),
                                               compute_size(layer, 2, 0, -1));
          const double height = layout::bounded(compute_size(layer, 0, 1, width), compute_size(layer, 1, 1, width),
                                                compute_size(layer, 2, 1, width));
          resize(layer, width, height);
          if (keep_inside) {
            const double right = windows_[i].width - width;
            const double bottom = windows_[i].height - height;
            x = layout::larger(0, x < right ? x : right);
            y = layout::larger(0, y < bottom ? y : bottom);
          }
          // The popup keeps the requested position; the node the clamped one.
          for (auto [field, v] : {std::pair{&node::Node::layout_x, x}, std::pair{&node::Node::layout_y, y}}) {
            node::Node* n = node(layer);
            if (!n || n->*field == v) continue;
            n->*field = v;
            request_paint(layer);
            const node::Node* parent = n->parent ? node(*n->parent) : nullptr;
            if (parent && parent->kind.tag() == node::KindTag::Group) request_layout(*n->parent);
          }
        }
        layout_node(layer);
      }
    }
    std::vector<NodeId> resized = std::move(resized_);
    resized_.clear();
    std::unordered_set<NodeId> seen;
    for (NodeId id : resized) {
      if (!seen.insert(id).second) continue;
      fire(id, event::kWidthChanged);
      fire(id, event::kHeightChanged);
      fire(id, event::kLayoutBoundsChanged);
    }
    ++round;
    if (!needs_restyle_ && !needs_layout_ && resized_.empty()) break;
  }
  std::vector<NodeId> roots;
  for (const Window& w : windows_) {
    if (w.open) roots.push_back(w.root);
  }
  for (NodeId root : roots) fire(root, event::kLayoutFinished);
}

}  // namespace dori_ui::ui
