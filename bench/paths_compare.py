#!/usr/bin/python3
"""How far the direct and the spectral path of fourier-batch lie apart.

For every catalogue function and a range of point counts above 512 (where
the automatic choice switches to the spectral path), runs

  fourier-batch run --function K --points N --method M --coeff S --path P

for both coefficient styles (An, Bn: the quadrature sums; Cn, Pn: amplitude
and phase) and both paths, and compares the journal's coefficient tables
harmonic by harmonic: An, Bn and Cn relative to the largest |Y| of the
function table; Pn in radians (wrapped to [0, pi], over the harmonics whose
Cn is at least 1e-12 of max|Y|: below that the phase is the phase of
rounding noise); and CnPn, the phase difference times Cn relative to max|Y|
(what it moves the series by), over every harmonic. The journal writes coefficients with 16
decimals, so differences below 1e-16 (absolute) do not show. A function
that cannot be tabulated on the shipped interval [-pi, pi] is run on the
first of FALLBACK_INTERVALS where it can.

  bench/paths_compare.py [--batch build/app/batch/fourier-batch] [--points N ...]
                         [--functions K ...] [--seed S] [--random R]

Prints one line per (function, N, method) and the worst cases at the end.
"""
import argparse
import random
import subprocess
import sys
from decimal import Decimal, getcontext

getcontext().prec = 400
PI = Decimal("3.14159265358979323846264338327950288419716939937510")

NAMES = ("An", "Bn", "Cn", "Pn", "CnPn")
FALLBACK_INTERVALS = [None, ("0.1", "0.9"), ("1.1", "3")]
COEFF_HEAD = "=== ТАБЛИЦА КОЭФФИЦИЕНТОВ РЯДА ФУРЬЕ ==="
FUNC_HEAD = "=== ТАБЛИЦА ЗНАЧЕНИЙ ПОРОЖДАЮЩЕЙ ФУНКЦИИ ==="


def run(batch, k, n, method, coeff, path, interval):
    cmd = [batch, "run", "--function", str(k), "--points", str(n), "--method", method,
           "--coeff", coeff, "--path", path, "--report", "none", "--separator", "."]
    if interval:
        cmd += ["--xb", interval[0], "--xe", interval[1]]
    p = subprocess.run(cmd, capture_output=True)
    if p.returncode != 0:
        return None
    return p.stdout.decode("utf-8", "replace").splitlines()


def table(lines, head, columns, skip):
    """The rows of the table under head, whose first row is skip lines below
    it: lists of Decimal of the value columns."""
    i = lines.index(head) + skip
    rows = []
    while i < len(lines) and lines[i].strip():
        parts = lines[i].split()
        if len(parts) != columns + 1:
            break
        rows.append([Decimal(v) for v in parts[1:]])
        i += 1
    return rows


def compare(batch, k, n, method):
    for interval in FALLBACK_INTERVALS:
        runs = {}
        for coeff in ("an-bn", "cn-pn"):
            for path in ("direct", "spectral"):
                lines = run(batch, k, n, method, coeff, path, interval)
                if lines is None:
                    break
                runs[coeff, path] = lines
        if len(runs) == 4:
            break
    else:
        return None
    ymax = max(abs(r[1]) for r in table(runs["an-bn", "direct"], FUNC_HEAD, 2, 5))
    if ymax == 0:
        ymax = Decimal(1)
    res = {"interval": interval or ("-pi", "pi"), "ymax": ymax}
    for coeff, names in (("an-bn", ("An", "Bn")), ("cn-pn", ("Cn", "Pn"))):
        d = table(runs[coeff, "direct"], COEFF_HEAD, 2, 4)
        s = table(runs[coeff, "spectral"], COEFF_HEAD, 2, 4)
        assert len(d) == len(s)
        for col, name in enumerate(names):
            worst, at = Decimal(0), 0
            for h, (rd, rs) in enumerate(zip(d, s)):
                diff = abs(rd[col] - rs[col])
                if diff > worst:
                    worst, at = diff, h
            scale = Decimal(1) if name == "Pn" else ymax
            res[name] = (float(worst / scale), at)
        if coeff == "cn-pn":
            two_pi = 2 * PI
            worst, at, worst_moved, at_moved = Decimal(0), 0, Decimal(0), 0
            for h, (rd, rs) in enumerate(zip(d, s)):
                gap = abs(rd[1] - rs[1]) % two_pi
                gap = min(gap, two_pi - gap)
                if rd[0] >= ymax * Decimal("1e-12") and gap > worst:
                    worst, at = gap, h
                moved = gap * max(rd[0], rs[0])
                if moved > worst_moved:
                    worst_moved, at_moved = moved, h
            res["Pn"] = (float(worst), at)
            res["CnPn"] = (float(worst_moved / ymax), at_moved)
    return res


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    ap.add_argument("--batch", default="build/app/batch/fourier-batch")
    ap.add_argument("--points", type=int, nargs="*", default=[513, 1025, 2234, 3001])
    ap.add_argument("--functions", type=int, nargs="*", default=list(range(30)))
    ap.add_argument("--random", type=int, default=1, help="random point counts per function")
    ap.add_argument("--seed", type=int, default=17)
    args = ap.parse_args()
    rng = random.Random(args.seed)
    worst = {}
    count = 0
    for k in args.functions:
        points = list(args.points) + [rng.randint(513, 4097) for _ in range(args.random)]
        for n in points:
            for method in ("trapezoid", "simpson"):
                r = compare(args.batch, k, n, method)
                if r is None:
                    print(f"{k:2d} {n:5d} {method:9s} cannot be tabulated", flush=True)
                    continue
                count += 4
                print(f"{k:2d} {n:5d} {method:9s} [{r['interval'][0]}, {r['interval'][1]}]"
                      f" max|Y| {float(r['ymax']):.3g}"
                      + "".join(f"  {name} {r[name][0]:.2g}@{r[name][1]}"
                                for name in NAMES), flush=True)
                for name in NAMES:
                    if name not in worst or r[name][0] > worst[name][0]:
                        worst[name] = (r[name][0], r[name][1], k, n, method, r["interval"])
    print(f"{count} runs")
    for name, (v, h, k, n, method, iv) in worst.items():
        unit = "rad" if name == "Pn" else "of max|Y|"
        print(f"largest {name} difference: {v:.2g} {unit} (harmonic {h},"
              f" --function {k} --points {n} --method {method}, [{iv[0]}, {iv[1]}])")


if __name__ == "__main__":
    sys.exit(main())
