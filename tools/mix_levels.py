#!/usr/bin/env python3
"""Peak and loudness of a recorded mix (WAV: 16-bit PCM or 32-bit float, any channels).

    tools/mix_levels.py race.wav

Prints the sample peak in dBFS, the samples at full scale (clipping), and the
integrated loudness in LUFS after ITU-R BS.1770 (K-weighting, 400 ms blocks,
absolute -70 LUFS and relative -10 LU gates). Standard library only.
"""
import array
import math
import struct
import sys


def biquad(x, b, a):
    y = [0.0] * len(x)
    x1 = x2 = y1 = y2 = 0.0
    b0, b1, b2 = b
    _, a1, a2 = a
    for i, v in enumerate(x):
        o = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1, y2, y1 = x1, v, y1, o
        y[i] = o
    return y


def k_filters(rate):
    # Shelf (+4 dB above ~1.5 kHz) and high-pass (~38 Hz), by the bilinear transform.
    f0, g, q = 1681.974450955533, 3.999843853973347, 0.7071752369554196
    k = math.tan(math.pi * f0 / rate)
    vh, vb = 10 ** (g / 20), (10 ** (g / 20)) ** 0.4996667741545416
    a0 = 1 + k / q + k * k
    shelf = ([(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0],
             [1, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0])
    f0, q = 38.13547087602444, 0.5003270373238773
    k = math.tan(math.pi * f0 / rate)
    a0 = 1 + k / q + k * k
    high = ([1, -2, 1], [1, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0])
    return shelf, high


def read_wav(path):
    """Channels, rate and the samples as floats in -1..1 (interleaved)."""
    with open(path, "rb") as f:
        raw = f.read()
    if raw[:4] != b"RIFF" or raw[8:12] != b"WAVE":
        sys.exit("mix_levels: %s is not a WAV file" % path)
    at, fmt, body = 12, None, None
    while at + 8 <= len(raw):
        cid, size = raw[at:at + 4], struct.unpack("<I", raw[at + 4:at + 8])[0]
        chunk = raw[at + 8:at + 8 + size]
        if cid == b"fmt ":
            fmt = chunk
        elif cid == b"data":
            body = chunk
        at += 8 + size + (size & 1)
    if fmt is None or body is None:
        sys.exit("mix_levels: %s has no format or no data" % path)
    tag, ch, rate, _, _, bits = struct.unpack("<HHIIHH", fmt[:16])
    if tag == 0xFFFE and len(fmt) >= 26:
        tag = struct.unpack("<H", fmt[24:26])[0]  # the sub-format's first field
    if tag == 1 and bits == 16:
        data = array.array("h", body[: len(body) // 2 * 2])
        if sys.byteorder == "big":
            data.byteswap()
        return ch, rate, [v / 32768.0 for v in data]
    if tag == 3 and bits == 32:
        data = array.array("f", body[: len(body) // 4 * 4])
        if sys.byteorder == "big":
            data.byteswap()
        return ch, rate, list(data)
    sys.exit("mix_levels: %s: only 16-bit PCM and 32-bit float are read" % path)


def main(path):
    ch, rate, data = read_wav(path)
    n = len(data) // ch
    peak = max((abs(v) for v in data), default=0.0)
    clipped = sum(1 for v in data if abs(v) >= 32767 / 32768.0)
    shelf, high = k_filters(rate)
    chans = []
    for c in range(ch):
        x = list(data[c::ch])
        chans.append(biquad(biquad(x, *shelf), *high))
    block, hop = int(0.4 * rate), int(0.1 * rate)
    powers = []
    for start in range(0, len(chans[0]) - block + 1, hop):
        p = sum(sum(v * v for v in c[start:start + block]) / block for c in chans)
        powers.append(p)
    def lufs(p):
        return -0.691 + 10 * math.log10(p) if p > 0 else -math.inf
    gated = [p for p in powers if lufs(p) > -70]
    if not gated:
        loud = -math.inf
    else:
        rel = lufs(sum(gated) / len(gated)) - 10
        kept = [p for p in gated if lufs(p) > rel]
        loud = lufs(sum(kept) / len(kept))
    print("%s: %.1f s, peak %.1f dBFS, %d samples at full scale, integrated %.1f LUFS" % (
        path, n / rate, 20 * math.log10(peak) if peak else -math.inf, clipped, loud))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
