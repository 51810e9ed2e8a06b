#pragma once
// Showing an OpenGL window's frames from a thread of its own, through a
// context of its own made for the window on a connection of its own. The UI thread copies the boxes
// a frame changed and goes on; the upload, the draw and the copy to the
// window run here (on a software rasteriser the dearest part of a
// present: every pixel is drawn on the CPU and sent to the X server). The
// thread sleeps while no frame comes.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <variant>
#include <vector>

#include "dori/canvas/gfx/surface.hpp"
#include "present/gl.hpp"
#include "present/presenter.hpp"
#include "present/glx_window.hpp"

namespace dori_ui::present {

struct GlFunctions;

class PresentThread {
 public:
  // Starts the thread once the context is current on it and can draw the
  // frame; none when it cannot (the context then goes with it). `gl` is
  // the shared context's entry points (the same in every context).
  static std::unique_ptr<PresentThread> start(std::unique_ptr<GlxWindowContext> context, const GlFunctions& gl,
                                              ContextKind kind, float opaque);
  // Ends the thread; a frame it has not begun is not shown.
  ~PresentThread();
  PresentThread(const PresentThread&) = delete;
  PresentThread& operator=(const PresentThread&) = delete;

  // Frames from now on are `width` x `height`.
  void resize(int width, int height);
  // Copies the boxes of the surface and hands them to the thread, which
  // shows them on the window (`width` x `height` now). A frame the thread
  // has not begun yet takes the boxes of the next one too, up to the
  // frame's own size: then the whole surface instead.
  void show(const dori_canvas::gfx::Surface& surface, std::span<const PixelBox> boxes, int width, int height);
  // Runs `work` on the thread with the frame texture bound, once the frames
  // handed over before are shown; returns after it (for tests).
  void with_texture(const std::function<void(unsigned texture)>& work);
  // The bytes the frames handed over and not yet begun hold.
  std::size_t waiting_bytes() const;
  // The bytes kept of a frame shown for the next frame's boxes: while
  // frames keep coming (a figure's 30 a second), each copies its boxes into
  // the memory of the one before instead of fresh pages, which the system
  // faults in and clears; none once no frame came for `kKeepSpareFor`.
  static constexpr std::chrono::milliseconds kKeepSpareFor{250};
  std::size_t spare_bytes() const;

 private:
  struct Resize {
    int width = 0;
    int height = 0;
  };
  // Bytes that are written before they are read: never cleared first.
  struct Bytes {
    std::unique_ptr<std::uint8_t[]> data;
    std::size_t size = 0;
    std::size_t capacity = 0;
    // The `more` bytes after the ones held.
    std::uint8_t* grow(std::size_t more);
  };
  struct Frame {
    std::vector<PixelBox> boxes;
    Bytes bytes;  // the boxes' rows one after the other
    int surface_width = 0;
    int surface_height = 0;
    int width = 0;  // the window's drawing area
    int height = 0;
    bool whole = false;
  };
  struct Read {
    const std::function<void(unsigned)>* work = nullptr;
    bool* done = nullptr;
  };
  using Job = std::variant<Resize, Frame, Read>;

  PresentThread(std::unique_ptr<GlxWindowContext> context, const GlFunctions& gl, ContextKind kind, float opaque);
  void run();
  void carry_out(Job& job);
  void draw(const Frame& frame);

  std::unique_ptr<GlxWindowContext> context_;
  const GlFunctions& gl_;
  ContextKind kind_;
  float opaque_;
  // The thread's own.
  FrameDrawing drawing_;
  unsigned texture_ = 0;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> jobs_;
  Bytes spare_;  // see spare_bytes()
  bool started_ = false;
  bool ready_ = false;  // the context is current on the thread and draws
  bool stop_ = false;
  bool ended_ = false;
  std::thread thread_;
};

}  // namespace dori_ui::present
