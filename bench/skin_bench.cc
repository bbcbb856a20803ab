// Decoding the launcher skin and composing its frame, each beside a plain copy of the same
// frame bytes as the floor the work is measured against.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "app/resource_ids.h"
#include "translucent/frame_painter.h"
#include "translucent/skin_image.h"

namespace {

std::size_t SkinFrameBytes() {
  static const auto skin = LoadSkinImage(IDB_LAUNCHER_SKIN, kPngResourceType);
  return static_cast<std::size_t>(skin->GetWidth()) * skin->GetHeight() * 4;
}

void BM_LoadSkinImage(benchmark::State& state) {
  for (auto _ : state) {
    auto skin = LoadSkinImage(IDB_LAUNCHER_SKIN, kPngResourceType);
    benchmark::DoNotOptimize(skin->GetWidth());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * SkinFrameBytes()));
}
BENCHMARK(BM_LoadSkinImage)->Unit(benchmark::kMillisecond);

void BM_RenderPass(benchmark::State& state) {
  const auto skin = LoadSkinImage(IDB_LAUNCHER_SKIN, kPngResourceType);
  for (auto _ : state) {
    platform::Frame frame = MakeClearFrame(skin->GetWidth(), skin->GetHeight());
    DrawImage(frame, *skin, platform::Point{0, 0});
    benchmark::DoNotOptimize(frame.pixels.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * SkinFrameBytes()));
}
BENCHMARK(BM_RenderPass)->Unit(benchmark::kMillisecond);

void BM_MemcpyFrame(benchmark::State& state) {
  const std::vector<unsigned char> source(SkinFrameBytes(), 0x5A);
  std::vector<unsigned char> target(source.size());
  for (auto _ : state) {
    std::memcpy(target.data(), source.data(), source.size());
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
}
BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
