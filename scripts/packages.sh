# Debian packages for the scripts (sourced, never run): root rights through sudo when the caller
# is not root, and the installation of those packages of a list that are missing.

# Runs the command as root: as it is when the caller is root, through sudo otherwise.
as_root() {
  if [ "$(id -u)" -ne 0 ]; then sudo "$@"; else "$@"; fi
}

# Whether the Debian package is installed.
package_installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

# Installs those of the packages named that are missing, after refreshing apt's lists; with
# --update first, the lists are refreshed even when none is missing. Says what it installs
# under the calling script's name.
install_missing_packages() {
  local update=no p
  if [ "${1:-}" = --update ]; then update=yes; shift; fi
  local missing=()
  for p in "$@"; do
    package_installed "$p" || missing+=("$p")
  done
  export DEBIAN_FRONTEND=noninteractive
  if [ ${#missing[@]} -gt 0 ] || [ $update = yes ]; then
    as_root apt-get update -q
  fi
  if [ ${#missing[@]} -gt 0 ]; then
    echo "$(basename "$0"): installing ${missing[*]}"
    as_root apt-get install -y -q --no-install-recommends "${missing[@]}"
  fi
}
