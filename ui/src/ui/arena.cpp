// The node arena: slots, handles and node creation.

#include "dori/ui/ui/ui.hpp"

#include <algorithm>
#include <atomic>

#include "dori/ui/anim/frame_timer.hpp"
#include "dori/ui/anim/step.hpp"
#include "dori/ui/app/mailbox.hpp"
#include "dori/ui/filechooser/chooser.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/text/font.hpp"

namespace dori_ui::ui {

namespace {
// Atomic, so Uis constructed on different threads still draw distinct serials.
std::atomic<std::uint64_t> g_next_serial{1};
}  // namespace

Ui::Ui()
    : serial_(g_next_serial.fetch_add(1)),
      mailbox_(std::make_unique<app::Mailbox>()),
      anim_clock_(std::make_unique<anim::Clock>()),
      waker_cell_(std::make_shared<app::WakerCell>()),
      base_sheet_(std::make_shared<const css::Stylesheet>()), author_sheet_(std::make_shared<const css::Stylesheet>()) {}

// The thread's render gate lists this UI's animations by index.
Ui::~Ui() {
  render_gate::forget_ui(*this);
  if (takes_font_answers_) text::forget_font_answer_call(serial_);
}

std::uint64_t Ui::clock_ms() const {
  if (fixed_clock_ms_) return *fixed_clock_ms_;
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(dori::clock::steady_now() - started_);
  // A reading before started_ would be negative and turn into a huge number as unsigned, so it
  // counts as 0.
  return static_cast<std::uint64_t>(std::max<std::int64_t>(elapsed.count(), 0));
}

NodeId Ui::alloc_node(node::Kind kind, std::string_view type_name) {
  if (!free_slots_.empty()) {
    // A free slot keeps the generation its last node had, and the new node takes the next one.
    // After {7, 4} is freed, slot 7 comes back as {7, 5}, so an old handle can be told from the
    // new node. The slot freed last is reused first.
    const auto [index, last] = free_slots_.back();
    free_slots_.pop_back();
    // The generation wraps, past 0: a default handle is never live.
    std::uint32_t generation = last + 1;
    if (generation == 0) generation = 1;
    nodes_[index] = std::make_unique<node::Node>(node::Node::make(generation, std::move(kind), type_name));
    return {index, generation};
  }
  const auto index = static_cast<std::uint32_t>(nodes_.size());
  nodes_.push_back(std::make_unique<node::Node>(node::Node::make(1, std::move(kind), type_name)));
  return {index, 1};
}

NodeId Ui::create(node::Kind kind, std::string_view type_name, std::vector<std::string> classes,
                  const std::vector<NodeId>& children) {
  const NodeId id = alloc_node(std::move(kind), type_name);
  node(id)->classes = std::move(classes);
  // Each child is inserted at the end in turn, so the order given becomes the order of the
  // children.
  for (NodeId child : children) insert_child(id, kEnd, child);
  return id;
}

}  // namespace dori_ui::ui
