#!/usr/bin/env bash
# Installs the Debian packages the module needs to build, test and run.
# Idempotent: packages already present are left alone, and `apt-get update`
# runs only when something is missing. Works as root or through sudo.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build ccache pkg-config python3
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-pdf-dev libgl-dev
  libsqlite3-dev libpq-dev postgresql libpugixml-dev libcurl4-openssl-dev libssl-dev libsodium-dev libqpdf-dev libxlsxwriter-dev
  libcpp-httplib-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  zbar-tools
  libzip-dev
  libreoffice-writer-nogui   # the headless converter that prints word-processor document models
  qt6-translations-l10n poppler-utils openssl fonts-dejavu-core fonts-liberation2 cups-client xdg-utils zlib1g-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: every package is already installed"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO="sudo"; else
    echo "install-deps: missing packages (${missing[*]}) and neither root nor sudo" >&2; exit 1
  fi
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
