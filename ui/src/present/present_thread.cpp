/*
 * Queues resizes, frames and reads under one mutex and works through them in order on a second
 * thread that holds the GL context. A frame's pixels are copied into the queue under the lock; the
 * thread takes a job out, unlocks and only then draws, so show() is not held up by GL. One
 * condition variable carries start-up, new work, stop and finished reads, which is why each change
 * notifies all waiters. A drawn frame's buffer returns through `spare_` to a later one. Once
 * `ended_` is set, new calls return without queueing.
 */
#include "present/present_thread.hpp"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <utility>

#include "dori/thread.hpp"
#include "present/gl_frame.hpp"

namespace dori_ui::present {

namespace {

// Four bytes a pixel, widened before multiplying so that a large box does not overflow int.
std::size_t bytes_of(const PixelBox& box) {
  return static_cast<std::size_t>(box.width()) * static_cast<std::size_t>(box.height()) * 4;
}

// The box's rows of the surface, one after the other.
void copy_box(const dori_canvas::gfx::Surface& surface, const PixelBox& box, std::uint8_t* to) {
  // Rows are packed tight here, while the surface's own rows lie a stride apart.
  const std::size_t row = static_cast<std::size_t>(box.width()) * 4;
  for (int y = box.top; y < box.bottom; ++y) {
    std::memcpy(to + row * static_cast<std::size_t>(y - box.top),
                surface.rows() + static_cast<std::ptrdiff_t>(y) * surface.stride() + static_cast<std::ptrdiff_t>(box.left) * 4,
                row);
  }
}

}  // namespace

// Growth at least doubles the memory, so many small boxes cause few copies: with 300 of 400 bytes
// used, 200 more makes the capacity 800. The pointer returned holds only until the next growth.
std::uint8_t* PresentThread::Bytes::grow(std::size_t more) {
  if (size + more > capacity) {
    const std::size_t grown = std::max(size + more, capacity * 2);
    auto bigger = std::make_unique_for_overwrite<std::uint8_t[]>(grown);
    if (size > 0) std::memcpy(bigger.get(), data.get(), size);
    data = std::move(bigger);
    capacity = grown;
  }
  std::uint8_t* at = data.get() + size;
  size += more;
  return at;
}

std::unique_ptr<PresentThread> PresentThread::start(std::unique_ptr<GlxWindowContext> context, const GlFunctions& gl,
                                                    ContextKind kind, float opaque) {
  std::unique_ptr<PresentThread> p(new PresentThread(std::move(context), gl, kind, opaque));
  try {
    p->thread_ = std::thread([raw = p.get()] { raw->run(); });
  } catch (const std::system_error&) {
    return nullptr;
  }
  // The window waits for the thread to take the context once, as it waits
  // for the context to be made.
  std::unique_lock lock(p->mutex_);
  p->changed_.wait(lock, [&] { return p->started_; });
  // The lock is declared after `p` and so released before it, which lets the destructor take the
  // mutex.
  if (!p->ready_) return nullptr;  // joined by the destructor
  return p;
}

PresentThread::PresentThread(std::unique_ptr<GlxWindowContext> context, const GlFunctions& gl, ContextKind kind,
                             float opaque)
    : context_(std::move(context)), gl_(gl), kind_(kind), opaque_(opaque) {}

PresentThread::~PresentThread() {
  {
    // Set under the mutex, so the thread cannot miss it between testing its condition and falling
    // asleep.
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void PresentThread::run() {
  dori::thread::set_current_name("dori-present");
  const bool current = context_->make_current();
  bool ready = false;
  if (current) {
    ready = dori::thread::guard([&] { drawing_ = make_frame_drawing(gl_, kind_); }) && drawing_.program != 0;
  }
  {
    const std::lock_guard lock(mutex_);
    started_ = true;
    ready_ = ready;
    stop_ = stop_ || !ready;
  }
  changed_.notify_all();
  // No failure leaves the thread: one ends it, and the frames after it are
  // dropped (the window keeps what it shows).
  dori::thread::guard([&] {
    std::unique_lock lock(mutex_);
    const auto woken = [&] { return stop_ || !jobs_.empty(); };
    for (;;) {
      // Only a held spare limits the wait; without one the thread sleeps until it is woken.
      if (spare_.data && !changed_.wait_for(lock, kKeepSpareFor, woken)) {
        // Frames stopped coming: their memory goes back.
        Bytes gone = std::exchange(spare_, {});
        lock.unlock();
        gone = {};
        lock.lock();
        continue;
      }
      changed_.wait(lock, woken);
      // Stopping wins over jobs still queued.
      if (stop_) break;
      // Leaves the queue before the unlock, so show() cannot add boxes to a frame being drawn.
      Job job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      carry_out(job);
      Bytes shown;
      if (auto* frame = std::get_if<Frame>(&job)) shown = std::exchange(frame->bytes, {});
      lock.lock();
      // The larger buffer is kept: a small frame's does not displace a bigger spare.
      if (shown.capacity > spare_.capacity) spare_ = std::move(shown);
    }
  });
  // Deleting the texture needs the context, so this comes before the release.
  if (texture_ != 0) gl_.DeleteTextures(1, &texture_);
  if (current) context_->release();
  {
    const std::lock_guard lock(mutex_);
    // Set in the same locked step that empties the queue, so no job can be added that nobody would
    // run.
    ended_ = true;
    // A read waiting for a frame that will not come ends too.
    for (Job& job : jobs_) {
      if (auto* read = std::get_if<Read>(&job)) *read->done = true;
    }
    jobs_.clear();
  }
  changed_.notify_all();
}

void PresentThread::carry_out(Job& job) {
  if (const auto* resize = std::get_if<Resize>(&job)) {
    size_texture(gl_, texture_, resize->width, resize->height);
  } else if (const auto* frame = std::get_if<Frame>(&job)) {
    draw(*frame);
  } else if (auto* read = std::get_if<Read>(&job)) {
    gl_.BindTexture(GL_TEXTURE_2D, texture_);
    dori::thread::guard([&] { (*read->work)(texture_); });
    {
      // The flag lives on the stack of with_texture(), which may return once the mutex is free;
      // nothing the job points to is touched after this block.
      const std::lock_guard lock(mutex_);
      *read->done = true;
    }
    changed_.notify_all();
  }
}

void PresentThread::draw(const Frame& frame) {
  // Without a resize carried out first there is no texture, and the frame is dropped.
  if (texture_ == 0) return;
  std::vector<BoxPixels> boxes;
  boxes.reserve(frame.boxes.size());
  std::size_t at = 0;
  for (const PixelBox& box : frame.boxes) {
    boxes.push_back({box, frame.bytes.data.get() + at, box.width()});
    // Follows the order show() packed them in: after a 10 x 4 box the next one starts at byte 160.
    at += bytes_of(box);
  }
  gl_.BindTexture(GL_TEXTURE_2D, texture_);
  upload_boxes(gl_, boxes, false);
  if (draw_frame(gl_, drawing_, opaque_, true, frame.boxes, frame.whole, frame.width, frame.height,
                 frame.width == frame.surface_width && frame.height == frame.surface_height)) {
    for (const PixelBox& box : frame.boxes) {
      // Flips to GL's bottom-left origin: in a frame 100 high, a box from 10 to 30 is copied from
      // y = 70, 20 high.
      context_->copy(box.left, frame.height - box.bottom, box.width(), box.height());
    }
  } else {
    context_->swap();
  }
}

void PresentThread::resize(int width, int height) {
  {
    const std::lock_guard lock(mutex_);
    if (ended_) return;
    jobs_.emplace_back(Resize{width, height});
  }
  changed_.notify_all();
}

void PresentThread::show(const dori_canvas::gfx::Surface& surface, std::span<const PixelBox> boxes, int width,
                         int height) {
  const PixelBox all{0, 0, surface.width(), surface.height()};
  const bool whole = boxes.size() == 1 && boxes.front() == all;
  {
    const std::lock_guard lock(mutex_);
    if (ended_) return;
    // Only the last job can take more boxes; a resize or read queued after a frame keeps its place
    // in the order.
    Frame* waiting = jobs_.empty() ? nullptr : std::get_if<Frame>(&jobs_.back());
    if (waiting && (waiting->surface_width != surface.width() || waiting->surface_height != surface.height())) {
      waiting = nullptr;
    }
    std::size_t adding = 0;
    for (const PixelBox& box : boxes) adding += bytes_of(box);
    // For a 100 x 100 surface the limit is 40000 bytes: 30000 waiting and 15000 more become one
    // full copy of 40000.
    if (waiting && waiting->bytes.size + adding > bytes_of(all)) {
      // The surface holds every change of the frames waiting: all of it
      // replaces them.
      waiting->boxes.clear();
      waiting->bytes.size = 0;
      waiting->whole = true;
      boxes = std::span<const PixelBox>(&all, 1);
    } else if (!waiting) {
      Bytes bytes = std::exchange(spare_, {});
      bytes.size = 0;
      waiting = &std::get<Frame>(
          jobs_.emplace_back(Frame{{}, std::move(bytes), surface.width(), surface.height(), 0, 0, false}));
    }
    for (const PixelBox& box : boxes) {
      waiting->boxes.push_back(box);
      copy_box(surface, box, waiting->bytes.grow(bytes_of(box)));
    }
    waiting->whole = waiting->whole || whole;
    waiting->width = width;
    waiting->height = height;
  }
  changed_.notify_all();
}

// Blocks the caller, since the job points to its locals. Called from within `work` it would wait
// for its own thread and never return.
void PresentThread::with_texture(const std::function<void(unsigned texture)>& work) {
  bool done = false;
  std::unique_lock lock(mutex_);
  if (ended_) return;
  jobs_.emplace_back(Read{&work, &done});
  changed_.notify_all();
  changed_.wait(lock, [&] { return done; });
}

std::size_t PresentThread::spare_bytes() const {
  const std::lock_guard lock(mutex_);
  return spare_.capacity;
}

// A frame stops counting as soon as the thread takes it, before it is drawn.
std::size_t PresentThread::waiting_bytes() const {
  const std::lock_guard lock(mutex_);
  std::size_t bytes = 0;
  for (const Job& job : jobs_) {
    if (const auto* frame = std::get_if<Frame>(&job)) bytes += frame->bytes.size;
  }
  return bytes;
}

}  // namespace dori_ui::present
