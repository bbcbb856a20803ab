/* The reference of the start-up benchmark: the smallest WebKitGTK program that shows a page
 * in a window, written the way the toolkit's documentation shows it.
 *
 *   minimal_window [--window-first] URL
 *
 * With --window-first it puts its (empty) window on screen before it makes the web view: the
 * earliest a program of the toolkits can show a window at all, the floor of the launcher's
 * figure. */
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

static void on_destroy(GtkWidget* window, gpointer data) {
  gtk_main_quit();
}

int main(int argc, char** argv) {
  const gboolean window_first = argc == 3 && g_strcmp0(argv[1], "--window-first") == 0;
  if (argc != 2 && !window_first) {
    g_printerr("usage: %s [--window-first] URL\n", argv[0]);
    return 2;
  }
  const char* url = argv[argc - 1];
  gdk_set_allowed_backends("wayland,x11"); /* as the launcher: the session's own */
  gtk_init(&argc, &argv);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Minimal WebKitGTK window");
  gtk_window_set_default_size(GTK_WINDOW(window), 1257, 877);
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), NULL);
  if (window_first) {
    gtk_widget_show(window);
    gdk_display_flush(gdk_display_get_default()); /* the map request leaves now */
  }

  /* Pages in the engine's sandbox, as the launcher runs them, so that both trees hold the same
   * processes (the sandbox's bubblewrap and D-Bus filter among them). */
  webkit_web_context_set_sandbox_enabled(webkit_web_context_get_default(), TRUE);
  GtkWidget* view = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), url);

  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
