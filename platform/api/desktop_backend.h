// What a backend offers of the desktop beyond windows: question and notice boxes, the
// notification area, the single-program check and where the program lies. Part of the backend
// interface (backend.h).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/api/image.h"
#include "platform/api/message.h"

namespace platform {

// A yes/no question box on screen; it disappears when the object is destroyed.
class Question {
 public:
  virtual ~Question() = default;
  // IDYES or IDNO once the user has answered; closing the box answers IDNO.
  virtual std::optional<int> Answer() const = 0;
};

// An icon in the notification area; removed when the object is destroyed. Activation posts a
// kTrayNotify message with the icon's id to its owner window. When a shown icon stops being
// shown and no host shows it again within a short grace (a panel restarting), a kTrayIconGone
// message with its id goes to the owner.
class TrayIcon {
 public:
  virtual ~TrayIcon() = default;
  // Whether some notification host shows the icon right now.
  virtual bool IsShown() const = 0;
};

class DesktopBackend {
 public:
  virtual ~DesktopBackend() = default;

  virtual std::unique_ptr<Question> AskYesNo(WindowId owner, const std::string& text,
                                             const std::string& caption) = 0;
  // An informing box with an OK button over `owner`'s top-level; see ShowNotice. False when
  // none can be shown, as on a backend without boxes of its own.
  virtual bool ShowNotice([[maybe_unused]] WindowId owner, [[maybe_unused]] const std::string& text,
                          [[maybe_unused]] const std::string& caption) {
    return false;
  }
  // Null when the icon cannot be added, as on a backend without a notification area.
  virtual std::unique_ptr<TrayIcon> AddTrayIcon([[maybe_unused]] WindowId owner,
                                                [[maybe_unused]] int icon_id,
                                                [[maybe_unused]] const Image& icon,
                                                [[maybe_unused]] const std::string& tooltip) {
    return nullptr;
  }

  // Makes this process the user's one running program (see ClaimProgramInstance). False when
  // another already runs and has been asked to show its main window. Later starts reach this
  // one through Runtime::OnAnotherStart.
  virtual bool ClaimInstance() = 0;
  // See platform::PrepareWebViews. Backends whose views need nothing found out first do nothing.
  virtual void PrepareWebViews() {}

  // The full path of the running executable: the real one, unless a test backend places the
  // program elsewhere.
  virtual std::string GetModuleFileName();
};

}  // namespace platform
