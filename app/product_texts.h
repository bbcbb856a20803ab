// Texts the user meets.
#pragma once

#include "platform/api/page_failure.h"
#include "platform/api/program_identity.h"

inline constexpr char kProductName[] = "Kelvarin";
inline constexpr char kExitPromptText[] = "即将退出Kelvarin，是否继续？";
inline constexpr char kExitPromptCaption[] = "退出游戏";
inline constexpr char kGameTitleKeyHint[] = "  【F5刷新】【F11全屏】【F12最小托盘】";
// Shown over the game page for a moment when Ctrl+M (or the tray menu) turns its sound off or on.
inline constexpr char kSoundOffIndicator[] = "声音已关闭";
inline constexpr char kSoundOnIndicator[] = "声音已开启";
// The entries of the tray icon's menu: show the game window, sound off (a check item), close.
inline constexpr char kTrayMenuShowGame[] = "显示游戏窗口";
inline constexpr char kTrayMenuSoundOff[] = "静音";
inline constexpr char kTrayMenuCloseGame[] = "退出游戏";
// Said once when the folder for logins cannot be used; the folder's path goes between the parts.
inline constexpr char kLoginsNotKeptBefore[] = "无法创建或写入数据文件夹“";
inline constexpr char kLoginsNotKeptAfter[] = "”。本次的登录信息在程序关闭后将不会保留。";
// Said with it, or alone, when the cache folder cannot be used; its path goes between the parts.
inline constexpr char kCacheNotKeptBefore[] = "无法创建或写入缓存文件夹“";
inline constexpr char kCacheNotKeptAfter[] = "”。本次运行将使用临时文件夹。";
// Said with them, or alone, when the stored logins were damaged and set aside; the path they
// were set aside at goes between the parts.
inline constexpr char kLoginsResetBefore[] = "保存的登录信息已损坏，已移至“";
inline constexpr char kLoginsResetAfter[] = "”。登录信息已重置，请重新登录。";
// The bar of a pop-up window: after the warning mark for a page that is not sent encrypted, and
// on the button that gives the page's address to the user's browser.
inline constexpr char kPopUpNotSecure[] = "不安全";
inline constexpr char kPopUpOpenInBrowser[] = "在浏览器中打开";
// Who the program is to the desktop: its name and its desktop entry's id, which the entry and the
// metainfo in res/desktop carry as well.
inline const platform::ProgramIdentity kProgramIdentity{.program_name = "kelvarin",
                                                        .app_id = "io.kelvarin.Launcher"};

// What a web view shows in place of a page that cannot be shown.
inline const platform::ErrorPageTexts kErrorPageTexts{
    .unreachable = {"无法打开页面", "无法连接到服务器，请检查网络连接。网络恢复后将自动重试。"},
    .timed_out = {"服务器没有响应", "服务器长时间没有响应，稍后将自动重试。"},
    .insecure = {"连接不安全", "该网站的安全证书无效。为保护您的账号信息，页面已停止加载。"},
    .crashed = {"页面意外停止运行", "页面多次意外停止运行，请稍后重试。"},
    .retry = "重试",
    .too_large = {"服务器拒绝了请求", "本机为该网站保存的数据过多，服务器拒绝了请求。"},
    .clear_and_retry = "清除该网站的数据并重试",
};
