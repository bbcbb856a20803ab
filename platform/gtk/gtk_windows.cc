// Top-levels, layers and controls of the GTK backend: keys, mouse presses, moves, image buttons
// and the window manager's states. Layered top-levels' frames and input shapes are in
// gtk_layered.cc; what only X11 can do for them is in gtk_x11.cc.
#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/gtk/gtk_backend.h"
#include "platform/gtk/gtk_engine_library.h"
#include "platform/gtk/gtk_wayland.h"
#include "platform/gtk/gtk_window_ref.h"
#include "platform/gtk/gtk_x11.h"

namespace platform::gtk {
namespace {

unsigned VirtualKeyOf(guint keyval) {
  if (keyval == GDK_KEY_Return || keyval == GDK_KEY_KP_Enter || keyval == GDK_KEY_ISO_Enter) {
    return VK_RETURN;
  }
  if (keyval == GDK_KEY_Escape) return VK_ESCAPE;
  if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F24) return 0x70 + (keyval - GDK_KEY_F1);
  const guint upper = gdk_keyval_to_upper(keyval);
  if ((upper >= 'A' && upper <= 'Z') || (upper >= '0' && upper <= '9')) return upper;
  return 0x100 + (keyval & 0xFFFF);  // outside the product's keys; still a distinct code
}

gboolean OnTopLevelDraw(GtkWidget*, cairo_t*, WindowRef* ref) {
  if (NativeWindow* window = ref->Find()) window->first_frame_pending = false;
  return FALSE;
}

gboolean OnDeleteEvent(GtkWidget*, GdkEvent*, WindowRef* ref) {
  if (ref->Find()) ref->runtime().Post(Message::For(ref->id, MessageKind::kClose));
  return TRUE;  // the close request decides; GTK must not destroy the window itself
}

gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, WindowRef* ref) {
  const NativeWindow* window = ref->Find();
  // A press the page handed back unused was pre-translated when it came: normal handling only.
  if (!window || !ref->backend->FromWindowSystem(event)) return FALSE;
  Message key = Message::For(ref->id, MessageKind::kKeyDown);
  key.key = VirtualKeyOf(event->keyval);
  key.control = (event->state & GDK_CONTROL_MASK) != 0;
  key.native_event = event;
  return ref->runtime().PreTranslate(key) ? TRUE : FALSE;
}

gboolean OnButtonPress(GtkWidget* widget, GdkEventButton* event, WindowRef* ref) {
  const bool left = event->button == GDK_BUTTON_PRIMARY;
  if (!ref->Find() || event->type != GDK_BUTTON_PRESS ||
      (!left && event->button != GDK_BUTTON_SECONDARY)) {
    return FALSE;
  }
  int origin_x = 0;
  int origin_y = 0;
  gdk_window_get_origin(gtk_widget_get_window(widget), &origin_x, &origin_y);
  Message press =
      Message::For(ref->id, left ? MessageKind::kLButtonDown : MessageKind::kRButtonDown);
  press.point =
      Point{static_cast<int>(event->x_root) - origin_x, static_cast<int>(event->y_root) - origin_y};
  press.native_event = event;
  ref->runtime().Send(press);
  return TRUE;
}

gboolean OnButtonRelease(GtkWidget*, GdkEventButton* event, WindowRef* ref) {
  if (!ref->Find() || event->button != GDK_BUTTON_SECONDARY) return FALSE;
  Message release = Message::For(ref->id, MessageKind::kRButtonUp);
  release.native_event = event;
  ref->runtime().Send(release);
  return TRUE;
}

// Reports moves and resizes that the window manager or the user made.
gboolean OnConfigure(GtkWidget* widget, GdkEventConfigure* event, WindowRef* ref) {
  int x = 0;
  int y = 0;
  gdk_window_get_origin(gtk_widget_get_window(widget), &x, &y);
  ref->backend->ReportPlacement(ref->id, Point{x, y}, Size{event->width, event->height});
  return FALSE;
}

void OnButtonClicked(GtkButton*, WindowRef* ref) {
  // The runtime fills in the control id from its window table.
  if (ref->Find()) ref->runtime().Post(Message::For(ref->id, MessageKind::kCommand));
}

gboolean OnImageButtonDraw(GtkWidget* area, cairo_t* cr, WindowRef* ref) {
  NativeWindow* button = ref->Find();
  if (!button) return FALSE;
  const bool hot = gtk_widget_get_state_flags(button->widget.get()) & GTK_STATE_FLAG_PRELIGHT;
  const bool sharp = gtk_widget_get_scale_factor(area) >= 2 && button->normal_surface_2x;
  cairo_surface_t* normal = sharp ? button->normal_surface_2x.get() : button->normal_surface.get();
  cairo_surface_t* hot_picture = sharp ? button->hot_surface_2x.get() : button->hot_surface.get();
  cairo_surface_t* picture = hot && hot_picture ? hot_picture : normal;
  if (!picture) return TRUE;
  // Centred, as image buttons place a picture without text; what does not fit is cut off at the
  // button's edges. Sizes in logical pixels: the 2x pictures carry a device scale of 2.
  const int scale = sharp ? 2 : 1;
  const int width = cairo_image_surface_get_width(picture) / scale;
  const int height = cairo_image_surface_get_height(picture) / scale;
  cairo_set_source_surface(cr, picture, (gtk_widget_get_allocated_width(area) - width) / 2,
                           (gtk_widget_get_allocated_height(area) - height) / 2);
  if (gtk_widget_get_scale_factor(area) != scale) {
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  }
  cairo_paint(cr);
  return TRUE;
}

// The hand cursor lives on the button's input window, which exists once the button is realized:
// applied then, and at each change of look after that.
void ApplyButtonCursor(GtkWidget* widget) {
  GdkWindow* event_window = gtk_button_get_event_window(GTK_BUTTON(widget));
  if (!event_window) return;
  const bool hand = g_object_get_data(G_OBJECT(widget), "kelvarin-hand-cursor") != nullptr;
  g_autoptr(GdkCursor) cursor =
      hand ? gdk_cursor_new_from_name(gtk_widget_get_display(widget), "pointer") : nullptr;
  gdk_window_set_cursor(event_window, cursor);
}

// A premultiplied ARGB32 surface copy of an image with straight alpha, drawn at `scale` device
// pixels per logical pixel; null for no image or an empty one.
OwnedSurface SurfaceFromImage(const Image* image, int scale) {
  const int width = image ? image->GetWidth() : 0;
  const int height = image ? image->GetHeight() : 0;
  if (width <= 0 || height <= 0) return nullptr;
  OwnedSurface owned(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  cairo_surface_t* surface = owned.get();
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const std::uint8_t* rgba = image->Rgba().data();
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
    for (int x = 0; x < width; ++x, rgba += 4) {
      row[x] = PremultipliedPixel(rgba[0], rgba[1], rgba[2], rgba[3]);
    }
  }
  cairo_surface_mark_dirty(surface);
  cairo_surface_set_device_scale(surface, scale, scale);
  return owned;
}

}  // namespace

WindowId GtkBackend::CreateTopLevel(const TopLevelSpec& request) {
  NativeWindow& native = Add();
  native.layered = request.layered;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  native.widget = OwnWidget(window);
  gtk_window_set_title(GTK_WINDOW(window), request.title.c_str());
  gtk_window_set_decorated(GTK_WINDOW(window), request.decorated);
  gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window), !request.taskbar_button);
  gtk_window_set_skip_pager_hint(GTK_WINDOW(window), !request.taskbar_button);
  if (NativeWindow* owner = Find(request.owner); owner && request.owner != native.id) {
    gtk_window_set_transient_for(GTK_WINDOW(window), GTK_WINDOW(owner->widget.get()));
  }
  gtk_widget_add_events(window, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                    GDK_KEY_PRESS_MASK | GDK_STRUCTURE_MASK);

  native.client = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(window), native.client);
  if (request.layered) {
    SetUpLayered(native, request);
  } else {
    native.content = gtk_fixed_new();
    gtk_window_set_default_size(GTK_WINDOW(window), request.rect.Width(), request.rect.Height());
  }
  gtk_container_add(GTK_CONTAINER(native.client), native.content);
  gtk_widget_show(native.client);
  gtk_widget_show(native.content);
  gtk_window_move(GTK_WINDOW(window), request.rect.left, request.rect.top);
  // The program chooses its windows' places; as a user-chosen position the window manager
  // keeps it even where the window reaches past the work area.
  GdkGeometry no_limits{};
  gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &no_limits, GDK_HINT_USER_POS);

  Connect(window, "draw", OnTopLevelDraw, this, native.id);
  Connect(window, "delete-event", OnDeleteEvent, this, native.id);
  Connect(window, "key-press-event", OnKeyPress, this, native.id);
  Connect(window, "button-press-event", OnButtonPress, this, native.id);
  Connect(window, "button-release-event", OnButtonRelease, this, native.id);
  Connect(window, "configure-event", OnConfigure, this, native.id);
  return native.id;
}

WindowId GtkBackend::CreateLayer(WindowId top_level) {
  NativeWindow* top = Find(top_level);
  if (!top || !top->client) return kNoWindow;
  NativeWindow& native = Add();
  native.widget = OwnWidget(gtk_fixed_new());
  gtk_widget_set_halign(native.widget.get(), GTK_ALIGN_FILL);
  gtk_widget_set_valign(native.widget.get(), GTK_ALIGN_FILL);
  gtk_overlay_add_overlay(GTK_OVERLAY(top->client), native.widget.get());
  // The layer's own background lets input through to the frame beneath; its controls still
  // take their own input.
  gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(top->client), native.widget.get(), TRUE);
  return native.id;
}

WindowId GtkBackend::CreateControl(WindowId parent_id, const ControlSpec& request) {
  NativeWindow* parent = Find(parent_id);
  if (!parent) return kNoWindow;
  NativeWindow& control = Add();
  control.rect = request.rect;

  GtkWidget* widget = nullptr;
  switch (request.kind) {
    case ControlKind::kPushButton:
      widget = gtk_button_new_with_label(request.text.c_str());
      Connect(widget, "clicked", OnButtonClicked, this, control.id);
      break;
    case ControlKind::kImageButton: {
      widget = gtk_button_new();
      gtk_style_context_add_class(gtk_widget_get_style_context(widget), "kelvarin-image-button");
      gtk_button_set_relief(GTK_BUTTON(widget), GTK_RELIEF_NONE);
      gtk_widget_set_can_focus(widget, FALSE);
      GtkWidget* picture = gtk_drawing_area_new();
      gtk_container_add(GTK_CONTAINER(widget), picture);
      gtk_widget_show(picture);
      Connect(picture, "draw", OnImageButtonDraw, this, control.id);
      g_signal_connect(widget, "realize", G_CALLBACK(ApplyButtonCursor), nullptr);
      Connect(widget, "clicked", OnButtonClicked, this, control.id);
      break;
    }
    case ControlKind::kWebView:
      widget = CreateWebView(control, request);
      break;
    case ControlKind::kLabel:
      widget = CreateLabel(request.text);
      break;
  }
  control.widget = OwnWidget(widget);
  gtk_widget_set_size_request(widget, request.rect.Width(), request.rect.Height());

  // Placed controls sit in a layer's GtkFixed or in a plain top-level's.
  GtkWidget* container =
      runtime_->KindOf(parent_id) == WindowKind::kLayer ? parent->widget.get() : parent->content;
  if (request.fill_parent && parent->client) {  // only top-levels have a client area
    gtk_widget_set_halign(widget, GTK_ALIGN_FILL);
    gtk_widget_set_valign(widget, GTK_ALIGN_FILL);
    gtk_widget_set_size_request(widget, -1, -1);
    gtk_widget_set_margin_top(widget, request.fill_parent_top);
    gtk_overlay_add_overlay(GTK_OVERLAY(parent->client), widget);
  } else if (container && GTK_IS_FIXED(container)) {
    gtk_fixed_put(GTK_FIXED(container), widget, request.rect.left, request.rect.top);
  }
  if (request.visible) gtk_widget_show(widget);
  return control.id;
}

void GtkBackend::Present(WindowId window, Presentation how) {
  NativeWindow* native = Find(window);
  if (!native) return;
  GtkWidget* widget = native->widget.get();
  if (runtime_->ParentOf(window) != kNoWindow) {
    gtk_widget_set_visible(widget, how != Presentation::kHide);
    if (NativeWindow* top = TopLevelOf(window)) UpdateShape(*top);
    return;
  }
  GtkWindow* gtk_window = GTK_WINDOW(widget);
  const bool was_mapped = gtk_widget_get_mapped(widget);
  switch (how) {
    case Presentation::kHide:
      gtk_widget_hide(widget);
      break;
    case Presentation::kShow:
      gtk_widget_show(widget);
      break;
    case Presentation::kMinimize:
      gtk_window_iconify(gtk_window);
      gtk_widget_show(widget);
      break;
    case Presentation::kMaximize:
      gtk_window_unfullscreen(gtk_window);
      gtk_window_maximize(gtk_window);
      gtk_window_deiconify(gtk_window);
      PresentUnlessTokenWaits(gtk_window);
      break;
    case Presentation::kFullScreen:
      gtk_window_fullscreen(gtk_window);
      gtk_window_deiconify(gtk_window);
      PresentUnlessTokenWaits(gtk_window);
      break;
    case Presentation::kRestore:
      gtk_window_unfullscreen(gtk_window);
      gtk_window_unmaximize(gtk_window);
      gtk_window_deiconify(gtk_window);
      gtk_widget_show(widget);
      break;
  }
  // The first window shown activates with the token the desktop started the program with, so
  // that the compositor gives it the focus and ends the start's busy feedback.
  if (how != Presentation::kHide && how != Presentation::kMinimize && !start_token_.empty()) {
    wayland::Present(gtk_window, std::exchange(start_token_, {}), false);
  }
  if (how == Presentation::kHide) {
    native->awaited =
        was_mapped ? NativeWindow::Awaited::kWithdrawn : NativeWindow::Awaited::kNothing;
  } else if (!was_mapped && how != Presentation::kMinimize) {
    native->awaited = NativeWindow::Awaited::kOnScreen;
  }
  if (how != Presentation::kHide && !was_mapped) native->first_frame_pending = true;
  // Only once the window is on its way: realizing a window looks libraries up (Xlib its cursor
  // library), and each would wait for the engine's loading thread to let go of the dynamic
  // loader, which delays the first frame.
  if (engine_wanted_ && how != Presentation::kHide) StartLoadingEngine();
}

// On Wayland a window comes to the front only through an xdg-activation token. When another
// start or a tray host has offered one, the BringToTop of the same request activates with it:
// presenting here would have GDK ask for a token of its own first, which no input earned and
// which a compositor answers by marking the window as wanting attention.
void GtkBackend::PresentUnlessTokenWaits(GtkWindow* window) {
  if (!activation_token_.empty() && wayland::IsWayland(GTK_WIDGET(window))) {
    gtk_widget_show(GTK_WIDGET(window));
  } else {
    gtk_window_present(window);
  }
}

void GtkBackend::AwaitPresented(WindowId window) {
  NativeWindow* native = Find(window);
  if (!native) return;
  const NativeWindow::Awaited awaited = native->awaited;
  native->awaited = NativeWindow::Awaited::kNothing;
  if (awaited == NativeWindow::Awaited::kOnScreen) x11::AwaitOnScreen(native->widget.get());
  if (awaited == NativeWindow::Awaited::kWithdrawn) x11::AwaitWithdrawn(native->widget.get());
}

void GtkBackend::DestroyTopLevelWidget(OwnedWidget widget) {
  for (auto& [id, native] : windows_) {
    if (native.first_frame_pending && native.widget && runtime_->ParentOf(id) == kNoWindow &&
        gtk_widget_get_mapped(native.widget.get())) {
      wayland::DestroyOnceShown(std::move(widget), native.widget.get());
      return;
    }
  }
}

bool GtkBackend::IsVisible(WindowId window) {
  NativeWindow* native = Find(window);
  return native && gtk_widget_get_visible(native->widget.get());
}

void GtkBackend::SetDecorations(WindowId window, bool decorated, bool resizable) {
  NativeWindow* native = Find(window);
  if (!native || runtime_->ParentOf(window) != kNoWindow) return;
  gtk_window_set_decorated(GTK_WINDOW(native->widget.get()), decorated);
  // Windows without per-pixel content stay resizable for the window manager, so maximized and
  // full-screen states are never refused.
  if (native->layered) gtk_window_set_resizable(GTK_WINDOW(native->widget.get()), resizable);
}

void GtkBackend::MoveWindow(WindowId window, const Rect& rect) {
  NativeWindow* native = Find(window);
  const WindowKind kind = runtime_->KindOf(window);
  if (!native || kind == WindowKind::kLayer) return;  // layers cover their top-level
  if (kind == WindowKind::kControl) {
    native->rect = rect;
    if (GtkWidget* parent = gtk_widget_get_parent(native->widget.get());
        parent && GTK_IS_FIXED(parent)) {
      gtk_fixed_move(GTK_FIXED(parent), native->widget.get(), rect.left, rect.top);
      gtk_widget_set_size_request(native->widget.get(), rect.Width(), rect.Height());
    }
    if (NativeWindow* top = TopLevelOf(window)) UpdateShape(*top);
    return;
  }
  GtkWindow* gtk_window = GTK_WINDOW(native->widget.get());
  gtk_window_move(gtk_window, rect.left, rect.top);
  if (native->layered) gtk_widget_set_size_request(native->content, rect.Width(), rect.Height());
  gtk_window_resize(gtk_window, std::max(1, rect.Width()), std::max(1, rect.Height()));

  // Report the change at once, as the original platform does for a program's own move; the
  // configure event that follows then finds nothing new.
  ReportPlacement(native->id, rect.TopLeft(), Size{rect.Width(), rect.Height()});
}

void GtkBackend::ReportPlacement(WindowId window, Point position, Size size) {
  NativeWindow* native = Find(window);
  if (native && native->last_position != position) {
    native->last_position = position;
    Message move = Message::For(window, MessageKind::kMove);
    move.point = position;
    runtime_->Send(move);
  }
  native = Find(window);  // the product's handler may have destroyed it
  if (native && native->last_size != size) {
    native->last_size = size;
    Message resize = Message::For(window, MessageKind::kSize);
    resize.size = size;
    runtime_->Send(resize);
  }
}

Rect GtkBackend::GetWindowRect(WindowId window) {
  NativeWindow* native = Find(window);
  if (!native) return Rect{};
  if (runtime_->KindOf(window) == WindowKind::kControl) return native->rect;
  native = TopLevelOf(window);
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  gtk_window_get_position(GTK_WINDOW(native->widget.get()), &x, &y);
  gtk_window_get_size(GTK_WINDOW(native->widget.get()), &width, &height);
  if (native->layered && native->frame) {
    width = cairo_image_surface_get_width(native->frame.get()) / native->frame_scale;
    height = cairo_image_surface_get_height(native->frame.get()) / native->frame_scale;
  }
  return Rect::FromXYWH(x, y, width, height);
}

void GtkBackend::SetTitle(WindowId window, const std::string& title) {
  NativeWindow* native = Find(window);
  if (native && runtime_->ParentOf(window) == kNoWindow) {
    gtk_window_set_title(GTK_WINDOW(native->widget.get()), title.c_str());
  } else if (native && runtime_->ControlKindOf(window) == ControlKind::kLabel) {
    gtk_label_set_text(LabelText(native->widget.get()), title.c_str());
  }
}

void GtkBackend::SetLabelMark(WindowId label, LabelMark mark) {
  NativeWindow* native = Find(label);
  if (native && runtime_->ControlKindOf(label) == ControlKind::kLabel) {
    ShowLabelMark(native->widget.get(), mark);
  }
}

void GtkBackend::SetIcon(WindowId window, const Image& icon) {
  NativeWindow* native = Find(window);
  if (!native || runtime_->ParentOf(window) != kNoWindow) return;
  // The game window sets its icon again at every resize; the whole group is some 360 KB of
  // window property, so it is sent only when the icon changes (icons are the shared ones of
  // LoadIcon, which live as long as the process, so the address tells them apart).
  if (native->shown_icon == &icon) return;
  // The whole group, so the window manager and taskbar pick the size they show.
  g_autolist(GdkPixbuf) pixbufs = PixbufListFromIcon(icon);
  if (!pixbufs) return;
  gtk_window_set_icon_list(GTK_WINDOW(native->widget.get()), pixbufs);
  native->shown_icon = &icon;
}

// Requests to come to the front arrive without an input event of ours (a tray host's click over
// D-Bus, another start of the program). On Wayland they carry the activation token that came
// with them. On X11 they carry the X server's present time: with the time of our last input the
// window manager's focus-stealing prevention would take them for stale.
void GtkBackend::BringToTop(WindowId window) {
  NativeWindow* native = TopLevelOf(window);
  if (!native) return;
  GtkWindow* gtk_window = GTK_WINDOW(native->widget.get());
  const std::string token = std::exchange(activation_token_, {});
  if (wayland::IsWayland(GTK_WIDGET(gtk_window))) {
    // A window that this same request showed, not drawn yet, is coming to the front already.
    wayland::Present(gtk_window, token, !native->first_frame_pending);
  } else {
    gtk_window_present_with_time(gtk_window, x11::ServerTime(GTK_WIDGET(gtk_window)));
  }
}

int GtkBackend::GetScaleFactor(WindowId window) {
  NativeWindow* native = TopLevelOf(window);
  return native ? std::max(1, gtk_widget_get_scale_factor(native->widget.get())) : 1;
}

void GtkBackend::BeginMoveDrag(WindowId window, const Message& press) {
  GtkWindow* gtk_window = ToplevelWindow(window);
  const auto* event = static_cast<const GdkEventButton*>(press.native_event);
  if (!gtk_window || !event) return;
  gtk_window_begin_move_drag(gtk_window, static_cast<gint>(event->button),
                             static_cast<gint>(event->x_root), static_cast<gint>(event->y_root),
                             event->time);
}

void GtkBackend::DispatchKeyToFocus(const Message& key) {
  GtkWindow* gtk_window = ToplevelWindow(key.window);
  auto* event = static_cast<GdkEventKey*>(const_cast<void*>(key.native_event));
  if (gtk_window && event) gtk_window_propagate_key_event(gtk_window, event);
}

void GtkBackend::SetImageButtonLook(WindowId button, const ImageButtonLook& look) {
  NativeWindow* native = Find(button);
  if (!native || runtime_->ControlKindOf(button) != ControlKind::kImageButton) return;
  native->normal_surface = SurfaceFromImage(look.normal, 1);
  native->hot_surface = SurfaceFromImage(look.hot, 1);
  native->normal_surface_2x = SurfaceFromImage(look.normal_2x, 2);
  native->hot_surface_2x = SurfaceFromImage(look.hot_2x, 2);
  GtkWidget* widget = native->widget.get();
  g_object_set_data(G_OBJECT(widget), "kelvarin-hand-cursor",
                    look.hand_cursor ? GINT_TO_POINTER(1) : nullptr);
  gtk_widget_set_tooltip_text(widget, look.tooltip.empty() ? nullptr : look.tooltip.c_str());
  gtk_button_set_relief(GTK_BUTTON(widget), look.border ? GTK_RELIEF_NORMAL : GTK_RELIEF_NONE);
  GtkStyleContext* style = gtk_widget_get_style_context(widget);
  if (look.transparent) {
    gtk_style_context_add_class(style, "see-through");
  } else {
    gtk_style_context_remove_class(style, "see-through");
  }
  if (gtk_widget_get_realized(widget)) ApplyButtonCursor(widget);
  gtk_widget_queue_draw(widget);
}

}  // namespace platform::gtk
