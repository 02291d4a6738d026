# Sourced by scripts/play and scripts/test: installs the Debian packages the build needs.
# The last line is what the package checks and `cpack` use: the validators of the desktop
# entry and the metainfo, the icon renderer, the manual-page tools, dpkg-shlibdeps and the
# formatter scripts/test holds every source to.
po_packages=(cmake g++ make pkg-config lld
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev
  libvorbis-dev libbox2d-dev libsqlite3-dev nlohmann-json3-dev libtomlplusplus-dev libfontconfig-dev fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev
  appstream desktop-file-utils librsvg2-bin groff-base man-db gzip dpkg-dev clang-format git gettext)

po_install_missing() {
  local missing=()
  local p
  for p in "${po_packages[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing missing packages: ${missing[*]}" >&2
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q "${missing[@]}"
}
