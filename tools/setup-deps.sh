# Sourced by ./play and ./check: installs the Debian packages the build needs.
vrek_packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libfreetype-dev libmd-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  dnsmasq-base nsd
  fonts-dejavu-core fonts-ebgaramond fonts-liberation
)
vrek_missing=()
for p in "${vrek_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || vrek_missing+=("$p")
done
if [ ${#vrek_missing[@]} -gt 0 ]; then
  vrek_sudo=""
  [ "$(id -u)" -ne 0 ] && vrek_sudo=sudo
  $vrek_sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $vrek_sudo apt-get install -y "${vrek_missing[@]}"
fi
unset vrek_packages vrek_missing vrek_sudo p
