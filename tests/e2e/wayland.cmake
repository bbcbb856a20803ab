# The Wayland tier: the program as a native Wayland client on a headless compositor that the
# session starts instead of the X server (scripts/e2e/session, E2E_WAYLAND), at output scales 1,
# 2 and 3 (on an output as many times as large, so that the launcher fits its logical size).
# weston's headless backend has no input devices; sway's takes a virtual pointer and keyboard.
foreach(scale 1 2 3)
  math(EXPR width "1920 * ${scale}")
  math(EXPR height "1080 * ${scale}")
  kelvarin_add_e2e_test(test_wayland.WestonTest NAME wayland.WestonTest.scale${scale}
    LABELS wayland ENV E2E_WAYLAND=weston E2E_SCALE=${scale} E2E_SCREEN=${width}x${height}x24)
endforeach()
foreach(scale 1 2)
  math(EXPR width "1920 * ${scale}")
  math(EXPR height "1080 * ${scale}")
  kelvarin_add_e2e_test(test_wayland.SwayLauncherTest NAME wayland.SwayLauncherTest.scale${scale}
    LABELS wayland ENV E2E_WAYLAND=sway E2E_SCALE=${scale} E2E_SCREEN=${width}x${height}x24)
endforeach()
kelvarin_add_e2e_test(test_wayland.SwayStartTest NAME wayland.SwayStartTest
  LABELS wayland ENV E2E_WAYLAND=sway)
kelvarin_add_e2e_test(test_wayland.SwayGameTest NAME wayland.SwayGameTest
  LABELS wayland ENV E2E_WAYLAND=sway)
foreach(scale 1 2)
  math(EXPR width "1920 * ${scale}")
  math(EXPR height "1080 * ${scale}")
  kelvarin_add_e2e_test(test_wayland.WestonFreshMapTest NAME wayland.WestonFreshMapTest.scale${scale}
    LABELS wayland ENV E2E_WAYLAND=weston E2E_SCALE=${scale} E2E_SCREEN=${width}x${height}x24)
endforeach()
