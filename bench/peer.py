#!/usr/bin/python3
"""The computation of `fourier-batch run --function 10 --points N` (Sin(X),
trapezoids, every harmonic, the errors and their statistics) done by NumPy and
SciPy in long double (80-bit, as the engine), with no text at all: the peer
the batch tool is measured against (bench/peer_compare.sh).

  bench/peer.py [--points N] [--xb XB] [--xe XE] [--check]

The grid is linspace(Xb, Xe, N); Y = sin(X); the trapezoid sums over the
period are one real transform (scipy.fft.rfft) of the N - 1 points with the
two ends averaged; harmonics 0..NHarm, NHarm = (N - 1) div 4, give An, Bn
(referred to X, not to X - Xb), Cn and Pn in [0, 2 pi); the series on the grid
is the inverse transform of the truncated spectrum (scipy.fft.irfft), the last
point that of the first; then the errors S - Y and the five statistics of the
journal: imax, Emax, the mean of |e|, sqrt(sum e^2 / (N - 1)) and
Emax * 100 / max|Y|.

Prints one line: points=N compute_s=SECONDS (the computation alone, without
starting Python and importing NumPy and SciPy) and the statistics. --check
also prints the first harmonics, to hold beside the batch tool's journal.
"""
import argparse
import os
import time

import numpy as np
import scipy.fft


def compute(n, xb, xe, workers):
    ld = np.longdouble
    xb, xe = ld(xb), ld(xe)
    x = np.linspace(xb, xe, n, dtype=ld)
    y = np.sin(x)
    m = n - 1
    # Trapezoids over one period: the two ends share one sample.
    yp = y[:m].copy()
    yp[0] = (y[0] + y[m]) / 2
    f = scipy.fft.rfft(yp, workers=workers)
    nharm = (n - 1) // 4
    k = np.arange(nharm + 1, dtype=ld)
    omega = 2 * ld(np.pi) / (xe - xb)
    # The coefficients of exp(i n omega x): the transform's refer to x - xb.
    a = f[: nharm + 1] / m * np.exp(-1j * (k * omega * xb))
    an = -2 * a.imag
    bn = 2 * a.real
    an[0] = 0
    bn[0] = a[0].real
    cn = np.hypot(an, bn)
    pn = np.mod(np.arctan2(bn, an), 2 * ld(np.pi))
    g = np.zeros(m // 2 + 1, dtype=f.dtype)
    g[: nharm + 1] = f[: nharm + 1]
    s = np.empty(n, dtype=ld)
    s[:m] = scipy.fft.irfft(g, n=m, workers=workers)
    s[m] = s[0]
    e = s - y
    ae = np.abs(e)
    imax = int(np.argmax(ae))
    emax = ae[imax]
    emean = ae.sum() / n
    spread = np.sqrt((e * e).sum() / (n - 1))
    erel = emax * 100 / np.abs(y).max()
    return (imax, emax, emean, spread, erel), (an, bn, cn, pn)


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--points", type=int, default=257)
    p.add_argument("--xb", default="-3.14159265358979")
    p.add_argument("--xe", default="3.14159265358979")
    p.add_argument("--check", action="store_true")
    o = p.parse_args()
    workers = len(os.sched_getaffinity(0))
    t0 = time.perf_counter()
    stats, coeffs = compute(o.points, o.xb, o.xe, workers)
    t1 = time.perf_counter()
    imax, emax, emean, spread, erel = stats
    print(
        f"points={o.points} compute_s={t1 - t0:.4f} imax={imax} emax={emax:.15g} "
        f"emean={emean:.15g} spread={spread:.15g} erel={erel:.15g}"
    )
    if o.check:
        an, bn, cn, pn = coeffs
        for i in range(min(4, len(cn))):
            print(f"{i:4d} An={an[i]:.16f} Bn={bn[i]:.16f} Cn={cn[i]:.16f} Pn={pn[i]:.16f}")


if __name__ == "__main__":
    main()
