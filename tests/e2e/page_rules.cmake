# What pages may and may not do: frames that call window.external, game addresses.
kelvarin_add_e2e_test(test_page_rules.FrameCallTest TIMEOUT 180)
kelvarin_add_e2e_test(test_page_rules.GameAddressTest TIMEOUT 300)
