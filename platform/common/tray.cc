/*
 * Maps the notify-icon call onto the runtime. Delete drops the icon kept for the window and id.
 * Any other action asks the desktop backend for a new icon, with the tip only under NIF_TIP, and
 * keeps it under the same key.
 */
#include "platform/api/tray.h"

#include "platform/api/runtime.h"

namespace platform {

bool Shell_NotifyIcon(NotifyIconAction action, const NotifyIconData& data) {
  Runtime& runtime = Runtime::Current();
  if (action == NotifyIconAction::kDelete) return runtime.RemoveTrayIcon(data.hWnd, data.uID);
  // No icon is made for an unknown window or a missing picture.
  if (!runtime.IsWindow(data.hWnd) || !data.hIcon) return false;
  std::unique_ptr<TrayIcon> icon =
      runtime.desktop().AddTrayIcon(data.hWnd, static_cast<int>(data.uID), *data.hIcon,
                                    (data.uFlags & NIF_TIP) ? data.szTip : std::string());
  if (!icon) return false;
  runtime.SetTrayIcon(data.hWnd, data.uID, std::move(icon));
  return true;
}

bool IsNotifyIconShown(WindowId owner, unsigned id) {
  const TrayIcon* icon = Runtime::Current().FindTrayIcon(owner, id);
  return icon && icon->IsShown();
}

}  // namespace platform
