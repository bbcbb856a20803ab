# shellcheck shell=bash disable=SC2034  # the lists are read by the scripts that source this
# Debian packages the project needs, and a function that installs the missing ones.
# Sourced by scripts/run and scripts/test; this is the only list.

# Compiler, build system and the libraries the program and its unit tests and benchmarks use
# (libpng: the reference decoder of the skin benchmark);
# dpkg-shlibdeps (dpkg-dev) and file, with which cpack computes the Debian package's
# dependencies.
KELVARIN_BUILD_PACKAGES=(
  cmake g++ pkg-config
  libgtk-3-dev libwebkit2gtk-4.1-dev libspng-dev libpsl-dev libsqlite3-dev
  libdbusmenu-gtk3-dev # the tray icon's menu over com.canonical.dbusmenu
  libwayland-dev # the first frame committed on GDK's own Wayland connection
  libgtest-dev libgmock-dev libbenchmark-dev libpng-dev
  clang-format
  dpkg-dev file
)

# What the program needs at run time beyond its libraries: a session bus for the tray icon,
# fonts for its Chinese window titles and prompts, and the sandbox of the web engine's processes.
KELVARIN_RUN_PACKAGES=(
  dbus dbus-x11 at-spi2-core fonts-noto-cjk
  bubblewrap xdg-dbus-proxy
)

# The end-to-end harness: a private X server, window manager, compositor and session bus (and
# for the Wayland tier a headless Wayland compositor), the
# tools that drive and inspect the desktop, Python with GTK for its helper windows and tray
# host, and the validators of the installed desktop entry and metainfo.
KELVARIN_E2E_PACKAGES=(
  xvfb xauth openbox xcompmgr dbus dbus-x11
  xdotool wmctrl x11-utils x11-xserver-utils imagemagick
  python3 python3-gi python3-gi-cairo gir1.2-gtk-3.0 libglib2.0-bin
  at-spi2-core fonts-noto-cjk
  desktop-file-utils appstream
  lintian # the Debian package's checks
  openssl # a certificate for the HTTPS server whose certificate the program must refuse
  # headless Wayland compositors of the Wayland tier (sway's IPC through swaymsg; mutter is
  # GNOME's, driven through its remote-desktop D-Bus interface)
  weston sway mutter
  # a sound server with a null sink, and the web engine's way to it, for pages that play sound
  pulseaudio pulseaudio-utils gstreamer1.0-pulseaudio gstreamer1.0-plugins-good
)

# Installs those of the given packages that are not installed yet, refreshing the package
# lists once beforehand; uses sudo when not root. Does nothing when all are present.
kelvarin_install_packages() {
  local missing=() package
  for package in "$@"; do
    if [[ $(dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null) != ii* ]] &&
      [[ " ${missing[*]} " != *" $package "* ]]; then
      missing+=("$package")
    fi
  done
  ((${#missing[@]})) || return 0

  local sudo=()
  if ((EUID != 0)); then
    if ! command -v sudo >/dev/null; then
      echo "missing Debian packages: ${missing[*]}" >&2
      echo "install them as root (sudo is not available)" >&2
      return 1
    fi
    sudo=(sudo)
  fi
  echo "installing Debian packages: ${missing[*]}"
  "${sudo[@]}" apt-get update &&
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
}
