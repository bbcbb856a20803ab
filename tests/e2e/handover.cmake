# The hand-over between launcher and game window.
kelvarin_add_e2e_test(test_handover.HandOverTest)
kelvarin_add_e2e_test(test_handover.WindowOrderTest)
kelvarin_add_e2e_test(test_handover.RoundTripTest TIMEOUT 180)
kelvarin_add_e2e_test(test_handover.OddInputTest)
