#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test, the Debian package's
# checks among them (tests/package: built, lintian-clean, installed, run and removed).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/deps.sh"
bash "$here/scripts/build.sh"
cd "${BUILD_DIR:-$here/build}"
if [ "$(id -u)" -ne 0 ]; then
  echo "Проверка установки пакета (package.install) будет пропущена: apt-get install ./….deb нужны права root."
fi
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"
