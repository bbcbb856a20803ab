// Process entry: chooses the GTK backend and runs the application.
#include "app/product_texts.h"
#include "app/resource_ids.h"
#include "app/translucent_app.h"
#include "platform/api/backend.h"
#include "platform/api/runtime.h"
#include "translucent/skin_image.h"

namespace {
// The one application object, constructed during static initialisation.
CTranslucentApp the_app;
}  // namespace

int main() {
  // The skin is all the launcher needs for its first frame; it is decoded while GTK starts.
  DecodeSkinAhead(IDB_LAUNCHER_SKIN, kPngResourceType);
  std::unique_ptr<platform::Backend> backend =
      platform::CreateGtkBackend(kProgramIdentity, kErrorPageTexts);
  if (!backend) return 1;  // it said why
  platform::Runtime runtime(std::move(backend));
  return the_app.Run();
}
