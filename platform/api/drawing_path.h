// How web views draw on this desktop. The engine's accelerated compositing draws pages through
// OpenGL; where OpenGL itself runs on the CPU (no GPU, a virtual machine without 3-D, a driver
// that is missing) that path is several times slower than the engine's non-composited one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class DrawingPath { kAccelerated, kNonComposited };

// Whether `renderer` (OpenGL's GL_RENDERER) names an implementation that rasterizes on the CPU:
// Mesa's llvmpipe, softpipe and swrast, SwiftShader, and drivers layered on them (zink on
// lavapipe). Paravirtual GPUs that hand drawing to the host's GPU (virgl, VMware's SVGA3D,
// D3D12 under WSL) are hardware.
bool IsSoftwareRenderer(std::string_view renderer);

// The path for a desktop whose OpenGL renderer is `renderer`; none when no OpenGL context could
// be made at all, where the engine cannot composite with a GPU either.
DrawingPath ChooseDrawingPath(const std::optional<std::string>& renderer);

// Logs the path chosen for `renderer`, and why.
void LogDrawingPath(const std::optional<std::string>& renderer);

}  // namespace platform
