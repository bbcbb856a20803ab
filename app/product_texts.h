// Texts the user meets.
#pragma once

#include "platform/api/page_failure.h"
#include "platform/api/program_identity.h"

inline constexpr char kProductName[] = "Kelvarin";
inline constexpr char kExitPromptText[] = "即将退出Kelvarin，是否继续？";
inline constexpr char kExitPromptCaption[] = "退出游戏";
inline constexpr char kGameTitleKeyHint[] = "  【F5刷新】【F11全屏】【F12最小托盘】";
// Said once when the folder for logins cannot be used; the folder's path goes between the parts.
inline constexpr char kLoginsNotKeptBefore[] = "无法创建或写入数据文件夹“";
inline constexpr char kLoginsNotKeptAfter[] = "”。本次的登录信息在程序关闭后将不会保留。";
// Said with it, or alone, when the cache folder cannot be used; its path goes between the parts.
inline constexpr char kCacheNotKeptBefore[] = "无法创建或写入缓存文件夹“";
inline constexpr char kCacheNotKeptAfter[] = "”。本次运行将使用临时文件夹。";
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
};
