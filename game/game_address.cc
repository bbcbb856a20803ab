/*
 * Address rules for the game window, built on platform::ParseAddress: web addresses with a host
 * pass, and file: only from a file: page.
 */
#include "game/game_address.h"

#include <optional>

#include "platform/api/web_address.h"

bool IsGameAddress(std::string_view url, std::string_view launcher_url) {
  const std::optional<platform::AddressParts> address = platform::ParseAddress(url);
  if (!address) return false;
  if (address->scheme == "http" || address->scheme == "https") return !address->host.empty();
  if (address->scheme != "file") return false;
  const std::optional<platform::AddressParts> launcher = platform::ParseAddress(launcher_url);
  return launcher && launcher->scheme == "file";
}

bool MayGamePageGoTo(std::string_view url, std::string_view game_url) {
  return url == "about:blank" || IsGameAddress(url, game_url);
}
