# Many round trips between launcher and game window.
kelvarin_add_e2e_test(test_round_trips.RoundTripsTest TIMEOUT 900)
