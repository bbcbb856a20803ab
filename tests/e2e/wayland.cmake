# The Wayland tier: the program as a native Wayland client on a headless compositor that the
# session starts instead of the X server (scripts/e2e/session, E2E_WAYLAND), at output scales 1,
# 2 and 3 (on an output as many times as large, so that the launcher fits its logical size).
# weston's headless backend has no input devices; sway's takes a virtual pointer and keyboard;
# mutter's (at scale 1 only) takes input through its remote-desktop D-Bus interface.

# One CTest per scale for the scenario class on `compositor` (weston, sway or mutter).
function(kelvarin_add_wayland_test class compositor)
  foreach(scale ${ARGN})
    math(EXPR width "1920 * ${scale}")
    math(EXPR height "1080 * ${scale}")
    kelvarin_add_e2e_test(test_wayland.${class} NAME wayland.${class}.scale${scale}
      LABELS wayland
      ENV E2E_WAYLAND=${compositor} E2E_SCALE=${scale} E2E_SCREEN=${width}x${height}x24)
  endforeach()
endfunction()

kelvarin_add_wayland_test(WestonTest weston 1 2 3)
kelvarin_add_wayland_test(WestonFreshMapTest weston 1 2)
kelvarin_add_wayland_test(SwayLauncherTest sway 1 2)
kelvarin_add_e2e_test(test_wayland.SwayStartTest NAME wayland.SwayStartTest
  LABELS wayland ENV E2E_WAYLAND=sway)
kelvarin_add_e2e_test(test_wayland.SwayRunScriptTest NAME wayland.SwayRunScriptTest
  LABELS wayland ENV E2E_WAYLAND=sway TIMEOUT 240)
kelvarin_add_e2e_test(test_wayland.SwayGameTest NAME wayland.SwayGameTest
  LABELS wayland ENV E2E_WAYLAND=sway)
kelvarin_add_e2e_test(test_wayland.MutterTest NAME wayland.MutterTest
  LABELS wayland ENV E2E_WAYLAND=mutter)
# The launcher's first frame, with the web engine as shipped (pages in its sandbox).
foreach(scale 1 2)
  math(EXPR width "1920 * ${scale}")
  math(EXPR height "1080 * ${scale}")
  kelvarin_add_e2e_test(test_wayland.SwayFirstFrameTest NAME wayland.SwayFirstFrameTest.scale${scale}
    LABELS wayland
    ENV E2E_WAYLAND=sway E2E_AS_SHIPPED=1 E2E_SCALE=${scale} E2E_SCREEN=${width}x${height}x24)
endforeach()
