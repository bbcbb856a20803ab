/* The reference of the game benchmark: the smallest WebKitGTK program that shows a page in a
 * maximized window, in the drawing mode asked for: the engine's accelerated compositing (its
 * default) or its non-composited path. SIGUSR1 hides the window, and shows it again, as a
 * program hides its window to a tray.
 *
 *   minimal_game_window composited|non-composited URL
 */
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <string.h>
#include <webkit2/webkit2.h>

static void on_destroy(GtkWidget* window, gpointer data) {
  gtk_main_quit();
}

static gboolean on_hide_or_show(gpointer window) {
  if (gtk_widget_get_visible(GTK_WIDGET(window))) {
    gtk_widget_hide(GTK_WIDGET(window));
  } else {
    gtk_window_present(GTK_WINDOW(window));
  }
  return G_SOURCE_CONTINUE;
}

int main(int argc, char** argv) {
  if (argc != 3 || (strcmp(argv[1], "composited") != 0 && strcmp(argv[1], "non-composited") != 0)) {
    g_printerr("usage: %s composited|non-composited URL\n", argv[0]);
    return 2;
  }
  gdk_set_allowed_backends("x11");
  gtk_init(&argc, &argv);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Minimal WebKitGTK window");
  gtk_window_maximize(GTK_WINDOW(window));
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), NULL);

  /* Pages in the engine's sandbox, as the game window runs them, so that both trees hold the
   * same processes (the sandbox's bubblewrap and D-Bus filter among them). */
  webkit_web_context_set_sandbox_enabled(webkit_web_context_get_default(), TRUE);
  GtkWidget* view = webkit_web_view_new();
  webkit_settings_set_hardware_acceleration_policy(
      webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)),
      strcmp(argv[1], "composited") == 0 ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS
                                         : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[2]);

  g_unix_signal_add(SIGUSR1, on_hide_or_show, window);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
