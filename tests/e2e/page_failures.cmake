# Pages that cannot be shown (the built-in error page and its retries), web processes that keep
# ending, and the sandbox around web content.
kelvarin_add_e2e_test(test_page_failures.UnreachableLauncherPageTest TIMEOUT 180)
kelvarin_add_e2e_test(test_page_failures.SlowAndInsecurePageTest TIMEOUT 180)
kelvarin_add_e2e_test(test_page_failures.RefusedRequestTest)
kelvarin_add_e2e_test(test_page_failures.CrashingPageTest)
kelvarin_add_e2e_test(test_page_failures.HungPageTest)
kelvarin_add_e2e_test(test_page_failures.GameErrorPageTest)
kelvarin_add_e2e_test(test_page_failures.GameRefusedRequestTest)
kelvarin_add_e2e_test(test_page_failures.SandboxTest)
