// Label controls: a line of text after an optional mark, the desktop theme's own symbolic icon,
// which stays crisp at every scale and follows the text's colour.
#include "platform/gtk/gtk_backend.h"

namespace platform::gtk {
namespace {

constexpr char kTextKey[] = "kelvarin-label-text";
constexpr char kMarkKey[] = "kelvarin-label-mark";

const char* IconNameOf(LabelMark mark) {
  switch (mark) {
    case LabelMark::kSecure:
      return "channel-secure-symbolic";
    case LabelMark::kNotSecure:
      return "dialog-warning-symbolic";
    case LabelMark::kNone:
      break;
  }
  return nullptr;
}

}  // namespace

GtkWidget* CreateLabel(const std::string& text) {
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  GtkWidget* mark = gtk_image_new();
  GtkWidget* label = gtk_label_new(text.c_str());
  gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  gtk_box_pack_start(GTK_BOX(box), mark, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), label, TRUE, TRUE, 0);
  gtk_widget_show(label);  // the mark shows once one is set
  g_object_set_data(G_OBJECT(box), kTextKey, label);
  g_object_set_data(G_OBJECT(box), kMarkKey, mark);
  return box;
}

GtkLabel* LabelText(GtkWidget* label) {
  return GTK_LABEL(g_object_get_data(G_OBJECT(label), kTextKey));
}

void ShowLabelMark(GtkWidget* label, LabelMark mark) {
  auto* image = GTK_IMAGE(g_object_get_data(G_OBJECT(label), kMarkKey));
  const char* icon_name = IconNameOf(mark);
  if (!icon_name) {
    gtk_widget_hide(GTK_WIDGET(image));
    return;
  }
  gtk_image_set_from_icon_name(image, icon_name, GTK_ICON_SIZE_MENU);
  gtk_widget_show(GTK_WIDGET(image));
}

}  // namespace platform::gtk
