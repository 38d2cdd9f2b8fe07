#!/usr/bin/env bash
# One check of the Debian package: package_test.sh CASE BUILD_DIR VERSION
#   build      cpack makes sonvela_<version>_<arch>.deb; its control fields and its contents
#   lintian    no error and no warning (the intended ones are in the overrides file)
#   metainfo   the AppStream record is valid, alone and with the desktop entry
#   manpages   the manual pages render without warnings and name every command of the tool
#   install    apt-get installs it; the tools run from /usr/bin as an ordinary user and make
#              the user's base; removing it leaves no file behind but the user's base
# Exit 77: the check cannot run here (ctest reports it as skipped), with the reason on stdout.
set -u
case_name=$1 build=$2 version=$3
arch=$(dpkg --print-architecture)
deb=$build/sonvela_${version}_${arch}.deb
tmp=$(mktemp -d)
cleanup_steps=()
cleanup() {
  local i
  for ((i = ${#cleanup_steps[@]} - 1; i >= 0; i--)); do eval "${cleanup_steps[i]}"; done
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
skip() { echo "SKIPPED: $*"; exit 77; }
has() { grep -qF -- "$2" "$1" || { cat "$1"; fail "missing: $2"; }; }
need() { command -v "$1" >/dev/null || skip "$1 is not installed (scripts/deps.sh installs it)"; }

# What the package must hold, as dpkg-deb lists it.
expected_files=(
  ./usr/bin/sonvela ./usr/bin/sonvela-cli
  ./usr/share/sonvela/HELP/help.ini ./usr/share/sonvela/HELP/html/contents.htm
  ./usr/share/sonvela/base.dat ./usr/share/sonvela/examples/hall.snv
  ./usr/share/applications/sonvela.desktop ./usr/share/icons/hicolor/scalable/apps/sonvela.svg
  ./usr/share/mime/packages/sonvela.xml ./usr/share/metainfo/org.sonvela.sonvela.metainfo.xml
  ./usr/share/man/man1/sonvela.1.gz ./usr/share/man/man1/sonvela-cli.1.gz
  ./usr/share/man/ru/man1/sonvela.1.gz ./usr/share/man/ru/man1/sonvela-cli.1.gz
  ./usr/share/doc/sonvela/copyright ./usr/share/doc/sonvela/changelog.gz
)

case $case_name in
build)
  need dpkg-shlibdeps
  rm -f "$deb"
  (cd "$build" && cpack -G DEB >"$tmp/cpack.log" 2>&1) || { cat "$tmp/cpack.log"; fail "cpack failed"; }
  [ -f "$deb" ] || { ls "$build"/*.deb; fail "no $deb"; }
  dpkg-deb --field "$deb" >"$tmp/control" || fail "not a Debian package"
  for field in "Package: sonvela" "Version: $version" "Architecture: $arch" "Section: science" \
               "Priority: optional"; do
    has "$tmp/control" "$field"
  done
  # The libraries from shlibdeps and what Qt loads at run time.
  for dep in "libqt6widgets6 (>=" libqt6svg6 qt6-image-formats-plugins qt6-translations-l10n fonts-liberation; do
    has "$tmp/control" "$dep"
  done
  has "$tmp/control" "Sonvela checks auditoriums"
  has "$tmp/control" "акустическое проектирование зрительных залов"
  # The desktop, MIME and icon caches are their own packages' triggers: no maintainer scripts.
  dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | grep -v '^$' | sort >"$tmp/control_files"
  printf '%s\n' control md5sums >"$tmp/expected_control"
  diff "$tmp/expected_control" "$tmp/control_files" || fail "maintainer scripts in the package"
  dpkg-deb --contents "$deb" | awk '{print $6}' >"$tmp/contents"
  for f in "${expected_files[@]}"; do grep -qxF -- "$f" "$tmp/contents" || fail "the package lacks $f"; done
  # The binaries are stripped: the debugging sections of the build stay out of the package.
  dpkg-deb -x "$deb" "$tmp/root"
  for b in sonvela sonvela-cli; do
    file_info=$(LC_ALL=C readelf -S "$tmp/root/usr/bin/$b" 2>/dev/null) || fail "$b is no ELF file"
    grep -q '\.debug_info' <<<"$file_info" && fail "$b is not stripped"
  done
  echo "built $deb"
  ;;
lintian)
  need lintian
  [ -f "$deb" ] || fail "no $deb"
  # --fail-on error,warning: an unexplained warning fails as an error does.
  lintian --fail-on error,warning --display-info "$deb" >"$tmp/lintian" 2>&1
  rc=$?
  grep -v '^running with root privileges' "$tmp/lintian"
  [ $rc -eq 0 ] || fail "lintian reports errors or warnings"
  ;;
metainfo)
  need appstreamcli
  [ -f "$deb" ] || fail "no $deb"
  dpkg-deb -x "$deb" "$tmp/root"
  record=$tmp/root/usr/share/metainfo/org.sonvela.sonvela.metainfo.xml
  appstreamcli validate --no-net --pedantic "$record" || fail "appstreamcli rejects the record"
  # The record with the desktop entry it launches, as a software centre reads them.
  appstreamcli validate-tree --no-net --pedantic "$tmp/root" || fail "appstreamcli rejects the installed tree"
  # The record names the project's file type and the desktop entry it describes.
  has "$record" "<mediatype>application/x-sonvela-project</mediatype>"
  has "$record" "<launchable type=\"desktop-id\">sonvela.desktop</launchable>"
  has "$record" "<release version=\"$version\""
  has "$record" '<summary xml:lang="ru">'
  has "$record" '<screenshot type="default">'
  ;;
manpages)
  need man
  cli=$build/bin/sonvela-cli
  "$cli" --help >"$tmp/help" || fail "sonvela-cli --help: exit $?"
  "$cli" --version >"$tmp/version" || fail "sonvela-cli --version: exit $?"
  [ "$(cat "$tmp/version")" = "sonvela-cli $version" ] || fail "version: $(cat "$tmp/version")"
  "$cli" check --help >"$tmp/check_help" || fail "sonvela-cli check --help: exit $?"
  has "$tmp/check_help" "check [ПРОЕКТ.snv]"
  # The commands the tool has: the usage lines under "Команды:".
  sed -n '/^Команды:/,$p' "$tmp/help" | sed -n 's/^  \([a-z]\+\) .*/\1/p' >"$tmp/commands"
  [ "$(wc -l <"$tmp/commands")" -ge 9 ] || { cat "$tmp/help"; fail "too few commands in --help"; }
  for page in en/sonvela en/sonvela-cli ru/sonvela ru/sonvela-cli; do
    src=$build/packaging/man/$page.1
    gz=$src.gz
    [ -f "$gz" ] || fail "no $gz"
    zcmp -s "$gz" "$src" || fail "$gz is not the page $src"
    # What lintian's groff check does: every warning of groff counts.
    LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$gz" >/dev/null 2>"$tmp/warnings"
    [ -s "$tmp/warnings" ] && { cat "$tmp/warnings"; fail "groff warns on $page"; }
    LC_ALL=C.UTF-8 lexgrog "$gz" >"$tmp/whatis" || fail "no NAME line in $page"
    grep -q ' - .' "$tmp/whatis" || { cat "$tmp/whatis"; fail "empty NAME line in $page"; }
  done
  # Each command of the tool, with an example, in both languages.
  for page in en ru; do
    src=$build/packaging/man/$page/sonvela-cli.1
    while read -r command; do
      grep -q "^\.BI \"$command " "$src" || fail "$page/sonvela-cli.1 does not describe $command"
      grep -q "^sonvela\\\\-cli $command" "$src" || fail "$page/sonvela-cli.1 has no example of $command"
    done <"$tmp/commands"
  done
  ;;
install)
  [ "$(id -u)" -eq 0 ] || skip "installing the package needs root (apt-get install ./$(basename "$deb"))"
  need apt-get
  need runuser
  [ -f "$deb" ] || fail "no $deb"
  if dpkg-query -W -f='${Status}' sonvela 2>/dev/null | grep -q 'installed'; then
    skip "a sonvela package is installed on this machine already; the check would replace and remove it"
  fi
  export DEBIAN_FRONTEND=noninteractive
  # apt reads the file as its own unprivileged user.
  mkdir -p "$tmp/apt" && cp "$deb" "$tmp/apt/" && chmod 755 "$tmp" "$tmp/apt" && chmod 644 "$tmp/apt/"*.deb
  cleanup_steps+=("dpkg-query -W sonvela >/dev/null 2>&1 && apt-get purge -y -qq sonvela >/dev/null 2>&1")
  apt-get install -y -qq --no-install-recommends "$tmp/apt/$(basename "$deb")" >"$tmp/apt.log" 2>&1 ||
    { cat "$tmp/apt.log"; fail "apt-get install failed"; }
  dpkg -L sonvela >"$tmp/installed" || fail "dpkg -L sonvela after the install"
  for f in "${expected_files[@]}"; do [ -f "${f#.}" ] || fail "${f#.} is not installed"; done

  # An ordinary user, with the home folder of this check.
  user=sonvela-check
  if ! id "$user" >/dev/null 2>&1; then
    useradd --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user" || fail "useradd $user"
    cleanup_steps+=("userdel $user >/dev/null 2>&1")
  fi
  home=$tmp/home
  mkdir -p "$home" && chown "$user" "$home"
  data=$home/data
  as_user() {
    (cd "$home" && runuser -u "$user" -- env -i HOME="$home" XDG_DATA_HOME="$data" PATH=/usr/bin:/bin \
      LANG=C.UTF-8 "$@")
  }
  [ "$(as_user sonvela-cli --version)" = "sonvela-cli $version" ] || fail "sonvela-cli --version from /usr/bin"
  [ "$(as_user sh -c 'command -v sonvela-cli')" = /usr/bin/sonvela-cli ] || fail "sonvela-cli is not the one in /usr/bin"

  as_user sonvela-cli check --volume 1500 --enclosing 1000 --alpha 0.25,0.25,0.25,0.25,0.25,0.25 \
    >"$tmp/check" 2>&1 || { cat "$tmp/check"; fail "sonvela-cli check"; }
  has "$tmp/check" '"VolumePerSeat"'
  has "$tmp/check" '"ReverbTime"'
  as_user sonvela-cli report /usr/share/sonvela/examples/hall.snv --out "$home/hall.pdf" >"$tmp/report" 2>&1 ||
    { cat "$tmp/report"; fail "sonvela-cli report"; }
  [ "$(head -c 5 "$home/hall.pdf")" = "%PDF-" ] || fail "the report is no PDF"
  if command -v pdftotext >/dev/null; then
    pdftotext "$home/hall.pdf" - | tr -d ' \n\f' >"$tmp/report.txt"
    has "$tmp/report.txt" "Sonvela'2011"
  fi
  # Before the first run of the program the tool reads the installed starter base.
  as_user sonvela-cli base >"$tmp/starter.json" 2>&1 || { cat "$tmp/starter.json"; fail "sonvela-cli base"; }
  [ -e "$data/sonvela/base.dat" ] && fail "the tool made a user's base; only the program does"

  # The program's first run copies the starter base into the user's data folder; a SIGTERM
  # (as at logout) saves it and ends the program.
  as_user env QT_QPA_PLATFORM=offscreen sonvela >"$tmp/gui.log" 2>&1 &
  runner=$!
  cleanup_steps+=("pkill -KILL -u $user -x sonvela 2>/dev/null")
  gui=
  for _ in $(seq 1 100); do
    gui=$(pgrep -u "$user" -x sonvela | head -1)
    # SigCgt bit 15: the program has taken SIGTERM over, so it is set up and saves on it.
    if [ -n "$gui" ] && (( 0x$(awk '/^SigCgt:/ {print $2}' "/proc/$gui/status" 2>/dev/null || echo 0) & 0x4000 )); then
      break
    fi
    gui=
    sleep 0.2
  done
  [ -n "$gui" ] || { cat "$tmp/gui.log"; fail "the program did not start"; }
  [ -s "$data/sonvela/base.dat" ] || { cat "$tmp/gui.log"; fail "the program made no base in $data/sonvela"; }
  kill -TERM "$gui"
  for _ in $(seq 1 50); do kill -0 "$gui" 2>/dev/null || break; sleep 0.2; done
  if kill -0 "$gui" 2>/dev/null; then
    kill -KILL "$gui"
    cat "$tmp/gui.log"
    fail "the program did not end on SIGTERM"
  fi
  wait "$runner" || { cat "$tmp/gui.log"; fail "the program did not end well on SIGTERM: exit $?"; }
  [ "$(stat -c %U "$data/sonvela/base.dat")" = "$user" ] || fail "the user's base is not the user's"
  as_user sonvela-cli base >"$tmp/user.json" 2>&1 || { cat "$tmp/user.json"; fail "sonvela-cli base (user's)"; }
  cmp -s "$tmp/starter.json" "$tmp/user.json" || fail "the user's base differs from the starter base"

  # The file type is known to the desktop once its package's trigger ran.
  if command -v update-mime-database >/dev/null; then
    grep -q '^application/x-sonvela-project$' /usr/share/mime/types || fail "the .snv type is not registered"
  fi
  if command -v man >/dev/null; then
    [ "$(man -w sonvela-cli)" = /usr/share/man/man1/sonvela-cli.1.gz ] || fail "man -w sonvela-cli"
  fi

  apt-get remove -y -qq sonvela >"$tmp/apt.log" 2>&1 || { cat "$tmp/apt.log"; fail "apt-get remove failed"; }
  dpkg -L sonvela >/dev/null 2>&1 && fail "dpkg -L still lists sonvela after the removal"
  while read -r path; do
    [ -d "$path" ] && continue  # folders shared with other packages stay
    [ -e "$path" ] || [ -L "$path" ] && fail "$path is left behind"
  done <"$tmp/installed"
  for d in /usr/share/sonvela /usr/share/doc/sonvela; do [ -e "$d" ] && fail "$d is left behind"; done
  if command -v update-mime-database >/dev/null; then
    grep -q '^application/x-sonvela-project$' /usr/share/mime/types && fail "the .snv type stays registered"
  fi
  [ -s "$data/sonvela/base.dat" ] || fail "the removal took the user's base"
  echo "installed, run as $user and removed"
  ;;
*)
  fail "unknown case $case_name"
  ;;
esac
exit 0
