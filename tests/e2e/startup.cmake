# Start-up: what reaches the screen before the web engine has started.
kelvarin_add_e2e_test(test_startup.SlowSandboxTest)
kelvarin_add_e2e_test(test_startup.NoDisplayTest)
kelvarin_add_e2e_test(test_startup.EngineLoadTest)
