// The shader program of the OpenGL path: two stages from the embedded
// bodies behind a header of the context's dialect, six attributes of one
// 68-byte vertex, and the objects every frame reuses.

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "dori/ui/scene3d/gpu.hpp"
#include "scene3d/gpu_gl.hpp"
#include "scene3d/shader_text.hpp"

namespace dori_ui::scene3d::gpu {

namespace {

constexpr std::size_t kLogBytes = 2048;
constexpr const char* kUniformNames[kUniforms] = {
    "u_size", "u_near", "u_zs",  "u_diffuse", "u_has_map", "u_has_spec",  "u_has_illum", "u_map",       "u_illum",
    "u_spec", "u_power", "u_opacity", "u_ambient", "u_lights", "u_lcolor[0]", "u_lattn[0]", "u_lrange[0]"};

struct Attribute {
  const char* name;
  GLint components;
  std::size_t offset;  // in floats
};
constexpr Attribute kAttributes[] = {{"a_pos", 3, 0}, {"a_uv", 2, 3},  {"a_eye", 3, 5},
                                     {"a_l0", 3, 8},  {"a_l1", 3, 11}, {"a_l2", 3, 14}};
constexpr GLsizei kStride = 17 * sizeof(float);

std::string log_text(const char* buffer) { return std::string(buffer, strnlen(buffer, kLogBytes)); }

// The header, then the stage's body, as one text.
dori::Result<GLuint> compile_shader(const GlTable& gl, GLenum stage, bool es, std::string_view body) {
  std::string text = es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
  text += body;
  const GLuint shader = gl.CreateShader(stage);
  const char* source = text.c_str();
  gl.ShaderSource(shader, 1, &source, nullptr);
  gl.CompileShader(shader);
  GLint done = GL_FALSE;
  gl.GetShaderiv(shader, GL_COMPILE_STATUS, &done);
  if (done == GL_TRUE) return shader;
  char log[kLogBytes] = {};
  gl.GetShaderInfoLog(shader, kLogBytes, nullptr, log);
  gl.DeleteShader(shader);
  return dori::Error("shader: " + log_text(log));
}

}  // namespace

std::optional<std::string> version_failure(const char* version) {
  if (version == nullptr) return "no GL version";
  const std::string_view text(version);
  const std::size_t digit = text.find_first_of("0123456789");
  if (digit == std::string_view::npos || text[digit] < '3') return "GL " + std::string(text) + ": 3.0 needed";
  return std::nullopt;
}

bool es_context(const char* version) {
  return version != nullptr && std::string_view(version).find("OpenGL ES") != std::string_view::npos;
}

dori::Result<Renderer> build_program(const GlTable& gl, bool broken) {
  const auto* version = reinterpret_cast<const char*>(gl.GetString(GL_VERSION));
  if (std::optional<std::string> failure = version_failure(version)) return dori::Error(std::move(*failure));
  Renderer r;
  r.es = es_context(version);
  dori::Result<GLuint> vertex = compile_shader(gl, GL_VERTEX_SHADER, r.es, embedded::scene3d_vert());
  if (!vertex) return vertex.error();
  dori::Result<GLuint> fragment =
      compile_shader(gl, GL_FRAGMENT_SHADER, r.es, broken ? std::string_view("not a shader") : embedded::scene3d_frag());
  if (!fragment) {
    gl.DeleteShader(*vertex);
    return fragment.error();
  }
  r.program = gl.CreateProgram();
  gl.AttachShader(r.program, *vertex);
  gl.AttachShader(r.program, *fragment);
  for (std::size_t i = 0; i < std::size(kAttributes); ++i) {
    gl.BindAttribLocation(r.program, static_cast<GLuint>(i), kAttributes[i].name);
  }
  gl.LinkProgram(r.program);
  gl.DeleteShader(*vertex);
  gl.DeleteShader(*fragment);
  GLint linked = GL_FALSE;
  gl.GetProgramiv(r.program, GL_LINK_STATUS, &linked);
  if (linked != GL_TRUE) {
    char log[kLogBytes] = {};
    gl.GetProgramInfoLog(r.program, kLogBytes, nullptr, log);
    return dori::Error("link: " + log_text(log));
  }
  for (std::size_t i = 0; i < kUniforms; ++i) r.uniforms[i] = gl.GetUniformLocation(r.program, kUniformNames[i]);
  gl.GenVertexArrays(1, &r.vertex_array);
  gl.GenBuffers(1, &r.vertices);
  gl.GenFramebuffers(1, &r.resolve);
  gl.BindVertexArray(r.vertex_array);
  gl.BindBuffer(GL_ARRAY_BUFFER, r.vertices);
  for (std::size_t i = 0; i < std::size(kAttributes); ++i) {
    const auto location = static_cast<GLuint>(i);
    gl.VertexAttribPointer(location, kAttributes[i].components, GL_FLOAT, GL_FALSE, kStride,
                           reinterpret_cast<const void*>(kAttributes[i].offset * sizeof(float)));
    gl.VertexAttribDivisor(location, 0);
    gl.EnableVertexAttribArray(location);
  }
  gl.BindVertexArray(0);
  gl.BindBuffer(GL_ARRAY_BUFFER, 0);
  gl.GetIntegerv(GL_MAX_SAMPLES, &r.max_samples);
  r.default_texture = upload_levels(gl, {texture::Level{{255, 255, 255, 255}, 1, 1}});
  return r;
}

GLuint upload_levels(const GlTable& gl, const std::vector<texture::Level>& levels) {
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
  gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  gl.PixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  gl.PixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  gl.BindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
  GLuint name = 0;
  gl.GenTextures(1, &name);
  gl.BindTexture(GL_TEXTURE_2D, name);
  for (std::size_t n = 0; n < levels.size(); ++n) {
    const texture::Level& level = levels[n];
    gl.TexImage2D(GL_TEXTURE_2D, static_cast<GLint>(n), GL_RGBA8, static_cast<GLsizei>(level.width),
                  static_cast<GLsizei>(level.height), 0, GL_RGBA, GL_UNSIGNED_BYTE, level.texels.data());
  }
  const auto last = static_cast<GLint>(levels.empty() ? 0 : levels.size() - 1);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, last);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, levels.size() >= 2 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  return name;
}

}  // namespace dori_ui::scene3d::gpu
