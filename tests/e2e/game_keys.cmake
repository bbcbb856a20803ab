# The game window's keys, full-screen mode and tray item.
kelvarin_add_e2e_test(test_game_keys.GameKeysTest TIMEOUT 120)
kelvarin_add_e2e_test(test_game_keys.GameKeySequencesTest TIMEOUT 120)
kelvarin_add_e2e_test(test_game_keys.GameTrayTest TIMEOUT 120)
