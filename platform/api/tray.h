// Icons in the notification area (system tray).
#pragma once

#include <string>
#include <vector>

#include "platform/api/desktop_backend.h"
#include "platform/api/image.h"
#include "platform/api/message.h"

namespace platform {

inline constexpr unsigned NIF_MESSAGE = 0x1;
inline constexpr unsigned NIF_ICON = 0x2;
inline constexpr unsigned NIF_TIP = 0x4;

enum class NotifyIconAction { kAdd, kDelete };

// One icon: owner window and id identify it. Activating it posts a kTrayNotify message with
// the id and the mouse message (a left click gives WM_LBUTTONUP) to the owner.
struct NotifyIconData {
  WindowId hWnd = kNoWindow;
  unsigned uID = 0;
  unsigned uFlags = 0;
  unsigned uCallbackMessage = 0;
  const Image* hIcon = nullptr;  // copied when the icon is added
  std::string szTip;
};

// Adds or deletes an icon. Adding an icon that exists replaces it. An icon also goes when its
// owner window is destroyed. Returns false when there was nothing to delete or no icon could
// be made.
bool Shell_NotifyIcon(NotifyIconAction action, const NotifyIconData& data);

// Gives the icon of `owner` with `id` a menu, which the desktop shows on its usual secondary
// click or menu request (a left click stays the icon's own), or updates the one it has. False
// when there is no such icon or its backend offers no menus.
bool SetNotifyIconMenu(WindowId owner, unsigned id, const std::vector<TrayMenuItem>& items);

// Whether a notification host shows the icon right now (false when there is no host at all).
bool IsNotifyIconShown(WindowId owner, unsigned id);

}  // namespace platform
