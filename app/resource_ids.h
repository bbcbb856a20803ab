// Identifiers of the resources carried in the executable.
#pragma once

inline constexpr int IDD_TRANSLUCENT_DIALOG = 102;  // launcher skin window
inline constexpr int IDD_STANDARD_DIALOG = 103;     // launcher overlay
inline constexpr int IDR_HTML_GAME_START = 106;     // start page of the game window
inline constexpr int IDD_GAME_DIALOG = 150;         // game window

inline constexpr int IDB_CLOSE_HOT = 137;
inline constexpr int IDB_CLOSE_NORMAL = 138;
inline constexpr int IDB_LAUNCHER_SKIN = 158;
inline constexpr int IDB_MINIMIZE_NORMAL = 159;
inline constexpr int IDB_MINIMIZE_HOT = 160;
inline constexpr int IDI_APPLICATION_ICON = 155;

inline constexpr int IDC_OFFICIAL_SITE = 104;
inline constexpr int IDC_HIDDEN_DEFAULT = 105;
inline constexpr int IDC_CLOSE = 1004;
inline constexpr int IDC_BROWSER = 1005;
inline constexpr int IDC_MINIMIZE = 1012;

// The resource type name the images are stored under.
inline constexpr char kPngResourceType[] = "PNG";
