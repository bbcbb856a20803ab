// Zoom, for the web views whose page policy allows it (PagePolicy::zoom), sound and the short
// indicator over the page (WebViewControl::SetMuted, ShowIndicator), and the file that
// keeps each site's zoom level and the sound across starts (view_prefs.h), in the user's state
// folder.
//
// The zoom keys and Ctrl+wheel are taken on the view itself, ahead of the engine's own handlers,
// so that the page never sees them; the game window's own keys come first in any case.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cmath>
#include <optional>
#include <set>
#include <string>

#include "platform/api/view_prefs.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/gtk/gtk_owned.h"
#include "platform/gtk/gtk_web_view_state.h"

namespace platform::gtk {
namespace {

constexpr char kZoomKey[] = "kelvarin-zoom";
constexpr char kIndicatorKey[] = "kelvarin-indicator";
constexpr guint kIndicatorShownMs = 1200;
// Dark and rounded, small and at the top centre, as browsers show their zoom level; its text is
// drawn by the toolkit at the window's scale, so it stays sharp on every screen.
constexpr char kIndicatorStyle[] =
    "label { background-color: rgba(20, 20, 20, 0.78); color: #ffffff; border-radius: 6px;"
    " padding: 6px 16px; margin-top: 16px; font-size: 15px; }";

std::string PrefsPath() {
  g_autofree gchar* path =
      g_build_filename(g_get_user_state_dir(), "kelvarin", "view-prefs", nullptr);
  return path;
}

// Read once, at the first view that needs it; written after each change.
ViewPrefs& Prefs() {
  static ViewPrefs prefs = ReadViewPrefs(PrefsPath());
  return prefs;
}

void SavePrefs() {
  WriteViewPrefs(PrefsPath(), Prefs());
}

// What a zoomable view keeps between events.
struct ZoomedView {
  double smooth_scroll = 0;      // a touchpad's scroll distance not yet a whole step
  std::set<guint16> keys_taken;  // keys whose press zoomed: their release is taken too
};

std::optional<std::string> SiteOf(WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  return uri ? ZoomSiteOf(uri) : std::nullopt;
}

int ZoomPercent(WebKitWebView* view) {
  return static_cast<int>(std::lround(webkit_web_view_get_zoom_level(view) * 100));
}

void SetZoomPercent(WebKitWebView* view, int percent) {
  if (ZoomPercent(view) != percent) webkit_web_view_set_zoom_level(view, percent / 100.0);
}

// One step larger (`direction` > 0) or smaller (< 0), or back to 100 % (0), kept for the site.
void Zoom(WebKitWebView* view, int direction) {
  const int percent =
      direction == 0 ? kDefaultZoomPercent : NextZoomPercent(ZoomPercent(view), direction);
  SetZoomPercent(view, percent);
  if (const std::optional<std::string> site = SiteOf(view);
      site && Prefs().ZoomFor(*site) != percent) {
    Prefs().SetZoom(*site, percent);
    SavePrefs();
  }
  ShowIndicator(GTK_WIDGET(view), std::to_string(percent) + "%");
}

// The zoom a key asks for with Ctrl held (and no Alt or Super): a step up or down, or 0 for the
// reset; nothing for every other key.
std::optional<int> ZoomKeyDirection(const GdkEventKey* event) {
  const auto modifiers = event->state & gtk_accelerator_get_default_mod_mask();
  if (!(modifiers & GDK_CONTROL_MASK) || (modifiers & (GDK_MOD1_MASK | GDK_SUPER_MASK))) {
    return std::nullopt;
  }
  switch (event->keyval) {
    case GDK_KEY_plus:
    case GDK_KEY_equal:
    case GDK_KEY_KP_Add:
      return 1;
    case GDK_KEY_minus:
    case GDK_KEY_underscore:
    case GDK_KEY_KP_Subtract:
      return -1;
    case GDK_KEY_0:
    case GDK_KEY_KP_0:
    case GDK_KEY_KP_Insert:  // the keypad's 0 with Num Lock off
      return 0;
    default:
      return std::nullopt;
  }
}

ZoomedView& StateOf(GtkWidget* view) {
  return *static_cast<ZoomedView*>(g_object_get_data(G_OBJECT(view), kZoomKey));
}

gboolean OnKeyPress(GtkWidget* view, GdkEventKey* event, gpointer) {
  const std::optional<int> direction = ZoomKeyDirection(event);
  if (!direction) return FALSE;
  StateOf(view).keys_taken.insert(event->hardware_keycode);
  Zoom(WEBKIT_WEB_VIEW(view), *direction);
  return TRUE;
}

gboolean OnKeyRelease(GtkWidget* view, GdkEventKey* event, gpointer) {
  return StateOf(view).keys_taken.erase(event->hardware_keycode) != 0 ? TRUE : FALSE;
}

gboolean OnScroll(GtkWidget* view, GdkEventScroll* event, gpointer) {
  if (!(event->state & GDK_CONTROL_MASK)) return FALSE;
  int steps = 0;
  if (event->direction == GDK_SCROLL_UP) {
    steps = 1;
  } else if (event->direction == GDK_SCROLL_DOWN) {
    steps = -1;
  } else if (event->direction == GDK_SCROLL_SMOOTH) {
    // A wheel's notch is 1.0; a touchpad's strokes add up to whole steps.
    double& distance = StateOf(view).smooth_scroll;
    distance -= event->delta_y;
    steps = static_cast<int>(std::trunc(distance));
    distance -= steps;
  }
  for (int i = 0; i < std::abs(steps); ++i) Zoom(WEBKIT_WEB_VIEW(view), steps > 0 ? 1 : -1);
  return TRUE;  // sideways turns with Ctrl held scroll nothing either
}

// The engine keeps one level for the view whatever it shows: each new page takes its site's.
void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  const std::optional<std::string> site = SiteOf(view);
  SetZoomPercent(view, site ? Prefs().ZoomFor(*site) : kDefaultZoomPercent);
}

// The indicator of one window: a label over its page, hidden again after a moment.
struct Indicator {
  GtkWidget* label = nullptr;  // the overlay's child; null once the toolkit destroyed it
  SourceId hide;
  ~Indicator() {
    if (label) g_object_remove_weak_pointer(G_OBJECT(label), reinterpret_cast<gpointer*>(&label));
  }
};

Indicator& IndicatorOf(GtkOverlay* overlay) {
  auto* indicator = static_cast<Indicator*>(g_object_get_data(G_OBJECT(overlay), kIndicatorKey));
  if (indicator) return *indicator;
  indicator = new Indicator;
  g_object_set_data_full(G_OBJECT(overlay), kIndicatorKey, indicator,
                         [](gpointer data) { delete static_cast<Indicator*>(data); });
  indicator->label = gtk_label_new(nullptr);
  g_object_add_weak_pointer(G_OBJECT(indicator->label),
                            reinterpret_cast<gpointer*>(&indicator->label));
  Owned<GtkCssProvider> style(gtk_css_provider_new());
  gtk_css_provider_load_from_data(style.get(), kIndicatorStyle, -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(indicator->label),
                                 GTK_STYLE_PROVIDER(style.get()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  gtk_widget_set_halign(indicator->label, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(indicator->label, GTK_ALIGN_START);
  gtk_widget_set_no_show_all(indicator->label, TRUE);
  gtk_overlay_add_overlay(overlay, indicator->label);
  // Clicks and the wheel go through it to the page.
  gtk_overlay_set_overlay_pass_through(overlay, indicator->label, TRUE);
  return *indicator;
}

}  // namespace

void AllowZoom(WebKitWebView* view) {
  GObject* widget = G_OBJECT(view);
  g_object_set_data_full(widget, kZoomKey, new ZoomedView,
                         [](gpointer data) { delete static_cast<ZoomedView*>(data); });
  // Connected ahead of the engine's class handlers, which run after them.
  g_signal_connect(widget, "key-press-event", G_CALLBACK(OnKeyPress), nullptr);
  g_signal_connect(widget, "key-release-event", G_CALLBACK(OnKeyRelease), nullptr);
  g_signal_connect(widget, "scroll-event", G_CALLBACK(OnScroll), nullptr);
  g_signal_connect(widget, "load-changed", G_CALLBACK(OnLoadChanged), nullptr);
}

void ShowIndicator(GtkWidget* view, const std::string& text) {
  GtkWidget* overlay = gtk_widget_get_ancestor(view, GTK_TYPE_OVERLAY);
  if (!overlay) return;
  Indicator& indicator = IndicatorOf(GTK_OVERLAY(overlay));
  if (!indicator.label) return;
  gtk_label_set_text(GTK_LABEL(indicator.label), text.c_str());
  gtk_widget_show(indicator.label);
  indicator.hide.reset(g_timeout_add(
      kIndicatorShownMs,
      [](gpointer data) {
        auto& shown = *static_cast<Indicator*>(data);
        shown.hide.release();
        if (shown.label) gtk_widget_hide(shown.label);
        return G_SOURCE_REMOVE;
      },
      &indicator));
}

void WebViewState::SetMuted(bool muted) {
  webkit_web_view_set_is_muted(view, muted);
}

void WebViewState::ShowIndicator(const std::string& text) {
  gtk::ShowIndicator(GTK_WIDGET(view), text);
}

bool GtkBackend::KeptSoundOff() {
  return Prefs().sound_off;
}

void GtkBackend::KeepSoundOff(bool off) {
  if (Prefs().sound_off == off) return;
  Prefs().sound_off = off;
  SavePrefs();
}

}  // namespace platform::gtk
