#include "dori/ui/scene3d/gpu.hpp"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <set>
#include <span>
#include <unordered_map>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "dori/canvas/gfx/image.hpp"
#include "dori/immortal.hpp"
#include "dori/system/properties.hpp"
#include "dori/ui/app/graphics.hpp"
#include "dori/ui/perf.hpp"
#include "dori/ui/scene3d/affine_inverse.hpp"
#include "dori/ui/scene3d/cpu.hpp"
#include "dori/ui/scene3d/raster.hpp"
#include "dori/ui/ui/ui.hpp"
#include "scene3d/gpu_gl.hpp"
#include "scene3d/picture_pixels.hpp"

namespace dori_ui::scene3d::gpu {

namespace {

using dori::clock::SteadyTime;
using node::NodeId;

constexpr auto kKeep = std::chrono::seconds(3);

// A frame prepared on the processor, or the detached source of one whose
// meshes OpenGL poses.
struct Job {
  NodeId canvas;
  std::variant<PreparedFrame, FrameSource> frame;
};

// A canvas's single-sample resolve target.
struct CanvasBuffer {
  GLuint colour = 0;
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  SteadyTime drawn{};
};

struct GpuState {
  State state = State::NotLoaded;
  GlTable gl;
  std::optional<Renderer> renderer;  // Ready only
  std::vector<Job> jobs;
  std::unordered_map<NodeId, CanvasBuffer> canvases;
  std::optional<SteadyTime> last_gpu_frame;
  std::size_t programs_built = 0;
  std::thread::id drawn_on{};
};

GpuState& gpu() {
  thread_local GpuState s;
  return s;
}

std::atomic<int> forced_switch{0};  // 0 not read, 1 false, 2 true
std::atomic<bool> broken_shader{false};
std::atomic<bool> every_shading{false};

std::mutex& said_lock() {
  static std::mutex m;
  return m;
}
std::set<std::string>& said() {
  static std::set<std::string> s;
  return s;
}

// "[ui] 3D on the CPU: {}", once per reason in a run.
void say_cpu(const std::string& reason) {
  {
    const std::lock_guard hold(said_lock());
    if (!said().insert(reason).second) return;
  }
  std::fprintf(stderr, "[ui] 3D on the CPU: %s\n", reason.c_str());
}

void* sdl_lookup(const char* name) { return SDL_GL_GetProcAddress(name); }

// The reason the GPU would not help here, none when it would.
std::optional<std::string> no_help_reason(const GlTable& gl) {
  const auto* renderer = reinterpret_cast<const char*>(gl.GetString(GL_RENDERER));
  const std::string_view name = renderer ? renderer : "";
  if (!app::software_rasteriser(name)) return std::nullopt;
  const char* allowed = std::getenv("DORI_3D_GL_SOFTWARE");
  if (allowed != nullptr && std::string_view(allowed) == "1") return std::nullopt;
  return "the OpenGL renderer " + std::string(name) + " draws on the CPU";
}

std::uint64_t micros_since(SteadyTime t0) {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(dori::clock::steady_now() - t0).count());
}

// The state GlPresenter::show draws in: default framebuffer, unit 0, no
// depth test or blending, plain unpacking, no program or vertex array.
void restore_presenter_state(const GlTable& gl) {
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  gl.BindRenderbuffer(GL_RENDERBUFFER, 0);
  gl.ActiveTexture(GL_TEXTURE1);
  gl.BindTexture(GL_TEXTURE_2D, 0);
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindTexture(GL_TEXTURE_2D, 0);
  gl.Disable(GL_DEPTH_TEST);
  gl.Disable(GL_BLEND);
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
  gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  gl.PixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  gl.PixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  gl.BindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
  gl.BindBuffer(GL_ARRAY_BUFFER, 0);
  gl.UseProgram(0);
  gl.BindVertexArray(0);
}

void delete_set(const GlTable& gl, FramebufferSet& set) {
  gl.DeleteFramebuffers(1, &set.framebuffer);
  gl.DeleteRenderbuffers(1, &set.colour);
  gl.DeleteRenderbuffers(1, &set.depth);
}

GLuint texture_id(const GlTable& gl, Renderer& r, const std::shared_ptr<const texture::Texture>& t) {
  if (!t) return r.default_texture;
  const auto it = r.textures.find(t.get());
  if (it != r.textures.end()) {
    if (it->second.texture.lock() == t) return it->second.name;
    // A freed texture's address, taken again.
    gl.DeleteTextures(1, &it->second.name);
    r.textures.erase(it);
  }
  const GLuint name = upload_levels(gl, t->levels());
  r.textures.emplace(t.get(), CachedTexture{t, name});
  return name;
}

using Failure = std::string;

// The canvas's resolve renderbuffer in the frame's size.
std::optional<Failure> canvas_buffer(const GlTable& gl, CanvasBuffer& buffer, std::uint64_t w, std::uint64_t h) {
  if (buffer.colour != 0 && buffer.width == w && buffer.height == h) return std::nullopt;
  if (buffer.colour != 0) gl.DeleteRenderbuffers(1, &buffer.colour);
  buffer = {};
  while (gl.GetError() != GL_NO_ERROR) {
  }
  GLuint colour = 0;
  gl.GenRenderbuffers(1, &colour);
  gl.BindRenderbuffer(GL_RENDERBUFFER, colour);
  gl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, static_cast<GLsizei>(w), static_cast<GLsizei>(h));
  if (colour == 0 || gl.GetError() != GL_NO_ERROR) {
    if (colour != 0) gl.DeleteRenderbuffers(1, &colour);
    return "no texture for the 3D frame";
  }
  buffer = {colour, w, h, {}};
  return std::nullopt;
}

// The multisampled target for s samples, at least w x h; only grown.
dori::Result<FramebufferSet*> framebuffer(const GlTable& gl, Renderer& r, int s, std::uint64_t w, std::uint64_t h) {
  FramebufferSet* old = nullptr;
  if (const auto it = r.framebuffers.find(s); it != r.framebuffers.end()) {
    if (it->second.width >= w && it->second.height >= h) return &it->second;
    old = &it->second;
  }
  FramebufferSet set;
  set.width = old ? std::max(old->width, w) : w;
  set.height = old ? std::max(old->height, h) : h;
  if (old) {
    delete_set(gl, *old);
    r.framebuffers.erase(s);
  }
  const auto storage = [&](GLuint buffer, GLenum format) {
    gl.BindRenderbuffer(GL_RENDERBUFFER, buffer);
    const auto width = static_cast<GLsizei>(set.width);
    const auto height = static_cast<GLsizei>(set.height);
    if (s >= 2) {
      gl.RenderbufferStorageMultisample(GL_RENDERBUFFER, s, format, width, height);
    } else {
      gl.RenderbufferStorage(GL_RENDERBUFFER, format, width, height);
    }
  };
  gl.GenRenderbuffers(1, &set.colour);
  gl.GenRenderbuffers(1, &set.depth);
  storage(set.colour, GL_RGBA8);
  storage(set.depth, GL_DEPTH_COMPONENT24);
  gl.GenFramebuffers(1, &set.framebuffer);
  gl.BindFramebuffer(GL_FRAMEBUFFER, set.framebuffer);
  gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, set.colour);
  gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, set.depth);
  const GLenum status = gl.CheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    delete_set(gl, set);
    return dori::Error("3D framebuffer incomplete (" + hex_code(status) + ")");
  }
  return &r.framebuffers.emplace(s, set).first->second;
}

void append_vertices(std::vector<float>& out, const PreparedFrame& frame) {
  constexpr std::size_t kFloats = 5 + 3 + 3 * kFrameLights;  // a corner's
  out.resize(frame.triangles.size() * 3 * kFloats);
  float* at = out.data();
  for (const FrameTriangle& tri : frame.triangles) {
    for (const FrameVertex& v : tri.vertices) {
      const auto f = [&at](double x) { *at++ = static_cast<float>(x); };
      f(v.x);
      f(v.y);
      f(1.0 / v.inv_z);
      f(v.u);
      f(v.v);
      for (int k = 0; k < 3; ++k) f(v.eye[static_cast<std::size_t>(k)]);
      for (const Vec3& l : v.lights) {
        for (int k = 0; k < 3; ++k) f(l[static_cast<std::size_t>(k)]);
      }
    }
  }
}

// R, G, B, A bytes turned into ARGB words (B, G, R, A bytes), in place.
void rgba_to_argb_words(std::span<std::uint32_t> px) {
  for (std::uint32_t& p : px) p = (p & 0xFF00FF00u) | ((p & 0xFFu) << 16) | ((p >> 16) & 0xFFu);
}

using Maps = std::vector<std::pair<GLuint, GLuint>>;  // diffuse, glow per material slot

// The material's uniforms and maps for the triangles drawn next.
void use_material(const GlTable& gl, const Program& program, const PhongMaterial& m, std::pair<GLuint, GLuint> maps) {
  const auto& u = program.uniforms;
  gl.Uniform4f(u[kDiffuse], static_cast<float>(m.diffuse.red), static_cast<float>(m.diffuse.green),
               static_cast<float>(m.diffuse.blue), static_cast<float>(m.diffuse.alpha));
  gl.Uniform1i(u[kHasMap], m.diffuse_map ? 1 : 0);
  gl.Uniform1i(u[kHasIllum], m.self_illumination_map ? 1 : 0);
  gl.Uniform1i(u[kHasSpec], m.specular ? 1 : 0);
  const Rgba spec = m.specular.value_or(Rgba{0, 0, 0, 0});
  gl.Uniform3f(u[kSpec], static_cast<float>(spec.red), static_cast<float>(spec.green), static_cast<float>(spec.blue));
  gl.Uniform1f(u[kPower], static_cast<float>(m.specular_power));
  gl.Uniform1f(u[kOpacity], static_cast<float>(m.opacity));
  gl.ActiveTexture(GL_TEXTURE1);
  gl.BindTexture(GL_TEXTURE_2D, maps.second);
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindTexture(GL_TEXTURE_2D, maps.first);
}

// The frame's triangles prepared on the processor, uploaded as corners in
// screen space and drawn in runs of one material.
void draw_prepared(const GlTable& gl, Renderer& r, const PreparedFrame& frame, const Maps& maps) {
  append_vertices(r.scratch, frame);
  gl.Uniform2f(r.screen.uniforms[kSize], static_cast<float>(frame.pixel_width), static_cast<float>(frame.pixel_height));
  gl.BindVertexArray(r.vertex_array);
  gl.BindBuffer(GL_ARRAY_BUFFER, r.vertices);
  const std::size_t bytes = r.scratch.size() * sizeof(float);
  gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), r.scratch.data(), GL_STREAM_DRAW);
  r.uploaded_vertex_bytes += bytes;
  for (std::size_t first = 0; first < frame.triangles.size();) {
    const std::uint32_t slot = frame.triangles[first].material;
    std::size_t end = first + 1;
    while (end < frame.triangles.size() && frame.triangles[end].material == slot) ++end;
    if (slot < frame.materials.size()) {
      use_material(gl, r.screen, *frame.materials[slot], maps[slot]);
      gl.DrawArrays(GL_TRIANGLES, static_cast<GLint>(3 * first), static_cast<GLsizei>(3 * (end - first)));
    }
    first = end;
  }
  gl.BindBuffer(GL_ARRAY_BUFFER, 0);
}

// The item's mesh as uploaded, uploading it first when it is new or
// changed; null for an item without corner frames to draw with.
const MeshBuffers* mesh_buffers(const GlTable& gl, Renderer& r, const FrameSource::Item& item) {
  const std::shared_ptr<const mesh::CornerFrames> frames =
      item.frames ? item.frames : item.copy ? item.copy->frames() : nullptr;
  if (!frames || !item.mesh) return nullptr;
  MeshBuffers& buffers = r.meshes[item.mesh.get()];
  if (buffers.vertex_array != 0 && buffers.mesh.lock() == item.mesh && buffers.frames.lock() == frames) {
    return &buffers;
  }
  if (buffers.vertex_array != 0) delete_mesh(gl, buffers);
  r.uploaded_vertex_bytes += upload_mesh(gl, *item.mesh, *frames, buffers);
  buffers.mesh = item.mesh;
  buffers.frames = frames;
  return &buffers;
}

// A matrix's three rows as the posed program takes them.
std::array<float, 12> rows_of(const Affine& m) {
  std::array<float, 12> rows{};
  for (std::size_t i = 0; i < 12; ++i) rows[i] = static_cast<float>(m[i]);
  return rows;
}

// The source's meshes, each uploaded once, posed by the vertex stage with
// its item's matrices; each item culled as the processor's preparation
// culls it.
void draw_posed(const GlTable& gl, Renderer& r, const Program& posed, const FrameSource& source,
                const PreparedFrame& frame, const Maps& maps) {
  if (!source.camera) return;  // the frame is its fill
  const auto& u = posed.uniforms;
  const Affine& camera_world = source.camera_world;
  const Affine view = inverse(camera_world);
  const double focal = focal_length(frame.pixel_height, source.camera->field_of_view);
  gl.Uniform2f(u[kFocus], static_cast<float>(2 * focal / static_cast<double>(frame.pixel_width)),
               static_cast<float>(2 * focal / static_cast<double>(frame.pixel_height)));
  gl.Uniform3f(u[kEye], static_cast<float>(camera_world[3]), static_cast<float>(camera_world[7]),
               static_cast<float>(camera_world[11]));
  std::array<float, 9> positions{};
  for (std::size_t i = 0; i < std::min(frame.lights.size(), kFrameLights); ++i) {
    for (std::size_t k = 0; k < 3; ++k) positions[i * 3 + k] = static_cast<float>(frame.lights[i].position[k]);
  }
  gl.Uniform3fv(u[kLightPosition], 3, positions.data());
  // What the item before set, left as it is for an item that sets the same.
  std::optional<std::uint8_t> culled;
  const PhongMaterial* material = nullptr;
  std::optional<Affine> placed;
  for (std::size_t i = 0; i < frame.materials.size(); ++i) {
    const FrameSource::Item& item = source.items[i];
    const MeshBuffers* buffers = mesh_buffers(gl, r, item);
    if (!buffers || buffers->index_count == 0) continue;
    // The preparation keeps a triangle of a negative screen area for back
    // culling, a positive one for front culling: counter-clockwise on a
    // screen whose rows go down is OpenGL's front.
    if (culled != item.cull_face) {
      if (item.cull_face == 0 || item.cull_face == 1) {
        gl.Enable(GL_CULL_FACE);
        gl.CullFace(item.cull_face == 0 ? GL_FRONT : GL_BACK);
      } else {
        gl.Disable(GL_CULL_FACE);  // none: every triangle kept
      }
      culled = item.cull_face;
    }
    if (placed != item.world) {
      const std::array<float, 12> world = rows_of(item.world);
      const std::array<float, 12> to_view = rows_of(multiply(view, item.world));
      gl.Uniform4fv(u[kWorld], 3, world.data());
      gl.Uniform4fv(u[kView], 3, to_view.data());
      placed = item.world;
    }
    if (material != frame.materials[i].get()) {
      use_material(gl, posed, *frame.materials[i], maps[i]);
      material = frame.materials[i].get();
    }
    gl.BindVertexArray(buffers->vertex_array);
    gl.DrawElements(GL_TRIANGLES, buffers->index_count, GL_UNSIGNED_INT, nullptr);
  }
  gl.Disable(GL_CULL_FACE);
}

// The frame's lights, and highlights where a material has one.
Shading shading_of(const PreparedFrame& frame) {
  Shading shading;
  shading.lights = std::min(frame.lights.size(), kFrameLights);
  shading.highlights = std::any_of(frame.materials.begin(), frame.materials.end(),
                                   [](const auto& m) { return m && m->specular.has_value(); });
  return shading;
}

// The buffers of meshes and the textures of pictures no frame can draw
// again (a picture changed makes a new one each time).
void drop_gone(const GlTable& gl, Renderer& r) {
  for (auto it = r.meshes.begin(); it != r.meshes.end();) {
    if (!it->second.mesh.expired()) {
      ++it;
      continue;
    }
    delete_mesh(gl, it->second);
    it = r.meshes.erase(it);
  }
  std::erase_if(r.textures, [&](const auto& entry) {
    if (!entry.second.texture.expired()) return false;
    gl.DeleteTextures(1, &entry.second.name);
    return true;
  });
}

// Draws a frame into a picture with the program, its geometry drawn by
// `geometry` (taking the maps of the frame's material slots) once the
// target is cleared and the frame's lights are set; nothing outside
// `reach` is drawn. The failure's message otherwise.
template <class Geometry>
dori::Result<Drawn> draw_frame(GpuState& g, Renderer& r, CanvasBuffer& buffer, const PreparedFrame& frame,
                               const Program& program, const PixelBox& reach, Geometry&& geometry) {
  const GlTable& gl = g.gl;
  const std::uint64_t w = frame.pixel_width;
  const std::uint64_t h = frame.pixel_height;
  const auto gw = static_cast<GLsizei>(w);
  const auto gh = static_cast<GLsizei>(h);
  if (std::optional<Failure> failed = canvas_buffer(gl, buffer, w, h)) return dori::Error(std::move(*failed));
  const int s = sample_count(frame.samples, r.max_samples);
  dori::Result<FramebufferSet*> target = framebuffer(gl, r, s, w, h);
  if (!target) return target.error();
  Maps maps;
  maps.reserve(frame.materials.size());
  for (const auto& m : frame.materials) {
    maps.emplace_back(texture_id(gl, r, m->diffuse_map), texture_id(gl, r, m->self_illumination_map));
  }

  gl.BindFramebuffer(GL_FRAMEBUFFER, (*target)->framebuffer);
  gl.Viewport(0, 0, gw, gh);
  for (GLenum cap : {GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_CULL_FACE, GL_DITHER, GL_SAMPLE_ALPHA_TO_COVERAGE,
                     GL_POLYGON_OFFSET_FILL}) {
    gl.Disable(cap);
  }
  if (!r.es) {
    gl.Disable(GL_FRAMEBUFFER_SRGB);
    gl.Enable(GL_MULTISAMPLE);
  }
  while (gl.GetError() != GL_NO_ERROR) {
  }
  gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl.DepthMask(GL_TRUE);
  const GLfloat fill[4] = {static_cast<float>(frame.fill & 0xFF) / 255.0f,
                           static_cast<float>((frame.fill >> 8) & 0xFF) / 255.0f,
                           static_cast<float>((frame.fill >> 16) & 0xFF) / 255.0f,
                           static_cast<float>((frame.fill >> 24) & 0xFF) / 255.0f};
  const GLfloat far_depth = 1.0f;
  gl.ClearBufferfv(GL_COLOR, 0, fill);
  gl.ClearBufferfv(GL_DEPTH, 0, &far_depth);
  gl.Enable(GL_DEPTH_TEST);
  gl.DepthFunc(GL_LEQUAL);
  gl.Enable(GL_BLEND);
  gl.BlendEquation(GL_FUNC_ADD);
  gl.BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

  const auto& u = program.uniforms;
  gl.UseProgram(program.name);
  gl.Uniform1f(u[kNear], static_cast<float>(frame.near));
  gl.Uniform1f(u[kZs], static_cast<float>(frame.depth_scale));
  gl.Uniform1i(u[kMap], 0);
  gl.Uniform1i(u[kIllum], 1);
  gl.Uniform3f(u[kAmbient], static_cast<float>(frame.ambient[0]), static_cast<float>(frame.ambient[1]),
               static_cast<float>(frame.ambient[2]));
  const std::size_t lights = std::min(frame.lights.size(), kFrameLights);
  gl.Uniform1i(u[kLights], static_cast<GLint>(lights));
  std::array<float, 9> colours{};
  std::array<float, 9> attenuation{};
  std::array<float, 3> ranges{};
  for (std::size_t i = 0; i < lights; ++i) {
    const FrameLight& l = frame.lights[i];
    for (std::size_t k = 0; k < 3; ++k) colours[i * 3 + k] = static_cast<float>(l.colour[k]);
    attenuation[i * 3] = static_cast<float>(l.constant);
    attenuation[i * 3 + 1] = static_cast<float>(l.linear);
    attenuation[i * 3 + 2] = static_cast<float>(l.quadratic);
    ranges[i] = shader_range(l.range);
  }
  gl.Uniform3fv(u[kLightColour], 3, colours.data());
  gl.Uniform3fv(u[kLightAttenuation], 3, attenuation.data());
  gl.Uniform1fv(u[kLightRange], 3, ranges.data());

  r.uploaded_vertex_bytes = 0;
  geometry(maps);
  gl.BindVertexArray(0);
  gl.UseProgram(0);
  gl.Disable(GL_DEPTH_TEST);
  gl.Disable(GL_BLEND);

  // Resolve into the canvas's buffer, then read it back.
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, r.resolve);
  gl.FramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffer.colour);
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, (*target)->framebuffer);
  gl.BlitFramebuffer(0, 0, gw, gh, 0, 0, gw, gh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  // The read below writes every pixel: a recycled picture, not cleared.
  dori_canvas::gfx::Image raster = picture_to_overwrite(gw, gh);
  const bool packed = raster && raster.stride() == gw * 4;
  // Desktop GL reads B, G, R, A bytes straight into the picture's ARGB
  // words; OpenGL ES reads R, G, B, A only, turned round below.
  if (packed) {
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, r.resolve);
    gl.ReadPixels(0, 0, gw, gh, r.es ? GL_RGBA : GL_BGRA, GL_UNSIGNED_BYTE, raster.pixels());
  }
  gl.FramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  if (const GLenum error = gl.GetError(); error != GL_NO_ERROR) {
    return dori::Error("GL error " + hex_code(error) + " while drawing 3D");
  }
  if (!packed) return dori::Error("no texture for the 3D frame");
  std::uint32_t* px = raster.pixels();
  const std::size_t n = static_cast<std::size_t>(w * h);
  if (r.es) rgba_to_argb_words(std::span<std::uint32_t>(px, n));
  // What no triangle covered is still the fill the framebuffer was cleared
  // to: outside the triangles' reach nothing is looked at.
  const std::uint32_t fill_argb = raster::rgba_to_argb(frame.fill);
  const PixelBox drawn = drawn_box(std::span<const std::uint32_t>(px, n), w, fill_argb, reach);
  raster.mark_dirty();
  return Drawn{image::Image::from_raster(std::move(raster)), fill_argb, drawn};
}

// A frame prepared on the processor.
dori::Result<Drawn> draw_prepared_frame(GpuState& g, Renderer& r, CanvasBuffer& buffer, const PreparedFrame& frame) {
  dori::Result<Drawn> drawn = draw_frame(g, r, buffer, frame, r.screen, reach_of(frame),
                                         [&](const Maps& maps) { draw_prepared(g.gl, r, frame, maps); });
  drop_gone(g.gl, r);
  return drawn;
}

// The frame of a source whose meshes are posed by OpenGL: the picture
// reaches wherever its view does.
dori::Result<Drawn> draw_posed_frame(GpuState& g, Renderer& r, CanvasBuffer& buffer, const FrameSource& source) {
  const PreparedFrame settings = mesh::frame_settings(source);
  const PixelBox whole{0, 0, settings.pixel_width, settings.pixel_height};
  const Shading shading = every_shading.load() ? kEveryShading : shading_of(settings);
  dori::Result<const Program*> posed = posed_program(g.gl, r, shading);
  if (!posed) return posed.error();
  r.corner_floats = corner_floats(shading);
  dori::Result<Drawn> drawn =
      draw_frame(g, r, buffer, settings, **posed, source.items.empty() ? PixelBox{} : whole,
                 [&](const Maps& maps) { draw_posed(g.gl, r, **posed, source, settings, maps); });
  drop_gone(g.gl, r);
  return drawn;
}

void drop_renderer(GpuState& g) {
  g.renderer.reset();
  g.canvases.clear();
}

// Draws one frame with the thread's context, building the program with the
// first; none when the path is or went off (the reason written). `touched`
// becomes true once the drawing changed the GL state. `draw` draws the
// frame with the renderer into the canvas's buffer.
template <class Draw>
std::optional<Drawn> draw_job(GpuState& g, NodeId canvas, std::uint64_t width, std::uint64_t height, SteadyTime t0,
                              bool& touched, Draw&& draw) {
  const SteadyTime start = dori::clock::steady_now();
  dori::Result<Drawn> picture = dori::Error("the GPU path is off");
  if (g.state == State::Loaded) {
    dori::Result<Renderer> built = build_program(g.gl, broken_shader.load());
    if (built) {
      g.renderer = std::move(*built);
      g.state = State::Ready;
      ++g.programs_built;
    } else {
      picture = built.error();
    }
  }
  if (g.state == State::Ready) {
    touched = true;
    picture = draw(*g.renderer, g.canvases[canvas]);
  }
  if (picture) {
    g.canvases[canvas].drawn = t0;
    g.drawn_on = std::this_thread::get_id();
    if (perf::open()) {
      perf::mark("gpu3d " + std::to_string(micros_since(start)) + " " + std::to_string(width) + "x" +
                 std::to_string(height));
    }
    return std::move(*picture);
  }
  if (g.state != State::Off) {
    std::fprintf(stderr, "[ui] 3D on the CPU from now on: %s\n", picture.error().message.c_str());
  }
  g.state = State::Off;
  drop_renderer(g);
  return std::nullopt;
}

// The resolve buffers of canvases gone or not drawn for 3 s.
template <class Live>
void drop_old_canvases(GpuState& g, Live&& live) {
  const SteadyTime now = dori::clock::steady_now();
  for (auto it = g.canvases.begin(); it != g.canvases.end();) {
    if (live(it->first) && now - it->second.drawn < kKeep) {
      ++it;
      continue;
    }
    if (g.renderer) g.gl.DeleteRenderbuffers(1, &it->second.colour);
    it = g.canvases.erase(it);
  }
}

void release(GpuState& g) {
  if (g.renderer) {
    const GlTable& gl = g.gl;
    Renderer& r = *g.renderer;
    for (auto& [id, buffer] : g.canvases) gl.DeleteRenderbuffers(1, &buffer.colour);
    for (auto& [s, set] : r.framebuffers) delete_set(gl, set);
    for (auto& [key, t] : r.textures) gl.DeleteTextures(1, &t.name);
    for (auto& [key, m] : r.meshes) delete_mesh(gl, m);
    r.framebuffers.clear();
    r.textures.clear();
    r.meshes.clear();
    std::vector<float>().swap(r.scratch);
    gl.BindBuffer(GL_ARRAY_BUFFER, r.vertices);
    gl.BufferData(GL_ARRAY_BUFFER, 0, nullptr, GL_STREAM_DRAW);
    restore_presenter_state(gl);
  }
  g.canvases.clear();
}

// The render worker's context, handed over by the UI thread. The worker
// holds `lock` while the context is current on it; `path` is what the UI
// thread reads without waiting.
struct Handed {
  std::mutex lock;
  std::unique_ptr<WorkerContext> context;
  std::uint64_t generation = 0;  // counts the contexts handed over
  std::atomic<Path> path{Path::Cpu};
  std::atomic<bool> handed{false};  // a context was handed for this run
  std::atomic<bool> purge{false};
  std::mutex snapshot_lock;
  Held snapshot;
};

Handed& handed() {
  static dori::Immortal<Handed> h;
  return *h;
}

// The worker's hold on the handed context while it is current there, and
// which context its renderer state belongs to.
struct Lease {
  std::unique_lock<std::mutex> hold;
  std::uint64_t generation = 0;
};

Lease& lease() {
  thread_local Lease l;
  return l;
}

// The context current on the worker and the renderer state its own; false
// when there is none to draw with.
bool take_context(Handed& h, Lease& l) {
  if (l.hold.owns_lock()) return true;
  l.hold = std::unique_lock<std::mutex>(h.lock);
  if (!h.context || h.path.load() != Path::Worker) {
    l.hold.unlock();
    return false;
  }
  if (!h.context->make_current()) {
    std::fprintf(stderr, "[ui] 3D on the CPU from now on: the render worker's OpenGL context failed: %s\n",
                 SDL_GetError());
    h.path.store(Path::Cpu);
    l.hold.unlock();
    return false;
  }
  if (l.generation != h.generation) {
    // A new context: what the renderer held belonged to the last one.
    forget_context();
    load_entry_points();
    l.generation = h.generation;
  }
  return true;
}

void give_back_context(Handed& h, Lease& l) {
  if (!l.hold.owns_lock()) return;
  if (h.context) h.context->release();
  l.hold.unlock();
}

void publish_snapshot(Handed& h) {
  Held now = held();
  const std::lock_guard hold(h.snapshot_lock);
  h.snapshot = now;
}

}  // namespace

bool cpu_forced_by(const char* value) { return value != nullptr && std::string_view(value) != "0"; }

bool cpu_forced() {
  int v = forced_switch.load();
  if (v == 0) {
    v = cpu_forced_by(std::getenv("DORI_3D_CPU")) ? 2 : 1;
    forced_switch.store(v);
  }
  return v == 2;
}

std::string hex_code(unsigned code) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", code);
  return text;
}

float shader_range(double range) {
  constexpr double kMost = std::numeric_limits<float>::max();
  if (std::isnan(range) || range >= kMost) return std::numeric_limits<float>::max();
  return static_cast<float>(range);
}

int sample_count(std::uint64_t asked, int most) {
  if (asked < 2) return 1;
  if (most < 2) return 1;
  return std::min(most, 4);
}

void load_entry_points(Lookup lookup) {
  GpuState& g = gpu();
  if (cpu_forced()) {
    say_cpu("DORI_3D_CPU is set");
    return;
  }
  // The safe graphics mode after a native crash: no GL entry point at all.
  if (dori_system::properties::get("dori.no3d") == "true") {
    say_cpu("safe graphics mode (dori.no3d)");
    return;
  }
  if (lookup == nullptr) lookup = sdl_lookup;
  drop_renderer(g);
  g.jobs.clear();
  GlTable table;
  const char* missing = nullptr;
#define DORI_GPU_LOAD(member, type, name)                     \
  if (!missing) {                                             \
    table.member = reinterpret_cast<type>(lookup(name));      \
    if (!table.member) missing = name;                        \
  }
  DORI_GPU_ENTRY_POINTS(DORI_GPU_LOAD)
#undef DORI_GPU_LOAD
  if (missing) {
    say_cpu(std::string(missing) + " missing");
    g.state = State::Off;
    return;
  }
  if (std::optional<std::string> reason = no_help_reason(table)) {
    say_cpu(*reason);
    g.state = State::NotLoaded;
    return;
  }
  g.gl = table;
  g.state = State::Loaded;
  g.programs_built = 0;
  g.drawn_on = {};
}

void forget_context() {
  GpuState& g = gpu();
  drop_renderer(g);
  g.jobs.clear();
  g.last_gpu_frame.reset();
  g.state = State::NotLoaded;
}

State state() { return gpu().state; }

bool takes_jobs() { return gpu().state == State::Loaded || gpu().state == State::Ready; }

namespace {

void queue(NodeId canvas, std::variant<PreparedFrame, FrameSource> frame) {
  std::vector<Job>& jobs = gpu().jobs;
  std::erase_if(jobs, [canvas](const Job& j) { return j.canvas == canvas; });
  jobs.push_back({canvas, std::move(frame)});
}

}  // namespace

void queue_job(NodeId canvas, PreparedFrame frame) { queue(canvas, std::move(frame)); }

void queue_job(NodeId canvas, FrameSource source) { queue(canvas, std::move(source)); }

std::size_t queued_jobs() { return gpu().jobs.size(); }

void draw_subscene(ui::Ui& ui) {
  GpuState& g = gpu();
  std::vector<Job> jobs = std::exchange(g.jobs, {});
  const SteadyTime t0 = dori::clock::steady_now();
  if (jobs.empty()) {
    if (g.last_gpu_frame && t0 - *g.last_gpu_frame > kKeep) {
      g.last_gpu_frame.reset();
      release_caches();
    }
    return;
  }
  g.last_gpu_frame = t0;
  bool touched = false;  // a frame was drawn: the GL state changed
  for (Job& job : jobs) {
    if (!ui.live(job.canvas)) continue;
    std::optional<image::Image> picture;
    PreparedFrame* prepared = std::get_if<PreparedFrame>(&job.frame);
    const FrameSource* source = std::get_if<FrameSource>(&job.frame);
    const auto draw = [&](Renderer& r, CanvasBuffer& buffer) {
      return prepared ? draw_prepared_frame(g, r, buffer, *prepared) : draw_posed_frame(g, r, buffer, *source);
    };
    const std::uint64_t width = prepared ? prepared->pixel_width : pixel_size(source->view.width, source->view.scale);
    const std::uint64_t height =
        prepared ? prepared->pixel_height : pixel_size(source->view.height, source->view.scale);
    if (std::optional<Drawn> drawn = draw_job(g, job.canvas, width, height, t0, touched, draw)) {
      picture = std::move(drawn->picture);
    } else {
      picture = render_cpu_picture(prepared ? std::move(*prepared) : mesh::prepare_frame(*source)).picture;
    }
    ui.set_canvas_image(job.canvas, std::move(picture));
  }
  drop_old_canvases(g, [&ui](NodeId canvas) { return ui.live(canvas); });
  if (touched) restore_presenter_state(g.gl);
}

void release_caches() { release(gpu()); }

void hand_to_worker(std::unique_ptr<WorkerContext> context) {
  Handed& h = handed();
  std::unique_ptr<WorkerContext> old;
  {
    const std::lock_guard hold(h.lock);
    old = std::exchange(h.context, std::move(context));
    ++h.generation;
    // A purge asked for before holds nothing of a new context.
    h.purge.store(false);
    h.handed.store(h.context != nullptr);
    h.path.store(h.context ? Path::Worker : Path::Cpu);
  }
  // `old` is current on no thread: it goes here, on the UI thread.
}

Path frame_path() {
  const Handed& h = handed();
  if (h.handed.load()) return h.path.load();
  return takes_jobs() ? Path::Window : Path::Cpu;
}

std::optional<Drawn> draw_on_worker(NodeId canvas, const FrameSource& source) {
  Handed& h = handed();
  Lease& l = lease();
  if (!take_context(h, l)) return std::nullopt;
  GpuState& g = gpu();
  const SteadyTime t0 = dori::clock::steady_now();
  g.last_gpu_frame = t0;
  std::optional<Drawn> picture;
  bool touched = false;  // the worker's context serves nothing else
  if (takes_jobs()) {
    const auto draw = [&](Renderer& r, CanvasBuffer& buffer) { return draw_posed_frame(g, r, buffer, source); };
    picture = draw_job(g, canvas, pixel_size(source.view.width, source.view.scale),
                       pixel_size(source.view.height, source.view.scale), t0, touched, draw);
  }
  // Its canvases are not known here: a buffer goes 3 s after its last frame.
  drop_old_canvases(g, [](NodeId) { return true; });
  publish_snapshot(h);
  if (!picture) h.path.store(Path::Cpu);
  return picture;
}

void worker_idle() {
  Handed& h = handed();
  Lease& l = lease();
  if (h.purge.exchange(false)) {
    if (take_context(h, l)) release(gpu());
    publish_snapshot(h);
  }
  give_back_context(h, l);
}

void release_worker_caches() {
  Handed& h = handed();
  Lease& l = lease();
  GpuState& g = gpu();
  if (!g.renderer && g.canvases.empty()) return;
  if (take_context(h, l)) {
    release(g);
    g.last_gpu_frame.reset();
  } else {
    // The context went: its objects went with it.
    drop_renderer(g);
  }
  publish_snapshot(h);
  give_back_context(h, l);
}

void purge_worker_caches() { handed().purge.store(true); }

Held worker_held() {
  Handed& h = handed();
  const std::lock_guard hold(h.snapshot_lock);
  return h.snapshot;
}

Held held() {
  const GpuState& g = gpu();
  Held h;
  h.canvas_buffers = g.canvases.size();
  h.programs_built = g.programs_built;
  h.drawn_on = g.drawn_on;
  if (g.renderer) {
    h.framebuffers = g.renderer->framebuffers.size();
    h.textures = g.renderer->textures.size();
    h.vertex_floats = g.renderer->scratch.capacity();
    h.mesh_buffers = g.renderer->meshes.size();
    h.uploaded_vertex_bytes = g.renderer->uploaded_vertex_bytes;
    h.corner_floats = g.renderer->corner_floats;
  }
  return h;
}

std::pair<std::uint64_t, std::uint64_t> framebuffer_size() {
  const GpuState& g = gpu();
  std::pair<std::uint64_t, std::uint64_t> size{0, 0};
  if (!g.renderer) return size;
  for (const auto& [s, set] : g.renderer->framebuffers) size = std::max(size, std::pair{set.width, set.height});
  return size;
}

void break_shader_for_tests(bool broken) { broken_shader.store(broken); }

void shade_everything_for_tests(bool every) { every_shading.store(every); }

void reset_for_tests() {
  forced_switch.store(0);
  const std::lock_guard hold(said_lock());
  said().clear();
}

}  // namespace dori_ui::scene3d::gpu
