# What pages may and may not do: frames that call window.external, pages
# that frames of other sites bring into the top, game addresses, drops.
kelvarin_add_e2e_test(test_page_rules.FrameCallTest TIMEOUT 180)
kelvarin_add_e2e_test(test_page_rules.TopTakeoverTest TIMEOUT 180)
kelvarin_add_e2e_test(test_page_rules.GameAddressTest TIMEOUT 300)
kelvarin_add_e2e_test(test_page_rules.DropTest TIMEOUT 180)
