#include "platform/gtk/gtk_backend.h"

#include <glib-unix.h>

#include <csignal>

#include "platform/api/icon.h"
#include "platform/api/log.h"
#include "platform/api/no_display.h"
#include "platform/api/open_platform.h"
#include "platform/gtk/gtk_engine_log.h"
#include "platform/gtk/gtk_user_folders.h"
#include "platform/gtk/gtk_view_retirement.h"
#include "platform/gtk/gtk_wayland.h"

namespace platform {

namespace {

// The xdg-activation token the desktop started this process with, taken out of the environment
// so that nothing the program starts (the user's browser) inherits it.
std::string TakeStartActivationToken() {
  const char* token = g_getenv("XDG_ACTIVATION_TOKEN");
  std::string taken = token ? token : "";
  g_unsetenv("XDG_ACTIVATION_TOKEN");
  return taken;
}

}  // namespace

std::unique_ptr<Backend> CreateGtkBackend(ProgramIdentity identity,
                                          ErrorPageTexts error_page_texts) {
  // Before any warning, and before the web engine starts its processes.
  gtk::ThrottleEngineWarnings();
  // Before GLib or GTK read the user's folders: GLib keeps its first answer.
  gtk::ReplaceUnusableBaseFolders();
  std::string activation_token = TakeStartActivationToken();
  // GDK's own choice: Wayland where the session is Wayland's, X11 otherwise (GDK_BACKEND=x11
  // still picks X11, through XWayland). The desktop's scale factor (GDK_SCALE or its settings)
  // is honoured: GDK keeps every size in logical pixels and the windows draw at device
  // resolution. GDK settles on its windowing system when GTK first starts; asked again, it would
  // keep the earlier setting's copy for good.
  if (!gdk_display_get_default()) gdk_set_allowed_backends("wayland,x11");
  // Every window's WM_CLASS is (program name, app id): the class is the desktop entry's id and
  // its StartupWMClass, so docks group the launcher and the game window under the entry's icon.
  // The instance name is the program name, set before GTK starts; GTK's start-up derives the
  // class from it, so the class is set after that, before any window. On Wayland the entry's id
  // is the windows' app id.
  g_set_prgname(identity.program_name.c_str());
  if (!gtk_init_check(nullptr, nullptr)) {
    LogLine({NoDisplayText(CurrentDisplaySettings())});
    return nullptr;
  }
  gdk_set_program_class(identity.app_id.c_str());
  gtk::wayland::UseAppId(identity.app_id.c_str());
  auto backend =
      std::make_unique<gtk::GtkBackend>(std::move(identity), std::move(error_page_texts));
  backend->KeepStartToken(std::move(activation_token));
  return backend;
}

// The program's way onto the desktop when the build chose this backend.
std::unique_ptr<Runtime> OpenPlatform(ProgramIdentity identity, ErrorPageTexts error_page_texts) {
  std::unique_ptr<Backend> backend =
      CreateGtkBackend(std::move(identity), std::move(error_page_texts));
  if (!backend) return nullptr;  // it said why
  return std::make_unique<Runtime>(std::move(backend));
}

namespace gtk {
namespace {

// No transition: the theme's hover animation changes nothing visible on these buttons (they
// draw their own picture, which switches at once), yet it repaints them for every frame of it,
// and so the page beneath their edge as well. A see-through button draws no face at all, hovered
// or not, so what lies behind it shows around its picture.
constexpr char kImageButtonCss[] =
    ".kelvarin-image-button { padding: 0; margin: 0; min-width: 0; min-height: 0; outline: none;"
    " transition: none; }"
    " .kelvarin-image-button.see-through { background: none; border: none; box-shadow: none; }";

// The session ends (SIGTERM, SIGHUP) or the program is interrupted (SIGINT): it ends as its
// close button ends it, every run and window in turn, so that the web processes of its views
// are ended with it instead of running on. The exit status says which signal it was.
template <int kSignal>
gboolean OnEndSignal(gpointer runtime) {
  static_cast<Runtime*>(runtime)->PostQuit(128 + kSignal);
  return G_SOURCE_CONTINUE;
}

}  // namespace

GtkBackend::GtkBackend(ProgramIdentity identity, ErrorPageTexts error_page_texts)
    : identity_(std::move(identity)), error_page_texts_(std::move(error_page_texts)) {
  gdk_event_handler_set(DispatchEvent, this, nullptr);
  g_autoptr(GtkCssProvider) css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css, kImageButtonCss, -1, nullptr);
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);

  // Windows that set no icon of their own (the launcher, question boxes) show the executable's,
  // at every size it is drawn at.
  if (const Image* icon = LoadExecutableIcon()) {
    g_autolist(GdkPixbuf) pixbufs = PixbufListFromIcon(*icon);
    gtk_window_set_default_icon_list(pixbufs);
  }
}

GtkBackend::~GtkBackend() {
  while (!windows_.empty()) DestroyWindow(windows_.begin()->first);
  FinishRetiringWebViews();
  RemoveTemporaryFolders();
  // GTK's own handler back, for a later backend in the same process.
  gdk_event_handler_set([](GdkEvent* event, gpointer) { gtk_main_do_event(event); }, nullptr,
                        nullptr);
}

void GtkBackend::DispatchEvent(GdkEvent* event, gpointer backend) {
  auto* self = static_cast<GtkBackend*>(backend);
  const GdkEventKey* outer = self->window_system_key_;  // a press whose handler runs a loop
  if (event->type == GDK_KEY_PRESS) self->window_system_key_ = &event->key;
  gtk_main_do_event(event);
  self->window_system_key_ = outer;
}

void GtkBackend::Attach(Runtime& runtime) {
  runtime_ = &runtime;
  g_unix_signal_add(SIGTERM, OnEndSignal<SIGTERM>, runtime_);
  g_unix_signal_add(SIGHUP, OnEndSignal<SIGHUP>, runtime_);
  g_unix_signal_add(SIGINT, OnEndSignal<SIGINT>, runtime_);
}

void GtkBackend::WaitAndDispatch() {
  g_main_context_iteration(nullptr, TRUE);
}

Rect GtkBackend::GetWorkArea() {
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return Rect{};
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  return Rect::FromXYWH(area.x, area.y, area.width, area.height);
}

NativeWindow* GtkBackend::Find(WindowId window) {
  auto it = windows_.find(window);
  return it == windows_.end() ? nullptr : &it->second;
}

NativeWindow& GtkBackend::Add() {
  const WindowId id = next_id_++;
  NativeWindow& window = windows_[id];
  window.id = id;
  return window;
}

NativeWindow* GtkBackend::TopLevelOf(WindowId window) {
  return Find(runtime_->TopLevelOf(window));
}

GtkWindow* GtkBackend::ToplevelWindow(WindowId window) {
  NativeWindow* native = TopLevelOf(window);
  return native ? GTK_WINDOW(native->widget.get()) : nullptr;
}

void GtkBackend::DestroyWindow(WindowId window) {
  if (!Find(window)) return;
  for (WindowId child : runtime_->ChildrenOf(window)) DestroyWindow(child);
  if (!Find(window)) return;
  // Read before the runtime forgets the window.
  const WindowId parent = runtime_->ParentOf(window);
  const bool web_view = runtime_->ControlKindOf(window) == ControlKind::kWebView;
  runtime_->OnWindowDestroyed(window);
  NativeWindow* native = Find(window);  // the product's destroy handling may not remove it
  if (!native) return;
  if (web_view) ReleaseWebView(*native);
  OwnedWidget top_level = parent == kNoWindow ? std::move(native->widget) : nullptr;
  // Out of the table before the record's handles destroy its widget and free its pictures, so
  // that no handler run by the destruction finds the window.
  windows_.extract(window);
  if (top_level) DestroyTopLevelWidget(std::move(top_level));
  if (NativeWindow* top = TopLevelOf(parent)) UpdateShape(*top);  // none for a top-level
}

std::string ProgramDataFolder() {
  g_autofree gchar* path = g_build_filename(g_get_user_data_dir(), "kelvarin", nullptr);
  return path;
}

GDBusInterfaceInfo* ParseInterfaceInfo(const char* xml, const char* name) {
  g_autoptr(GDBusNodeInfo) node = g_dbus_node_info_new_for_xml(xml, nullptr);
  return g_dbus_interface_info_ref(g_dbus_node_info_lookup_interface(node, name));
}

Owned<GdkPixbuf> PixbufFromImage(const Image& image) {
  if (image.GetWidth() <= 0 || image.GetHeight() <= 0) return nullptr;
  g_autoptr(GBytes) bytes = g_bytes_new(image.Rgba().data(), image.Rgba().size());
  return Owned<GdkPixbuf>(gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8,
                                                    image.GetWidth(), image.GetHeight(),
                                                    image.GetWidth() * 4));
}

GList* PixbufListFromIcon(const Image& icon) {
  GList* pixbufs = nullptr;
  for (const Image* picture : IconPictures(icon)) {
    if (Owned<GdkPixbuf> pixbuf = PixbufFromImage(*picture)) {
      pixbufs = g_list_append(pixbufs, pixbuf.release());
    }
  }
  return pixbufs;
}

}  // namespace gtk
}  // namespace platform
