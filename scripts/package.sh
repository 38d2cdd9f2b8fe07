#!/usr/bin/env bash
# Builds the Debian package build/sonvela_<version>_<arch>.deb; install it with
#   sudo apt-get install ./build/sonvela_<version>_<arch>.deb
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
bash "$here/scripts/deps.sh"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target sonvela sonvela-cli sonvela_base
(cd "$build" && cpack -G DEB)
deb=$(ls -t "$build"/sonvela_*_"$(dpkg --print-architecture)".deb | head -1)
echo "Пакет: $deb"
echo "Установка: sudo apt-get install $deb"
