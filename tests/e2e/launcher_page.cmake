# The complete launcher with its page served over HTTP: the overlay's look and buttons, the
# page's hand-over, cookies and lost web process, and a silent page.
kelvarin_add_e2e_test(test_launcher_page.LauncherOverlayTest)
kelvarin_add_e2e_test(test_launcher_page.LauncherPageTest)
kelvarin_add_e2e_test(test_launcher_page.LauncherSilentPageTest)
