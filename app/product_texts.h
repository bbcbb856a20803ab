// Texts the user meets.
#pragma once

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
