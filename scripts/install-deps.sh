#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12, then the browser-side libraries the
# server serves (npm, from web/package-lock.json) laid out in web/. Idempotent: packages that are
# present are left alone and the libraries are laid out again only after they change, so a second
# run only checks.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
web="$root/web"

packages=(
  build-essential g++ cmake pkg-config git
  libboost-dev libssl-dev zlib1g-dev libpng-dev libjpeg62-turbo-dev libgif-dev
  libgtest-dev libgmock-dev
  openssl
  clang libclang-rt-14-dev
  # The sanitizer builds link with lld.
  lld
  chromium
  # The node-mode browser suite runs two nodes behind nginx as their front server.
  nginx-light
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
# npm installs the browser-side libraries; some builds of node bring their own.
if ! command -v npm >/dev/null 2>&1; then
  missing+=(npm)
fi

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "Installing: ${missing[*]}"
  if ! $SUDO apt-get update -q ||
    ! DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"; then
    echo "install-deps: could not install ${missing[*]} with apt-get (is the package archive reachable?)" >&2
    exit 1
  fi
fi

# The libraries, exactly as the lock names them. npm writes node_modules/.package-lock.json last,
# so a lock newer than it (or none) means the install is missing, half done or out of date.
if [ ! -f "$web/node_modules/.package-lock.json" ] || [ "$web/package-lock.json" -nt "$web/node_modules/.package-lock.json" ]; then
  echo "Installing the browser-side libraries (npm ci in web/)"
  if ! (cd "$web" && npm ci --ignore-scripts --no-audit --no-fund); then
    echo "install-deps: npm ci in $web failed (is the npm registry reachable?)" >&2
    exit 1
  fi
fi

# The folders the server serves them from. The file road refuses symbolic links that lead out of
# their folder, so the files are hard links when node_modules is on the same file system, else
# copies. A stamp in node_modules (which npm ci empties) says the layout is complete.
modules="$web/node_modules"
stamp="$modules/.zolgui-layout"
ext_version=$(node -p 'require(process.argv[1]).dependencies["extjs-gpl"]' "$web/package.json")
ext="$web/ext-$ext_version"
zol="$web/zol"
declare -A plugins=(
  [jquery/dist/jquery.min.js]=jQuery/jquery-1.11.2.min.js
  [inputmask/dist/min/jquery.inputmask.bundle.min.js]=jQuery/MaskedInput/jquery.inputmask.min.js
  [autonumeric/autonumeric.js]=jQuery/autoNumeric/autoNumeric-1.9.35.js
)
laid_out() {
  [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$ext_version" ] && [ -f "$ext/build/ext-all.js" ] || return 1
  local from
  for from in "${!plugins[@]}"; do
    [ -f "$zol/${plugins[$from]}" ] || return 1
  done
}
link_or_copy() { # source target
  if [ "$(stat -c %d "$1")" = "$(stat -c %d "$(dirname "$2")")" ]; then
    cp -al "$1" "$2"
  else
    cp -a "$1" "$2"
  fi
}
if ! laid_out; then
  echo "Laying out Ext JS $ext_version and the jQuery plug-ins in web/"
  rm -f "$stamp"
  rm -rf "$ext.new"
  mkdir -p "$ext.new/build"
  for entry in "$modules/extjs-gpl/build/"*; do
    [ "$(basename "$entry")" = examples ] || link_or_copy "$entry" "$ext.new/build/$(basename "$entry")"
  done
  rm -rf "$ext"
  mv "$ext.new" "$ext"
  for from in "${!plugins[@]}"; do
    to="$zol/${plugins[$from]}"
    mkdir -p "$(dirname "$to")"
    rm -f "$to"
    link_or_copy "$modules/$from" "$to"
  done
  echo "$ext_version" >"$stamp"
fi
