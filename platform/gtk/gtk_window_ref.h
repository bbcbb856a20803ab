// How the GTK backend's signal handlers of windows find their window: by id, through the
// backend, so that a handler that outlives its window finds nothing instead of a dangling
// pointer.
#pragma once

#include <gtk/gtk.h>

#include "platform/gtk/gtk_backend.h"

namespace platform::gtk {

// The user data of a window's signal handlers.
struct WindowRef {
  GtkBackend* backend;
  WindowId id;

  NativeWindow* Find() const { return backend->Find(id); }
  Runtime& runtime() const { return backend->runtime(); }
};

inline void FreeRef(gpointer ref, GClosure*) {
  delete static_cast<WindowRef*>(ref);
}

// Connects `handler` to `signal` of `widget` with a WindowRef of window `id` as its data.
template <typename Handler>
void Connect(GtkWidget* widget, const char* signal, Handler handler, GtkBackend* backend,
             WindowId id) {
  g_signal_connect_data(widget, signal, G_CALLBACK(handler), new WindowRef{backend, id}, FreeRef,
                        GConnectFlags(0));
}

}  // namespace platform::gtk
