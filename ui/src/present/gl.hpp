#pragma once
// OpenGL presenting: the frame painted on the CPU is uploaded into a
// texture (only the boxes that changed) and drawn over the window by one
// context that every window of the process shares. The context is found
// by trying three pixel formats, each with up to three context kinds.
// Where a software rasteriser draws (every drawn pixel costs the CPU) and
// GLX can copy part of the back buffer to the window, a frame draws and
// shows its changed boxes alone.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dori/result.hpp"
#include "dori/ui/scene3d/gpu.hpp"
#include "present/presenter.hpp"
#include "present/sub_buffer.hpp"
#include "present/window_ptr.hpp"

namespace dori_ui::present {

struct PixelFormatAttempt {
  const char* name;
  int alpha_bits;
  int accelerated;  // SDL_GL_ACCELERATED_VISUAL: -1 either, 0 not required
};

inline constexpr std::array<PixelFormatAttempt, 3> kPixelFormats{{
    {"with alpha", 8, -1},
    {"without alpha", 0, -1},
    {"software renderers", 8, 0},
}};

enum class ContextKind { Core33, Default, Es };

struct ContextAttempt {
  const char* name;
  ContextKind kind;
};

inline constexpr std::array<ContextAttempt, 3> kContextAttempts{{
    {"OpenGL 3.3 core", ContextKind::Core33},
    {"OpenGL (the driver's default version)", ContextKind::Default},
    {"OpenGL ES", ContextKind::Es},
}};

struct GlFunctions;

// Makes a hidden window with these extra SDL flags (SDL_WINDOW_OPENGL);
// null with SDL's error set when it cannot.
using MakeWindow = std::function<SDL_Window*(std::uint32_t extra_flags)>;

// A hold on SDL's OpenGL library: without one, SDL unloads it with the
// last OpenGL window and loads it again for the next.
class GlLibrary {
 public:
  GlLibrary() : loaded_(SDL_GL_LoadLibrary(nullptr) == 0) {}
  ~GlLibrary() {
    if (loaded_) SDL_GL_UnloadLibrary();
  }
  GlLibrary(const GlLibrary&) = delete;
  GlLibrary& operator=(const GlLibrary&) = delete;

 private:
  bool loaded_;
};

// The frame program of one context and the square it draws.
struct FrameDrawing {
  unsigned program = 0;  // 0: the context cannot draw the frame
  unsigned vertex_array = 0;
  unsigned vertices = 0;
  int opaque_uniform = -1;
};

// A context of its own for one thread, deleted with its holder (once no
// thread has it current).
class WindowContext {
 public:
  WindowContext(std::shared_ptr<GlLibrary> library, void* context) : library_(std::move(library)), context_(context) {}
  ~WindowContext();
  WindowContext(const WindowContext&) = delete;
  WindowContext& operator=(const WindowContext&) = delete;
  bool make_current(SDL_Window* window) const;
  void release(SDL_Window* window) const;

 private:
  std::shared_ptr<GlLibrary> library_;
  void* context_;
};

class PresentThread;

// The context shared by the GL windows, with the program that draws a
// frame texture over a window.
class GlContext {
 public:
  ~GlContext();
  GlContext(const GlContext&) = delete;
  GlContext& operator=(const GlContext&) = delete;

  // A later window, made in the first one's pixel format and visual so
  // that the context can draw on it; null with SDL's error set.
  WindowPtr make_window(const MakeWindow& make_window) const;
  bool make_current(SDL_Window* window) const;
  // A context of the same kind for the 3-D render worker, on a hidden
  // window of its own in the same pixel format (the worker draws into
  // framebuffers, never on the window). It shares no object with this
  // one: what the worker draws comes back as pictures. Made on the UI
  // thread, whose current context stays as it was.
  dori::Result<std::unique_ptr<scene3d::gpu::WorkerContext>> make_worker_context() const;
  // A context of the same kind made for the window, for a thread of its
  // own; made on the UI thread, whose current context stays as it was.
  dori::Result<std::unique_ptr<WindowContext>> make_window_context(SDL_Window* window) const;
  // The windows' visual carries alpha and DORI_UI_FORCE_OPAQUE is not set.
  bool see_through() const { return see_through_; }
  // The driver's renderer name (GL_RENDERER).
  const std::string& renderer() const { return renderer_; }
  const GlFunctions& gl() const { return *gl_; }
  const FrameDrawing& drawing() const { return drawing_; }
  ContextKind kind() const { return kind_; }
  // Whether pixels are unpacked from rows longer than the upload
  // (GL_UNPACK_ROW_LENGTH: desktop OpenGL and OpenGL ES 3).
  bool unpacks_row_length() const { return unpacks_row_length_; }

 private:
  friend struct GlSearch;
  GlContext() = default;

  std::shared_ptr<GlLibrary> library_;
  void* context_ = nullptr;
  const PixelFormatAttempt* format_ = nullptr;
  ContextKind kind_ = ContextKind::Core33;
  std::unique_ptr<GlFunctions> gl_;
  FrameDrawing drawing_;
  bool unpacks_row_length_ = false;
  std::optional<unsigned long> visual_;
  bool see_through_ = false;
  std::string renderer_;
};

struct GlWindow {
  WindowPtr window;
  std::shared_ptr<GlContext> context;
  const PixelFormatAttempt* format = nullptr;
  const ContextAttempt* attempt = nullptr;
};

struct GlSearchOptions {
  unsigned skipped_contexts = 0;  // the first context kinds not tried
  bool see_through = false;       // the window asks to be transparent
  bool force_opaque = false;      // DORI_UI_FORCE_OPAQUE
};

// Tries every pixel format with the context kinds after the skipped ones;
// each failure's text is appended to `failures`. A see-through window is
// made on a visual with alpha when the pixel format has one.
std::optional<GlWindow> search_gl(const MakeWindow& make_window, const GlSearchOptions& options,
                                  std::vector<std::string>& failures);

class GlPresenter final : public Presenter {
 public:
  // A see-through presenter keeps the frame's alpha; otherwise the frame
  // shows over black.
  GlPresenter(SDL_Window* window, std::shared_ptr<GlContext> context, bool see_through);
  ~GlPresenter() override;

  std::pair<int, int> output_size() const override;
  bool shows_parts() const override { return parts_.has_value(); }
  // Whether a thread of its own shows the frames.
  bool threaded() const { return thread_ != nullptr; }
  // Runs `read` with the frame texture bound where its context is current,
  // once the frames presented before are uploaded (for tests that read it
  // back).
  void with_texture(const std::function<void(unsigned texture)>& read);
  // The bytes of frames waiting for the thread (none without one), and
  // those it keeps for the next frame (PresentThread::spare_bytes).
  std::size_t thread_waiting_bytes() const;
  std::size_t thread_spare_bytes() const;

 private:
  bool resize_target(int width, int height) override;
  bool show(const dori_canvas::gfx::Surface& surface, std::span<const PixelBox> boxes) override;

  SDL_Window* window_;
  std::shared_ptr<GlContext> context_;
  float opaque_;
  unsigned texture_ = 0;
  std::optional<SubBufferCopy> parts_;
  // Where the frames are shown by copying boxes (a software rasteriser's
  // dear draw), a thread of the window's own does it.
  std::unique_ptr<PresentThread> thread_;
};

}  // namespace dori_ui::present
