#pragma once
// The render worker "dori-3d": one thread for the process that rasters the
// CPU frames of every viewport in the order they were sent and posts each
// picture back to the UI thread.

#include <functional>

#include <optional>

#include "dori/ui/app/mailbox.hpp"
#include "dori/ui/image.hpp"
#include "dori/ui/node/node_id.hpp"
#include "dori/ui/scene3d/frame.hpp"

namespace dori_ui::scene3d::view {

struct RenderJob {
  app::Wake wake;  // the UI mailbox and its waker
  PreparedFrame frame;
  node::NodeId host;
  node::NodeId canvas;
};

// Whether frames are rastered on the UI thread: DORI_UI_HEADLESS present
// (also empty) and DORI_3D_ASYNC absent. Read once per run.
bool render_in_place();
void reset_render_in_place_for_tests();

// Hands the job to the worker, starting it with the first job; false, with
// the job left as it was, when the worker could not be started.
bool send_render_job(RenderJob&& job);
// From now on the worker takes no job, as when it could not be started.
void refuse_render_jobs_for_tests();

// Rasters the frame and makes its picture, writing the trace line of the
// raster time on the worker.
std::optional<image::Image> raster_picture(PreparedFrame frame, bool on_worker);

}  // namespace dori_ui::scene3d::view
