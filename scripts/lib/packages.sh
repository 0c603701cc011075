# Installing Debian packages for the project's scripts (sourced, not run).

# install_missing_packages PACKAGE...: installs those of the named packages that are not
# installed yet, through sudo when not root. The lock time-out lets scripts that run at the
# same time wait for each other's apt-get instead of failing.
install_missing_packages() {
  local package missing=() sudo_cmd=()
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$package")
  done
  ((${#missing[@]})) || return 0
  echo "Installing: ${missing[*]}"
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 \
    install -y -qq "${missing[@]}"
}
