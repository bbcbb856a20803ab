// How a web view whose window goes is let go of: its page is left as a navigation leaves it,
// then its web process is ended by this process.
//
// WebKitGTK keeps a thread, with an event descriptor, in this process for each web process that
// ended on its own after its last view closed; one that this process ended leaves nothing
// behind. Without this, every launcher → game → launcher round trip would leave two of them.
#pragma once

#include <webkit2/webkit2.h>

#include "platform/gtk/gtk_owned.h"

namespace platform::gtk {

// Takes the web view `view` out of its window (the window may then be destroyed) and retires it: it
// loads about:blank, which runs the page's unload handlers as closing the view would, answering any
// dialog without showing one, and once that load has finished (or two seconds have passed) its
// web process is ended, when `end_process` (no other view shares it: see SharedWebProcess), and
// the view destroyed. No handler of the product's sees any of it.
void RetireWebView(OwnedWidget view, bool end_process);

// Ends the web processes of the views still being retired and destroys the views: the program
// ends, and with it every loop that could finish a retirement. A page that hangs (a script that
// never returns) would otherwise keep its web process running long after the program.
void FinishRetiringWebViews();

}  // namespace platform::gtk
