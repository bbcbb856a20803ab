// The interface each windowing backend implements: `gtk` (the real one) and `headless` (an
// in-memory state machine for unit tests). Product code never calls it directly; it goes through
// Wnd, Dialog and the other platform classes, which hold the backend-neutral rules.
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

// The real backend: GTK 3 with WebKitGTK, on Wayland where the session is Wayland's and on X11
// otherwise. It honours the desktop's scale factor: sizes stay in logical pixels, drawing is at
// device resolution. Null when no display can be opened, said on stderr. The headless backend is
// constructed directly by tests (headless/). The desktop knows the program as `identity`; its web
// views' error page says `error_page_texts`.
std::unique_ptr<Backend> CreateGtkBackend(ProgramIdentity identity,
                                          ErrorPageTexts error_page_texts);

}  // namespace platform
