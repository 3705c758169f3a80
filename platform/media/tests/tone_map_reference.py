#!/usr/bin/env python3
"""Prints the reference values of FrameConverterTest's tone-mapping cases.

Written from the standards' equations only, independently of FFmpeg, zimg and
platform/media (run: python3 tone_map_reference.py):
  BT.2100    YCbCr -> R'G'B' for BT.2020 non-constant luminance; the PQ EOTF; the
             HLG EOTF for a 1000 cd/m2 display with black at 0 (inverse OETF, then
             the OOTF on the scene luminance, system gamma 1.2);
  primaries  BT.2020 -> BT.709 through XYZ, built here from the xy chromaticities;
  tone map   Hable's curve on the brightest component over Hable(peak), the other
             components scaled alike; peak in units of 100 cd/m2 (1000 cd/m2, or MaxCLL);
  BT.709     clip to [0, 1], inverse BT.1886 EOTF (gamma 2.4, black at 0), YCbCr in
             8-bit video range.
"""
import math


def xyz(x, y):
    return [x / y, 1.0, (1 - x - y) / y]


def solve(m, v):
    a = [row[:] + [v[i]] for i, row in enumerate(m)]
    for i in range(3):
        p = max(range(i, 3), key=lambda r: abs(a[r][i]))
        a[i], a[p] = a[p], a[i]
        for r in range(3):
            if r != i:
                f = a[r][i] / a[i][i]
                for c in range(i, 4):
                    a[r][c] -= f * a[i][c]
    return [a[i][3] / a[i][i] for i in range(3)]


def rgb_to_xyz(primaries, white):
    p = [xyz(*c) for c in primaries]
    m = [[p[j][i] for j in range(3)] for i in range(3)]
    s = solve(m, xyz(*white))
    return [[m[i][j] * s[j] for j in range(3)] for i in range(3)]


def inverse(m):
    columns = [solve(m, [1.0 if i == j else 0.0 for i in range(3)]) for j in range(3)]
    return [[columns[j][i] for j in range(3)] for i in range(3)]


def product(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]


def apply(m, v):
    return [sum(m[i][k] * v[k] for k in range(3)) for i in range(3)]


D65 = (0.3127, 0.3290)
BT2020_TO_BT709 = product(inverse(rgb_to_xyz([(0.640, 0.330), (0.300, 0.600), (0.150, 0.060)], D65)),
                          rgb_to_xyz([(0.708, 0.292), (0.170, 0.797), (0.131, 0.046)], D65))
KR, KB = 0.2627, 0.0593
KG = 1 - KR - KB


def hlg_inverse_oetf(e):
    a = 0.17883277
    b, c = 1 - 4 * a, 0.5 - a * math.log(4 * a)
    e = max(e, 0.0)
    return e * e / 3 if e <= 0.5 else (math.exp((e - c) / a) + b) / 12


def pq_eotf(e):
    m1, m2 = 2610 / 16384, 2523 / 4096 * 128
    c1, c2, c3 = 3424 / 4096, 2413 / 4096 * 32, 2392 / 4096 * 32
    p = max(e, 0.0) ** (1 / m2)
    return 10000 * (max(p - c1, 0.0) / (c2 - c3 * p)) ** (1 / m1)


def hable(x):
    a, b, c, d, e, f = 0.15, 0.50, 0.10, 0.20, 0.02, 0.30
    return (x * (a * x + c * b) + d * e) / (x * (a * x + b) + d * f) - e / f


def codes(r, g, b, full=False):
    """10-bit BT.2020 YCbCr codes of an R'G'B' signal."""
    y = KR * r + KG * g + KB * b
    cb, cr = (b - y) / (2 * (1 - KB)), (r - y) / (2 * (1 - KR))
    if full:
        return round(1023 * y), round(512 + 1023 * cb), round(512 + 1023 * cr)
    return round(64 + 876 * y), round(512 + 896 * cb), round(512 + 896 * cr)


def to_bt709(code, transfer, full=False, peak=10.0):
    y, cb, cr = code
    if full:
        y, cb, cr = y / 1023, (cb - 512) / 1023, (cr - 512) / 1023
    else:
        y, cb, cr = (y - 64) / 876, (cb - 512) / 896, (cr - 512) / 896
    r = y + 2 * (1 - KR) * cr
    b = y + 2 * (1 - KB) * cb
    signal = [r, (y - KR * r - KB * b) / KG, b]
    if transfer == 'HLG':
        scene = [hlg_inverse_oetf(v) for v in signal]
        luminance = KR * scene[0] + KG * scene[1] + KB * scene[2]
        light = [10 * luminance ** 0.2 * v for v in scene]
    else:
        light = [pq_eotf(v) / 100 for v in signal]
    linear = apply(BT2020_TO_BT709, light)
    brightest = max(max(linear), 1e-6)
    mapped = [min(max(v * hable(brightest) / hable(peak) / brightest, 0.0), 1.0) for v in linear]
    v = [c ** (1 / 2.4) for c in mapped]
    luma = 0.2126 * v[0] + 0.7152 * v[1] + 0.0722 * v[2]
    out = (16 + 219 * luma, 128 + 224 * (v[2] - luma) / 1.8556, 128 + 224 * (v[0] - luma) / 1.5748)
    print(f"    {str(code):17} R'G'B' {signal[0]:7.4f} {signal[1]:7.4f} {signal[2]:7.4f}"
          f"  BT.709 linear {linear[0]:8.4f} {linear[1]:8.4f} {linear[2]:8.4f}"
          f"  mapped {mapped[0]:.4f} {mapped[1]:.4f} {mapped[2]:.4f}"
          f"  -> {out[0]:5.1f} {out[1]:5.1f} {out[2]:5.1f}")
    return tuple(round(c) for c in out)


def main():
    print('BT.2020 -> BT.709:', [[round(c, 7) for c in row] for row in BT2020_TO_BT709])
    greys_and_red = [(200, 512, 512), (500, 512, 512), (720, 512, 512), (400, 380, 900)]
    # Orange and blue inside BT.709's gamut, yellow and BT.2020's green just outside it.
    colours = [(0.7, 0.5, 0.4), (0.75, 0.7, 0.3), (0.2, 0.7, 0.2), (0.45, 0.45, 0.75)]
    cases = [
        ('HLG greys and red', 'HLG', greys_and_red, False, 10.0),
        ('HLG colours', 'HLG', [codes(*c) for c in colours], False, 10.0),
        ('HLG colours, full range', 'HLG', [codes(*c, full=True) for c in colours], True, 10.0),
        ('PQ greys and red', 'PQ', greys_and_red, False, 10.0),
        ('PQ greys and red, MaxCLL 4000', 'PQ', greys_and_red, False, 40.0),
        ('PQ colours', 'PQ', [codes(*c) for c in colours], False, 10.0),
    ]
    for name, transfer, patches, full, peak in cases:
        print(name)
        print('  source', patches)
        print('  expected', [to_bt709(p, transfer, full, peak) for p in patches])


if __name__ == '__main__':
    main()
