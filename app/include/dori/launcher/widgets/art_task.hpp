#pragma once
// Picture jobs: the work runs on the one picture thread "dori-art", one job
// after another; the completion runs on the UI thread with its result.

#include <functional>
#include <optional>

#include "dori/ui/image.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::widgets {

using ArtWork = std::function<std::optional<dori_ui::image::Image>()>;
using ArtDone = std::function<void(dori_ui::ui::Ui&, std::optional<dori_ui::image::Image>)>;

// Queues the work for the picture thread (started on first use) and posts
// the completion to the UI thread of `ui` when it is done. A work that
// throws is logged and its job dropped: the completion does not run. False
// when the picture thread could not start: nothing is queued.
bool art_task(dori_ui::ui::Ui& ui, ArtWork work, ArtDone done);

}  // namespace dori_launcher::widgets

namespace dori_ui::node {
struct NodeId;
}

namespace dori_launcher::widgets {

// The usual completion: shows the picture in the image node while that node
// lives; no picture, or a node gone, leaves the placeholder.
ArtDone show_in(dori_ui::node::NodeId view);

}  // namespace dori_launcher::widgets
