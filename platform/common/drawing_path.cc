#include "platform/api/drawing_path.h"

#include <algorithm>
#include <cctype>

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

}  // namespace platform
