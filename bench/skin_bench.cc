// Decoding the launcher skin and composing its frame, each beside a reference: the skin decoded
// by libpng's simplified API, and a plain copy of the same frame bytes, the floor of any pass.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstring>
#include <vector>

#include "app/resource_ids.h"
#include "platform/api/resources.h"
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

// The same file to straight RGBA through libpng's simplified API, allocation included.
void BM_LoadSkinLibpngSimplified(benchmark::State& state) {
  const auto bytes = platform::FindResource(kPngResourceType, IDB_LAUNCHER_SKIN);
  for (auto _ : state) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes->data(), bytes->size())) {
      state.SkipWithError(image.message);
      break;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
      state.SkipWithError(image.message);
      break;
    }
    benchmark::DoNotOptimize(rgba.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * SkinFrameBytes()));
}
BENCHMARK(BM_LoadSkinLibpngSimplified)->Unit(benchmark::kMillisecond);

// What a translucent window decodes, once: the skin straight into premultiplied pixels.
void BM_LoadSkinFrame(benchmark::State& state) {
  for (auto _ : state) {
    auto skin = LoadSkinFrame(IDB_LAUNCHER_SKIN, kPngResourceType);
    benchmark::DoNotOptimize(skin->pixels.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * SkinFrameBytes()));
}
BENCHMARK(BM_LoadSkinFrame)->Unit(benchmark::kMillisecond);

// A render pass with a widget over the skin: the premultiplied skin copied into a frame of the
// pass's own, as CTranslucentDialog::RenderFrame makes it then (the skin alone is pushed as it
// is, without a copy).
void BM_RenderPass(benchmark::State& state) {
  const auto skin = LoadSkinFrame(IDB_LAUNCHER_SKIN, kPngResourceType);
  for (auto _ : state) {
    platform::Frame frame = *skin;
    benchmark::DoNotOptimize(frame.pixels.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * SkinFrameBytes()));
}
BENCHMARK(BM_RenderPass)->Unit(benchmark::kMillisecond);

// The general path: the straight skin drawn source-over onto a cleared frame.
void BM_DrawSkinOntoClearedFrame(benchmark::State& state) {
  const auto skin = LoadSkinImage(IDB_LAUNCHER_SKIN, kPngResourceType);
  for (auto _ : state) {
    platform::Frame frame = MakeClearFrame(skin->GetWidth(), skin->GetHeight());
    DrawImage(frame, *skin, platform::Point{0, 0});
    benchmark::DoNotOptimize(frame.pixels.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * SkinFrameBytes()));
}
BENCHMARK(BM_DrawSkinOntoClearedFrame)->Unit(benchmark::kMillisecond);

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
