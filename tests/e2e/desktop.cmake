# The program as a desktop application: the Debian package built from this build folder,
# installed, validated and started; the windows' class, icons and start-up notification.
kelvarin_add_e2e_test(test_desktop.PackageTest TIMEOUT 300
  ENV KELVARIN_BUILD_DIR=${CMAKE_BINARY_DIR})
kelvarin_add_e2e_test(test_desktop.WindowIdentityTest)
