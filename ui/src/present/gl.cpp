/*
 * Finds a working OpenGL context through SDL and shows drawn surfaces with it. search_gl tries
 * pixel formats and context kinds until one can load its functions and build the frame program;
 * later windows and contexts reuse the format, visual and kind it settled on. GlPresenter uploads
 * the changed boxes into a texture, then draws and either copies those boxes or swaps the window.
 * Where a PresentThread could be started, resizing, showing and texture reads go to it instead.
 * Otherwise the context is made current before GL is called, and the texture must be sized before
 * the first show.
 */
#include "present/gl.hpp"

#include <SDL.h>
#include <SDL_opengl.h>

#include <string_view>

#include "dori/ui/app/graphics.hpp"
#include "present/gl_frame.hpp"
#include "present/glx_window.hpp"
#include "present/present_thread.hpp"
#include "present/see_through.hpp"

namespace dori_ui::present {

namespace {

// A null address counts as a failure, which ends the chain in load_all.
template <class F>
bool load(F& slot, const char* name) {
  slot = reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
  return slot != nullptr;
}

// Needs the new context to be current, as glGetString is called through it at the end. The chain
// stops at the first function not found, so after a failure the remaining slots are not filled and
// the table must not be used.
bool load_all(GlFunctions& f, bool core) {
  bool ok = load(f.GetString, "glGetString") && load(f.Viewport, "glViewport") &&
            load(f.GenTextures, "glGenTextures") &&
            load(f.DeleteTextures, "glDeleteTextures") && load(f.BindTexture, "glBindTexture") &&
            load(f.TexParameteri, "glTexParameteri") && load(f.TexImage2D, "glTexImage2D") &&
            load(f.TexSubImage2D, "glTexSubImage2D") && load(f.DrawArrays, "glDrawArrays") &&
            load(f.PixelStorei, "glPixelStorei") && load(f.Enable, "glEnable") && load(f.Disable, "glDisable") &&
            load(f.Scissor, "glScissor") &&
            load(f.CreateShader, "glCreateShader") && load(f.ShaderSource, "glShaderSource") &&
            load(f.CompileShader, "glCompileShader") && load(f.GetShaderiv, "glGetShaderiv") &&
            load(f.DeleteShader, "glDeleteShader") && load(f.CreateProgram, "glCreateProgram") &&
            load(f.AttachShader, "glAttachShader") && load(f.BindAttribLocation, "glBindAttribLocation") &&
            load(f.LinkProgram, "glLinkProgram") && load(f.GetProgramiv, "glGetProgramiv") &&
            load(f.UseProgram, "glUseProgram") && load(f.GetUniformLocation, "glGetUniformLocation") &&
            load(f.Uniform1f, "glUniform1f") && load(f.GenBuffers, "glGenBuffers") &&
            load(f.BindBuffer, "glBindBuffer") && load(f.BufferData, "glBufferData") &&
            load(f.VertexAttribPointer, "glVertexAttribPointer") &&
            load(f.EnableVertexAttribArray, "glEnableVertexAttribArray");
  // A core profile draws only with a vertex array object bound, so these two are required there
  // and not asked for elsewhere.
  if (ok && core) ok = load(f.GenVertexArrays, "glGenVertexArrays") && load(f.BindVertexArray, "glBindVertexArray");
  // A context without a working glGetString is not one we can draw with.
  return ok && f.GetString(GL_VERSION) != nullptr;
}

// Desktop OpenGL unpacks rows longer than the upload; OpenGL ES from 3.0.
bool unpacks_row_length(const GlFunctions& f, ContextKind kind) {
  if (kind != ContextKind::Es) return true;
  const auto* version = reinterpret_cast<const char*>(f.GetString(GL_VERSION));
  const std::string_view text = version ? version : "";
  constexpr std::string_view kEs = "OpenGL ES ";
  // Only the first digit of the version is read: "OpenGL ES 3.2" passes and "OpenGL ES 2.0" does
  // not. Text without the prefix is refused as well.
  return text.starts_with(kEs) && text.size() > kEs.size() && text[kEs.size()] >= '3' && text[kEs.size()] <= '9';
}

// SDL keeps these attributes globally and applies them to the windows and contexts made
// afterwards, so they are set again before such creation.
void set_pixel_format(const PixelFormatAttempt& p) {
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, p.alpha_bits);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
  SDL_GL_SetAttribute(SDL_GL_STEREO, 0);
  SDL_GL_SetAttribute(SDL_GL_FLOATBUFFERS, 0);
  SDL_GL_SetAttribute(SDL_GL_ACCELERATED_VISUAL, p.accelerated);
}

void set_context_kind(ContextKind kind) {
  // No version asks for the driver's default (a legacy context request).
  int profile = 0;
  // These stand for the kinds not named below; Core33 and Es replace them.
  int major = 2;
  int minor = 1;
  if (kind == ContextKind::Core33) {
    profile = SDL_GL_CONTEXT_PROFILE_CORE;
    major = 3;
    minor = 3;
  } else if (kind == ContextKind::Es) {
    profile = SDL_GL_CONTEXT_PROFILE_ES;
    major = 2;
    minor = 0;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, profile);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, minor);
  // SDL attributes last from one request to the next, so flags and sharing are cleared along with
  // each version.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
}

}  // namespace

GlContext::~GlContext() {
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
}

// The window gets the format and visual the context was made for, since a context can be made
// current only on a window that is compatible with it. The hint must live until the window has
// been made.
WindowPtr GlContext::make_window(const MakeWindow& make_window) const {
  set_pixel_format(*format_);
  const VisualHint hint(visual_);
  return WindowPtr(make_window(SDL_WINDOW_OPENGL));
}

// SDL reports success as 0.
bool GlContext::make_current(SDL_Window* window) const {
  return SDL_GL_MakeCurrent(window, static_cast<SDL_GLContext>(context_)) == 0;
}

WindowContext::~WindowContext() {
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
}

bool WindowContext::make_current(SDL_Window* window) const {
  return SDL_GL_MakeCurrent(window, static_cast<SDL_GLContext>(context_)) == 0;
}

// Making a null context current detaches this one from the calling thread, which must happen
// before another thread can use it.
void WindowContext::release(SDL_Window* window) const { SDL_GL_MakeCurrent(window, nullptr); }

namespace {

// The render worker's context and its hidden window, destroyed on the UI
// thread once the worker gave it back. On a connection of its own where
// GLX allows: the worker's round trips would wake the UI thread's wait.
class GlWorkerContext final : public scene3d::gpu::WorkerContext {
 public:
  GlWorkerContext(WindowPtr window, std::unique_ptr<GlxWindowContext> own)
      : window_(std::move(window)), own_(std::move(own)) {}
  GlWorkerContext(WindowPtr window, std::unique_ptr<WindowContext> shared)
      : window_(std::move(window)), shared_(std::move(shared)) {}
  GlWorkerContext(const GlWorkerContext&) = delete;
  GlWorkerContext& operator=(const GlWorkerContext&) = delete;

  // Exactly one of own_ and shared_ is set, depending on the constructor, and own_ decides the
  // path here and in release().
  bool make_current() override { return own_ ? own_->make_current() : shared_->make_current(window_.get()); }
  void release() override {
    if (own_) {
      own_->release();
    } else {
      shared_->release(window_.get());
    }
  }

 private:
  WindowPtr window_;
  // Deleted before its window.
  std::unique_ptr<GlxWindowContext> own_;
  std::unique_ptr<WindowContext> shared_;
};

}  // namespace

dori::Result<std::unique_ptr<WindowContext>> GlContext::make_window_context(SDL_Window* window) const {
  // Creating a context makes it current, so the caller's window and context are remembered and put
  // back below.
  SDL_Window* const was_window = SDL_GL_GetCurrentWindow();
  const SDL_GLContext was_context = SDL_GL_GetCurrentContext();
  set_pixel_format(*format_);
  set_context_kind(kind_);
  const SDL_GLContext context = SDL_GL_CreateContext(window);
  // Read before the calls below, which could replace SDL's error text.
  const std::string error = context ? "" : SDL_GetError();
  // Making it made it current here: its thread makes it current there.
  if (was_window && was_context) {
    SDL_GL_MakeCurrent(was_window, was_context);
  } else {
    // Nothing was current before, so the new context is just detached. Left current on this
    // thread, it could not be made current on its own.
    SDL_GL_MakeCurrent(window, nullptr);
  }
  if (!context) return dori::Error("its context: " + error);
  return std::make_unique<WindowContext>(library_, context);
}

// Makes a hidden window of one pixel and a context for it. A context on its own connection is
// tried first; where that fails, one made through SDL takes its place.
dori::Result<std::unique_ptr<scene3d::gpu::WorkerContext>> GlContext::make_worker_context() const {
  set_pixel_format(*format_);
  WindowPtr window;
  {
    // The block ends the hint as soon as the window exists.
    const VisualHint hint(visual_);
    window.reset(SDL_CreateWindow("dori-3d", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN));
  }
  if (!window) return dori::Error(std::string("no window for its context: ") + SDL_GetError());
  if (std::unique_ptr<GlxWindowContext> own = GlxWindowContext::open(window.get(), kind_)) {
    return std::unique_ptr<scene3d::gpu::WorkerContext>(
        std::make_unique<GlWorkerContext>(std::move(window), std::move(own)));
  }
  dori::Result<std::unique_ptr<WindowContext>> context = make_window_context(window.get());
  // The window is still owned here, so it is destroyed when this returns.
  if (!context) return context.error();
  return std::unique_ptr<scene3d::gpu::WorkerContext>(
      std::make_unique<GlWorkerContext>(std::move(window), std::move(*context)));
}

// Builds a context of one kind on a window; none when the driver refuses
// it, or it is too old to run the presenter.
struct GlSearch {
  // Returns null and fills error when an attempt fails. The half-built object then deletes its GL
  // context as it goes out of scope.
  static std::shared_ptr<GlContext> open(SDL_Window* window, const PixelFormatAttempt& format,
                                         const ContextAttempt& attempt, std::shared_ptr<GlLibrary> library,
                                         std::string& error) {
    set_context_kind(attempt.kind);
    std::shared_ptr<GlContext> c(new GlContext());
    c->library_ = std::move(library);
    c->context_ = SDL_GL_CreateContext(window);
    if (!c->context_) {
      error = std::string(attempt.name) + " (" + format.name + "): " + SDL_GetError();
      return nullptr;
    }
    c->format_ = &format;
    c->kind_ = attempt.kind;
    c->gl_ = std::make_unique<GlFunctions>();
    const GlFunctions& f = *c->gl_;
    // The order matters: the functions load with the context current, and the frame program is
    // built with the loaded functions. Program 0 means that it could not be built.
    if (!c->make_current(window) || !load_all(*c->gl_, attempt.kind == ContextKind::Core33) ||
        (c->drawing_ = make_frame_drawing(f, attempt.kind)).program == 0) {
      error = std::string(attempt.name) + " (" + format.name + "): the context opened but cannot draw with it (too old)";
      return nullptr;
    }
    if (const GLubyte* renderer = f.GetString(GL_RENDERER)) c->renderer_ = reinterpret_cast<const char*>(renderer);
    c->unpacks_row_length_ = unpacks_row_length(f, attempt.kind);
    return c;
  }

  // The visual later windows are made on, and whether they can be see-through.
  static void settle(GlContext& c, std::optional<unsigned long> visual, bool see_through) {
    c.visual_ = visual;
    c.see_through_ = see_through;
  }
};

// Tries all allowed context kinds with one pixel format before going to the next format, and
// returns the first pair that works. Reasons for failed attempts are added to failures in the
// order tried, and stay there when a later attempt succeeds.
std::optional<GlWindow> search_gl(const MakeWindow& make_window, const GlSearchOptions& options,
                                  std::vector<std::string>& failures) {
  // Loaded once for every attempt; a context keeps it.
  const auto library = std::make_shared<GlLibrary>();
  for (const PixelFormatAttempt& format : kPixelFormats) {
    set_pixel_format(format);
    // Without a wish for see-through windows there is no visual to ask for, and the swap test
    // below is skipped too.
    const std::optional<unsigned long> visual = options.see_through ? argb_visual(format) : std::nullopt;
    const auto open_window = [&] {
      const VisualHint hint(visual);
      WindowPtr window(make_window(SDL_WINDOW_OPENGL));
      if (!window) {
        const std::string error = SDL_GetError();
        failures.push_back(std::string("pixel format ") + format.name + ": " + (error.empty() ? "no window" : error));
      }
      return window;
    };
    WindowPtr window = open_window();
    // The window is tested on each round because it may be remade below. If that fails, the
    // remaining kinds are passed over and the next format is tried.
    for (std::size_t i = options.skipped_contexts; window && i < kContextAttempts.size(); ++i) {
      const ContextAttempt& attempt = kContextAttempts[i];
      std::string error;
      std::shared_ptr<GlContext> context = GlSearch::open(window.get(), format, attempt, library, error);
      if (context && visual && !swaps_cleanly(window.get())) {
        failures.push_back(std::string(attempt.name) + " (" + format.name +
                           "): it cannot show on a see-through window");
        // The window keeps what the failed context made of it: a new one.
        context.reset();
        // The context is released before this assignment destroys the window it was made on.
        window = open_window();
        continue;
      }
      if (context) {
        // force_opaque keeps the visual but has the context report that it is not see-through.
        GlSearch::settle(*context, visual, visual && !options.force_opaque);
        return GlWindow{std::move(window), std::move(context), &format, &attempt};
      }
      failures.push_back(std::move(error));
    }
  }
  return std::nullopt;
}

GlPresenter::GlPresenter(SDL_Window* window, std::shared_ptr<GlContext> context, bool see_through)
    : window_(window), context_(std::move(context)), opaque_(see_through ? 0.0f : 1.0f) {
  // A graphics card draws the whole window for next to nothing; a
  // software rasteriser pays for every pixel, on this thread's watch.
  if (app::software_rasteriser(context_->renderer()) && context_->make_current(window_)) {
    parts_ = SubBufferCopy::find(window_);
  }
  // Copying boxes needs no swap that waits for the display: a thread of
  // the window's own can show them while the UI thread goes on.
  if (parts_) {
    std::unique_ptr<GlxWindowContext> own = GlxWindowContext::open(window_, context_->kind());
    // The thread is used only if its context can copy boxes. Otherwise that context is dropped and
    // frames are shown from the calling thread.
    if (own && own->copies()) thread_ = PresentThread::start(std::move(own), context_->gl(), context_->kind(), opaque_);
  }
}

GlPresenter::~GlPresenter() {
  // The thread goes first, while the context whose functions it was given is still held. In that
  // mode texture_ stays 0, since resize_target returns before making one, and the deletion is
  // skipped.
  thread_.reset();
  if (texture_ != 0 && context_->make_current(window_)) context_->gl().DeleteTextures(1, &texture_);
}

std::pair<int, int> GlPresenter::output_size() const {
  int w = 0;
  int h = 0;
  // This is the size in pixels, which can differ from the window's own size on a scaled display.
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return {w, h};
}

// With a thread the new size is only handed over, so true does not say that a texture exists yet.
// Without one, the texture is sized here and 0 means failure.
bool GlPresenter::resize_target(int width, int height) {
  if (thread_) {
    thread_->resize(width, height);
    return true;
  }
  if (!context_->make_current(window_)) return false;
  size_texture(context_->gl(), texture_, width, height);
  return texture_ != 0;
}

// Boxes are in surface pixels, with right and bottom exclusive. False means that nothing was
// shown, because there is no texture or the context could not be made current.
bool GlPresenter::show(const dori_canvas::gfx::Surface& surface, std::span<const PixelBox> boxes) {
  const auto [w, h] = output_size();
  if (thread_) {
    thread_->show(surface, boxes, w, h);
    return true;
  }
  if (texture_ == 0 || !context_->make_current(window_)) return false;
  const GlFunctions& f = context_->gl();
  f.BindTexture(GL_TEXTURE_2D, texture_);
  // Each box alone where rows longer than it unpack, else the whole rows
  // it covers. Cairo's pixels are 4 bytes, its rows a whole number of them.
  const bool row_length = context_->unpacks_row_length();
  std::vector<BoxPixels> pixels;
  pixels.reserve(boxes.size());
  for (const PixelBox& box : boxes) {
    // Without row lengths a box is widened to full rows: on a surface 800 wide, {10, 5, 20, 9}
    // becomes {0, 5, 800, 9}.
    const PixelBox part = row_length ? box : PixelBox{0, box.top, surface.width(), box.bottom};
    // Points at the part's first pixel and gives the row length in pixels. With a stride of 3200,
    // left 10 and top 5 start at byte 5 * 3200 + 10 * 4 = 16040, and a row is 800 pixels.
    pixels.push_back({part,
                      surface.rows() + static_cast<std::ptrdiff_t>(part.top) * surface.stride() +
                          static_cast<std::ptrdiff_t>(part.left) * 4,
                      surface.stride() / 4});
  }
  upload_boxes(f, pixels, row_length);
  // True only for a single box that covers the surface exactly; several boxes that cover it
  // together do not count.
  const bool whole = boxes.size() == 1 && boxes.front() == PixelBox{0, 0, surface.width(), surface.height()};
  // The result chooses how the frame reaches the window: true copies the boxes, false swaps the
  // buffers.
  if (draw_frame(f, context_->drawing(), opaque_, parts_.has_value(), boxes, whole, w, h,
                 w == surface.width() && h == surface.height())) {
    // GL counts rows from the bottom, boxes from the top: in a window 600 high, a box with bottom
    // 9 is copied from y 591.
    for (const PixelBox& box : boxes) parts_->copy(box.left, h - box.bottom, box.width(), box.height());
  } else {
    SDL_GL_SwapWindow(window_);
  }
  return true;
}

// Without a thread, read runs before this returns, with the context current and the texture bound.
// It is not called at all when the context cannot be made current.
void GlPresenter::with_texture(const std::function<void(unsigned texture)>& read) {
  if (thread_) {
    thread_->with_texture(read);
    return;
  }
  if (!context_->make_current(window_)) return;
  context_->gl().BindTexture(GL_TEXTURE_2D, texture_);
  read(texture_);
}

// Frames wait only for a thread, so without one this is 0.
std::size_t GlPresenter::thread_waiting_bytes() const { return thread_ ? thread_->waiting_bytes() : 0; }

std::size_t GlPresenter::thread_spare_bytes() const { return thread_ ? thread_->spare_bytes() : 0; }

}  // namespace dori_ui::present
