// Which drawing path web views take on a desktop, by the OpenGL renderer it has.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/api/drawing_path.h"

namespace {

using platform::ChooseDrawingPath;
using platform::DrawingPath;
using platform::HasGpuDevice;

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

TEST(DrawingPathTest, GpuDevicesAreTheDrmNodesAndDriversOwnNodes) {
  struct Case {
    std::vector<std::string> entries;  // a trailing slash makes a folder
    bool gpu;
  };
  const Case cases[] = {
      {{}, false},
      {{"null", "tty", "shm/", "input/event0"}, false},
      {{"dri/"}, false},  // the folder of a driver that has gone
      {{"dri/card0"}, true},
      {{"dri/renderD128"}, true},
      {{"dri/by-path/"}, true},
      {{"nvidiactl"}, true},
      {{"dxg"}, true},
      {{"mali0"}, true},
  };
  // A fresh folder standing for /dev, the cases' entries made in it one case at a time.
  std::string pattern = (std::filesystem::temp_directory_path() / "devices-XXXXXX").string();
  const std::filesystem::path folder = mkdtemp(pattern.data());
  for (const Case& c : cases) {
    const std::filesystem::path root = folder / "dev";
    std::filesystem::create_directory(root);
    for (const std::string& entry : c.entries) {
      const std::filesystem::path path = root / entry;
      std::filesystem::create_directories(entry.ends_with('/') ? path : path.parent_path());
      if (!entry.ends_with('/')) std::ofstream(path).put('\n');
    }
    std::string listed;
    for (const std::string& entry : c.entries) listed += entry + " ";
    EXPECT_EQ(HasGpuDevice(root.string()), c.gpu) << "[" << listed << "]";
    std::filesystem::remove_all(root);
  }
  // A missing folder holds nothing.
  EXPECT_FALSE(HasGpuDevice((folder / "dev").string()));
  std::filesystem::remove_all(folder);
}

}  // namespace
