#pragma once
// Whether the X server offers OpenGL a road to a graphics card, asked
// without loading OpenGL.

#include <optional>

namespace dori_ui::present {

// The server has DRI3 or DRI2 (Mesa's drivers) or NV-GLX (NVIDIA's). Without
// any (Xvfb, VNC servers, remote displays) Mesa can only draw on the CPU.
// None off SDL's X11 driver or when the server does not answer.
std::optional<bool> x_direct_rendering();

}  // namespace dori_ui::present
