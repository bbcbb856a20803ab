// Writes the launcher's images into the directory named on the command line and prints, for
// each, the alpha facts the window code depends on, so a change to the painting that breaks
// them shows at once.
#include <cstdio>
#include <string>
#include <vector>

#include "artwork.h"

namespace {

void Describe(const char* name, const artwork::Picture& p) {
  long clear = 0, opaque = 0;
  int ox0 = p.width, oy0 = p.height, ox1 = -1, oy1 = -1;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const int a = p.rgba[(std::size_t(y) * p.width + x) * 4 + 3];
      if (a == 0) ++clear;
      if (a == 255) {
        ++opaque;
        ox0 = std::min(ox0, x), oy0 = std::min(oy0, y);
        ox1 = std::max(ox1, x), oy1 = std::max(oy1, y);
      }
    }
  const double n = double(p.width) * p.height;
  std::printf(
      "%-24s %4d x %-4d clear %5.1f%%  opaque %5.1f%%  partial %5.1f%%  opaque box "
      "(%d,%d)-(%d,%d)\n",
      name, p.width, p.height, 100 * clear / n, 100 * opaque / n, 100 * (n - clear - opaque) / n,
      ox0, oy0, ox1, oy1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIRECTORY\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  struct Output {
    std::string file;
    artwork::Picture picture;
  };
  std::vector<Output> outputs = {
      {"skin-158.png", artwork::PaintSkin()},
      {"close-normal-138.png", artwork::PaintCloseButton(false)},
      {"close-hot-137.png", artwork::PaintCloseButton(true)},
      {"minimize-normal-159.png", artwork::PaintMinimizeButton(false)},
      {"minimize-hot-160.png", artwork::PaintMinimizeButton(true)},
      // The same pictures at twice the resolution, for desktops scaled to 200 % and more.
      {"skin-158@2x.png", artwork::PaintSkin(2)},
      {"close-normal-138@2x.png", artwork::PaintCloseButton(false, 2)},
      {"close-hot-137@2x.png", artwork::PaintCloseButton(true, 2)},
      {"minimize-normal-159@2x.png", artwork::PaintMinimizeButton(false, 2)},
      {"minimize-hot-160@2x.png", artwork::PaintMinimizeButton(true, 2)},
  };
  for (const int size : artwork::kIconSizes)
    outputs.push_back({"icon-155-" + std::to_string(size) + ".png", artwork::PaintIcon(size)});
  for (const auto& out : outputs) {
    const std::string path = dir + "/" + out.file;
    if (!artwork::WritePng(path, out.picture.width, out.picture.height, out.picture.rgba)) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
    Describe(out.file.c_str(), out.picture);
  }
  return 0;
}
