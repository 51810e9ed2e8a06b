#pragma once
// What the OpenGL presenter draws with, on whichever thread has its
// context current: the entry points, the program that draws the frame
// texture over a window, and the upload and drawing of a frame's boxes.

#include <SDL.h>
#include <SDL_opengl.h>

#include <cstdint>
#include <span>

#include "present/gl.hpp"
#include "present/presenter.hpp"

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

// Made in the current context (of this kind).
FrameDrawing make_frame_drawing(const GlFunctions& f, ContextKind kind);

// A box of the frame and its pixels: `pixels` is its top left, its rows
// `row_pixels` apart.
struct BoxPixels {
  PixelBox box;
  const std::uint8_t* pixels = nullptr;
  int row_pixels = 0;
};

// Makes the bound texture `width` x `height` (the frame's size), its
// pixels undefined.
void size_texture(const GlFunctions& f, unsigned& texture, int width, int height);

// Uploads the boxes into the bound texture; where rows longer than a box
// cannot be unpacked (`row_length` false), a box whose rows are longer
// must span the whole width.
void upload_boxes(const GlFunctions& f, std::span<const BoxPixels> boxes, bool row_length);

// Draws the bound texture into the back buffer of the window (`width` x
// `height`): the boxes alone where the window can be shown parts of it,
// the frame is not whole and the window is its size (true: the caller
// copies the boxes to the window), else all of it (false: the caller
// swaps).
bool draw_frame(const GlFunctions& f, const FrameDrawing& d, float opaque, bool shows_parts,
                std::span<const PixelBox> boxes, bool whole, int width, int height, bool frame_sized);

}  // namespace dori_ui::present
