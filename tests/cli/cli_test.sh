#!/usr/bin/env bash
# One end-to-end case of sonvela-cli: cli_test.sh CASE CLI TESTS_DIR
set -u
case_name=$1 cli=$2 tests=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
has() { grep -qF -- "$2" "$1" || { cat "$1"; fail "missing: $2"; }; }

case $case_name in
check_worked_example)
  "$cli" check --volume 1500 --enclosing 1000 --alpha 0.25,0.25,0.25,0.25,0.25,0.25 >"$tmp/out" || fail "exit $?"
  tr -d ' \n' <"$tmp/out" >"$tmp/flat"
  has "$tmp/flat" '"ReverbTime":[0.8498965469632496,0.8498965469632496,0.8498965469632496,0.8498965469632496,0.8118013067963874,0.7624373827032817]'
  has "$tmp/flat" '"BassRatio":0.0'
  has "$tmp/flat" '"VolumePerSeat":5.0'
  ;;
check_refused_value)
  "$cli" check --volume 0.5 >"$tmp/out" 2>"$tmp/err"
  [ $? -eq 2 ] || fail "a refused value must exit 2"
  [ -s "$tmp/out" ] && fail "nothing may be printed on stdout"
  has "$tmp/err" 'должно быть больше, чем    1.000 и меньше, чем 100000000.000'
  ;;
check_project)
  "$cli" check "$tests/core/fixtures/hall.snv" --seats 500 >"$tmp/out" || fail "exit $?"
  tr -d ' \n' <"$tmp/out" >"$tmp/flat"
  has "$tmp/flat" '"Name":"Зал"'
  has "$tmp/flat" '"Volume":2500.0'
  has "$tmp/flat" '"Seats":500'
  has "$tmp/flat" '"VolumePerSeat":5.0'
  # The report's texts include where T_опт comes from.
  "$cli" check "$tests/core/fixtures/hall.snv" --vars >"$tmp/vars" || fail "exit $?"
  has "$tmp/vars" '"ToptCurveStr": "Оптимальное время реверберации определено по кривой'
  ;;
averages)
  "$cli" averages "$tests/core/fixtures/hall.snv" --base "$tests/core/fixtures/base.dat" >"$tmp/out" || fail "exit $?"
  tr -d ' \n' <"$tmp/out" >"$tmp/flat"
  has "$tmp/flat" '"EquivArea":['
  has "$tmp/flat" '"Alpha":['
  ;;
resave)
  "$cli" resave "$tests/core/fixtures/hall.snv" "$tmp/copy.snv" || fail "exit $?"
  cmp "$tests/core/fixtures/hall.snv" "$tmp/copy.snv" || fail "resave changed the file"
  # The example hall, written by the previous version, has a source of the defaults: byte for
  # byte what that version wrote. sections.snv carries two sources' radii in its extras.
  "$cli" resave "$tests/../resources/examples/hall.snv" "$tmp/example.snv" || fail "exit $?"
  cmp "$tests/../resources/examples/hall.snv" "$tmp/example.snv" || fail "resave changed the example hall"
  "$cli" resave "$tests/cli/fixtures/sections.snv" "$tmp/sections.snv" || fail "exit $?"
  cmp "$tests/cli/fixtures/sections.snv" "$tmp/sections.snv" || fail "resave changed sections.snv"
  # music_source.snv: the example hall with its source set to music at 13 m, which the
  # block of extras after the surface list keeps.
  "$cli" resave "$tests/cli/fixtures/music_source.snv" "$tmp/music.snv" 2>"$tmp/err" || fail "exit $?"
  cmp "$tests/cli/fixtures/music_source.snv" "$tmp/music.snv" || fail "resave changed the music source's file"
  [ -s "$tmp/err" ] && { cat "$tmp/err"; fail "warnings on a sound file"; }
  # A damaged block: the project is written without it, and the user is told.
  cp "$tests/cli/fixtures/music_source.snv" "$tmp/damaged.snv"
  printf '\x7f' | dd of="$tmp/damaged.snv" bs=1 seek=1700 conv=notrunc 2>/dev/null
  "$cli" resave "$tmp/damaged.snv" "$tmp/plain.snv" 2>"$tmp/err" || fail "exit $?"
  has "$tmp/err" 'Дополнительные данные в конце файла проекта повреждены'
  [ "$(stat -c %s "$tmp/plain.snv")" -eq 1660 ] || fail "the damaged block was written again"
  ;;
reflections)
  # tests/cli/fixtures/no_reflection.snv: a source under a ceiling of 3 m and two lines of
  # seats reaching far past it, so that many of their points get no reflection.
  "$cli" reflections "$tests/cli/fixtures/no_reflection.snv" >"$tmp/out" || fail "exit $?"
  if command -v python3 >/dev/null; then python3 -m json.tool "$tmp/out" >/dev/null || fail "not JSON"; fi
  tr -d ' \n' <"$tmp/out" >"$tmp/flat"
  has "$tmp/flat" '{"Lines":[{"Element":2,"Points":[{"X":'
  has "$tmp/flat" '"Element":3,'
  has "$tmp/flat" '"ReflectorsLargeEnough":'
  # A point without a reflection has no delay, not the search's "nothing found" length.
  has "$tmp/flat" '"Delay":null,"Found":false,'
  grep -o '"Delay":[^,]*,"Found":false' "$tmp/flat" | grep -v null && fail "a delay for a point without reflection"
  grep -o '"Delay":[^,]*,"Found":true' "$tmp/flat" | grep null && fail "no delay for a point with a reflection"
  # The example hall: four lines of seats, each point with its result, the last without.
  "$cli" reflections "$tests/../resources/examples/hall.snv" | tr -d ' \n' >"$tmp/hall" || fail "hall: exit $?"
  [ "$(grep -o '"Element":' "$tmp/hall" | wc -l)" -eq 4 ] || fail "hall: not four lines"
  [ "$(grep -o '"Found":' "$tmp/hall" | wc -l)" -eq 800 ] || fail "hall: not 200 results per line"
  [ "$(grep -o '"X":' "$tmp/hall" | wc -l)" -eq 804 ] || fail "hall: not 201 points per line"
  ;;
dxf)
  for f in plan_lf plan_crlf plan_cr; do
    "$cli" dxf "$tests/graphic/fixtures/$f.dxf" | tr -d ' \n' >"$tmp/$f" || fail "$f: exit $?"
  done
  has "$tmp/plan_lf" '"Entities":{"LINE":2,"CIRCLE":1,"ARC":1,"LWPOLYLINE":0,"POLYLINE":0,"INSERT":0}'
  # The extents are those of what is drawn, here the same box as the header's.
  has "$tmp/plan_lf" '"Extents":"entities","Min":[0.0,0.0,0.0],"Max":[1000.0,500.0,0.0]'
  cmp "$tmp/plan_lf" "$tmp/plan_crlf" && cmp "$tmp/plan_lf" "$tmp/plan_cr" || fail "line ends change the result"
  # A plan written by a CAD library: polylines and placed blocks, the header's extents
  # only placeholders, so they come from the entities.
  "$cli" dxf "$tests/graphic/fixtures/hall_plan.dxf" | tr -d ' \n' >"$tmp/hall" || fail "hall_plan: exit $?"
  has "$tmp/hall" '"Entities":{"LINE":0,"CIRCLE":0,"ARC":0,"LWPOLYLINE":1,"POLYLINE":1,"INSERT":6}'
  has "$tmp/hall" '"Drawn":170'
  has "$tmp/hall" '"Extents":"entities","Min":[0.0,-11000.0,0.0],"Max":[24000.0,19970.562,0.0]'
  # A hall drawn in millimetres: its units, its size in metres, and the three lines on a
  # switched-off layer, a frozen layer and in paper space left out.
  "$cli" dxf "$tests/graphic/fixtures/hall_mm_r2018.dxf" | tr -d ' \n' >"$tmp/mm" || fail "hall_mm: exit $?"
  has "$tmp/mm" '"Skipped":{"LINE":3}'
  has "$tmp/mm" '"Units":4,"Metres":[30.0,14.5]'
  "$cli" dxf "$tests/graphic/fixtures/hall_mm_r12.dxf" | tr -d ' \n' >"$tmp/r12" || fail "hall_mm_r12: exit $?"
  has "$tmp/r12" '"Units":null,"Metres":null'
  ;;
geometry_sheet)
  # tests/cli/fixtures/sections.snv: the hall of tests/report/section_fixture.h (written by
  # report_geometry_report_test with SONVELA_WRITE_CLI_FIXTURE=1); its first section is wider
  # than tall, the second taller than wide with a reflector shorter than 2 m.
  command -v pdftotext >/dev/null || fail "pdftotext (poppler-utils) is needed"
  hall=$tests/cli/fixtures/sections.snv
  # Without XDG_RUNTIME_DIR (cron, ssh) standard error stays ours: Qt's note is not passed on.
  env -u XDG_RUNTIME_DIR "$cli" geometry "$hall" --out "$tmp/long.pdf" >"$tmp/out" 2>"$tmp/err" || fail "exit $?"
  has "$tmp/out" "$tmp/long.pdf"
  [ -s "$tmp/err" ] && { cat "$tmp/err"; fail "standard error is not empty"; }
  "$cli" geometry "$hall" --section 1 --range 3 --out "$tmp/cross.pdf" >/dev/null || fail "exit $?"
  for sheet in long cross; do
    pdftotext "$tmp/$sheet.pdf" - | tr -d ' \n\f' >"$tmp/$sheet.txt" || fail "$sheet: no text"
    for t in "Расчет выполнен с помощью программы Sonvela '2011" "В пределах действия прямого звука." \
             "Запаздывание первых отражений <25мс." "Запаздывание первых отражений 25-35мс." \
             "Запаздывание первых отражений >35мс." "Между источником звука и исследуемой точкой находится преграда" \
             "ЗПЗ - зона прямого действия звука, НО - нет отражений, ОПЗ - отсутствие прямого звука (между источником и зрительским местом находится преграда)" \
             "Изм." "К.уч." "Лист" "Nдок" "Подпись" "Дата" "Взам. инв. N" "Подп. и дата" "Инв. N подл." \
             "Драматический театр"; do
      has "$tmp/$sheet.txt" "$(printf '%s' "$t" | tr -d ' ')"
    done
  done
  has "$tmp/long.txt" "Масштаб1:200"
  has "$tmp/long.txt" "находитсяпреграда."
  has "$tmp/cross.txt" "Масштаб1:100"
  has "$tmp/cross.txt" "Всоответствиисп.13.4СНиП23-03-2003,т.к.некоторыеконструкции(отражатели)имеютразмер<2хметров,расчетноситориентировочныйхарактер"
  grep -qF "находитсяпреграда." "$tmp/cross.txt" && fail "the portrait legend has no full stop"
  ;;
geometry_png)
  hall=$tests/cli/fixtures/sections.snv
  "$cli" geometry "$hall" --png "$tmp/long.png" >/dev/null || fail "exit $?"
  file "$tmp/long.png" | grep -q "PNG image data, 605 x 302" || { file "$tmp/long.png"; fail "not the 32 x 16 m region at 1:200"; }
  "$cli" geometry "$hall" --png "$tmp/long50.png" --scale 50 >/dev/null || fail "exit $?"
  file "$tmp/long50.png" | grep -q "PNG image data, 2419 x 1209" || { file "$tmp/long50.png"; fail "not at 1:50"; }
  ;;
geometry_refused)
  hall=$tests/cli/fixtures/sections.snv
  for args in "" "$hall" "$hall --out $tmp/a.pdf --png $tmp/a.png" \
              "$hall --png $tmp/a.png --scale 0" "$hall --png $tmp/a.png --scale x" "$hall --out $tmp/a.pdf --section 2" \
              "$hall --out $tmp/a.pdf --range -1" "$hall --out" "$hall --out $tmp/a.pdf --colour red" \
              "$hall --png $tmp/a.png --scale 1"; do
    # shellcheck disable=SC2086
    "$cli" geometry $args >"$tmp/out" 2>"$tmp/err"
    rc=$?
    [ $rc -eq 2 ] || fail "geometry $args: exit $rc, expected 2"
    [ -s "$tmp/err" ] || fail "geometry $args: no message"
    LC_ALL=C grep -q $'[\xd0\xd1]' "$tmp/err" || { cat "$tmp/err"; fail "geometry $args: no Russian message"; }
  done
  has "$tmp/err" "слишком велик"
  ls "$tmp"/a.* >/dev/null 2>&1 && fail "a refused command wrote a file"
  "$cli" geometry "$hall" --out "$tmp/missing/a.pdf" >"$tmp/out" 2>"$tmp/err"
  [ $? -eq 1 ] || fail "an unwritable sheet must exit 1"
  has "$tmp/err" "Не удалось записать файл"
  ;;
geometry_scale)
  # The long section (30 m) at 1:200 in a 32 x 16 m region: --scale on the sheet is kept
  # where the drawing fits the A4 map (269 x 121 mm), refused with the fitting scale named
  # where it does not; a picture of a section without a scale takes its sheet's scale.
  command -v pdftotext >/dev/null || fail "pdftotext (poppler-utils) is needed"
  hall=$tests/cli/fixtures/sections.snv
  for case in "300:0:1:300" "200:0:1:200" "100:2::200" "50:2::200"; do
    IFS=: read -r asked rc_expected _ shown <<<"$case"
    "$cli" geometry "$hall" --out "$tmp/s$asked.pdf" --scale "$asked" >"$tmp/out" 2>"$tmp/err"
    rc=$?
    [ $rc -eq "$rc_expected" ] || { cat "$tmp/err"; fail "--scale $asked: exit $rc, expected $rc_expected"; }
    if [ "$rc_expected" -eq 0 ]; then
      pdftotext "$tmp/s$asked.pdf" - | tr -d ' \n\f' | grep -qF "Масштаб1:$shown" || fail "--scale $asked: not printed at 1:$shown"
    else
      has "$tmp/err" "не помещается на лист в масштабе 1:$asked; подходящий масштаб 1:$shown"
      [ -e "$tmp/s$asked.pdf" ] && fail "--scale $asked: a refused sheet was written"
    fi
  done
  # The same project with the long section's scale cleared (its 4-byte field in the record).
  python3 - "$hall" "$tmp/noscale.snv" <<'PY' || fail "cannot write the project without a scale"
import struct, sys
data = bytearray(open(sys.argv[1], 'rb').read())
# The long section's region width and height (32 x 16 m), then its scale 1:200.
at = data.find(struct.pack('<iii', 32000, 16000, 200))
assert at >= 0
data[at + 8:at + 12] = struct.pack('<i', 0)
open(sys.argv[2], 'wb').write(data)
PY
  "$cli" geometry "$tmp/noscale.snv" --png "$tmp/noscale.png" >/dev/null 2>"$tmp/err" || { cat "$tmp/err"; fail "a section without a scale: exit $?"; }
  file "$tmp/noscale.png" | grep -q "PNG image data, 605 x 302" || { file "$tmp/noscale.png"; fail "not the sheet's 1:200"; }
  ;;
tilt)
  # The example hall's ceiling turned about its first node: only the drawing as it stands
  # keeps inside the hall's walls, and at 0 every seat outside the direct zone is green.
  hall=$tests/../resources/examples/hall.snv
  "$cli" tilt "$hall" --element 0 --pivot 0 --from -10 --to 10 --step 5 | tr -d ' \n' >"$tmp/flat" || fail "exit $?"
  has "$tmp/flat" '{"Angle":0.0,"Green":613,"Yellow":0,"Red":0,"Direct":187,"Blocked":0,"Usable":true}'
  has "$tmp/flat" '{"Angle":-5.0,"Green":537,"Yellow":0,"Red":0,"Direct":187,"Blocked":76,"Usable":false}'
  has "$tmp/flat" '],"Best":0.0}'
  # No usable angle in the range: no best.
  "$cli" tilt "$hall" --element 0 --from -10 --to -9 | tr -d ' \n' >"$tmp/flat" || fail "exit $?"
  has "$tmp/flat" '"Best":null}'
  # A pivot typed in the section's unit (metres): the reflector's first node at 4;6.2 turns
  # it as its node 0 does, and its middle, 5.5;6.45, as --pivot-middle does.
  "$cli" tilt "$hall" --element 4 --pivot 0 >"$tmp/node" || fail "exit $?"
  "$cli" tilt "$hall" --element 4 --pivot-at '4;6.2' >"$tmp/at" || fail "exit $?"
  cmp -s "$tmp/node" "$tmp/at" || fail "--pivot-at 4;6.2 is not node 0"
  "$cli" tilt "$hall" --element 4 --pivot-middle >"$tmp/middle" || fail "exit $?"
  "$cli" tilt "$hall" --element 4 --pivot-at '5.5;6.45' >"$tmp/at" || fail "exit $?"
  cmp -s "$tmp/middle" "$tmp/at" || fail "--pivot-at 5.5;6.45 is not the middle"
  ;;
tilt_refused)
  hall=$tests/../resources/examples/hall.snv
  while IFS='|' read -r args message; do
    # shellcheck disable=SC2086
    "$cli" tilt "$hall" $args >"$tmp/out" 2>"$tmp/err"
    rc=$?
    [ $rc -eq 2 ] || fail "tilt $args: exit $rc, expected 2"
    [ -s "$tmp/out" ] && fail "tilt $args: printed on stdout"
    has "$tmp/err" "$message"
  done <<'CASES'
--element 1|Элемент 1 не является отражающей стеной или потолком
--element 99|В разрезе нет элемента с номером 99
--element 0 --step 0|Шаг угла должен быть больше нуля
--element 0 --from 5 --to 1|Начальный угол не может быть больше конечного
--element 0 --from -200|Угол должен лежать в пределах от -180 до 180 градусов
--element 0 --step 0.01|Слишком много углов (не более 1000): 6001
--element 0 --pivot 99|У элемента нет узла с номером 99
--element 0 --pivot 1 --pivot-middle|Нужен только один из параметров --pivot и --pivot-middle
--element 0 --pivot 1 --pivot-at 1;2|Параметр --pivot-at не сочетается с --pivot и --pivot-middle
--element 0 --pivot-at 12|Точка поворота задается в единицах разреза как X;Y, например 12.5;3: 12
--element 0 --pivot-at x;2|Координата X точки поворота
--element 0 --pivot-at 1;3000000|Координата Y точки поворота
--section 0|Не задан параметр --element
--element 0 --section 3|В проекте нет разреза с номером 3
CASES
  "$cli" tilt "$tmp/none.snv" --element 0 >"$tmp/out" 2>"$tmp/err"
  [ $? -eq 1 ] || fail "a missing project must exit 1"
  ;;
unreadable_files)
  printf '\xff\xff\xff\x7fabc' >"$tmp/bad.snv"
  printf 'garbage\n' >"$tmp/bad.dxf"
  for args in "check $tmp/missing.snv" "check $tmp/bad.snv" "averages $tmp/bad.snv" \
              "resave $tmp/bad.snv $tmp/out.snv" "dxf $tmp/bad.dxf" "reflections $tmp/bad.snv" \
              "geometry $tmp/bad.snv --out $tmp/out.pdf" "solve $tmp/bad.snv --material 1"; do
    # shellcheck disable=SC2086
    "$cli" $args >"$tmp/out" 2>"$tmp/err"
    rc=$?
    [ $rc -eq 1 ] || fail "$args: exit $rc, expected 1"
    grep -q 'Не удается' "$tmp/err" || { cat "$tmp/err"; fail "$args: no Russian message"; }
  done
  [ -e "$tmp/out.snv" ] && fail "resave of a bad file wrote the output"
  ;;
solve_apply)
  # What solve promises is what check then says of the project --apply wrote, to the last
  # digit in every band: materials alone or over an entry, and piece absorbers.
  base="$tests/core/fixtures/base.dat"
  example="$tests/../resources/examples/hall.snv"
  n=0
  for case in "$tests/core/fixtures/hall.snv|--material 9" "$tests/core/fixtures/hall.snv|--material 9 --covers 0" \
              "$tests/core/fixtures/hall.snv|--absorber 3" "$example|--material 9" "$example|--material 9 --covers 1" \
              "$example|--absorber 3"; do
    project=${case%%|*} args=${case#*|}
    n=$((n + 1))
    # shellcheck disable=SC2086
    "$cli" solve "$project" --base "$base" $args --apply "$tmp/applied$n.snv" >"$tmp/promise$n" 2>"$tmp/err" \
      || { cat "$tmp/err"; fail "solve $args --apply: exit $?"; }
    "$cli" check "$tmp/applied$n.snv" >"$tmp/check$n" || fail "check of the applied project $n: exit $?"
    python3 - "$tmp/promise$n" "$tmp/check$n" <<'PY' || fail "solve $args: the check of the applied project differs"
import json, sys
promise = json.load(open(sys.argv[1]))
check = json.load(open(sys.argv[2]))["results"]
assert promise["Amount"] > 0, promise
assert promise["ReverbTime"] == check["ReverbTime"], (promise["ReverbTime"], check["ReverbTime"])
assert promise["ReverbOk"] == check["ReverbOk"], (promise["ReverbOk"], check["ReverbOk"])
PY
  done
  # The averages are written as the check window holds them: three decimals.
  "$cli" check "$tmp/applied1.snv" | python3 -c '
import json, sys
alpha = json.load(sys.stdin)["inputs"]["Alpha"]
assert all(round(a, 3) == a for a in alpha), alpha' || fail "averages not written with three decimals"
  # Nothing to add: refused, nothing written.
  "$cli" solve "$tests/core/fixtures/hall.snv" --base "$base" --material 3 --covers 0 --apply "$tmp/none.snv" \
    >/dev/null 2>"$tmp/err"
  [ $? -eq 2 ] || fail "an amount of zero must be refused"
  [ -e "$tmp/none.snv" ] && fail "a refused --apply wrote the project"
  ;;
base_list)
  "$cli" base --base "$tests/core/fixtures/base.dat" >"$tmp/out" || fail "exit $?"
  tr -d ' \n' <"$tmp/out" >"$tmp/flat"
  has "$tmp/flat" '{"Materials":[{"Id":3,"FullName":"Штукатурка","Coef":[0.02,0.02,0.02,0.02,0.02,0.02]},'
  has "$tmp/flat" '"Absorbers":[{"Id":3,"FullName":"Кресло","Coef":[0.3,0.3,0.3,0.3,0.3,0.3]}]}'
  "$cli" base --base "$tmp/missing.dat" >"$tmp/out" 2>"$tmp/err"
  [ $? -eq 1 ] || fail "a missing base must exit 1"
  ;;
solve)
  # The fixture hall (2500 m³, chamber hall, T_опт 1.209 s) is far too live: A = 60.6 and
  # 80.6 m² at 500 and 1000 Hz where 286.1 m² is needed. Pieces of 0.3 m² come out whole.
  hall="$tests/core/fixtures/hall.snv" base="$tests/core/fixtures/base.dat"
  "$cli" solve "$hall" --absorber 3 --base "$base" | tr -d ' \n' >"$tmp/pieces" || fail "exit $?"
  has "$tmp/pieces" '{"Amount":722.0,"Reached":true,"ReverbTime":['
  has "$tmp/pieces" '"ReverbOk":[false,false,true,true,false,false]}'
  # A material of 0.5 alone would need 451.0 m² at 500 Hz and 411.0 m² at 1000 Hz.
  "$cli" solve "$hall" --material 9 --base "$base" | tr -d ' \n' >"$tmp/mat" || fail "exit $?"
  grep -qE '"Amount":4(1[1-9]|[2-4][0-9]|50)\.[0-9]+,"Reached":true' "$tmp/mat" || { cat "$tmp/mat"; fail "amount"; }
  # Plaster over the first surface only lowers the absorption: nothing helps.
  "$cli" solve "$hall" --material 3 --covers 0 --base "$base" | tr -d ' \n' >"$tmp/none" || fail "exit $?"
  has "$tmp/none" '{"Amount":0.0,"Reached":false,'
  for args in "--material 4" "--absorber 3 --covers 1" "--material 9 --covers 1" "--material 9 --covers 7" \
              "--material x" "" "--material 9 --absorber 3"; do
    # shellcheck disable=SC2086
    "$cli" solve "$hall" --base "$base" $args >"$tmp/out" 2>"$tmp/err"
    rc=$?
    [ $rc -eq 2 ] || fail "solve $args: exit $rc, expected 2"
    [ -s "$tmp/out" ] && fail "solve $args: nothing may be printed on stdout"
    LC_ALL=C grep -q $'[\xd0\xd1]' "$tmp/err" || { cat "$tmp/err"; fail "solve $args: no Russian message"; }
  done
  ;;
options_table)
  # Every command reads its command line by one table: --help lists every option it takes,
  # an unknown option is refused in one style with the command's usage, exit 2.
  hall=$tests/../resources/examples/hall.snv
  while IFS='|' read -r command options; do
    "$cli" "$command" --help >"$tmp/help" 2>"$tmp/err" || fail "$command --help: exit $?"
    has "$tmp/help" "Использование: sonvela-cli $command"
    for option in $options; do has "$tmp/help" "$option"; done
    "$cli" "$command" --bogus >"$tmp/out" 2>"$tmp/err"
    rc=$?
    [ $rc -eq 2 ] || fail "$command --bogus: exit $rc, expected 2"
    [ -s "$tmp/out" ] && fail "$command --bogus: printed on stdout"
    has "$tmp/err" "Неизвестный параметр: --bogus"
    has "$tmp/err" "Использование: sonvela-cli $command "
  done <<'CASES'
averages|--base
base|--base
check|--type --volume --length --floor --seats --enclosing --alpha --vars --decimal
dxf|ФАЙЛ.dxf
export|--dxf --section --scale
geometry|--out --png --scale --section --range
reflections|--section --range --csv --decimal
report|--out --decimal
resave|ВХОД.snv ВЫХОД.snv
solve|--material --absorber --covers --base --apply
tilt|--element --section --pivot --pivot-middle --from --to --step --range
trace|--walls --floor --seats --tolerance --project --section --source --out
CASES
  # A value missing, an argument too many: the same style.
  "$cli" export "$hall" --dxf >"$tmp/out" 2>"$tmp/err"
  [ $? -eq 2 ] || fail "a missing value must exit 2"
  has "$tmp/err" "Не задано значение параметра --dxf"
  has "$tmp/err" "Использование: sonvela-cli export ПРОЕКТ.snv --dxf ЧЕРТЕЖ.dxf [--section N] [--scale N]"
  "$cli" dxf a.dxf b.dxf >"$tmp/out" 2>"$tmp/err"
  [ $? -eq 2 ] || fail "an extra argument must exit 2"
  has "$tmp/err" "Лишний параметр: b.dxf"
  ;;
output_failure)
  # A full disk on standard output: a Russian message and exit 1, for every command that
  # prints, the streamed tables included.
  [ -w /dev/full ] || fail "/dev/full is needed"
  hall=$tests/../resources/examples/hall.snv
  drawing=$tests/cli/fixtures/longitudinal_mm.dxf
  while IFS='|' read -r args; do
    # shellcheck disable=SC2086
    eval "set -- $args"
    "$cli" "$@" >/dev/full 2>"$tmp/err"
    rc=$?
    [ $rc -eq 1 ] || { cat "$tmp/err"; fail "$args > /dev/full: exit $rc, expected 1"; }
    has "$tmp/err" "Не удается записать стандартный вывод: нет места на диске"
  done <<CASES
--help
--version
check --volume 1500 --enclosing 1000
check $hall --vars
averages $hall
base --base $tests/core/fixtures/base.dat
dxf $drawing
tilt $hall --element 0 --from -1 --to 1
reflections $hall
reflections $hall --csv
trace $drawing --walls A-WALL --out $tmp/traced.snv
export $hall --dxf $tmp/hall.dxf
solve $tests/core/fixtures/hall.snv --absorber 3 --base $tests/core/fixtures/base.dat
CASES
  # Standard output that takes it all: exit 0, nothing on stderr.
  "$cli" reflections "$hall" --csv >"$tmp/table.csv" 2>"$tmp/err" || fail "reflections --csv: exit $?"
  [ -s "$tmp/err" ] && { cat "$tmp/err"; fail "a message on a good write"; }
  ;;
no_source)
  # A traced section has no source: the calculations refuse it by name; --source places one.
  drawing=$tests/cli/fixtures/longitudinal_mm.dxf
  layers=(--walls A-WALL --floor A-FLOR --seats A-SEAT)
  "$cli" trace "$drawing" "${layers[@]}" --out "$tmp/bare.snv" >/dev/null || fail "trace: exit $?"
  for args in "reflections $tmp/bare.snv" "reflections $tmp/bare.snv --csv" "tilt $tmp/bare.snv --element 0"; do
    # shellcheck disable=SC2086
    "$cli" $args >"$tmp/out" 2>"$tmp/err"
    rc=$?
    [ $rc -eq 2 ] || fail "$args: exit $rc, expected 2"
    [ -s "$tmp/out" ] && fail "$args: printed on stdout"
    has "$tmp/err" "в разрезе нет источника звука"
  done
  # Speech by default; music with its radius; the source at 3 m, 1.5 m of the drawing.
  "$cli" trace "$drawing" "${layers[@]}" --source '3;1.5' --out "$tmp/speech.snv" >/dev/null || fail "--source: exit $?"
  "$cli" trace "$drawing" "${layers[@]}" --source '3;1.5;music;20' --out "$tmp/music.snv" >/dev/null ||
    fail "--source with a type: exit $?"
  for project in speech music; do
    "$cli" reflections "$tmp/$project.snv" | tr -d ' \n' >"$tmp/$project.json" || fail "$project: exit $?"
    has "$tmp/$project.json" '"Found":true'
  done
  # The radius of direct sound tells them apart: more points in the direct zone at 20 m.
  speech=$(grep -o '"InDirectZone":true' "$tmp/speech.json" | wc -l)
  music=$(grep -o '"InDirectZone":true' "$tmp/music.json" | wc -l)
  [ "$music" -gt "$speech" ] || fail "direct zone of music at 20 m ($music) not larger than speech at 8 m ($speech)"
  "$cli" export "$tmp/speech.snv" --dxf "$tmp/speech.dxf" >/dev/null || fail "export: exit $?"
  # Debian's python3-ezdxf, under the system's own Python.
  /usr/bin/python3 - "$tmp/speech.dxf" <<'PY' || fail "the source is not at 3 m, 1.5 m"
import sys
import ezdxf
from ezdxf import bbox
source = ezdxf.readfile(sys.argv[1]).modelspace().query('POLYLINE[layer=="Источник"]')
centre = bbox.extents(source).center
assert (round(centre.x), round(centre.y)) == (3000, 1500), centre
PY
  while IFS='|' read -r source; do
    "$cli" trace "$drawing" "${layers[@]}" --source "$source" --out "$tmp/bad.snv" >"$tmp/out" 2>"$tmp/err"
    rc=$?
    [ $rc -eq 2 ] || fail "--source '$source': exit $rc, expected 2"
    LC_ALL=C grep -q $'[\xd0\xd1]' "$tmp/err" || { cat "$tmp/err"; fail "--source '$source': no Russian message"; }
  done <<'CASES'
3
3;x
3;1;loud;5
3;1;music
3;1;music;0
CASES
  [ -e "$tmp/bad.snv" ] && fail "a refused source wrote the project"
  ;;
csv_decimal)
  # The table's decimal mark: the locale's, as the window writes it, or the one asked for.
  hall=$tests/../resources/examples/hall.snv
  # The third cell of the first data row: X in metres.
  x() { sed -n 2p "$1" | cut -d';' -f4; }
  LC_ALL=ru_RU.UTF-8 "$cli" reflections "$hall" --csv >"$tmp/ru.csv" || fail "ru: exit $?"
  LC_ALL=en_US.UTF-8 "$cli" reflections "$hall" --csv >"$tmp/en.csv" || fail "en: exit $?"
  LC_ALL=en_US.UTF-8 "$cli" reflections "$hall" --csv --decimal , >"$tmp/comma.csv" || fail "--decimal ,: exit $?"
  LC_ALL=ru_RU.UTF-8 "$cli" reflections "$hall" --csv --decimal . >"$tmp/point.csv" || fail "--decimal .: exit $?"
  [[ $(x "$tmp/ru.csv") =~ ^-?[0-9]+,[0-9]{4}$ ]] || fail "Russian locale: $(x "$tmp/ru.csv")"
  [[ $(x "$tmp/en.csv") =~ ^-?[0-9]+\.[0-9]{4}$ ]] || fail "English locale: $(x "$tmp/en.csv")"
  cmp -s "$tmp/ru.csv" "$tmp/comma.csv" || fail "--decimal , differs from the Russian locale's table"
  cmp -s "$tmp/en.csv" "$tmp/point.csv" || fail "--decimal . differs from the English locale's table"
  "$cli" reflections "$hall" --csv --decimal x >"$tmp/out" 2>"$tmp/err"
  [ $? -eq 2 ] || fail "--decimal x must exit 2"
  has "$tmp/err" 'Разделитель дробной части задается как "," или "."'
  ;;
accepted_values)
  # Each refusal names what is accepted, and what it names as refused is refused.
  hall=$tests/../resources/examples/hall.snv
  drawing=$tests/cli/fixtures/longitudinal_mm.dxf
  mkdir "$tmp/folder.dxf"
  while IFS='|' read -r code args message; do
    # shellcheck disable=SC2086
    "$cli" $args >"$tmp/out" 2>"$tmp/err"
    rc=$?
    [ $rc -eq "$code" ] || { cat "$tmp/err"; fail "$args: exit $rc, expected $code"; }
    has "$tmp/err" "$message"
  done <<CASES
2|reflections $hall --section -1|Число "Номер разреза" должно быть не меньше 0
2|tilt $hall --element -1|Число "Номер элемента" должно быть не меньше 0
2|tilt $hall --element 0 --pivot -1|Число "Номер узла" должно быть не меньше 0
2|check --type 8|Число "Тип зала" должно быть не меньше 0 и не больше 7
2|check --type -1|Число "Тип зала" должно быть не меньше 0 и не больше 7
2|reflections $hall --range 0|должно быть больше, чем    0.000 и меньше, чем 1000.000
2|geometry $hall --png $tmp/a.png --range 1000|должно быть больше, чем    0.000 и меньше, чем 1000.000
2|trace $drawing --walls A-WALL --tolerance 0 --out $tmp/a.snv|должно быть больше, чем    0.000 и меньше, чем 1000.000
1|trace $tmp/folder.dxf --walls A-WALL --out $tmp/a.snv|это папка, а не файл
1|dxf $tmp/folder.dxf|это папка, а не файл
CASES
  # The bounds named as accepted are accepted.
  "$cli" check --type 0 >/dev/null || fail "--type 0: exit $?"
  "$cli" check --type 7 >/dev/null || fail "--type 7: exit $?"
  "$cli" reflections "$hall" --range 999.9 >/dev/null || fail "--range 999.9: exit $?"
  # A section needs a name.
  for name in "" " "; do
    "$cli" trace "$drawing" --walls A-WALL --section "$name" --out "$tmp/a.snv" >"$tmp/out" 2>"$tmp/err"
    [ $? -eq 2 ] || fail "--section '$name' must exit 2"
    has "$tmp/err" "Имя разреза не может быть пустым"
  done
  ls "$tmp"/a.* >/dev/null 2>&1 && fail "a refused command wrote a file"
  ;;
*) fail "unknown case $case_name" ;;
esac
echo "ok: $case_name"
