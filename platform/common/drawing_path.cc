#include "platform/api/drawing_path.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/api/log.h"

namespace platform {
namespace {

// Parts of the renderer names of CPU rasterizers, lower case.
constexpr std::string_view kSoftwareRenderers[] = {
    "llvmpipe",             // Mesa's default software driver
    "softpipe",             // Mesa's reference software driver
    "swrast",               // Mesa's classic software driver
    "software rasterizer",  // how some Mesa builds name swrast
    "lavapipe",             // Mesa's software Vulkan, under zink
    "swiftshader",          // Google's software renderer
};

// GPU drivers' own device nodes, where they have no DRM node: NVIDIA's proprietary driver without
// modesetting, WSL's D3D12 passthrough, and ARM and Imagination drivers of board vendors.
constexpr const char* kGpuDriverDevices[] = {"nvidiactl", "nvidia0", "dxg",     "mali0",
                                             "kgsl-3d0",  "galcore", "pvr_sync"};

std::string Lowered(std::string_view text) {
  std::string lowered(text);
  std::ranges::transform(lowered, lowered.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lowered;
}

}  // namespace

bool IsSoftwareRenderer(std::string_view renderer) {
  const std::string lowered = Lowered(renderer);
  return std::ranges::any_of(kSoftwareRenderers, [&](std::string_view name) {
    return lowered.find(name) != std::string::npos;
  });
}

DrawingPath ChooseDrawingPath(const std::optional<std::string>& renderer) {
  return renderer && !IsSoftwareRenderer(*renderer) ? DrawingPath::kAccelerated
                                                    : DrawingPath::kNonComposited;
}

void LogDrawingPath(const std::optional<std::string>& renderer) {
  if (!renderer) {
    LogLine({"web pages draw without accelerated compositing: no OpenGL here"});
  } else if (ChooseDrawingPath(renderer) == DrawingPath::kAccelerated) {
    LogLine({"web pages draw with accelerated compositing on OpenGL renderer \"",
             PageText{*renderer}, "\""});
  } else {
    LogLine({"web pages draw without accelerated compositing: OpenGL renderer \"",
             PageText{*renderer}, "\" draws on the CPU"});
  }
}

bool HasGpuDevice(const std::string& device_folder) {
  namespace fs = std::filesystem;
  const fs::path root(device_folder);
  std::error_code error;
  // Every Mesa driver, and NVIDIA's with modesetting, has its nodes here.
  const bool no_drm_node = fs::is_empty(root / "dri", error);
  if (error ? error != std::errc::no_such_file_or_directory : !no_drm_node) return true;
  return std::ranges::any_of(kGpuDriverDevices, [&](const char* name) {
    std::error_code unknown;
    return fs::exists(root / name, unknown) || unknown;
  });
}

void LogNoGpuDevice() {
  LogLine({"web pages draw without accelerated compositing: this machine has no GPU device"});
}

}  // namespace platform
