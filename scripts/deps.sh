#!/usr/bin/env bash
# Installs from Debian's packages whatever the build, the program and the tests need
# (dpkg-dev, lintian, appstream and man-db: making and checking the Debian package).
set -euo pipefail
pkgs=(cmake g++ make pkg-config googletest libgtest-dev libgmock-dev libbenchmark-dev
      qt6-base-dev qt6-svg-dev qt6-qpa-plugins qt6-image-formats-plugins libgl-dev nlohmann-json3-dev fonts-liberation fontconfig
      xvfb xauth poppler-utils qt6-translations-l10n python3-ezdxf
      dpkg-dev lintian appstream man-db groff-base procps)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Устанавливаются пакеты: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
