// Progress bars, progress indicators and sliders.

#include <cmath>

#include "controls/pixels.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "ui/parts.hpp"

namespace dori_ui::ui {

NodeId Ui::progress_bar(double progress) {
  const NodeId track = stack_part("track");
  const NodeId bar = stack_part("bar");
  const NodeId id = create(node::Kind(node::ProgressData{progress, false}), "ProgressBar", {"progress-bar"}, {track, bar});
  if (progress < 0) set_pseudo_class(id, "indeterminate", true);
  return id;
}

NodeId Ui::progress_indicator() {
  const NodeId id = create(node::Kind(node::ProgressData{-1.0, true}), "ProgressIndicator", {"progress-indicator"});
  set_pseudo_class(id, "indeterminate", true);
  insert_child(id, kEnd, stack_part("spinner"));
  return id;
}

void Ui::set_progress(NodeId id, double progress) {
  node::Node* n = node(id);
  auto* data = n ? n->kind.get<node::ProgressData>() : nullptr;
  // A NaN never equals the stored value.
  if (!data || data->progress == progress) return;
  data->progress = progress;
  const bool spinner = data->spinner;
  const bool indeterminate = progress < 0;
  set_pseudo_class(id, "indeterminate", indeterminate);
  n = node(id);
  if (spinner && !n->children.empty()) {
    if (node::Node* first = node(n->children.front())) first->visible = indeterminate;
  }
  request_layout(id);
  fire(id, event::kValueChanged);
  if (indeterminate) {
    // The indeterminate look animates: every window paints again.
    for (Window& w : windows_) w.needs_repaint = true;
    wake();
  }
}

NodeId Ui::slider(double min, double max, double value) {
  const NodeId track = stack_part("track");
  const NodeId thumb = stack_part("thumb");
  node::SliderData data;
  data.min = min;
  data.max = max;
  data.value = value;
  const NodeId id = create(node::Kind(data), "Slider", {"slider"}, {track, thumb});
  node(id)->focus_traversable = true;
  set_pseudo_class(id, "horizontal", true);
  return id;
}

void Ui::set_slider_value(NodeId id, double value) {
  node::Node* n = node(id);
  auto* data = n ? n->kind.get<node::SliderData>() : nullptr;
  if (!data) return;
  const double x = limited_slider_value(*data, value);
  if (data->value == x) return;
  data->value = x;
  position_slider_thumb(id);
  fire(id, event::kValueChanged);
  request_paint(id);
}

double Ui::slider_value(NodeId id) const {
  const node::Node* n = node(id);
  const auto* data = n ? n->kind.get<node::SliderData>() : nullptr;
  return data ? data->value : 0;
}

void Ui::set_slider_value_snapped(NodeId id, double value) {
  const node::Node* n = node(id);
  const auto* data = n ? n->kind.get<node::SliderData>() : nullptr;
  if (!data) return;
  if (auto x = snapped_slider_value(*data, value)) set_slider_value(id, *x);
}

void Ui::set_slider_track(NodeId id, SliderTrack track) {
  if (live(id)) slider_tracks_[id] = track;
}

std::optional<SliderTrack> Ui::slider_track(NodeId id) const {
  auto it = slider_tracks_.find(id);
  if (it == slider_tracks_.end() || !live(id)) return std::nullopt;
  return it->second;
}

void Ui::position_slider_thumb(NodeId id) {
  const node::Node* n = node(id);
  const auto* data = n ? n->kind.get<node::SliderData>() : nullptr;
  const auto track = slider_track(id);
  if (!data || !track || n->children.size() < 2) return;
  const NodeId thumb = n->children[1];
  const node::Node* t = node(thumb);
  if (!t) return;
  const double f = data->max > data->min ? (data->value - data->min) / (data->max - data->min) : 0.0;
  if (data->vertical) {
    relocate(thumb, track->cross, controls::snap_position(*this, id, track->start + (1 - f) * track->length - t->height / 2));
  } else {
    relocate(thumb, controls::snap_position(*this, id, track->start + f * track->length - t->width / 2), track->cross);
  }
}

}  // namespace dori_ui::ui
