// The interface each windowing backend implements: `gtk` (the real one) and `headless` (an
// in-memory state machine for unit tests). Only the runtime holds it whole: the rest of the
// platform's common code takes the one subject interface it uses from the runtime, and the
// product cannot even see this header (tests/layering proves both). The program opens the desktop
// through OpenPlatform (open_platform.h), which the library of the backend the build chose
// implements.
//
// It is cut by subject, one small interface each: windows, what they show and how they pass input
// on, web views, and the desktop's other services. Where a backend may lack a feature, the
// interface answers for it (no full-screen pages, no notification area, no notice boxes).
#pragma once

#include <memory>

#include "platform/api/desktop_backend.h"
#include "platform/api/page_failure.h"
#include "platform/api/program_identity.h"
#include "platform/api/web_view_backend.h"
#include "platform/api/window_backend.h"
#include "platform/api/window_content_backend.h"

namespace platform {

class Runtime;

class Backend : public WindowBackend,
                public WindowContentBackend,
                public WebViewBackend,
                public DesktopBackend {
 public:
  // Called once by the runtime before any other call; events are reported to it.
  virtual void Attach(Runtime& runtime) = 0;

  // Waits for the next event and dispatches it. Never returns without having done something
  // or without a reason to look at the runtime's queue again.
  virtual void WaitAndDispatch() = 0;
};

// Each backend's factory, as SDL lists its video drivers' bootstraps. The program reaches the one
// the build chose only through OpenPlatform; the contract tests call them directly.
//
// The real backend: GTK 3 with WebKitGTK, on Wayland where the session is Wayland's and on X11
// otherwise. It honours the desktop's scale factor: sizes stay in logical pixels, drawing is at
// device resolution. Null when no display can be opened, said on stderr. The desktop knows the
// program as `identity`; its web views' error page says `error_page_texts`. The headless backend
// is constructed directly by tests (headless/).
std::unique_ptr<Backend> CreateGtkBackend(ProgramIdentity identity,
                                          ErrorPageTexts error_page_texts);

}  // namespace platform
