# Pop-up windows of the program's own for the launcher page's and the game page's new windows,
# with the engine as shipped (its sandbox on).
kelvarin_add_e2e_test(test_pop_ups.LauncherPopUpsTest TIMEOUT 180 ENV E2E_AS_SHIPPED=1)
kelvarin_add_e2e_test(test_pop_ups.GamePopUpsTest TIMEOUT 150 ENV E2E_AS_SHIPPED=1)
kelvarin_add_e2e_test(test_pop_ups.SwayPopUpsTest TIMEOUT 150 LABELS wayland
  ENV E2E_WAYLAND=sway E2E_AS_SHIPPED=1)
