#!/usr/bin/python3
"""Draws the viewer's resource bitmaps (programs/kaleidon/resources/*.png).

The start picture (483 x 427 pixels) and the About box's picture (96 x 96) show the cubic
perovskite ABO3 (A at the cube's corners, B at its centre, O at the face centres) seen
along a turned axis, in orthographic projection: shaded spheres drawn back to front, the
cell's edges as lines. Run with Debian's interpreter (numpy and PIL):
    /usr/bin/python3 tools/kaleidon/make_bitmaps.py programs/kaleidon/resources
"""
import itertools
import sys

import numpy as np
from PIL import Image, ImageDraw

A_SITE = ((0.72, 0.16, 0.16), 0.17)  # colour, radius in cell edges
B_SITE = ((0.16, 0.30, 0.72), 0.13)
O_SITE = ((0.85, 0.85, 0.85), 0.09)


def rotation():
    """A turn of 25 degrees about x after 35 degrees about y."""
    ay, ax = np.radians(35), np.radians(25)
    ry = np.array([[np.cos(ay), 0, np.sin(ay)], [0, 1, 0], [-np.sin(ay), 0, np.cos(ay)]])
    rx = np.array([[1, 0, 0], [0, np.cos(ax), -np.sin(ax)], [0, np.sin(ax), np.cos(ax)]])
    return rx @ ry


def atoms():
    out = [(np.array(c, float), A_SITE) for c in itertools.product((0, 1), repeat=3)]
    out.append((np.array((0.5, 0.5, 0.5)), B_SITE))
    for axis in range(3):
        for side in (0, 1):
            p = np.full(3, 0.5)
            p[axis] = side
            out.append((p, O_SITE))
    return out


def draw(width, height, scale, background=(230, 230, 230)):
    img = Image.new("RGB", (width, height), background)
    d = ImageDraw.Draw(img)
    r = rotation()
    centre = np.array((width / 2, height / 2))

    def screen(p):
        q = r @ (p - 0.5)
        return centre + scale * np.array((q[0], -q[1])), q[2]

    for a, b in itertools.combinations(itertools.product((0, 1), repeat=3), 2):
        if sum(x != y for x, y in zip(a, b)) == 1:
            (p, _), (q, _) = screen(np.array(a, float)), screen(np.array(b, float))
            d.line([tuple(p), tuple(q)], fill=(120, 120, 120), width=max(1, int(scale / 120)))
    for p, (colour, radius) in sorted(atoms(), key=lambda a: screen(a[0])[1]):
        s, _ = screen(p)
        rad = radius * scale
        steps = max(8, int(rad))
        for i in range(steps, 0, -1):  # darker rim to a light spot up and left
            f = i / steps
            light = 0.35 + 0.65 * (1 - f)
            c = tuple(int(255 * min(1.0, ch * light + 0.25 * (1 - f) ** 3)) for ch in colour)
            off = (1 - f) * rad * 0.35
            box = [s[0] - f * rad - off, s[1] - f * rad - off, s[0] + f * rad - off, s[1] + f * rad - off]
            d.ellipse(box, fill=c)
    return img


def main(folder):
    start = draw(483, 427, 190)
    ImageDraw.Draw(start).text((12, 400), "Kaleidon Ver-2.0", fill=(0, 0, 128))
    start.save(f"{folder}/kaleidon_start.png")
    draw(96, 96, 40).save(f"{folder}/kaleidon_about.png")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "programs/kaleidon/resources")
