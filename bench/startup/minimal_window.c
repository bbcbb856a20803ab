/* The reference of the start-up benchmark: the smallest WebKitGTK program that shows a page
 * in a window, written the way the toolkit's documentation shows it.
 *
 *   minimal_window URL
 */
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

static void on_destroy(GtkWidget* window, gpointer data) {
  gtk_main_quit();
}

int main(int argc, char** argv) {
  if (argc != 2) {
    g_printerr("usage: %s URL\n", argv[0]);
    return 2;
  }
  gdk_set_allowed_backends("wayland,x11"); /* as the launcher: the session's own */
  gtk_init(&argc, &argv);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Minimal WebKitGTK window");
  gtk_window_set_default_size(GTK_WINDOW(window), 1257, 877);
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), NULL);

  /* Pages in the engine's sandbox, as the launcher runs them, so that both trees hold the same
   * processes (the sandbox's bubblewrap and D-Bus filter among them). */
  webkit_web_context_set_sandbox_enabled(webkit_web_context_get_default(), TRUE);
  GtkWidget* view = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);

  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
