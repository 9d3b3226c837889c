#!/usr/bin/env python3
"""Writes the reference promotion service's data: assets/promo/*.gif (the
promoted apps' animated pictures) and assets/promo/promo_service.json (the
apps, their categories, pictures and orientations, and the games that
promote them). Run from the repository root.

The pictures are drawn here, frame by frame, and written as GIF89a with a
plain LZW stream (a clear code often enough that codes stay 8 bits wide).
"""
import json
import math
import os
import struct

OUT = os.path.join("assets", "promo")

# Seven-bit palette: a few colours per picture, the rest unused.
def palette(colours):
    pal = list(colours) + [(0, 0, 0)] * (128 - len(colours))
    return b"".join(bytes(c) for c in pal)


def lzw(pixels):
    """Codes of 8 bits for a minimum code size of 7: clear, literals, clear..."""
    clear, end = 128, 129
    codes = []
    run = 0
    for p in pixels:
        if run == 0:
            codes.append(clear)
        codes.append(p)
        run += 1
        if run == 120:
            run = 0
    codes.append(end)
    out = bytearray()
    acc, bits = 0, 0
    for c in codes:
        acc |= c << bits
        bits += 8
        while bits >= 8:
            out.append(acc & 255)
            acc >>= 8
            bits -= 8
    if bits:
        out.append(acc & 255)
    return bytes(out)


def gif(width, height, colours, frames, delay_cs=12):
    data = bytearray(b"GIF89a")
    data += struct.pack("<HHBBB", width, height, 0xF6, 0, 0)  # global table of 128 colours
    data += palette(colours)
    data += b"\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00"  # loop for ever
    for pixels in frames:
        data += struct.pack("<BBBBHBB", 0x21, 0xF9, 4, 0, delay_cs, 0, 0)
        data += struct.pack("<BHHHHB", 0x2C, 0, 0, width, height, 0)
        data.append(7)
        stream = lzw(pixels)
        for i in range(0, len(stream), 255):
            chunk = stream[i:i + 255]
            data.append(len(chunk))
            data += chunk
        data.append(0)
    data.append(0x3B)
    return bytes(data)


def draw(width, height, n, scene):
    frames = []
    for f in range(n):
        t = f / n
        frames.append(bytes(scene(x, y, t) for y in range(height) for x in range(width)))
    return frames


def canyon(w, h):
    # Desert: sky, dunes, a sun, a bike's wheels rolling across.
    def px(x, y, t):
        sun = (x - w * 0.78) ** 2 + (y - h * 0.25) ** 2 < (h * 0.12) ** 2
        dune = y > h * (0.62 + 0.06 * math.sin(x / w * 6.3 + t * 6.3))
        bx = (t * 1.3 % 1.0) * (w + 60) - 30
        wheel = any((x - (bx + dx)) ** 2 + (y - h * 0.8) ** 2 < (h * 0.07) ** 2 for dx in (0, 26))
        stripe = abs(y - h * 0.45) < 2 and (x + int(t * 40)) % 24 < 12
        if wheel:
            return 4
        if sun:
            return 2
        if dune:
            return 3
        if stripe:
            return 5
        return 1
    return [(20, 20, 20), (250, 170, 90), (255, 240, 120), (200, 120, 50), (30, 30, 40), (255, 255, 255)], px


def trials(w, h):
    # Night trials: a tall picture, a bouncing rider over rocks.
    def px(x, y, t):
        by = h * (0.45 + 0.18 * abs(math.sin(t * math.pi * 2)))
        rider = (x - w * 0.5) ** 2 + (y - by) ** 2 < (w * 0.12) ** 2
        rock = y > h * 0.78 - 10 * math.sin(x / w * 9)
        star = (x * 7 + y * 13) % 97 == 0
        if rider:
            return 3
        if rock:
            return 2
        if star:
            return 4
        return 1
    return [(0, 0, 0), (20, 24, 60), (90, 90, 110), (255, 90, 60), (255, 255, 255)], px


def kart(w, h):
    # Kart track: checkered flag waving.
    def px(x, y, t):
        wave = 6 * math.sin(x / w * 12 + t * 6.3)
        if y + wave < h * 0.25 or y + wave > h * 0.8:
            return 3
        cell = (int(x / 20) + int((y + wave) / 20)) % 2
        return 1 if cell else 2
    return [(0, 0, 0), (255, 255, 255), (25, 25, 25), (40, 150, 90)], px


APPS = [
    # id, category, picture, orientation, size, drawing
    ("com.kelvane.canyon", "racing", "canyon.gif", "Landscape", (180, 120), canyon),
    ("com.kelvane.trials", "racing", "trials.gif", "Portrait", (120, 150), trials),
    ("com.kelvane.kart", "racing", "kart.gif", "Landscape", (180, 120), kart),
]


def main():
    os.makedirs(OUT, exist_ok=True)
    for app_id, _, picture, _, (w, h), drawing in APPS:
        colours, px = drawing(w, h)
        with open(os.path.join(OUT, picture), "wb") as f:
            f.write(gif(w, h, colours, draw(w, h, 4, px), 18))
    data = {
        "pictures": ".",
        "apps": [{"id": a, "category": c, "picture": p, "orientation": o} for a, c, p, o, _, _ in APPS],
        # The games that promote: this game (its Android and iOS store ids).
        "games": [{"id": "com.kelvane.racing", "category": "racing", "enabled": True},
                  {"id": "6450000000", "category": "racing", "enabled": True}],
    }
    with open(os.path.join(OUT, "promo_service.json"), "w", encoding="utf-8") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
