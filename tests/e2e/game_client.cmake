# The game window as a game client, as shipped (the engine's compositing and sandbox on): timers
# while hidden, F5 on a hung page, sound without a click (a PulseAudio null sink).
kelvarin_add_e2e_test(test_game_client.GameTimersTest TIMEOUT 150 ENV E2E_AS_SHIPPED=1)
kelvarin_add_e2e_test(test_game_client.GameReloadTest TIMEOUT 150 ENV E2E_AS_SHIPPED=1)
kelvarin_add_e2e_test(test_game_client.GameSoundTest ENV E2E_AS_SHIPPED=1 E2E_AUDIO=1)
