// PNG decoding as the format defines it: damaged data fails instead of giving pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/resource_ids.h"
#include "platform/api/image.h"
#include "platform/api/resources.h"

namespace {

using platform::Image;
using platform::ImageStatus;

std::vector<std::uint8_t> ClosePicturePng() {
  const auto bytes = platform::FindResource(kPngResourceType, IDB_CLOSE_NORMAL);
  return bytes ? std::vector<std::uint8_t>(bytes->begin(), bytes->end())
               : std::vector<std::uint8_t>();
}

std::uint32_t ReadBigEndian(const std::vector<std::uint8_t>& png, std::size_t at) {
  return std::uint32_t{png[at]} << 24 | std::uint32_t{png[at + 1]} << 16 |
         std::uint32_t{png[at + 2]} << 8 | png[at + 3];
}

// Offset of the first CRC byte of the last chunk of `type`, or 0 when there is none.
std::size_t LastChunkCrc(const std::vector<std::uint8_t>& png, const char* type) {
  std::size_t found = 0;
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::size_t length = ReadBigEndian(png, at);
    if (std::memcmp(&png[at + 4], type, 4) == 0) found = at + 8 + length;
    at += 12 + length;
  }
  return found;
}

TEST(ImageFromPng, RefusesDamagedChunksAfterThePixels) {
  const std::vector<std::uint8_t> good = ClosePicturePng();
  ASSERT_FALSE(good.empty());
  ASSERT_EQ(Image::FromPng(good)->GetLastStatus(), ImageStatus::kOk);
  const std::size_t idat_crc = LastChunkCrc(good, "IDAT");
  const std::size_t iend_crc = LastChunkCrc(good, "IEND");
  ASSERT_NE(idat_crc, 0u);
  ASSERT_EQ(iend_crc + 4, good.size());

  struct Case {
    const char* what;
    std::vector<std::uint8_t> png;
  };
  std::vector<Case> cases;
  cases.push_back({"a flipped bit in the last IDAT's CRC", good});
  cases.back().png[idat_crc + 3] ^= 0x01;
  cases.push_back({"a flipped bit in IEND's CRC", good});
  cases.back().png[iend_crc] ^= 0x80;
  cases.push_back({"cut off after the last IDAT", good});
  cases.back().png.resize(idat_crc + 4);

  for (const Case& c : cases) {
    const auto image = Image::FromPng(c.png);
    EXPECT_EQ(image->GetLastStatus(), ImageStatus::kDecodeFailed) << c.what;
    EXPECT_EQ(image->GetWidth(), 0) << c.what;
    EXPECT_TRUE(image->Rgba().empty()) << c.what;
    // Decoding straight into a frame refuses the same data, leaving no pixels behind.
    const platform::Frame frame = platform::FrameFromPng(c.png);
    EXPECT_EQ(frame.width, 0) << c.what;
    EXPECT_EQ(frame.height, 0) << c.what;
    EXPECT_TRUE(frame.pixels.empty()) << c.what;
  }
}

}  // namespace

// The skin's encoded bytes, let go of once decoded, are read again whole for the next launcher.
TEST(ResourcePages, StayReadableAndUnchangedAfterRelease) {
  const auto bytes = platform::FindResource(kPngResourceType, IDB_LAUNCHER_SKIN);
  ASSERT_TRUE(bytes);
  const std::vector<std::uint8_t> before(bytes->begin(), bytes->end());
  platform::ReleaseResourcePages(*bytes);
  EXPECT_TRUE(std::equal(bytes->begin(), bytes->end(), before.begin(), before.end()));
  const platform::Frame frame = platform::FrameFromPng(*bytes);
  EXPECT_GT(frame.width, 0);
}
