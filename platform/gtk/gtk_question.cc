// Yes/no question boxes of the GTK backend: a modal GtkMessageDialog without an icon. The box
// itself runs no loop; whoever asks runs the program's loop until Answer() has a value. Notices
// are the same kind of box with an OK button, and nobody waits for them.
#include "platform/gtk/gtk_backend.h"
#include "platform/gtk/gtk_owned.h"

namespace platform::gtk {
namespace {

class GtkQuestion final : public Question {
 public:
  GtkQuestion(GtkWindow* owner, const std::string& text, const std::string& caption)
      : dialog_(OwnWidget(gtk_message_dialog_new(
            owner,
            owner ? GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT)
                  : GTK_DIALOG_MODAL,
            GTK_MESSAGE_OTHER, GTK_BUTTONS_YES_NO, "%s", text.c_str()))),
        on_response_(dialog_.get(), "response", G_CALLBACK(OnResponse), this),
        on_destroy_(dialog_.get(), "destroy", G_CALLBACK(OnDestroy), this) {
    GtkWindow* window = GTK_WINDOW(dialog_.get());
    gtk_window_set_title(window, caption.c_str());
    gtk_window_set_position(window, owner ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
    gtk_dialog_set_default_response(GTK_DIALOG(window), GTK_RESPONSE_YES);
    gtk_widget_grab_focus(gtk_dialog_get_widget_for_response(GTK_DIALOG(window), GTK_RESPONSE_YES));
    gtk_window_present(window);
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

  // The owner went and took the box with it: nobody said yes. What is left to the question is
  // its reference, let go of here (the destruction holds one of its own meanwhile).
  static void OnDestroy(GtkWidget*, gpointer data) {
    auto* self = static_cast<GtkQuestion*>(data);
    Owned<GtkWidget> destroyed(self->dialog_.release());
    if (!self->answer_) self->answer_ = IDNO;
  }

  OwnedWidget dialog_;  // until something else destroys it
  SignalConnection on_response_;
  SignalConnection on_destroy_;
  std::optional<int> answer_;
};

}  // namespace

// An informing box: OK only, not modal, gone once answered or with its owner. GTK's list of
// top-levels holds it meanwhile.
bool GtkBackend::ShowNotice(WindowId owner, const std::string& text, const std::string& caption) {
  GtkWindow* parent = ToplevelWindow(owner);
  if (!parent) return false;
  GtkWidget* dialog = gtk_message_dialog_new(parent, GTK_DIALOG_DESTROY_WITH_PARENT,
                                             GTK_MESSAGE_OTHER, GTK_BUTTONS_OK, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), caption.c_str());
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER_ON_PARENT);
  g_signal_connect_swapped(dialog, "response", G_CALLBACK(gtk_widget_destroy), dialog);
  gtk_window_present(GTK_WINDOW(dialog));
  return true;
}

std::unique_ptr<Question> GtkBackend::AskYesNo(WindowId owner, const std::string& text,
                                               const std::string& caption) {
  return std::make_unique<GtkQuestion>(ToplevelWindow(owner), text, caption);
}

}  // namespace platform::gtk
