// Layered top-levels of the GTK backend: the pushed frame with per-pixel alpha, painted with the
// SOURCE operator, the input shape that follows its pixels, and its first frame put on the screen
// before the slow parts of the start.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/gtk/gtk_backend.h"
#include "platform/gtk/gtk_wayland.h"
#include "platform/gtk/gtk_window_ref.h"
#include "platform/gtk/gtk_x11.h"

namespace platform::gtk {
namespace {

// Paints a layered top-level's frame (or, before it has one, nothing) over all its pixels.
void PaintFrame(cairo_t* cr, NativeWindow* window) {
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  if (window && window->frame) {
    cairo_set_source_surface(cr, window->frame.get(), 0, 0);
    // A frame drawn for another scale (the 2x skin on a desktop scaled by 3) is resampled.
    if (window->frame_scale != gtk_widget_get_scale_factor(window->widget.get())) {
      cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    }
    window->frame_shown = true;
  } else {
    cairo_set_source_rgba(cr, 0, 0, 0, 0);
  }
  cairo_paint(cr);
}

gboolean OnFrameDraw(GtkWidget*, cairo_t* cr, WindowRef* ref) {
  PaintFrame(cr, ref->Find());
  return TRUE;
}

// For the realize of a layered top-level and the screen's composited-changed.
void OnShapeChanged(gpointer, WindowRef* ref) {
  if (NativeWindow* window = ref->Find()) ref->backend->UpdateShape(*window);
}

gboolean OnMappedLayered(GtkWidget* window, GdkEvent*, WindowRef* ref) {
  // Cleared first so that GDK sends the shape again, which X11 window managers need (see the
  // connection below); a Wayland compositor keeps it, and must never see it cleared.
  if (x11::IsX11(window)) gtk_widget_input_shape_combine_region(window, nullptr);
  OnShapeChanged(window, ref);
  return FALSE;
}

void OnScaleChanged(GtkWidget* window, GParamSpec*, WindowRef* ref) {
  if (!ref->Find()) return;
  OnShapeChanged(window, ref);
  gtk_widget_queue_draw(window);
  // The product may push a frame drawn for the new scale; until then this one is resampled.
  ref->runtime().Post(Message::For(ref->id, MessageKind::kScaleChanged));
}

// A region in pixels of scale `scale` from one in pixels of `frame_scale` (a frame's, a window's
// device pixels): each run covers every pixel it touches.
OwnedRegion RescaledRegion(const cairo_region_t* frame_region, int frame_scale, int scale) {
  if (frame_scale == scale) return OwnedRegion(cairo_region_copy(frame_region));
  OwnedRegion device(cairo_region_create());
  const int runs = cairo_region_num_rectangles(frame_region);
  for (int i = 0; i < runs; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(frame_region, i, &r);
    const int x0 = r.x * scale / frame_scale, y0 = r.y * scale / frame_scale;
    const int x1 = ((r.x + r.width) * scale + frame_scale - 1) / frame_scale;
    const int y1 = ((r.y + r.height) * scale + frame_scale - 1) / frame_scale;
    const cairo_rectangle_int_t scaled{x0, y0, x1 - x0, y1 - y0};
    cairo_region_union_rectangle(device.get(), &scaled);
  }
  return device;
}

// A cairo surface drawn straight from the frame's pixels, which are already in cairo's ARGB32
// layout (an ARGB32 row is always 4 bytes a pixel, unpadded); the surface holds its share of
// the frame for as long as cairo holds the surface, so the pixels are never copied. Its device
// scale is the frame's.
OwnedSurface SurfaceSharingFrame(std::shared_ptr<const Frame> frame) {
  auto* data = reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(frame->pixels.data()));
  OwnedSurface surface(cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, frame->width,
                                                           frame->height, frame->width * 4));
  cairo_surface_set_device_scale(surface.get(), frame->scale, frame->scale);
  static cairo_user_data_key_t share_key;
  auto* share = new std::shared_ptr<const Frame>(std::move(frame));
  const auto release = [](void* held) { delete static_cast<std::shared_ptr<const Frame>*>(held); };
  // A surface in an error state takes no data; it draws nothing and the share goes at once.
  if (cairo_surface_set_user_data(surface.get(), &share_key, share, release) !=
      CAIRO_STATUS_SUCCESS) {
    release(share);
  }
  return surface;
}

OwnedRegion OpaqueRegionOf(const Frame& frame) {
  std::vector<cairo_rectangle_int_t> runs;
  for (int y = 0; y < frame.height; ++y) {
    const std::uint32_t* row = frame.pixels.data() + static_cast<std::size_t>(y) * frame.width;
    int x = 0;
    while (x < frame.width) {
      while (x < frame.width && (row[x] >> 24) == 0) ++x;
      const int start = x;
      while (x < frame.width && (row[x] >> 24) != 0) ++x;
      if (x > start) runs.push_back({start, y, x - start, 1});
    }
  }
  return OwnedRegion(cairo_region_create_rectangles(runs.data(), static_cast<int>(runs.size())));
}

}  // namespace

void GtkBackend::SetUpLayered(NativeWindow& native, const TopLevelSpec& request) {
  GtkWidget* window = native.widget.get();
  // Per-pixel alpha: an RGBA visual and no background of GTK's own; the frame area paints
  // the pushed frame with the SOURCE operator.
  if (GdkVisual* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window))) {
    gtk_widget_set_visual(window, visual);
  }
  gtk_widget_set_app_paintable(window, TRUE);
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  // Its pixels are all it shows: no frame of the compositor's round them either.
  wayland::DrawsOwnDecorations(GTK_WINDOW(window));
  native.content = gtk_drawing_area_new();
  gtk_widget_set_size_request(native.content, request.rect.Width(), request.rect.Height());
  Connect(native.content, "draw", OnFrameDraw, this, native.id);
  Connect(window, "realize", OnShapeChanged, this, native.id);
  // Window managers that frame the window copy its input shape onto the frame when told of a
  // change after mapping; a shape set before the map is not seen by all of them.
  Connect(window, "map-event", OnMappedLayered, this, native.id);
  // Moved to a screen of another scale: the shape follows, the frame is drawn anew.
  Connect(window, "notify::scale-factor", OnScaleChanged, this, native.id);
  native.composited_changed =
      SignalConnection(gtk_widget_get_screen(window), "composited-changed",
                       G_CALLBACK(OnShapeChanged), new WindowRef{this, native.id}, FreeRef);
}

void GtkBackend::ShowFirstFrames() {
  for (auto& [id, native] : windows_) {
    if (!native.layered || !native.frame || native.frame_shown ||
        native.awaited != NativeWindow::Awaited::kOnScreen) {
      continue;
    }
    if (wayland::IsWayland(native.widget.get())) {
      // The input region comes with the frame, as it would from the map's handler.
      UpdateShape(native);
      wayland::CommitFirstFrameNow(native.widget.get(), [&native] { return native.frame_shown; });
      continue;
    }
    // Usually mapped already: the window manager works while the product makes its views.
    x11::AwaitOnScreen(native.widget.get());
    x11::PaintNow(native.widget.get(), [&](cairo_t* cr) { PaintFrame(cr, &native); });
  }
}

void GtkBackend::PushFrame(WindowId window, Point origin, std::shared_ptr<const Frame> pushed) {
  NativeWindow* native = Find(window);
  const Frame& frame = *pushed;
  if (!native || !native->layered || frame.width <= 0 || frame.height <= 0 || frame.scale < 1) {
    return;
  }
  const int width = frame.width / frame.scale;
  const int height = frame.height / frame.scale;
  native->frame = SurfaceSharingFrame(pushed);
  native->frame_scale = frame.scale;
  native->frame_opaque = OpaqueRegionOf(frame);

  gtk_widget_set_size_request(native->content, width, height);
  gtk_window_move(GTK_WINDOW(native->widget.get()), origin.x, origin.y);
  gtk_window_resize(GTK_WINDOW(native->widget.get()), width, height);
  UpdateShape(*native);
  gtk_widget_queue_draw(native->content);
}

void GtkBackend::UpdateShape(NativeWindow& top) {
  if (!top.layered) return;
  // In device pixels: the frame's own, scaled to the window's where the two differ.
  const int scale = std::max(1, gtk_widget_get_scale_factor(top.widget.get()));
  OwnedRegion owned_shape = top.frame_opaque
                                ? RescaledRegion(top.frame_opaque.get(), top.frame_scale, scale)
                                : OwnedRegion(cairo_region_create());
  cairo_region_t* shape = owned_shape.get();
  for (WindowId layer_id : runtime_->ChildrenOf(top.id)) {
    const NativeWindow* layer = Find(layer_id);
    if (runtime_->KindOf(layer_id) != WindowKind::kLayer || !layer ||
        !gtk_widget_get_visible(layer->widget.get())) {
      continue;
    }
    for (WindowId control_id : runtime_->ChildrenOf(layer_id)) {
      const NativeWindow* control = Find(control_id);
      if (!control || !control->widget || !gtk_widget_get_visible(control->widget.get())) continue;
      const Rect& rect = control->rect;
      const cairo_rectangle_int_t area{rect.left * scale, rect.top * scale, rect.Width() * scale,
                                       rect.Height() * scale};
      cairo_region_union_rectangle(shape, &area);
    }
  }
  // With a compositor the alpha channel does the drawing and only input needs shaping; without
  // one the window is cut to its shape so transparent pixels show what lies beneath.
  const bool composited = gdk_screen_is_composited(gtk_widget_get_screen(top.widget.get()));
  // X11 takes shapes in device pixels, set straight on the X window where GDK's logical pixels
  // would be too coarse. Wayland's input regions are in logical pixels, so there the shape is
  // GDK's at every scale, each logical pixel taking input where any of its device pixels does.
  const bool through_gdk = scale == 1 || !x11::IsX11(top.widget.get());
  OwnedRegion logical = RescaledRegion(shape, scale, 1);
  gtk_widget_shape_combine_region(top.widget.get(),
                                  through_gdk && !composited ? logical.get() : nullptr);
  gtk_widget_input_shape_combine_region(top.widget.get(),
                                        through_gdk && composited ? logical.get() : nullptr);
  if (!through_gdk) {
    x11::SetDeviceShape(top.widget.get(),
                        composited ? x11::ShapeKind::kInput : x11::ShapeKind::kBounding, shape);
  }
}

}  // namespace platform::gtk
