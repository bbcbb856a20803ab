# What the player has survives an unlucky desktop: a tray or session bus that goes, a second
# start, a data folder that cannot be used.
kelvarin_add_e2e_test(test_tray_loss.TrayLossTest TIMEOUT 150)
