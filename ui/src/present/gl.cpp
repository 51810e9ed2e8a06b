#include "present/gl.hpp"

#include <SDL.h>
#include <SDL_opengl.h>

#include <string_view>

#include "dori/ui/app/graphics.hpp"
#include "present/see_through.hpp"

namespace dori_ui::present {

// The entry points the presenter uses, looked up through SDL (libGL is
// loaded by SDL at run time, never linked).
struct GlFunctions {
  decltype(&::glGetString) GetString = nullptr;
  decltype(&::glViewport) Viewport = nullptr;
  decltype(&::glGenTextures) GenTextures = nullptr;
  decltype(&::glDeleteTextures) DeleteTextures = nullptr;
  decltype(&::glBindTexture) BindTexture = nullptr;
  decltype(&::glTexParameteri) TexParameteri = nullptr;
  decltype(&::glTexImage2D) TexImage2D = nullptr;
  decltype(&::glTexSubImage2D) TexSubImage2D = nullptr;
  decltype(&::glDrawArrays) DrawArrays = nullptr;
  decltype(&::glPixelStorei) PixelStorei = nullptr;
  decltype(&::glEnable) Enable = nullptr;
  decltype(&::glDisable) Disable = nullptr;
  decltype(&::glScissor) Scissor = nullptr;
  PFNGLCREATESHADERPROC CreateShader = nullptr;
  PFNGLSHADERSOURCEPROC ShaderSource = nullptr;
  PFNGLCOMPILESHADERPROC CompileShader = nullptr;
  PFNGLGETSHADERIVPROC GetShaderiv = nullptr;
  PFNGLDELETESHADERPROC DeleteShader = nullptr;
  PFNGLCREATEPROGRAMPROC CreateProgram = nullptr;
  PFNGLATTACHSHADERPROC AttachShader = nullptr;
  PFNGLBINDATTRIBLOCATIONPROC BindAttribLocation = nullptr;
  PFNGLLINKPROGRAMPROC LinkProgram = nullptr;
  PFNGLGETPROGRAMIVPROC GetProgramiv = nullptr;
  PFNGLUSEPROGRAMPROC UseProgram = nullptr;
  PFNGLGETUNIFORMLOCATIONPROC GetUniformLocation = nullptr;
  PFNGLUNIFORM1FPROC Uniform1f = nullptr;
  PFNGLGENBUFFERSPROC GenBuffers = nullptr;
  PFNGLBINDBUFFERPROC BindBuffer = nullptr;
  PFNGLBUFFERDATAPROC BufferData = nullptr;
  PFNGLVERTEXATTRIBPOINTERPROC VertexAttribPointer = nullptr;
  PFNGLENABLEVERTEXATTRIBARRAYPROC EnableVertexAttribArray = nullptr;
  // Core profiles only.
  PFNGLGENVERTEXARRAYSPROC GenVertexArrays = nullptr;
  PFNGLBINDVERTEXARRAYPROC BindVertexArray = nullptr;
};

namespace {

template <class F>
bool load(F& slot, const char* name) {
  slot = reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
  return slot != nullptr;
}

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
  if (ok && core) ok = load(f.GenVertexArrays, "glGenVertexArrays") && load(f.BindVertexArray, "glBindVertexArray");
  // A context without a working glGetString is not one we can draw with.
  return ok && f.GetString(GL_VERSION) != nullptr;
}

// The frame texture holds Cairo's bytes (blue, green, red, alpha) as RGBA;
// the fragment shader swaps them back. Row 0 of the texture is the top.
// The colours are premultiplied: with `opaque` 1 a frame shows over black,
// with 0 it keeps its alpha for a see-through window.
constexpr const char* kVertexCore =
    "#version 330 core\n"
    "in vec2 at; out vec2 uv;\n"
    "void main() { uv = vec2(at.x * 0.5 + 0.5, 0.5 - at.y * 0.5); gl_Position = vec4(at, 0.0, 1.0); }\n";
constexpr const char* kFragmentCore =
    "#version 330 core\n"
    "in vec2 uv; out vec4 colour; uniform sampler2D frame; uniform float opaque;\n"
    "void main() { vec4 c = texture(frame, uv); colour = vec4(c.bgr, max(c.a, opaque)); }\n";
constexpr const char* kVertexClassic =
    "attribute vec2 at; varying vec2 uv;\n"
    "void main() { uv = vec2(at.x * 0.5 + 0.5, 0.5 - at.y * 0.5); gl_Position = vec4(at, 0.0, 1.0); }\n";
constexpr const char* kFragmentClassic =
    "#ifdef GL_ES\nprecision mediump float;\n#endif\n"
    "varying vec2 uv; uniform sampler2D frame; uniform float opaque;\n"
    "void main() { vec4 c = texture2D(frame, uv); gl_FragColor = vec4(c.bgr, max(c.a, opaque)); }\n";

// Desktop OpenGL unpacks rows longer than the upload; OpenGL ES from 3.0.
bool unpacks_row_length(const GlFunctions& f, ContextKind kind) {
  if (kind != ContextKind::Es) return true;
  const auto* version = reinterpret_cast<const char*>(f.GetString(GL_VERSION));
  const std::string_view text = version ? version : "";
  constexpr std::string_view kEs = "OpenGL ES ";
  return text.starts_with(kEs) && text.size() > kEs.size() && text[kEs.size()] >= '3' && text[kEs.size()] <= '9';
}

GLuint compile(const GlFunctions& f, GLenum type, const char* version, const char* body) {
  const GLuint shader = f.CreateShader(type);
  if (shader == 0) return 0;
  const char* parts[] = {version, body};
  f.ShaderSource(shader, 2, parts, nullptr);
  f.CompileShader(shader);
  GLint done = GL_FALSE;
  f.GetShaderiv(shader, GL_COMPILE_STATUS, &done);
  if (done != GL_TRUE) {
    f.DeleteShader(shader);
    return 0;
  }
  return shader;
}

GLuint make_program(const GlFunctions& f, ContextKind kind) {
  const bool core = kind == ContextKind::Core33;
  const char* version = core ? "" : kind == ContextKind::Es ? "#version 100\n" : "#version 110\n";
  const GLuint vs = compile(f, GL_VERTEX_SHADER, version, core ? kVertexCore : kVertexClassic);
  const GLuint fs = compile(f, GL_FRAGMENT_SHADER, version, core ? kFragmentCore : kFragmentClassic);
  GLuint program = 0;
  if (vs != 0 && fs != 0) program = f.CreateProgram();
  if (program != 0) {
    f.AttachShader(program, vs);
    f.AttachShader(program, fs);
    f.BindAttribLocation(program, 0, "at");
    f.LinkProgram(program);
    GLint linked = GL_FALSE;
    f.GetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) program = 0;  // freed with the context
  }
  if (vs != 0) f.DeleteShader(vs);
  if (fs != 0) f.DeleteShader(fs);
  return program;
}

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
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
}

}  // namespace

GlContext::~GlContext() {
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
}

WindowPtr GlContext::make_window(const MakeWindow& make_window) const {
  set_pixel_format(*format_);
  const VisualHint hint(visual_);
  return WindowPtr(make_window(SDL_WINDOW_OPENGL));
}

bool GlContext::make_current(SDL_Window* window) const {
  return SDL_GL_MakeCurrent(window, static_cast<SDL_GLContext>(context_)) == 0;
}

namespace {

// The render worker's context and its hidden window, destroyed on the UI
// thread once the worker gave it back.
class GlWorkerContext final : public scene3d::gpu::WorkerContext {
 public:
  GlWorkerContext(std::shared_ptr<GlLibrary> library, WindowPtr window, SDL_GLContext context)
      : library_(std::move(library)), window_(std::move(window)), context_(context) {}
  ~GlWorkerContext() override { SDL_GL_DeleteContext(context_); }
  GlWorkerContext(const GlWorkerContext&) = delete;
  GlWorkerContext& operator=(const GlWorkerContext&) = delete;

  bool make_current() override { return SDL_GL_MakeCurrent(window_.get(), context_) == 0; }
  void release() override { SDL_GL_MakeCurrent(window_.get(), nullptr); }

 private:
  std::shared_ptr<GlLibrary> library_;
  WindowPtr window_;
  SDL_GLContext context_;
};

}  // namespace

dori::Result<std::unique_ptr<scene3d::gpu::WorkerContext>> GlContext::make_worker_context() const {
  SDL_Window* const was_window = SDL_GL_GetCurrentWindow();
  const SDL_GLContext was_context = SDL_GL_GetCurrentContext();
  set_pixel_format(*format_);
  WindowPtr window;
  {
    const VisualHint hint(visual_);
    window.reset(SDL_CreateWindow("dori-3d", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN));
  }
  if (!window) return dori::Error(std::string("no window for its context: ") + SDL_GetError());
  set_context_kind(kind_);
  const SDL_GLContext context = SDL_GL_CreateContext(window.get());
  const std::string error = context ? "" : SDL_GetError();
  // Making it made it current here: the worker makes it current there.
  if (was_window && was_context) {
    SDL_GL_MakeCurrent(was_window, was_context);
  } else {
    SDL_GL_MakeCurrent(window.get(), nullptr);
  }
  if (!context) return dori::Error("its context: " + error);
  return std::unique_ptr<scene3d::gpu::WorkerContext>(
      std::make_unique<GlWorkerContext>(library_, std::move(window), context));
}

// Builds a context of one kind on a window; none when the driver refuses
// it, or it is too old to run the presenter.
struct GlSearch {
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
    if (!c->make_current(window) || !load_all(*c->gl_, attempt.kind == ContextKind::Core33) ||
        (c->program_ = make_program(f, attempt.kind)) == 0) {
      error = std::string(attempt.name) + " (" + format.name + "): the context opened but cannot draw with it (too old)";
      return nullptr;
    }
    if (const GLubyte* renderer = f.GetString(GL_RENDERER)) c->renderer_ = reinterpret_cast<const char*>(renderer);
    c->opaque_uniform_ = f.GetUniformLocation(c->program_, "opaque");
    c->unpacks_row_length_ = unpacks_row_length(f, attempt.kind);
    static constexpr GLfloat kCorners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    if (f.GenVertexArrays) {
      f.GenVertexArrays(1, &c->vertex_array_);
      f.BindVertexArray(c->vertex_array_);
    }
    f.GenBuffers(1, &c->vertices_);
    f.BindBuffer(GL_ARRAY_BUFFER, c->vertices_);
    f.BufferData(GL_ARRAY_BUFFER, sizeof kCorners, kCorners, GL_STATIC_DRAW);
    f.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    f.EnableVertexAttribArray(0);
    return c;
  }

  // The visual later windows are made on, and whether they can be see-through.
  static void settle(GlContext& c, std::optional<unsigned long> visual, bool see_through) {
    c.visual_ = visual;
    c.see_through_ = see_through;
  }
};

std::optional<GlWindow> search_gl(const MakeWindow& make_window, const GlSearchOptions& options,
                                  std::vector<std::string>& failures) {
  // Loaded once for every attempt; a context keeps it.
  const auto library = std::make_shared<GlLibrary>();
  for (const PixelFormatAttempt& format : kPixelFormats) {
    set_pixel_format(format);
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
    for (std::size_t i = options.skipped_contexts; window && i < kContextAttempts.size(); ++i) {
      const ContextAttempt& attempt = kContextAttempts[i];
      std::string error;
      std::shared_ptr<GlContext> context = GlSearch::open(window.get(), format, attempt, library, error);
      if (context && visual && !swaps_cleanly(window.get())) {
        failures.push_back(std::string(attempt.name) + " (" + format.name +
                           "): it cannot show on a see-through window");
        // The window keeps what the failed context made of it: a new one.
        context.reset();
        window = open_window();
        continue;
      }
      if (context) {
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
}

GlPresenter::~GlPresenter() {
  if (texture_ != 0 && context_->make_current(window_)) context_->gl().DeleteTextures(1, &texture_);
}

std::pair<int, int> GlPresenter::output_size() const {
  int w = 0;
  int h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return {w, h};
}

bool GlPresenter::resize_target(int width, int height) {
  if (!context_->make_current(window_)) return false;
  const GlFunctions& f = context_->gl();
  if (texture_ == 0) {
    f.GenTextures(1, &texture_);
    f.BindTexture(GL_TEXTURE_2D, texture_);
    f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  f.BindTexture(GL_TEXTURE_2D, texture_);
  f.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  return texture_ != 0;
}

namespace {

// Uploads the boxes of the surface into the bound texture: each box alone
// where rows longer than it unpack, else the whole rows it covers.
void upload(const GlFunctions& f, const dori_canvas::gfx::Surface& surface, std::span<const PixelBox> boxes,
            bool row_length) {
  // Cairo's pixels are 4 bytes, its rows a whole number of them.
  if (row_length) f.PixelStorei(GL_UNPACK_ROW_LENGTH, surface.stride() / 4);
  for (const PixelBox& box : boxes) {
    const int left = row_length ? box.left : 0;
    const int width = row_length ? box.width() : surface.width();
    const std::uint8_t* pixels =
        surface.rows() + static_cast<std::ptrdiff_t>(box.top) * surface.stride() + static_cast<std::ptrdiff_t>(left) * 4;
    f.TexSubImage2D(GL_TEXTURE_2D, 0, left, box.top, width, box.height(), GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  }
  // The plain unpacking the 3-D pass expects.
  if (row_length) f.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

}  // namespace

bool GlPresenter::show(const dori_canvas::gfx::Surface& surface, std::span<const PixelBox> boxes) {
  if (texture_ == 0 || !context_->make_current(window_)) return false;
  const GlFunctions& f = context_->gl();
  f.BindTexture(GL_TEXTURE_2D, texture_);
  upload(f, surface, boxes, context_->unpacks_row_length());
  const auto [w, h] = output_size();
  f.Viewport(0, 0, w, h);
  f.UseProgram(context_->program());
  f.Uniform1f(context_->opaque_uniform(), opaque_);
  if (f.BindVertexArray) f.BindVertexArray(context_->vertex_array());
  const bool whole = boxes.size() == 1 && boxes.front() == PixelBox{0, 0, surface.width(), surface.height()};
  if (parts_ && !whole && w == surface.width() && h == surface.height()) {
    // The window shows the last frame: the boxes are drawn into the back
    // buffer and copied over it, and the rest of it stays as it is.
    f.Enable(GL_SCISSOR_TEST);
    for (const PixelBox& box : boxes) {
      f.Scissor(box.left, h - box.bottom, box.width(), box.height());
      f.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    f.Disable(GL_SCISSOR_TEST);
    for (const PixelBox& box : boxes) parts_->copy(box.left, h - box.bottom, box.width(), box.height());
    return true;
  }
  f.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  SDL_GL_SwapWindow(window_);
  return true;
}

}  // namespace dori_ui::present
