#!/usr/bin/env python3
# sonvela-cli indicators held against an independent computation of its formulas:
#   indicators_check.py CLI TESTS_DIR [HALLS]
# Halls are generated from the sections of the fixture projects with random hall records
# (type, volume, enclosing area, six averages), written into the projects' headers. For every
# point and band: the reverberation times by the check's formulas, R from the point's rounded
# position and the source (found from the exported drawing), then G, C80, C50, D50, %ALcons and
# STI, and the two levels of every late reflection from its delay, all to 1e-9.
import json
import math
import os
import random
import struct
import subprocess
import sys
import tempfile

import ezdxf

cli, tests = sys.argv[1:3]
halls = int(sys.argv[3]) if len(sys.argv) > 3 else 12
tmp = tempfile.mkdtemp()
failures = []
TOL = 1e-9


def check(condition, message):
    if not condition:
        failures.append(message)


def close(a, b):
    return a is not None and abs(a - b) <= TOL * max(1.0, abs(b))


def run(*args, expect=0):
    p = subprocess.run([cli, *args], capture_output=True, text=True)
    if p.returncode != expect:
        print(p.stdout[:2000], p.stderr)
        sys.exit(f"FAIL: sonvela-cli {' '.join(args)} exited {p.returncode}, expected {expect}")
    return p


def header(data):
    # Counted name, type byte, V, L, S_floor, seats, S_enclosing, six averages.
    n = struct.unpack_from("<i", data, 0)[0]
    return 4 + max(n, 0)


def write_hall(source, out, hall):
    data = bytearray(open(source, "rb").read())
    at = header(data)
    data[at] = hall["type"]
    struct.pack_into("<d", data, at + 1, hall["V"])
    struct.pack_into("<d", data, at + 1 + 8 * 3 + 4, hall["S"])
    for i, a in enumerate(hall["alpha"]):
        struct.pack_into("<d", data, at + 1 + 8 * 4 + 4 + 8 * i, a)
    open(out, "wb").write(data)


def reverb_times(hall):
    air = [0, 0, 0, 0, 0.009, 0.022]
    return [0.163 * hall["V"] / (-hall["S"] * math.log(1 - a) + n * hall["V"]) for a, n in zip(hall["alpha"], air)]


def source_position(project, section, points):
    # The source's symbol in the exported drawing gives its place to within its size; the
    # integer position is the one every point's distance agrees with.
    drawing = os.path.join(tmp, "s.dxf")
    run("export", project, "--section", section, "--dxf", drawing)
    xs, ys = [], []
    for e in ezdxf.readfile(drawing).modelspace().query('*[layer=="Источник"]'):
        for v in e.vertices:
            xs.append(v.dxf.location.x)
            ys.append(v.dxf.location.y)
    cx, cy = round((min(xs) + max(xs)) / 2), round((min(ys) + max(ys)) / 2)
    probe = points[:3] + points[-3:]
    for dx in range(-80, 81):
        for dy in range(-80, 81):
            sx, sy = cx + dx, cy + dy
            if all(abs(math.hypot(px - sx, py - sy) / 1000 - r) <= 1e-9 for px, py, r in probe):
                return sx, sy
    return None


def rounded(v):
    # The calculation rounds a point's single-precision position to the nearest integer,
    # halves to even: Python's round does the same.
    return round(v)


def expected(r, V, T):
    out = {k: [] for k in ("G", "C80", "C50", "D50")}
    d = 100 / r ** 2
    for t in T:
        E = 31200 * t / V * math.exp(-0.04 * r / t)
        l80 = E * math.exp(-13.82 * 0.08 / t)
        l50 = E * math.exp(-13.82 * 0.05 / t)
        out["G"].append(10 * math.log10(d + E))
        out["C80"].append(10 * math.log10((d + E - l80) / l80))
        out["C50"].append(10 * math.log10((d + E - l50) / l50))
        out["D50"].append((d + E - l50) / (d + E))
    t2 = T[4]
    rc = 0.057 * math.sqrt(2 * V / t2)
    al = 200 * r * r * t2 * t2 / (V * 2) if r <= 3.16 * rc else 9 * t2
    out["ALcons"] = al
    out["STI"] = min(1.0, max(0.0, -0.1845 * math.log(al) + 0.9482))
    return out


def late_levels(r, late, V, T, what, direct=None):
    # The reflected path is the direct one and what sound travels in the delay; at the source
    # the direct path is 0 and the levels are taken at r = 1 m.
    t = late["Delay"] / 1000
    rr = (r if direct is None else direct) + t * 340
    T1 = T[3]
    M = 31200 * T1 / V * math.exp(-0.04 * r / T1) * (math.exp(-13.82 * t / T1) - math.exp(-13.82 * (t + 0.05) / T1))
    # The path comes back from the delay: a few units of the last digit of its doubles.
    check(abs(late["ToDirect"] - 20 * math.log10(r / rr)) <= 1e-9, f"{what}: ToDirect {late['ToDirect']}")
    check(abs(late["ToReverberation"] - 10 * math.log10(100 / rr ** 2 / M)) <= 1e-9,
          f"{what}: ToReverberation {late['ToReverberation']}")


def check_hall(project, section, hall, name):
    T = reverb_times(hall)
    data = json.loads(run("indicators", project, "--section", section).stdout)
    check(close(data["Volume"], hall["V"]), f"{name}: volume {data['Volume']}")
    for got, want in zip(data["ReverbTime"], T):
        check(close(got, want), f"{name}: reverberation time {got} against {want}")
    limit = 50 if hall["type"] in (0, 6, 7) else 80
    points = [(rounded(p["X"]), rounded(p["Y"]), p["R"]) for line in data["Lines"] for p in line["Points"]]
    check(points, f"{name}: no points")
    source = source_position(project, section, points) if points else None
    check(source is not None or not points, f"{name}: no source position agrees with the distances")
    count = 0
    for line in data["Lines"]:
        check(len(line["Points"]) == 200, f"{name}: line {line['Element']} has {len(line['Points'])} points")
        for i, p in enumerate(line["Points"]):
            what = f"{name} line {line['Element']} point {i}"
            x, y, r = rounded(p["X"]), rounded(p["Y"]), p["R"]
            if source:
                check(abs(r - math.hypot(x - source[0], y - source[1]) / 1000) <= 1e-12, f"{what}: R {r}")
            if r == 0:
                check(p["STI"] is None and p["G"] == [None] * 6, f"{what}: values at the source")
                continue
            want = expected(r, hall["V"], T)
            for key in ("G", "C80", "C50", "D50"):
                for band, (g, w) in enumerate(zip(p[key], want[key])):
                    check(close(g, w), f"{what}: {key}[{band}] {g} against {w}")
            check(close(p["ALcons"], want["ALcons"]), f"{what}: ALcons {p['ALcons']} against {want['ALcons']}")
            check(close(p["STI"], want["STI"]), f"{what}: STI {p['STI']} against {want['STI']}")
            if p["Late"]:
                check(p["Late"]["Delay"] > limit, f"{what}: late reflection at {p['Late']['Delay']} ms")
                late_levels(r, p["Late"], hall["V"], T, what)
            count += 1
    stage = data["Stage"]["Late"]
    if stage:
        check(stage["Delay"] > limit, f"{name}: the stage's late reflection at {stage['Delay']} ms")
        late_levels(1.0, stage, hall["V"], T, f"{name} stage", direct=0.0)
    return count


def main():
    rng = random.Random(35)
    fixtures = [
        (os.path.join(tests, "..", "resources", "examples", "hall.snv"), "0"),
        (os.path.join(tests, "cli", "fixtures", "sections.snv"), "0"),
        (os.path.join(tests, "cli", "fixtures", "sections.snv"), "1"),
        (os.path.join(tests, "cli", "fixtures", "no_reflection.snv"), "0"),
        (os.path.join(tests, "cli", "fixtures", "music_source.snv"), "0"),
    ]
    checked = 0
    for k in range(halls):
        source, section = fixtures[k % len(fixtures)]
        hall = {
            "type": rng.randrange(8),
            "V": rng.uniform(300, 40000),
            "S": rng.uniform(200, 8000),
            "alpha": [rng.uniform(0.05, 0.6) for _ in range(6)],
        }
        project = os.path.join(tmp, f"hall{k}.snv")
        write_hall(source, project, hall)
        checked += check_hall(project, section, hall, f"hall {k} ({os.path.basename(source)}:{section})")

    # A hall without a volume, or without averages in two bands, is refused with what is missing.
    hall = {"type": 0, "V": 0.0, "S": 1000, "alpha": [0.3] * 6}
    project = os.path.join(tmp, "novolume.snv")
    write_hall(fixtures[0][0], project, hall)
    p = run("indicators", project, expect=2)
    check("не задан объем зала" in p.stderr and not p.stdout, f"no volume: {p.stderr!r} {p.stdout[:80]!r}")
    run("reflections", project)  # the first reflections still work
    hall = {"type": 0, "V": 2000, "S": 1000, "alpha": [0.0, 0.0, 0.3, 0.3, 0.3, 0.3]}
    write_hall(fixtures[0][0], project, hall)
    p = run("indicators", project, expect=2)
    check("125, 250 Гц" in p.stderr, f"no averages: {p.stderr!r}")

    # The table carries the same values: the first point's STI, rounded.
    hall = {"type": 6, "V": 2500, "S": 1500, "alpha": [0.2] * 6}
    write_hall(fixtures[0][0], project, hall)
    table = run("indicators", project, "--csv", "--decimal", ",").stdout.lstrip("\ufeff").splitlines()
    data = json.loads(run("indicators", project).stdout)
    head = table[0].split(";")
    first = dict(zip(head, table[1].split(";")))
    check(first["STI"] == f"{data['Lines'][0]['Points'][0]['STI']:.3f}".replace(".", ","), f"table STI {first['STI']}")
    check(len(table) == 1 + 200 * len(data["Lines"]) + 1, f"table rows {len(table)}")
    check(table[-1].split(";")[1] == "Источник", "the last row is the source's own point")

    if failures:
        for f in failures[:40]:
            print("FAIL:", f)
        sys.exit(f"{len(failures)} failures")
    print(f"ok: {checked} points of {halls} halls")


main()
