// What the headless backend remembers of each window and of the question boxes and tray icons,
// as tests read it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/api/backend.h"
#include "platform/api/geometry.h"
#include "platform/api/image.h"
#include "platform/api/message.h"
#include "platform/headless/headless_placement.h"

namespace platform::headless {

struct ImageButtonRecord {
  std::optional<Size> normal;  // picture sizes; the pixels themselves are not kept
  std::optional<Size> hot;
  std::optional<Size> normal_2x;  // the pictures for scaled desktops
  std::optional<Size> hot_2x;
  bool border = false;
  bool hand_cursor = false;
  bool transparent = false;
  std::string tooltip;
};

struct WebViewRecord {
  std::vector<std::string> navigations;          // URLs the host asked for, in order
  std::vector<std::string> reloads;              // those of them navigated again as a user's reload
  std::string html;                              // the last HTML loaded from memory
  std::string uri;                               // what the view reports as its current URI
  std::vector<ExternalMethod> external_methods;  // what window.external offers; none: no object
  FrameRule own_frames;  // the product's frames of the page's own site, with window.external
  bool page_full_screen = false;  // the page shows an element in full screen
  bool muted = false;
  std::vector<std::string> indicators;  // texts shown over the page, in order
  WindowId related_view = kNoWindow;    // the view whose page asked for this one as a new window
  std::vector<std::string> opened_in_user_browser;  // addresses OpenInUserBrowser handed over
  std::shared_ptr<WebViewControl> control;          // how the product drives the view
};

// A window's parent, kind and control id are the runtime's.
struct WindowRecord {
  std::string text;  // a top-level's title, a control's text

  // Top-levels.
  Placement placement;  // position, size and show state
  bool decorated = false;
  bool resizable = false;
  bool layered = false;
  bool taskbar_button = false;
  WindowId owner = kNoWindow;
  std::optional<Size> icon;  // size of the last icon set
  int icons_set = 0;
  std::shared_ptr<const Frame> frame;  // the last pushed frame

  // Layers and controls.
  bool shown = false;  // the window's own flag; ancestors decide whether it is visible

  // Controls.
  Rect rect;  // in the parent's client coordinates
  bool fill_parent = false;
  int fill_parent_top = 0;
  LabelMark mark = LabelMark::kNone;      // labels
  std::optional<ImageButtonRecord> look;  // image buttons, once a look is set
  WebViewRecord web;                      // web views
};

// A window's show state as a window manager reports it; only top-levels are minimized,
// maximized, full screen or decorated.
struct WindowState {
  bool visible = false;
  bool minimized = false;
  bool maximized = false;
  bool fullscreen = false;
  bool decorated = false;
};

// A question or an informing box, as shown.
struct BoxRecord {
  WindowId owner = kNoWindow;
  std::string text;
  std::string caption;
};

struct TrayIconRecord {
  WindowId owner = kNoWindow;
  int id = 0;
  Size icon;
  std::string tooltip;
  std::vector<TrayMenuItem> menu;  // none: the icon has no menu
};

}  // namespace platform::headless
