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

// Whether `device_folder` (/dev) holds a device through which OpenGL could reach a GPU: a DRM
// node, or the node of a driver that has none of its own (NVIDIA's, WSL's, some ARM boards').
// Without one OpenGL can only draw on the CPU, which is then known without starting a driver.
// A folder that cannot be read counts as holding one.
bool HasGpuDevice(const std::string& device_folder);

// Logs that web pages draw without accelerated compositing because no GPU device is present.
void LogNoGpuDevice();

}  // namespace platform
