#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12. Idempotent: packages that are
# present are left alone, so a second run only checks.
set -euo pipefail

packages=(
  build-essential g++ cmake pkg-config git
  libboost-dev libssl-dev zlib1g-dev libpng-dev libjpeg62-turbo-dev libgif-dev
  libgtest-dev libgmock-dev
  openssl
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

# The tests compile generated JavaScript with node. Any node on the path will do, whichever
# package brought it; Debian's is installed only when there is none.
if ! command -v node >/dev/null 2>&1; then
  missing+=(nodejs)
fi

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
