# What pages ask of the desktop (downloads, printing, full screen, pop-ups), in both windows.
kelvarin_add_e2e_test(test_page_requests.LauncherRequestsTest TIMEOUT 150)
kelvarin_add_e2e_test(test_page_requests.GameRequestsTest TIMEOUT 150)
