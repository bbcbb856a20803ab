// Texts the user meets.
#pragma once

inline constexpr char kProductName[] = "Kelvarin";
inline constexpr char kExitPromptText[] = "即将退出Kelvarin，是否继续？";
inline constexpr char kExitPromptCaption[] = "退出游戏";
inline constexpr char kGameTitleKeyHint[] = "  【F5刷新】【F11全屏】【F12最小托盘】";
