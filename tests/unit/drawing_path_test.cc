// Which drawing path web views take on a desktop, by the OpenGL renderer it has.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/api/drawing_path.h"

namespace {

using platform::ChooseDrawingPath;
using platform::DrawingPath;

TEST(DrawingPathTest, OnlyCpuRasterizersLeaveAcceleratedCompositing) {
  struct Case {
    std::optional<std::string> renderer;
    DrawingPath path;
  };
  const Case cases[] = {
      // Hardware, real or paravirtual, keeps the engine's accelerated path.
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", DrawingPath::kAccelerated},
      {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)",
       DrawingPath::kAccelerated},
      {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", DrawingPath::kAccelerated},
      {"Mali-G52 (Panfrost)", DrawingPath::kAccelerated},
      {"virgl (AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6))", DrawingPath::kAccelerated},
      {"SVGA3D; build: RELEASE;  LLVM;", DrawingPath::kAccelerated},
      {"D3D12 (NVIDIA GeForce RTX 3060)", DrawingPath::kAccelerated},
      // CPU rasterizers, whatever their case and decoration, and no OpenGL at all.
      {"llvmpipe (LLVM 15.0.6, 256 bits)", DrawingPath::kNonComposited},
      {"LLVMPIPE (LLVM 11.0.1, 128 bits)", DrawingPath::kNonComposited},
      {"softpipe", DrawingPath::kNonComposited},
      {"Software Rasterizer", DrawingPath::kNonComposited},
      {"Mesa DRI swrast", DrawingPath::kNonComposited},
      {"zink Vulkan 1.3(llvmpipe (LLVM 15.0.6, 256 bits) (MESA_LLVMPIPE))",
       DrawingPath::kNonComposited},
      {"zink (lavapipe)", DrawingPath::kNonComposited},
      {"Google SwiftShader", DrawingPath::kNonComposited},
      {std::nullopt, DrawingPath::kNonComposited},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseDrawingPath(c.renderer), c.path) << c.renderer.value_or("(no OpenGL)");
  }
}

}  // namespace
