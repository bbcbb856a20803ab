# What the player has survives an unlucky desktop: a tray or session bus that goes, a second
# start, a data folder that cannot be used, a page that floods the cookie store.
kelvarin_add_e2e_test(test_tray_loss.TrayLossTest TIMEOUT 150)
kelvarin_add_e2e_test(test_single_program.SingleProgramTest TIMEOUT 150)
kelvarin_add_e2e_test(test_single_program.SingleProgramWithoutBusTest TIMEOUT 150)
kelvarin_add_e2e_test(test_single_program.SecondStartGameTest TIMEOUT 150)
kelvarin_add_e2e_test(test_data_folder.DataFolderTest)
kelvarin_add_e2e_test(test_data_folder.FullDataFolderTest)
kelvarin_add_e2e_test(test_data_folder.DamagedCookieStoreTest)
kelvarin_add_e2e_test(test_cookie_limits.CookieFloodTest)
kelvarin_add_e2e_test(test_cookie_limits.FloodedStoreTest TIMEOUT 180)
kelvarin_add_e2e_test(test_cookie_limits.HeaderBudgetTest)
kelvarin_add_e2e_test(test_data_folder.StoreDamagedWhileRunningTest TIMEOUT 240)
