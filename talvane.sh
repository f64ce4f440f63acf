#!/usr/bin/env bash
# Talvane's one entry point.
#   ./talvane.sh run [--lab]   build and start the program (--lab: inside the test network)
#   ./talvane.sh test          build and run every test, inside a loopback-only network namespace
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")"
RAIZ=$PWD
BUILD=${TALVANE_BUILD:-$RAIZ/build}

PACOTES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6dbus6 libqt6sql6-sqlite
  libsqlitecpp-dev libsqlite3-dev libcurl4-openssl-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  fonts-open-sans fonts-material-design-icons-iconfont
  iproute2 util-linux xvfb xauth
  dnsmasq isc-dhcp-client busybox iputils-ping iperf3 arp-scan openssl ca-certificates python3
)

como_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

instalar_pacotes() {
  local faltando=()
  for p in "${PACOTES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || faltando+=("$p")
  done
  [ ${#faltando[@]} -eq 0 ] && return 0
  echo "Instalando: ${faltando[*]}"
  como_root apt-get update
  como_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${faltando[@]}"
}

compilar() {
  cmake -S "$RAIZ" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$BUILD" -j "$(nproc)"
}

# Runs a command in a fresh network namespace that holds only loopback: a stray
# packet towards a real address fails with "Network is unreachable".
isolado() {
  como_root unshare --net -- sh -c 'ip link set lo up && exec "$@"' isolado "$@"
}

case "${1:-}" in
  run)
    instalar_pacotes
    compilar
    exec "$BUILD/talvane"
    ;;
  test)
    instalar_pacotes
    compilar
    isolado ctest --test-dir "$BUILD" --output-on-failure -j "$(nproc)"
    ;;
  *)
    echo "uso: $0 run [--lab] | test" >&2
    exit 2
    ;;
esac
