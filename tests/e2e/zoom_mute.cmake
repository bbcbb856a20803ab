# Zoom and sound in the game window, kept across starts; the mute scenario with a PulseAudio null
# sink, the engine as shipped.
kelvarin_add_e2e_test(test_zoom_mute.ZoomTest TIMEOUT 180)
kelvarin_add_e2e_test(test_zoom_mute.MuteTest TIMEOUT 150 ENV E2E_AS_SHIPPED=1 E2E_AUDIO=1)
# The game window's pop-ups: the same sound state, and zoom in their pages.
kelvarin_add_e2e_test(test_zoom_mute.PopUpSoundTest TIMEOUT 150 ENV E2E_AS_SHIPPED=1 E2E_AUDIO=1)
# The keys natively on Wayland (sway).
kelvarin_add_e2e_test(test_zoom_mute.SwayZoomTest NAME wayland.SwayZoomTest
  LABELS wayland ENV E2E_WAYLAND=sway)
kelvarin_add_e2e_test(test_zoom_mute.XEmbedTrayMenuTest)
