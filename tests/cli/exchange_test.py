#!/usr/bin/env python3
# DXF and CSV exchange of sonvela-cli checked by independent readers (python3-ezdxf, csv):
#   exchange_test.py CASE CLI TESTS_DIR
# trace: an architect's longitudinal section in mm traced by its layers (counts, nodes).
# roundtrip: sections exported and traced back give the same elements and nodes.
# architect: a drawing with texts outside its walls traced and exported lands on its own lines;
# a units override.
# export: the long section of tests/cli/fixtures/sections.snv (tests/report/section_fixture.h)
# exported, read back: version, units, code page, layers and their colours, header extents,
# the nodes of every wall, floor and seat line, dimensions, markers and coloured results.
import os
import subprocess
import sys
import tempfile

import ezdxf
from ezdxf import bbox

case, cli, tests = sys.argv[1:4]
tmp = tempfile.mkdtemp()
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def run(*args, expect=0):
    p = subprocess.run([cli, *args], capture_output=True, text=True)
    if p.returncode != expect:
        print(p.stdout, p.stderr)
        sys.exit(f"FAIL: sonvela-cli {' '.join(args)} exited {p.returncode}, expected {expect}")
    return p


def polylines(doc, layer):
    return sorted(
        [[(v.dxf.location.x, v.dxf.location.y) for v in e.vertices] for e in doc.modelspace().query(f'POLYLINE[layer=="{layer}"]')]
    )


def export_case():
    sections = os.path.join(tests, "cli", "fixtures", "sections.snv")
    out = os.path.join(tmp, "long.dxf")
    run("export", sections, "--dxf", out)
    raw = open(out, "rb").read()
    check(raw.startswith(b"  0\r\nSECTION\r\n"), "the file starts with a SECTION group, lines ending in CR LF")
    check("Стены".encode("cp1251") in raw, "layer names are stored in Windows-1251")
    doc = ezdxf.readfile(out)
    check(doc.dxfversion == "AC1009", f"version {doc.dxfversion}")
    check(doc.header["$INSUNITS"] == 4, "units are millimetres")
    check(doc.header["$DWGCODEPAGE"] == "ANSI_1251", "code page")
    check(len(doc.audit().errors) == 0, "the reader's audit finds no errors")

    layers = {l.dxf.name: l.dxf.color for l in doc.layers}
    expected = {"Стены": 7, "Пол": 134, "Зрители": 8, "Источник": 2, "Размеры": 7, "Маркеры": 7, "Отражения": 7}
    for name, color in expected.items():
        check(layers.get(name) == color, f"layer {name}: colour {layers.get(name)}, expected {color}")

    # Nodes in millimetres, exactly (the section's unit is the metre: a model unit is 1 mm).
    check(polylines(doc, "Стены") == sorted([[(0, 14000), (30000, 8000), (30000, 4000)], [(8000, 0), (8000, 1700)]]),
          f"walls {polylines(doc, 'Стены')}")
    check(polylines(doc, "Пол") == [[(30000, 4000), (8000, 0), (6000, 0), (6000, 1000), (0, 1000), (0, 14000)]],
          f"floor {polylines(doc, 'Пол')}")
    check(polylines(doc, "Зрители") == [[(8500, 1300), (29000, 5000)]], f"seats {polylines(doc, 'Зрители')}")
    source = doc.modelspace().query('POLYLINE[layer=="Источник"]')
    check(len(source) == 1 and source[0].is_closed, "the source is one closed square")
    centre = bbox.extents(source).center
    check((centre.x, centre.y) == (3000, 2500), f"source square centred on the source: {centre}")

    # The dimension of 30 m: its texts, its lines (witness lines, dimension line, four barbs).
    msp = doc.modelspace()
    texts = [t.dxf.text for t in msp.query('TEXT[layer=="Размеры"]')]
    check(texts == ["30"], f"dimension texts {texts}")
    dim_lines = msp.query('LINE[layer=="Размеры"]')
    check(len(dim_lines) == 7, f"dimension lines {len(dim_lines)}")
    check(any(abs(l.dxf.start.y - 15000) < 1e-9 and abs(l.dxf.end.y - 15000) < 1e-9 and
              {l.dxf.start.x, l.dxf.end.x} == {0, 30000} for l in dim_lines), "the dimension line 1 m above the wall's node")

    labels = sorted(t.dxf.text for t in msp.query('TEXT[layer=="Маркеры"]'))
    check(labels == ["22.37", "42.51", "9.56"], f"marker labels as the screen shows them: {labels}")

    # Results: pieces along the seat line in the colour code (fuchsia, blue, red, green, yellow).
    pieces = msp.query('LINE[layer=="Отражения"]')
    colours = {l.dxf.color for l in pieces}
    check(colours and colours <= {6, 5, 1, 94, 2}, f"results in the colour code: {colours}")
    check(6 in colours, "the obstructed part is fuchsia")
    on_line = [l for l in pieces if all(abs((p.y - 1300) * 20500 - (p.x - 8500) * 3700) < 20500 * 1 for p in (l.dxf.start, l.dxf.end))]
    length = sum((l.dxf.end - l.dxf.start).magnitude for l in on_line)
    check(abs(length - (20500 ** 2 + 3700 ** 2) ** 0.5) < 1, f"the pieces cover the line from point 0 to 200: {length}")

    # Header extents are those of the entities.
    ext = bbox.extents(msp)
    lo, hi = doc.header["$EXTMIN"], doc.header["$EXTMAX"]
    check(abs(lo[0] - ext.extmin.x) < 1 and abs(lo[1] - ext.extmin.y) < 1 and abs(hi[0] - ext.extmax.x) < 1 and
          abs(hi[1] - ext.extmax.y) < 1 + 0.3 * 202, f"extents {lo} {hi} against {ext.extmin} {ext.extmax}")

    # Refusals: no output named, a section that is not there, a folder that does not exist.
    run("export", sections, expect=2)
    run("export", sections, "--section", "7", "--dxf", out, expect=2)
    before = open(out, "rb").read()
    run("export", sections, "--dxf", os.path.join(tmp, "no", "such", "folder.dxf"), expect=1)
    check(open(out, "rb").read() == before, "a failed export touches no other file")


def csv_case():
    # The results table of sonvela-cli reflections --csv, read by Python's csv module, against
    # the JSON of the same calculation.
    import csv
    import io
    import json

    sections = os.path.join(tests, "cli", "fixtures", "sections.snv")
    raw = run("reflections", sections, "--section", "1", "--csv").stdout
    check(raw.startswith("\ufeff"), "the table starts with a byte-order mark")
    rows = list(csv.reader(io.StringIO(raw.lstrip("\ufeff"), newline=""), delimiter=";"))
    check(rows[0] == ["Разрез", "Линия мест", "Точка", "X, м", "Y, м", "Запаздывание, мс", "Класс",
                      "Отражающий элемент", "Сегмент"], f"columns {rows[0]}")
    data = json.loads(run("reflections", sections, "--section", "1").stdout)
    points = [(line["Element"], i, p) for line in data["Lines"] for i, p in enumerate(line["Points"][:200])]
    check(len(rows) == 1 + len(points) == 1 + 400, f"a row per computed point: {len(rows) - 1}")
    classes = set()
    for row, (element, i, p) in zip(rows[1:], points):
        check(len(row) == 9 and row[0] == "Поперечный разрез", f"row {row}")
        check(row[1] == str(element) and row[2] == str(i), f"line and point {row[:3]}")
        check(abs(float(row[3].replace(",", ".")) - p["X"] / 1000) < 6e-5, f"X in metres, decimal comma: {row[3]}")
        check(row[5] == ("" if not p["Found"] else f"{p['Delay']:.2f}".replace(".", ",")), f"delay {row[5]}")
        reflector = p["Reflector"]
        check((reflector is None) == (not p["Found"]), "Reflector is null exactly without a reflection")
        check(row[7:] == ([str(reflector[0]), str(reflector[1])] if reflector else ["", ""]), f"reflector {row[7:]}")
        classes.add(row[6])
    check(classes <= {"ОПЗ", "ЗПЗ", "НО", "<25", "25-35", ">35"} and len(classes) >= 2, f"classes {classes}")


def section_polylines(snv, section="0"):
    # A section's walls, floors and seat lines as the export writes them (their nodes in mm).
    out = os.path.join(tmp, f"look{len(os.listdir(tmp))}.dxf")
    run("export", snv, "--section", section, "--dxf", out)
    doc = ezdxf.readfile(out)
    return {layer: polylines(doc, layer) for layer in ("Стены", "Пол", "Зрители")}


def trace_case():
    # tests/cli/fixtures/longitudinal_mm.dxf (make_longitudinal.py) traced by its layers.
    import json
    import math

    drawing = os.path.join(tests, "cli", "fixtures", "longitudinal_mm.dxf")
    out = os.path.join(tmp, "traced.snv")
    p = run("trace", drawing, "--walls", "A-WALL", "--floor", "A-FLOR", "--seats", "A-SEAT", "--out", out)
    report = json.loads(p.stdout)
    check(report == {"Walls": 2, "Floors": 1, "Seats": 4, "Skipped": {"Circle": 1, "Text": 1}}, f"report {report}")
    got = section_polylines(out)
    walls = got["Стены"]
    check(walls[1] == [(8000, 9000), (12000, 9500)], f"the reflector panel {walls[1]}")
    wall = walls[0]
    check(wall[:3] == [(0, 0), (0, 12000), (6000, 12000)] and wall[-3:] == [(18000, 12000), (30000, 9000), (30000, 3000)],
          f"the wall's straight part {wall}")
    # The vault: chords of the arc of radius 15600 about (12000, -2400), none straying more than
    # the 5 mm tolerance (and a unit of rounding) from it, none needlessly short.
    vault = wall[2:-2]
    check(len(vault) == 17, f"16 chords for the vault: {len(vault) - 1}")
    cx, cy, r = 12000, -2400, 15600
    for (x1, y1), (x2, y2) in zip(vault, vault[1:]):
        check(abs(math.hypot(x1 - cx, y1 - cy) - r) <= 1, f"node ({x1}, {y1}) on the arc")
        sagitta = r - math.hypot((x1 + x2) / 2 - cx, (y1 + y2) / 2 - cy)
        check(3 < sagitta <= 6, f"chord ({x1}, {y1})-({x2}, {y2}) strays {sagitta}")
    # The floor's lines chained in order, the one drawn backwards turned, the 2 mm joint closed.
    check(got["Пол"] == [[(0, 0), (4000, 0), (4000, 800), (28000, 3000), (30000, 3000)]], f"floor {got['Пол']}")
    check(got["Зрители"] == sorted([[(6000, 1400), (12000, 1950)], [(13000, 2040), (19000, 2590)],
                                   [(20000, 2680), (24000, 3050)], [(24000, 3050), (27500, 3370)]]),
          f"seat lines {got['Зрители']}")

    # A tolerance below the joint's gap leaves the floor in two; refusals change no file.
    p = run("trace", drawing, "--walls", "A-WALL", "--floor", "A-FLOR", "--tolerance", "1", "--out", out)
    check(json.loads(p.stdout)["Floors"] == 2, "1 mm does not close a 2 mm joint")
    before = open(out, "rb").read()
    run("trace", drawing, "--out", out, expect=2)                                  # nothing chosen
    run("trace", drawing, "--walls", "NO-SUCH", "--out", out, expect=2)            # no such layer
    run("trace", drawing, "--walls", "A-ANNO", "--out", out, expect=2)             # nothing to trace
    run("trace", drawing, "--walls", "A-WALL", "--tolerance", "x", "--out", out, expect=2)
    run("trace", os.path.join(tests, "cli", "fixtures", "sections.snv"), "--walls", "0", "--out", out, expect=1)
    check(open(out, "rb").read() == before, "a refused trace writes nothing")


def roundtrip_case():
    # Both sections of tests/cli/fixtures/sections.snv exported and traced back by their layers
    # into a copy of the project: the same elements with the same nodes.
    sections = os.path.join(tests, "cli", "fixtures", "sections.snv")
    for index, name in (("0", "Продольный разрез"), ("1", "Поперечный разрез")):
        drawing = os.path.join(tmp, f"section{index}.dxf")
        run("export", sections, "--section", index, "--dxf", drawing)
        copy = os.path.join(tmp, f"copy{index}.snv")
        run("trace", drawing, "--walls", "Стены", "--floor", "Пол", "--seats", "Зрители", "--project", sections,
            "--section", name, "--out", copy)
        before, after = section_polylines(sections, index), section_polylines(copy, index)
        check(before == after, f"section {index}: {before} became {after}")


def architect_case():
    # tests/cli/fixtures/offset_plan_mm.dxf (make_offset_plan.py), whose texts lie outside the
    # walls, traced and exported: the export lands on the drawing's own lines, in millimetres.
    # The drawing told it is in inches: every node 25.4 times as far out; a unit of no such
    # name is refused.
    import json

    drawing = os.path.join(tests, "cli", "fixtures", "offset_plan_mm.dxf")
    source = ezdxf.readfile(drawing).modelspace()
    layers = ("--walls", "A-WALL", "--floor", "A-FLOR", "--seats", "A-SEAT")
    out = os.path.join(tmp, "architect.snv")
    run("trace", drawing, *layers, "--out", out)
    got = section_polylines(out)

    def lines(layer):
        # Each straight piece of the drawing's layer, its ends in order.
        pieces = []
        for e in source.query(f'LINE LWPOLYLINE[layer=="{layer}"]'):
            pts = [(p[0], p[1]) for p in e.get_points("xy")] if e.dxftype() == "LWPOLYLINE" else \
                  [(e.dxf.start.x, e.dxf.start.y), (e.dxf.end.x, e.dxf.end.y)]
            pieces += [frozenset(pair) for pair in zip(pts, pts[1:])]
        return sorted(pieces, key=sorted)

    def pieces(polys):
        return sorted([frozenset(pair) for poly in polys for pair in zip(poly, poly[1:])], key=sorted)

    for layer, role in (("A-WALL", "Стены"), ("A-FLOR", "Пол"), ("A-SEAT", "Зрители")):
        check(pieces(got[role]) == lines(layer), f"{role}: {got[role]} against the drawing's {lines(layer)}")

    run("trace", drawing, *layers, "--units", "in", "--out", out)
    inches = section_polylines(out)
    check(inches["Стены"] == [[(round(x * 25.4), round(y * 25.4)) for x, y in poly] for poly in got["Стены"]],
          f"walls in inches {inches['Стены']}")
    before = open(out, "rb").read()
    p = run("trace", drawing, *layers, "--units", "inch", "--out", out, expect=2)
    check("mm, cm, m, in, ft" in p.stderr and "inch" in p.stderr, f"message {p.stderr!r}")
    check(open(out, "rb").read() == before, "a refused trace writes nothing")


cases = {"export": export_case, "csv": csv_case, "trace": trace_case, "roundtrip": roundtrip_case,
         "architect": architect_case}
cases[case]()
if failures:
    print("FAIL:\n  " + "\n  ".join(failures))
    sys.exit(1)
print("ok")
