/*
 * Paints a texture of frame pixels over the whole viewport with a small shader program.
 * make_frame_drawing builds that program and its vertex state, size_texture gives the texture
 * storage, upload_boxes writes pixels into it and draw_frame samples it. They act on the current
 * context and on the texture bound to GL_TEXTURE_2D there, so the caller keeps both in place from
 * one call to the next.
 */
#include "present/gl_frame.hpp"


namespace dori_ui::present {

namespace {

// The frame texture holds Cairo's bytes (blue, green, red, alpha) as RGBA;
// the fragment shader swaps them back. Row 0 of the texture is the top.
// The colours are premultiplied: with `opaque` 1 a frame shows over black,
// with 0 it keeps its alpha for a see-through window.
constexpr const char* kVertexCore =
    "#version 330 core\n"
    "in vec2 at; out vec2 uv;\n"
    "void main() { uv = vec2(at.x * 0.5 + 0.5, 0.5 - at.y * 0.5); gl_Position = vec4(at, 0.0, 1.0); }\n";
// max(c.a, opaque) changes the alpha alone: a premultiplied pixel of colour 0.25 and alpha 0.5 is
// written with alpha 1 when opaque is 1, and keeps 0.5 when it is 0.
constexpr const char* kFragmentCore =
    "#version 330 core\n"
    "in vec2 uv; out vec4 colour; uniform sampler2D frame; uniform float opaque;\n"
    "void main() { vec4 c = texture(frame, uv); colour = vec4(c.bgr, max(c.a, opaque)); }\n";
// The window's top, y = 1, gives uv.y = 0.5 - 0.5 = 0, the first row; y = -1 gives 1.
constexpr const char* kVertexClassic =
    "attribute vec2 at; varying vec2 uv;\n"
    "void main() { uv = vec2(at.x * 0.5 + 0.5, 0.5 - at.y * 0.5); gl_Position = vec4(at, 0.0, 1.0); }\n";
// GLSL ES fragment shaders have no default float precision, so one is named there; GL_ES is
// undefined on desktop.
constexpr const char* kFragmentClassic =
    "#ifdef GL_ES\nprecision mediump float;\n#endif\n"
    "varying vec2 uv; uniform sampler2D frame; uniform float opaque;\n"
    "void main() { vec4 c = texture2D(frame, uv); gl_FragColor = vec4(c.bgr, max(c.a, opaque)); }\n";

// The version line goes first, as GLSL demands, and the body follows as a second string. Returns 0
// on failure, with no shader left behind.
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

// The core sources carry their own version line, so theirs is empty here; the classic pair serves
// two GLSL dialects and gets the line by kind.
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
    // Takes effect only at linking, so it comes first; slot 0 is the one make_frame_drawing fills.
    f.BindAttribLocation(program, 0, "at");
    f.LinkProgram(program);
    GLint linked = GL_FALSE;
    f.GetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) program = 0;  // freed with the context
  }
  // A shader still attached to a program is only marked and goes with it.
  if (vs != 0) f.DeleteShader(vs);
  if (fs != 0) f.DeleteShader(fs);
  return program;
}

}  // namespace

FrameDrawing make_frame_drawing(const GlFunctions& f, ContextKind kind) {
  FrameDrawing d;
  d.program = make_program(f, kind);
  if (d.program == 0) return d;
  d.opaque_uniform = f.GetUniformLocation(d.program, "opaque");
  static constexpr GLfloat kCorners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
  // A core profile has no usable default vertex array, so one must be bound before the attribute
  // calls, which it records. Without the entry point those settings live in the context itself.
  if (f.GenVertexArrays) {
    f.GenVertexArrays(1, &d.vertex_array);
    f.BindVertexArray(d.vertex_array);
  }
  f.GenBuffers(1, &d.vertices);
  f.BindBuffer(GL_ARRAY_BUFFER, d.vertices);
  f.BufferData(GL_ARRAY_BUFFER, sizeof kCorners, kCorners, GL_STATIC_DRAW);
  f.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  f.EnableVertexAttribArray(0);
  return d;
}

// Each call allocates the storage anew and loses the old pixels, so the whole frame must be
// uploaded afterwards.
void size_texture(const GlFunctions& f, unsigned& texture, int width, int height) {
  if (texture == 0) {
    f.GenTextures(1, &texture);
    f.BindTexture(GL_TEXTURE_2D, texture);
    // The default minifying filter needs mipmaps, which this texture lacks; it would count as
    // incomplete.
    f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  f.BindTexture(GL_TEXTURE_2D, texture);
  f.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
}

void upload_boxes(const GlFunctions& f, std::span<const BoxPixels> boxes, bool row_length) {
  for (const BoxPixels& b : boxes) {
    // For a box 100 wide in rows of 800, GL must step 800 pixels per row, not 100.
    const bool longer = b.row_pixels != b.box.width();
    if (longer && row_length) f.PixelStorei(GL_UNPACK_ROW_LENGTH, b.row_pixels);
    f.TexSubImage2D(GL_TEXTURE_2D, 0, b.box.left, b.box.top, b.box.width(), b.box.height(), GL_RGBA,
                    GL_UNSIGNED_BYTE, b.pixels);
    // The plain unpacking the 3-D pass expects.
    if (longer && row_length) f.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  }
}

bool draw_frame(const GlFunctions& f, const FrameDrawing& d, float opaque, bool shows_parts,
                std::span<const PixelBox> boxes, bool whole, int width, int height, bool frame_sized) {
  f.Viewport(0, 0, width, height);
  f.UseProgram(d.program);
  f.Uniform1f(d.opaque_uniform, opaque);
  if (f.BindVertexArray) f.BindVertexArray(d.vertex_array);
  if (shows_parts && !whole && frame_sized) {
    // The window shows the last frame: the boxes are drawn into the back
    // buffer and copied over it, and the rest of it stays as it is.
    f.Enable(GL_SCISSOR_TEST);
    for (const PixelBox& box : boxes) {
      // Scissor rows count from the bottom: in a window 600 high, a box from 10 to 50 starts at
      // 550 and is 40 high. The full square is still drawn, so texture positions match those of a
      // whole frame.
      f.Scissor(box.left, height - box.bottom, box.width(), box.height());
      f.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    f.Disable(GL_SCISSOR_TEST);
    return true;
  }
  f.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  return false;
}

}  // namespace dori_ui::present
