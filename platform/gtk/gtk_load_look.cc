// How a web view looks while its page loads: the launcher panel's dark colour instead of the
// engine's white until a page has been shown, and a thin line along the top that grows with
// the engine's estimate of the load's progress and goes when the load ends, however it ends.
#include <algorithm>

#include "platform/gtk/gtk_backend.h"

namespace platform::gtk {
namespace {

// The skin's panel colour (18, 22, 45), so an unpainted page reads as the empty panel.
constexpr GdkRGBA kPanelColour{18 / 255.0, 22 / 255.0, 45 / 255.0, 1.0};
// What a page without a background of its own is written for: browsers show it on white.
constexpr GdkRGBA kPageColour{1.0, 1.0, 1.0, 1.0};
// The cold light of the skin's lanterns: visible on the dark panel and on most pages.
constexpr double kLineColour[] = {112 / 255.0, 176 / 255.0, 255 / 255.0};
constexpr int kLineHeight = 3;  // logical pixels
// The line never starts empty: a load that has just begun already shows.
constexpr double kLeastProgress = 0.05;

struct LoadLine {
  bool loading = false;
  bool committed = false;  // the load under way has replaced the view's document
  double progress = 0;
};

constexpr char kLineKey[] = "kelvarin-load-line";

LoadLine* LineOf(GtkWidget* view) {
  return static_cast<LoadLine*>(g_object_get_data(G_OBJECT(view), kLineKey));
}

// Both handlers repaint the whole view: a repaint of only the line's strip while the page first
// paints (without accelerated compositing) leaves the rest of the page unpainted.
void OnProgress(WebKitWebView* view, GParamSpec*, gpointer) {
  LoadLine* line = LineOf(GTK_WIDGET(view));
  line->progress = webkit_web_view_get_estimated_load_progress(view);
  gtk_widget_queue_draw(GTK_WIDGET(view));
}

void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  LoadLine* line = LineOf(GTK_WIDGET(view));
  if (event == WEBKIT_LOAD_STARTED) {
    line->loading = true;
    line->committed = false;
    line->progress = webkit_web_view_get_estimated_load_progress(view);
  } else if (event == WEBKIT_LOAD_COMMITTED) {
    line->committed = true;
  } else if (event == WEBKIT_LOAD_FINISHED) {  // after a failure too
    line->loading = false;
    // Once a page has loaded, one that draws no background must read as its author saw it.
    // A load that failed before committing leaves the panel colour for the error page.
    if (line->committed) webkit_web_view_set_background_color(view, &kPageColour);
  }
  gtk_widget_queue_draw(GTK_WIDGET(view));
}

// Drawn after the view has drawn its page, so the line lies over it.
gboolean OnDrawLine(GtkWidget* view, cairo_t* cr, gpointer) {
  const LoadLine* line = LineOf(view);
  if (!line || !line->loading) return FALSE;
  const double fraction = std::clamp(line->progress, kLeastProgress, 1.0);
  cairo_set_source_rgb(cr, kLineColour[0], kLineColour[1], kLineColour[2]);
  cairo_rectangle(cr, 0, 0, fraction * gtk_widget_get_allocated_width(view), kLineHeight);
  cairo_fill(cr);
  return FALSE;
}

}  // namespace

void DressForLoading(WebKitWebView* view) {
  webkit_web_view_set_background_color(view, &kPanelColour);
  g_object_set_data_full(G_OBJECT(view), kLineKey, new LoadLine,
                         [](gpointer line) { delete static_cast<LoadLine*>(line); });
  g_signal_connect(view, "notify::estimated-load-progress", G_CALLBACK(OnProgress), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(OnLoadChanged), nullptr);
  g_signal_connect_after(view, "draw", G_CALLBACK(OnDrawLine), nullptr);
}

}  // namespace platform::gtk
