// Process entry: opens the desktop on the backend the build chose and runs the application.
#include "app/product_texts.h"
#include "app/resource_ids.h"
#include "app/translucent_app.h"
#include "platform/api/open_platform.h"
#include "translucent/skin_image.h"

namespace {
// The one application object, constructed during static initialisation.
CTranslucentApp the_app;
}  // namespace

int main() {
  // The skin is all the launcher needs for its first frame; it is decoded while the desktop opens.
  DecodeSkinAhead(IDB_LAUNCHER_SKIN, kPngResourceType);
  const std::unique_ptr<platform::Runtime> runtime =
      platform::OpenPlatform(kProgramIdentity, kErrorPageTexts);
  if (!runtime) return 1;  // it said why
  return the_app.Run();
}
