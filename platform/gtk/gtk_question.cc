// Yes/no question boxes of the GTK backend: a modal GtkMessageDialog without an icon. The box
// itself runs no loop; whoever asks runs the program's loop until Answer() has a value. Notices
// are the same kind of box with an OK button, and nobody waits for them.
#include "platform/gtk/gtk_backend.h"

namespace platform::gtk {
namespace {

class GtkQuestion final : public Question {
 public:
  GtkQuestion(GtkWindow* owner, const std::string& text, const std::string& caption)
      : dialog_(gtk_message_dialog_new(
            owner,
            owner ? GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT)
                  : GTK_DIALOG_MODAL,
            GTK_MESSAGE_OTHER, GTK_BUTTONS_YES_NO, "%s", text.c_str())) {
    // GTK's list of top-levels owns the dialog; this reference keeps the pointer valid until
    // the question goes, even when the owner's destruction takes the dialog with it.
    g_object_ref(dialog_);
    gtk_window_set_title(GTK_WINDOW(dialog_), caption.c_str());
    gtk_window_set_position(GTK_WINDOW(dialog_),
                            owner ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog_), GTK_RESPONSE_YES);
    gtk_widget_grab_focus(
        gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog_), GTK_RESPONSE_YES));
    g_signal_connect(dialog_, "response", G_CALLBACK(OnResponse), this);
    g_signal_connect(dialog_, "destroy", G_CALLBACK(OnDestroy), this);
    gtk_window_present(GTK_WINDOW(dialog_));
  }

  ~GtkQuestion() override {
    g_signal_handlers_disconnect_by_data(dialog_, this);
    if (!destroyed_) gtk_widget_destroy(dialog_);
    g_object_unref(dialog_);
  }

  GtkQuestion(const GtkQuestion&) = delete;
  GtkQuestion& operator=(const GtkQuestion&) = delete;

  std::optional<int> Answer() const override { return answer_; }

 private:
  // Yes, No, the window's close button and Escape (both a delete event to GtkDialog).
  static void OnResponse(GtkDialog* dialog, gint response, gpointer data) {
    auto* self = static_cast<GtkQuestion*>(data);
    if (self->answer_) return;
    self->answer_ = response == GTK_RESPONSE_YES ? IDYES : IDNO;
    gtk_widget_hide(GTK_WIDGET(dialog));  // answered boxes leave the screen at once
  }

  // The owner went and took the box with it: nobody said yes.
  static void OnDestroy(GtkWidget*, gpointer data) {
    auto* self = static_cast<GtkQuestion*>(data);
    self->destroyed_ = true;
    if (!self->answer_) self->answer_ = IDNO;
  }

  GtkWidget* dialog_;
  bool destroyed_ = false;
  std::optional<int> answer_;
};

// An informing box: OK only, not modal, gone once answered or with its owner. GTK's list of
// top-levels holds it meanwhile.
void OnNoticeResponse(GtkDialog* dialog, gint, gpointer) {
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

}  // namespace

bool GtkBackend::ShowNotice(WindowId owner, const std::string& text, const std::string& caption) {
  GtkWindow* parent = ToplevelWindow(owner);
  if (!parent) return false;
  GtkWidget* dialog = gtk_message_dialog_new(parent, GTK_DIALOG_DESTROY_WITH_PARENT,
                                             GTK_MESSAGE_OTHER, GTK_BUTTONS_OK, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), caption.c_str());
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER_ON_PARENT);
  g_signal_connect(dialog, "response", G_CALLBACK(OnNoticeResponse), nullptr);
  gtk_window_present(GTK_WINDOW(dialog));
  return true;
}

std::unique_ptr<Question> GtkBackend::AskYesNo(WindowId owner, const std::string& text,
                                               const std::string& caption) {
  return std::make_unique<GtkQuestion>(ToplevelWindow(owner), text, caption);
}

}  // namespace platform::gtk
