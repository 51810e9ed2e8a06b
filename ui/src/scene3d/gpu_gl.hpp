#pragma once
// What the OpenGL path's two halves share: the entry-point table (looked up
// by name at run time, never linked) and the renderer of the Ready state.

#include <SDL_opengl.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dori/result.hpp"
#include "dori/ui/scene3d/corner_frames.hpp"
#include "dori/ui/scene3d/texture.hpp"

namespace dori_ui::scene3d::gpu {

// The entry points, in the order they are looked up.
#define DORI_GPU_ENTRY_POINTS(X)                                                  \
  X(GetString, decltype(&::glGetString), "glGetString")                          \
  X(GetIntegerv, decltype(&::glGetIntegerv), "glGetIntegerv")                    \
  X(CreateShader, PFNGLCREATESHADERPROC, "glCreateShader")                       \
  X(ShaderSource, PFNGLSHADERSOURCEPROC, "glShaderSource")                       \
  X(CompileShader, PFNGLCOMPILESHADERPROC, "glCompileShader")                    \
  X(GetShaderiv, PFNGLGETSHADERIVPROC, "glGetShaderiv")                          \
  X(GetShaderInfoLog, PFNGLGETSHADERINFOLOGPROC, "glGetShaderInfoLog")           \
  X(DeleteShader, PFNGLDELETESHADERPROC, "glDeleteShader")                       \
  X(CreateProgram, PFNGLCREATEPROGRAMPROC, "glCreateProgram")                    \
  X(AttachShader, PFNGLATTACHSHADERPROC, "glAttachShader")                       \
  X(BindAttribLocation, PFNGLBINDATTRIBLOCATIONPROC, "glBindAttribLocation")     \
  X(LinkProgram, PFNGLLINKPROGRAMPROC, "glLinkProgram")                          \
  X(GetProgramiv, PFNGLGETPROGRAMIVPROC, "glGetProgramiv")                       \
  X(GetProgramInfoLog, PFNGLGETPROGRAMINFOLOGPROC, "glGetProgramInfoLog")        \
  X(UseProgram, PFNGLUSEPROGRAMPROC, "glUseProgram")                             \
  X(GetUniformLocation, PFNGLGETUNIFORMLOCATIONPROC, "glGetUniformLocation")     \
  X(Uniform1i, PFNGLUNIFORM1IPROC, "glUniform1i")                                \
  X(Uniform1f, PFNGLUNIFORM1FPROC, "glUniform1f")                                \
  X(Uniform2f, PFNGLUNIFORM2FPROC, "glUniform2f")                                \
  X(Uniform3f, PFNGLUNIFORM3FPROC, "glUniform3f")                                \
  X(Uniform4f, PFNGLUNIFORM4FPROC, "glUniform4f")                                \
  X(Uniform3fv, PFNGLUNIFORM3FVPROC, "glUniform3fv")                             \
  X(Uniform1fv, PFNGLUNIFORM1FVPROC, "glUniform1fv")                             \
  X(GenVertexArrays, PFNGLGENVERTEXARRAYSPROC, "glGenVertexArrays")              \
  X(BindVertexArray, PFNGLBINDVERTEXARRAYPROC, "glBindVertexArray")              \
  X(DeleteVertexArrays, PFNGLDELETEVERTEXARRAYSPROC, "glDeleteVertexArrays")     \
  X(GenBuffers, PFNGLGENBUFFERSPROC, "glGenBuffers")                             \
  X(BindBuffer, PFNGLBINDBUFFERPROC, "glBindBuffer")                             \
  X(BufferData, PFNGLBUFFERDATAPROC, "glBufferData")                             \
  X(DeleteBuffers, PFNGLDELETEBUFFERSPROC, "glDeleteBuffers")                    \
  X(VertexAttribPointer, PFNGLVERTEXATTRIBPOINTERPROC, "glVertexAttribPointer")  \
  X(EnableVertexAttribArray, PFNGLENABLEVERTEXATTRIBARRAYPROC, "glEnableVertexAttribArray") \
  X(VertexAttribDivisor, PFNGLVERTEXATTRIBDIVISORPROC, "glVertexAttribDivisor")  \
  X(GenFramebuffers, PFNGLGENFRAMEBUFFERSPROC, "glGenFramebuffers")              \
  X(BindFramebuffer, PFNGLBINDFRAMEBUFFERPROC, "glBindFramebuffer")              \
  X(FramebufferRenderbuffer, PFNGLFRAMEBUFFERRENDERBUFFERPROC, "glFramebufferRenderbuffer") \
  X(FramebufferTexture2D, PFNGLFRAMEBUFFERTEXTURE2DPROC, "glFramebufferTexture2D") \
  X(CheckFramebufferStatus, PFNGLCHECKFRAMEBUFFERSTATUSPROC, "glCheckFramebufferStatus") \
  X(DeleteFramebuffers, PFNGLDELETEFRAMEBUFFERSPROC, "glDeleteFramebuffers")     \
  X(GenRenderbuffers, PFNGLGENRENDERBUFFERSPROC, "glGenRenderbuffers")           \
  X(BindRenderbuffer, PFNGLBINDRENDERBUFFERPROC, "glBindRenderbuffer")           \
  X(RenderbufferStorage, PFNGLRENDERBUFFERSTORAGEPROC, "glRenderbufferStorage")  \
  X(RenderbufferStorageMultisample, PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC, "glRenderbufferStorageMultisample") \
  X(DeleteRenderbuffers, PFNGLDELETERENDERBUFFERSPROC, "glDeleteRenderbuffers")  \
  X(GenTextures, decltype(&::glGenTextures), "glGenTextures")                    \
  X(BindTexture, decltype(&::glBindTexture), "glBindTexture")                    \
  X(TexImage2D, decltype(&::glTexImage2D), "glTexImage2D")                       \
  X(TexParameteri, decltype(&::glTexParameteri), "glTexParameteri")              \
  X(ActiveTexture, PFNGLACTIVETEXTUREPROC, "glActiveTexture")                    \
  X(DeleteTextures, decltype(&::glDeleteTextures), "glDeleteTextures")           \
  X(PixelStorei, decltype(&::glPixelStorei), "glPixelStorei")                    \
  X(Viewport, decltype(&::glViewport), "glViewport")                             \
  X(Enable, decltype(&::glEnable), "glEnable")                                   \
  X(Disable, decltype(&::glDisable), "glDisable")                                \
  X(DepthFunc, decltype(&::glDepthFunc), "glDepthFunc")                          \
  X(DepthMask, decltype(&::glDepthMask), "glDepthMask")                          \
  X(ColorMask, decltype(&::glColorMask), "glColorMask")                          \
  X(BlendFunc, decltype(&::glBlendFunc), "glBlendFunc")                          \
  X(BlendEquation, PFNGLBLENDEQUATIONPROC, "glBlendEquation")                    \
  X(ClearBufferfv, PFNGLCLEARBUFFERFVPROC, "glClearBufferfv")                    \
  X(DrawArrays, decltype(&::glDrawArrays), "glDrawArrays")                       \
  X(DrawElements, decltype(&::glDrawElements), "glDrawElements")                 \
  X(CullFace, decltype(&::glCullFace), "glCullFace")                             \
  X(Uniform4fv, PFNGLUNIFORM4FVPROC, "glUniform4fv")                             \
  X(BlitFramebuffer, PFNGLBLITFRAMEBUFFERPROC, "glBlitFramebuffer")              \
  X(GetError, decltype(&::glGetError), "glGetError")                             \
  X(ReadPixels, decltype(&::glReadPixels), "glReadPixels")

struct GlTable {
#define DORI_GPU_MEMBER(member, type, name) type member = nullptr;
  DORI_GPU_ENTRY_POINTS(DORI_GPU_MEMBER)
#undef DORI_GPU_MEMBER
};

// The uniforms, in the order they are looked up; a program lacks those of
// the other's vertex stage (their location is -1).
enum Uniform : std::size_t {
  kSize, kNear, kZs, kDiffuse, kHasMap, kHasSpec, kHasIllum, kMap, kIllum, kSpec, kPower, kOpacity,
  kAmbient, kLights, kLightColour, kLightAttenuation, kLightRange, kWorld, kView, kFocus, kEye, kLightPosition,
  kUniforms
};

struct Program {
  GLuint name = 0;
  std::array<GLint, kUniforms> uniforms{};
};

// A multisampled drawing target, only ever grown.
struct FramebufferSet {
  GLuint framebuffer = 0;
  GLuint colour = 0;  // RGBA8
  GLuint depth = 0;   // DEPTH_COMPONENT24
  std::uint64_t width = 0;
  std::uint64_t height = 0;
};

struct CachedTexture {
  std::weak_ptr<const texture::Texture> texture;
  GLuint name = 0;
};

// A mesh uploaded once with its corners' tangent frames: a corner each
// point, texture coordinate and frame, and the triangles as indices.
struct MeshBuffers {
  std::weak_ptr<const Mesh> mesh;
  std::weak_ptr<const mesh::CornerFrames> frames;
  GLuint vertex_array = 0;
  GLuint vertices = 0;
  GLuint indices = 0;
  GLsizei index_count = 0;
};

// What the fragment stage shades with: how many lights (0 to 3), and
// whether any material has a highlight. A corner hands on a light vector
// for each light and the eye vector for highlights only.
struct Shading {
  std::size_t lights = 3;
  bool highlights = true;
};
inline constexpr Shading kEveryShading{};

// The renderer of the Ready state; its GL objects belong to the context.
struct Renderer {
  Program screen;  // corners prepared on the processor, every light and highlight
  // Meshes uploaded once, posed by the vertex stage: a program for each
  // count of lights, with and without highlights, built when first drawn with.
  std::array<Program, 8> posed{};
  bool broken = false;  // the fragment stage does not compile (a test's)
  GLuint vertex_array = 0;
  GLuint vertices = 0;
  GLuint resolve = 0;  // the framebuffer the resolve copies into
  GLuint default_texture = 0;
  GLint max_samples = 1;
  bool es = false;
  std::map<int, FramebufferSet> framebuffers;  // by sample count
  std::map<const texture::Texture*, CachedTexture> textures;
  std::map<const Mesh*, MeshBuffers> meshes;
  std::vector<float> scratch;
  std::size_t uploaded_vertex_bytes = 0;  // by the last frame drawn
  std::size_t corner_floats = 0;          // handed on by each corner of the last posed frame
};

// Builds the program and the renderer's objects (the first GPU job);
// the failure's message otherwise. `broken` makes the fragment stage fail.
dori::Result<Renderer> build_program(const GlTable& gl, bool broken);
// The posed program of the shading, built the first time it is asked for.
dori::Result<const Program*> posed_program(const GlTable& gl, Renderer& r, const Shading& shading);
// The floats a corner hands on to the fragment stage with the shading.
constexpr std::size_t corner_floats(const Shading& shading) {
  return 2 + 3 * shading.lights + (shading.highlights ? 3 : 0);
}
// Uploads the levels into a new 2-D texture, bound on the active unit.
GLuint upload_levels(const GlTable& gl, const std::vector<texture::Level>& levels);
// Uploads the mesh's valid triangles with their corners' frames for the
// posed program; the bytes of its vertices and indices.
std::size_t upload_mesh(const GlTable& gl, const Mesh& m, const mesh::CornerFrames& frames, MeshBuffers& out);
void delete_mesh(const GlTable& gl, MeshBuffers& buffers);

}  // namespace dori_ui::scene3d::gpu
