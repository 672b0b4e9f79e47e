#!/usr/bin/python3
"""How far the series of fourier-batch lies apart on its two paths, end to end.

Each case is run twice, the same in all but the path:

  fourier-batch run ... --path direct   --csv D --report none
  fourier-batch run ... --path spectral --csv S --report none

so each path computes its own coefficients and then its own series from them.
Compared, point by point, are the columns of D.csv and S.csv (i,x,y,series,
error; every value written exactly, read here exactly as decimals): x and y
must be the same texts (the tabulation does not depend on the path); the
differences of series and of error are divided by the largest |y| of the run.
From D-coefficients.csv and S-coefficients.csv (n,a,b,c,phase): the largest
difference of a, b, c over max|y|, the largest phase difference (on the
circle, over the harmonics with c at least 1e-12 of max|y|: below that the
phase is the phase of rounding noise), and what the phase differences can
move the series by, sum over n of max(c_D, c_S) * |phase_D - phase_S| /
max|y| ("phase term"): the series is summed as c_n * sin(n w x + phase_n), so
a series difference far above the rounding of the sum comes from there.

  bench/paths_series.py [--batch build/app/batch/fourier-batch]
                        [--set periodic|halfrange] [--points N ...]
                        [--functions K ...] [--threshold T]

--set periodic (the default): the thirty catalogue functions on [-pi, pi]
(on [0.1, 0.9] or [1.1, 3] where they cannot be tabulated there), at 513,
1025 and 2234 points, trapezoids and Simpson: 180 cases.
--set halfrange: X on [0, 1], Exp(X) on [-1, 2], Sin(3X) + X^2 on
[0.5, 7.25] and X^2 on [1000, 1001], --extension even and odd, both methods,
1000, 1001 and 4097 points: 48 cases.

Prints one line per case, then the number of cases, how many have a series
difference above T (default 7.6e-17 of max|y|), and the largest differences
with their cases ("ends": the series in the first and the last hundredth of
the points, at least 3 at each end; "inside": the others). Exit status 1 when some x or y differ between the paths.
"""
import argparse
import os
import shlex
import subprocess
import sys
import tempfile
from decimal import Decimal, getcontext

getcontext().prec = 200
PI = Decimal("3.14159265358979323846264338327950288419716939937510582097494459")
FALLBACK_INTERVALS = [None, ("0.1", "0.9"), ("1.1", "3")]


def dec(text):
    if text in ("inf", "-inf", "nan"):
        raise ValueError(text)
    return Decimal(text)


def read_csv(name):
    with open(name, encoding="ascii") as f:
        lines = f.read().split("\n")
    assert lines[-1] == ""
    return [row.split(",") for row in lines[1:-1]]


def run(batch, options, path, out):
    cmd = [batch, "run"] + options + ["--path", path, "--report", "none", "--separator", ".",
                                   "--csv", out]
    p = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    return p.returncode == 0


def compare(batch, options, tmp):
    d, s = os.path.join(tmp, "d"), os.path.join(tmp, "s")
    if not run(batch, options, "direct", d) or not run(batch, options, "spectral", s):
        return None
    rd, rs = read_csv(d + ".csv"), read_csv(s + ".csv")
    assert len(rd) == len(rs)
    if any(a[1:3] != b[1:3] for a, b in zip(rd, rs)):
        return "x or y differ"
    ymax = max(abs(dec(r[2])) for r in rd) or Decimal(1)
    res = {"ymax": ymax, "points": len(rd)}
    for col, name in ((3, "series"), (4, "error")):
        worst, at = Decimal(0), 0
        for i, (a, b) in enumerate(zip(rd, rs)):
            diff = abs(dec(a[col]) - dec(b[col]))
            if diff > worst:
                worst, at = diff, i
        res[name] = (worst / ymax, at, rd[at][1])
    # The series next to the ends of the interval (the first and the last
    # hundredth of the points, at least 3), where an odd extension jumps, and
    # inside.
    edge = max(3, len(rd) // 100)
    ends, inside = Decimal(0), Decimal(0)
    for i, (a, b) in enumerate(zip(rd, rs)):
        diff = abs(dec(a[3]) - dec(b[3]))
        if i < edge or i >= len(rd) - edge:
            ends = max(ends, diff)
        else:
            inside = max(inside, diff)
    res["ends"], res["inside"] = ends / ymax, inside / ymax
    cd, cs = read_csv(d + "-coefficients.csv"), read_csv(s + "-coefficients.csv")
    assert len(cd) == len(cs)
    coeff = Decimal(0)
    for a, b in zip(cd, cs):
        for col in (1, 2, 3):
            coeff = max(coeff, abs(dec(a[col]) - dec(b[col])))
    res["coeff"] = coeff / ymax
    two_pi = 2 * PI
    gap_worst, phase_term = Decimal(0), Decimal(0)
    for a, b in zip(cd, cs):
        gap = abs(dec(a[4]) - dec(b[4])) % two_pi
        gap = min(gap, two_pi - gap)
        c = max(dec(a[3]), dec(b[3]))
        if c >= ymax * Decimal("1e-12"):
            gap_worst = max(gap_worst, gap)
        phase_term += c * gap
    res["phase"] = gap_worst
    res["phase_term"] = phase_term / ymax
    return res


def cases(args):
    if args.set == "periodic":
        for k in args.functions:
            for n in args.points or (513, 1025, 2234):
                for method in ("trapezoid", "simpson"):
                    yield [[f"--function", str(k), "--points", str(n), "--method", method]
                           + (["--xb", iv[0], "--xe", iv[1]] if iv else [])
                           for iv in FALLBACK_INTERVALS]
    else:
        funcs = (("X", "0", "1"), ("Exp(X)", "-1", "2"), ("Sin(3*X) + X^2", "0.5", "7.25"),
                 ("X^2", "1000", "1001"))
        for formula, xb, xe in funcs:
            for ext in ("even", "odd"):
                for method in ("trapezoid", "simpson"):
                    for n in args.points or (1000, 1001, 4097):
                        yield [["--formula", formula, "--xb", xb, "--xe", xe, "--points", str(n),
                                "--method", method, "--extension", ext]]


def label(options):
    return shlex.join(options)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    ap.add_argument("--batch", default="build/app/batch/fourier-batch")
    ap.add_argument("--set", choices=("periodic", "halfrange"), default="periodic")
    ap.add_argument("--points", type=int, nargs="*")
    ap.add_argument("--functions", type=int, nargs="*", default=list(range(30)))
    ap.add_argument("--threshold", type=float, default=7.6e-17)
    args = ap.parse_args()
    count, above, bad = 0, 0, 0
    worst, groups = {}, {}
    with tempfile.TemporaryDirectory() as tmp:
        for tries in cases(args):
            for options in tries:
                r = compare(args.batch, options, tmp)
                if r is not None:
                    break
            if r is None:
                print(f"{label(tries[0])}: cannot be tabulated", flush=True)
                continue
            if isinstance(r, str):
                print(f"{label(options)}: {r}", flush=True)
                bad += 1
                continue
            count += 1
            if r["series"][0] > Decimal(repr(args.threshold)):
                above += 1
            print(f"{label(options)}: max|y| {float(r['ymax']):.3g}"
                  f"  series {float(r['series'][0]):.2g} at i = {r['series'][1]} of"
                  f" {r['points']} (x = {r['series'][2]}; ends {float(r['ends']):.2g},"
                  f" inside {float(r['inside']):.2g})"
                  f"  error {float(r['error'][0]):.2g}"
                  f"  a,b,c {float(r['coeff']):.2g}  phase {float(r['phase']):.2g} rad"
                  f"  phase term {float(r['phase_term']):.2g}", flush=True)
            group = label(options[:options.index("--points")])
            g = groups.setdefault(group, [Decimal(0)] * 3)
            for n, key in enumerate(("series", "ends", "inside")):
                v = r[key][0] if isinstance(r[key], tuple) else r[key]
                g[n] = max(g[n], v)
            for key in ("series", "ends", "inside", "error", "coeff", "phase", "phase_term"):
                v = r[key][0] if isinstance(r[key], tuple) else r[key]
                if key not in worst or v > worst[key][0]:
                    worst[key] = (v, label(options), r)
    print(f"{count} cases; series difference above {args.threshold:g} of max|y| in {above}")
    for key, (v, lab, r) in worst.items():
        unit = "rad" if key == "phase" else "of max|y|"
        key = {"ends": "series (ends)", "inside": "series (inside)"}.get(key, key)
        extra = ""
        if key == "series":
            extra = (f" at i = {r['series'][1]} of {r['points']}; phase term there"
                     f" {float(r['phase_term']):.2g}")
        print(f"largest {key} difference: {float(v):.2g} {unit} ({lab}){extra}")
    for group, (v, ends, inside) in groups.items():
        print(f"{group}: largest series difference {float(v):.2g} of max|y|"
              f" (ends {float(ends):.2g}, inside {float(inside):.2g})")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
