# The tray icon's stand-in for older panels: an XEmbed notification area without a
# StatusNotifierWatcher.
kelvarin_add_e2e_test(test_xembed_tray.XEmbedTrayTest TIMEOUT 150)
