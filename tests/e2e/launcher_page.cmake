# The complete launcher with its page served over HTTP: the overlay's look and buttons, the
# page's hand-over, cookies and lost web process, and a silent page.
kelvarin_add_e2e_test(test_launcher_page.LauncherOverlayTest)
kelvarin_add_e2e_test(test_launcher_page.LauncherPageTest)
kelvarin_add_e2e_test(test_launcher_page.LauncherSilentPageTest)
kelvarin_add_e2e_test(test_launcher_page.LauncherAddressTest)
kelvarin_add_e2e_test(test_launcher_page.LauncherDrawingPathTest ENV E2E_AS_SHIPPED=1)

# A desktop scaled to 200 % on a 4K screen, and a page that is slow to come.
kelvarin_add_e2e_test(test_scaling.ScaledLauncherTest TIMEOUT 240 ENV E2E_SCREEN=3840x2160x24)
kelvarin_add_e2e_test(test_scaling.SlowPageTest)
kelvarin_add_e2e_test(test_scaling.TextScaleTest)
# Without a compositor the window is cut to its shape, at device resolution as well.
kelvarin_add_e2e_test(
  test_scaling.ScaledLauncherTest.test_transparent_pixel_shows_and_takes_clicks_for_the_window_beneath
  NAME test_scaling.ScaledLauncherWithoutCompositorTest
  ENV E2E_SCREEN=3840x2160x24 E2E_NO_COMPOSITOR=1)
