// The shader programs of the OpenGL path: two stages from the embedded
// bodies behind a header of the context's dialect and the lights and
// highlights they shade with. The screen program takes corners prepared on
// the processor, six attributes of one 68-byte vertex, and shades with
// every light and highlight; the posed program takes a mesh uploaded once,
// five attributes of one 56-byte vertex, and is built for the lights and
// highlights of the frames it draws. Both share the fragment stage, and the
// objects every frame reuses.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <span>
#include <vector>
#include <string>
#include <string_view>

#include "dori/ui/scene3d/gpu.hpp"
#include "scene3d/gpu_gl.hpp"
#include "scene3d/shader_text.hpp"

namespace dori_ui::scene3d::gpu {

namespace {

// The size of every log buffer here and the most `log_text` reads from one; a longer compile or
// link log is cut off.
constexpr std::size_t kLogBytes = 2048;
// Indexed by `Uniform`, so the order must match the enum: a name out of place would store its
// location under another uniform. Arrays are looked up by their first element.
constexpr const char* kUniformNames[kUniforms] = {
    "u_size", "u_near", "u_zs",  "u_diffuse", "u_has_map", "u_has_spec",  "u_has_illum", "u_map",       "u_illum",
    "u_spec", "u_power", "u_opacity", "u_ambient", "u_lights", "u_lcolor[0]", "u_lattn[0]", "u_lrange[0]",
    "u_world[0]", "u_view[0]", "u_focus", "u_eye", "u_lpos[0]"};

// One float input of a vertex stage. Its place in the table is its location, both when the program
// is linked and when the vertex array is pointed.
struct Attribute {
  const char* name;
  GLint components;
  std::size_t offset;  // in floats
};
// Offsets run on without gaps: `a_l2` starts at float 14 and takes 3, which gives the 17 floats of
// `kStride`.
constexpr Attribute kAttributes[] = {{"a_pos", 3, 0}, {"a_uv", 2, 3},  {"a_eye", 3, 5},
                                     {"a_l0", 3, 8},  {"a_l1", 3, 11}, {"a_l2", 3, 14}};
constexpr GLsizei kStride = 17 * sizeof(float);
constexpr Attribute kPosedAttributes[] = {
    {"a_point", 3, 0}, {"a_uv", 2, 3}, {"a_tangent", 3, 5}, {"a_bitangent", 3, 8}, {"a_normal", 3, 11}};
// Must equal the end of the last posed attribute (11 + 3), since `upload_mesh` divides by it to
// number its vertices.
constexpr std::size_t kPosedFloats = 14;

// Points the vertex array's attributes into the bound array buffer.
void point_attributes(const GlTable& gl, std::span<const Attribute> attributes, GLsizei stride) {
  for (std::size_t i = 0; i < attributes.size(); ++i) {
    const auto location = static_cast<GLuint>(i);
    // With an array buffer bound the pointer argument is a byte offset into it: `a_eye` at float 5
    // becomes 20.
    gl.VertexAttribPointer(location, attributes[i].components, GL_FLOAT, GL_FALSE, stride,
                           reinterpret_cast<const void*>(attributes[i].offset * sizeof(float)));
    gl.VertexAttribDivisor(location, 0);
    gl.EnableVertexAttribArray(location);
  }
}

// Reads up to the first null but no further than `kLogBytes`, so the buffer must hold that many
// bytes or end earlier.
std::string log_text(const char* buffer) { return std::string(buffer, strnlen(buffer, kLogBytes)); }

// The header, then the stage's body, as one text.
dori::Result<GLuint> compile_shader(const GlTable& gl, GLenum stage, bool es, const Shading& shading,
                                    std::string_view body) {
  // GLSL wants `#version` ahead of everything but comments and blanks, so the header goes in
  // before the body. ES has no default float precision in the fragment stage, hence the precision
  // lines.
  std::string text = es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
  // Two lights without highlights give `DORI_LIGHTS 2` and `DORI_HIGHLIGHTS 0`. The counts are
  // fixed at compile time, which is why each shading needs a program of its own.
  text += "#define DORI_LIGHTS " + std::to_string(shading.lights) + "\n#define DORI_HIGHLIGHTS " +
          (shading.highlights ? "1" : "0") + "\n";
  text += body;
  const GLuint shader = gl.CreateShader(stage);
  const char* source = text.c_str();
  // Null lengths make GL read up to the terminating null, which `c_str` supplies.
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

// The program of the two stages with the attributes at their places.
dori::Result<Program> link_program(const GlTable& gl, bool es, const Shading& shading, std::string_view vertex_body,
                                   std::string_view fragment_body, std::span<const Attribute> attributes) {
  dori::Result<GLuint> vertex = compile_shader(gl, GL_VERTEX_SHADER, es, shading, vertex_body);
  if (!vertex) return vertex.error();
  dori::Result<GLuint> fragment = compile_shader(gl, GL_FRAGMENT_SHADER, es, shading, fragment_body);
  if (!fragment) {
    // The vertex shader has no program to own it yet, so it is deleted by hand on this way out.
    gl.DeleteShader(*vertex);
    return fragment.error();
  }
  Program program;
  program.name = gl.CreateProgram();
  gl.AttachShader(program.name, *vertex);
  gl.AttachShader(program.name, *fragment);
  // Bound locations take effect only at the next link, so this comes before `LinkProgram`. They
  // are the indices `point_attributes` uses, so one vertex layout fits the program.
  for (std::size_t i = 0; i < attributes.size(); ++i) {
    gl.BindAttribLocation(program.name, static_cast<GLuint>(i), attributes[i].name);
  }
  gl.LinkProgram(program.name);
  // An attached shader is only marked by this and goes with its program, so it can be let go
  // whether or not the link succeeded.
  gl.DeleteShader(*vertex);
  gl.DeleteShader(*fragment);
  GLint linked = GL_FALSE;
  gl.GetProgramiv(program.name, GL_LINK_STATUS, &linked);
  if (linked != GL_TRUE) {
    char log[kLogBytes] = {};
    gl.GetProgramInfoLog(program.name, kLogBytes, nullptr, log);
    return dori::Error("link: " + log_text(log));
  }
  // A uniform the linked stages don't use gets -1, and GL ignores values set at -1, so both
  // programs can share one list.
  for (std::size_t i = 0; i < kUniforms; ++i) {
    program.uniforms[i] = gl.GetUniformLocation(program.name, kUniformNames[i]);
  }
  return program;
}

// The broken text fails to compile on purpose, which sends the caller down its failure path.
std::string_view fragment_body(bool broken) {
  return broken ? std::string_view("not a shader") : embedded::scene3d_frag();
}

}  // namespace

// The pointer leads into `r.posed`, so it holds only while that `Renderer` stays where it is. A
// failed build leaves the slot's name at 0, and the next call tries again.
dori::Result<const Program*> posed_program(const GlTable& gl, Renderer& r, const Shading& shading) {
  // Lights choose the pair and highlights the half: 2 lights with highlights give 2 * 2 + 1 = 5,
  // and 3 give 7, the last slot. The clamp keeps the index inside the array.
  const std::size_t slot = std::min<std::size_t>(shading.lights, 3) * 2 + (shading.highlights ? 1 : 0);
  Program& program = r.posed[slot];
  if (program.name != 0) return &program;
  dori::Result<Program> linked = link_program(gl, r.es, shading, embedded::scene3d_posed_vert(),
                                              fragment_body(r.broken), kPosedAttributes);
  if (!linked) return linked.error();
  program = *linked;
  return &program;
}

// Nothing returned means the version will do. Only the first digit found counts, so a prefix does
// no harm: "OpenGL ES 3.2" passes on its 3, "2.1" fails.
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

// Needs the context current on the calling thread. The version is checked before any shader is
// made, so an old context gets a plain message instead of a compile log.
dori::Result<Renderer> build_program(const GlTable& gl, bool broken) {
  const auto* version = reinterpret_cast<const char*>(gl.GetString(GL_VERSION));
  if (std::optional<std::string> failure = version_failure(version)) return dori::Error(std::move(*failure));
  Renderer r;
  r.es = es_context(version);
  r.broken = broken;
  dori::Result<Program> screen =
      link_program(gl, r.es, kEveryShading, embedded::scene3d_vert(), fragment_body(broken), kAttributes);
  if (!screen) return screen.error();
  r.screen = *screen;
  // Built now so that a posed stage that fails to compile is reported here and not at the first
  // draw. Only success is checked: the pointer leads into the local `r`, which is about to be
  // returned.
  dori::Result<const Program*> posed = posed_program(gl, r, kEveryShading);
  if (!posed) return posed.error();
  gl.GenVertexArrays(1, &r.vertex_array);
  gl.GenBuffers(1, &r.vertices);
  gl.GenFramebuffers(1, &r.resolve);
  gl.BindVertexArray(r.vertex_array);
  gl.BindBuffer(GL_ARRAY_BUFFER, r.vertices);
  // The pointers record the array buffer bound at this moment, so `r.vertices` must be bound
  // first; it may be unbound afterwards.
  point_attributes(gl, kAttributes, kStride);
  gl.BindVertexArray(0);
  gl.BindBuffer(GL_ARRAY_BUFFER, 0);
  gl.GetIntegerv(GL_MAX_SAMPLES, &r.max_samples);
  r.default_texture = upload_levels(gl, {texture::Level{{255, 255, 255, 255}, 1, 1}});
  return r;
}

std::size_t upload_mesh(const GlTable& gl, const Mesh& m, const mesh::CornerFrames& frames, MeshBuffers& out) {
  // A corner of the same point, texture coordinate and frame bits as one of
  // the triangle before (a quad's second triangle shares two with its
  // first) is that one, as the processor's preparation takes it over: a
  // bent limb's meshes are uploaded again each frame they bend, in one pass.
  using Key = std::array<std::uint32_t, 11>;
  // The previous triangle's corners with their vertex numbers; only the first `known` count. Keys
  // compare bits, not float values, so 0.0 and -0.0 make separate vertices.
  std::array<std::pair<Key, std::uint32_t>, 3> before{};
  std::size_t known = 0;
  std::vector<float> vertices;
  std::vector<std::uint32_t> indices;
  // A face is six integers, a point and a texture index for each corner, against three frames. The
  // shorter array decides: 18 integers and 6 frames give 2 triangles.
  const std::size_t triangles = std::min(m.faces.size() / 6, frames.corners.size() / 3);
  // Room for two new vertices a triangle, as in a quad's four corners over two triangles; more
  // only makes the vector grow.
  vertices.reserve(triangles * 2 * kPosedFloats);
  indices.reserve(triangles * 3);
  for (std::size_t i = 0; i < triangles; ++i) {
    if (frames.corners[i * 3].present == 0) {
      // A triangle without frames is left out, and the next one finds nothing to share.
      known = 0;
      continue;
    }
    std::array<std::pair<Key, std::uint32_t>, 3> corners{};
    for (std::size_t k = 0; k < 3; ++k) {
      const auto p_index = static_cast<std::size_t>(m.faces[i * 6 + k * 2]);
      const std::int32_t t_index = m.faces[i * 6 + k * 2 + 1];
      const mesh::CornerFrame& cf = frames.corners[i * 3 + k];
      Key& key = corners[k].first;
      key = {static_cast<std::uint32_t>(p_index), static_cast<std::uint32_t>(t_index)};
      std::memcpy(&key[2], cf.tangent.data(), sizeof cf.tangent);
      std::memcpy(&key[5], cf.bitangent.data(), sizeof cf.bitangent);
      std::memcpy(&key[8], cf.normal.data(), sizeof cf.normal);
      std::size_t j = 0;
      while (j < known && before[j].first != key) ++j;
      if (j < known) {
        corners[k].second = before[j].second;
        indices.push_back(corners[k].second);
        continue;
      }
      // The next free vertex number: 28 floats stored so far make it 2.
      corners[k].second = static_cast<std::uint32_t>(vertices.size() / kPosedFloats);
      indices.push_back(corners[k].second);
      const std::size_t ti = t_index < 0 ? 0 : static_cast<std::size_t>(t_index);
      // Both floats must exist, so index 3 needs at least 8; a corner beyond the end gets 0, 0. A
      // negative index reads the first pair.
      const bool textured = 2 * ti + 2 <= m.tex_coords.size();
      vertices.insert(vertices.end(), {m.points[p_index * 3], m.points[p_index * 3 + 1], m.points[p_index * 3 + 2],
                                       textured ? m.tex_coords[2 * ti] : 0.0f,
                                       textured ? m.tex_coords[2 * ti + 1] : 0.0f});
      vertices.insert(vertices.end(), cf.tangent.begin(), cf.tangent.end());
      vertices.insert(vertices.end(), cf.bitangent.begin(), cf.bitangent.end());
      vertices.insert(vertices.end(), cf.normal.begin(), cf.normal.end());
    }
    // Reused corners carry their number along too, so a vertex can be shared down a whole strip of
    // triangles.
    before = corners;
    known = 3;
  }
  // Names already in `out` are overwritten, not deleted, so `delete_mesh` must come first when a
  // mesh is uploaded again.
  gl.GenVertexArrays(1, &out.vertex_array);
  gl.GenBuffers(1, &out.vertices);
  gl.GenBuffers(1, &out.indices);
  gl.BindVertexArray(out.vertex_array);
  gl.BindBuffer(GL_ARRAY_BUFFER, out.vertices);
  const std::size_t vertex_bytes = vertices.size() * sizeof(float);
  const std::size_t index_bytes = indices.size() * sizeof(std::uint32_t);
  gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertex_bytes), vertices.data(), GL_STATIC_DRAW);
  point_attributes(gl, kPosedAttributes, static_cast<GLsizei>(kPosedFloats * sizeof(float)));
  // The element buffer is the vertex array's own.
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, out.indices);
  gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(index_bytes), indices.data(), GL_STATIC_DRAW);
  // Unbound before anything else, since a later element buffer binding would otherwise replace
  // this mesh's indices.
  gl.BindVertexArray(0);
  gl.BindBuffer(GL_ARRAY_BUFFER, 0);
  out.index_count = static_cast<GLsizei>(indices.size());
  return vertex_bytes + index_bytes;
}

// GL skips the name 0, and the struct is emptied, so calling this on empty or already deleted
// buffers does nothing.
void delete_mesh(const GlTable& gl, MeshBuffers& buffers) {
  gl.DeleteVertexArrays(1, &buffers.vertex_array);
  gl.DeleteBuffers(1, &buffers.vertices);
  gl.DeleteBuffers(1, &buffers.indices);
  buffers = {};
}

GLuint upload_levels(const GlTable& gl, const std::vector<texture::Level>& levels) {
  // Unpack settings belong to the context and may be left over from other uploads. A bound unpack
  // buffer would turn the texel pointer into an offset, so it is unbound too.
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
    // A level kept at fewer texels goes up whole, its copy let go at once.
    std::vector<std::uint8_t> whole;
    if (level.shift > 0) whole = texture::whole_texels(level);
    gl.TexImage2D(GL_TEXTURE_2D, static_cast<GLint>(n), GL_RGBA8, static_cast<GLsizei>(level.width),
                  static_cast<GLsizei>(level.height), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                  level.shift > 0 ? whole.data() : level.texels.data());
  }
  const auto last = static_cast<GLint>(levels.empty() ? 0 : levels.size() - 1);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
  // Without this GL expects levels down to 1x1 and treats a shorter chain as incomplete under a
  // mipmap filter. Three levels give 2.
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, last);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, levels.size() >= 2 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  return name;
}

}  // namespace dori_ui::scene3d::gpu
