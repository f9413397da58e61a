#!/usr/bin/python3
"""Draws the viewer's resource bitmaps (programs/kaleidon/resources/*.png).

The start picture (483 x 427 pixels) and the About box's picture (96 x 96) show the cubic
perovskite ABO3 (A at the cube's corners, B at its centre, O at the face centres) seen
along a turned axis, in orthographic projection: shaded spheres drawn back to front, the
cell's edges as lines. The toolbars' strips (16 x 16 pictures, one a button in the
toolbar's order: 30102 and 30101) and the pictures of the mouse-mode and centring buttons
of the main dialog (1002 to 1005, 24 x 24) are pictograms drawn four times larger and
reduced. Run with Debian's interpreter (numpy and PIL):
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


K = 4  # pictograms are drawn at four times their size, then reduced


def pictogram(size, paint):
    big = Image.new("RGB", (size * K, size * K), (212, 208, 200))
    paint(ImageDraw.Draw(big), size * K)
    return big.resize((size, size), Image.LANCZOS)


def page(d, n, fold=True):
    u = n / 16
    d.polygon([(3 * u, 1 * u), (10 * u, 1 * u), (13 * u, 4 * u), (13 * u, 15 * u), (3 * u, 15 * u)], fill=(255, 255, 255),
              outline=(40, 40, 40), width=int(u))
    if fold:
        d.line([(10 * u, 1 * u), (10 * u, 4 * u), (13 * u, 4 * u)], fill=(40, 40, 40), width=int(u))


def floppy(d, n, colour=(40, 60, 150)):
    u = n / 16
    d.rectangle([2 * u, 2 * u, 14 * u, 14 * u], fill=colour, outline=(20, 20, 40), width=int(u))
    d.rectangle([4.5 * u, 2 * u, 11.5 * u, 6.5 * u], fill=(230, 230, 230))
    d.rectangle([4 * u, 9 * u, 12 * u, 14 * u], fill=(250, 250, 250))


def cube(d, n, ox=0.0, oy=0.0, s=1.0, colour=(20, 20, 20)):
    u = n / 16 * s
    x0, y0 = ox * n / 16 + 2 * u, oy * n / 16 + 5 * u
    a, b = 8 * u, 3 * u
    front = [(x0, y0), (x0 + a, y0), (x0 + a, y0 + a), (x0, y0 + a)]
    back = [(x + b, y - b) for x, y in front]
    w = max(1, int(n / 16 * 0.9))
    for p, q in zip(front, front[1:] + front[:1]):
        d.line([p, q], fill=colour, width=w)
    for p, q in zip(back, back[1:] + back[:1]):
        d.line([p, q], fill=colour, width=w)
    for p, q in zip(front, back):
        d.line([p, q], fill=colour, width=w)


def sphere(d, n, cx, cy, r, colour):
    u = n / 16
    steps = 12
    for i in range(steps, 0, -1):
        f = i / steps
        light = 0.35 + 0.65 * (1 - f)
        c = tuple(int(255 * min(1.0, ch * light + 0.3 * (1 - f) ** 3)) for ch in colour)
        off = (1 - f) * r * 0.35
        d.ellipse([(cx - f * r - off) * u, (cy - f * r - off) * u, (cx + f * r - off) * u, (cy + f * r - off) * u], fill=c)


def arrow(d, n, p, q, colour, width=1.3, head=3.0):
    u = n / 16
    p, q = np.array(p, float), np.array(q, float)
    v = (q - p) / np.linalg.norm(q - p)
    w = np.array((-v[1], v[0]))
    base = q - head * v
    d.line([tuple(p * u), tuple(base * u)], fill=colour, width=int(width * u))
    d.polygon([tuple(q * u), tuple((base + 0.55 * head * w) * u), tuple((base - 0.55 * head * w) * u)], fill=colour)


def cross(d, n):
    u = n / 16
    d.line([(3 * u, 3 * u), (13 * u, 13 * u)], fill=(200, 0, 0), width=int(1.6 * u))
    d.line([(13 * u, 3 * u), (3 * u, 13 * u)], fill=(200, 0, 0), width=int(1.6 * u))


def axes(d, n):
    arrow(d, n, (4, 12), (14, 12), (200, 30, 30))
    arrow(d, n, (4, 12), (4, 2), (30, 150, 30))
    arrow(d, n, (4, 12), (11, 5), (30, 30, 200))


def bond(d, n):
    u = n / 16
    d.line([(4.5 * u, 11.5 * u), (11.5 * u, 4.5 * u)], fill=(120, 120, 120), width=int(2.2 * u))
    sphere(d, n, 4.5, 11.5, 3.2, (0.8, 0.15, 0.15))
    sphere(d, n, 11.5, 4.5, 3.2, (0.2, 0.3, 0.8))


def stick(d, n):
    u = n / 16
    d.line([(1 * u, 8 * u), (15 * u, 8 * u)], fill=(110, 110, 110), width=int(2.6 * u))


def moment(d, n):
    sphere(d, n, 8, 11, 3.5, (0.2, 0.5, 0.8))
    arrow(d, n, (8, 14), (8, 1.5), (200, 0, 160), width=1.6, head=4.0)


def with_cross(paint):
    return lambda d, n: (paint(d, n), cross(d, n))


def file_bar():
    def new(d, n): page(d, n)

    def open_(d, n):
        u = n / 16
        d.polygon([(1 * u, 4 * u), (6 * u, 4 * u), (7 * u, 5.5 * u), (14 * u, 5.5 * u), (14 * u, 14 * u), (1 * u, 14 * u)],
                  fill=(235, 190, 60), outline=(110, 80, 10), width=int(u))
        d.polygon([(3 * u, 8 * u), (15.5 * u, 8 * u), (14 * u, 14 * u), (1 * u, 14 * u)], fill=(250, 215, 100),
                  outline=(110, 80, 10), width=int(u))

    def reload(d, n):
        u = n / 16
        d.arc([2.5 * u, 2.5 * u, 13.5 * u, 13.5 * u], 40, 330, fill=(20, 120, 40), width=int(1.8 * u))
        d.polygon([(10 * u, 0.5 * u), (15.5 * u, 3.5 * u), (10 * u, 7 * u)], fill=(20, 120, 40))

    def save(d, n): floppy(d, n)

    def save_as(d, n):
        floppy(d, n, (110, 40, 130))
        u = n / 16
        for x in (5, 8, 11):
            d.ellipse([(x - 0.9) * u, 10.6 * u, (x + 0.9) * u, 12.4 * u], fill=(20, 20, 20))

    def edit(d, n):
        page(d, n)
        u = n / 16
        for y in (6, 8.5, 11):
            d.line([(5 * u, y * u), (11 * u, y * u)], fill=(120, 120, 120), width=int(0.8 * u))
        d.line([(6 * u, 14 * u), (14.5 * u, 5.5 * u)], fill=(200, 120, 20), width=int(2.4 * u))
        d.polygon([(4.8 * u, 15.2 * u), (5.2 * u, 12.6 * u), (7.4 * u, 14.8 * u)], fill=(40, 40, 40))

    return [new, open_, reload, save, save_as, edit]


def display_bar():
    def background(d, n):
        u = n / 16
        d.rectangle([1.5 * u, 1.5 * u, 14.5 * u, 14.5 * u], fill=(20, 30, 90), outline=(0, 0, 0), width=int(u))
        sphere(d, n, 8, 8, 3.5, (0.85, 0.85, 0.85))

    def single(d, n): cube(d, n)

    def multiple(d, n):
        for ox, oy in ((-1.5, 2.5), (3.5, 2.5), (-1.5, -2.5), (3.5, -2.5)):
            cube(d, n, ox + 1.5, oy + 1.5, 0.55)

    def colour(d, n):
        cube(d, n, colour=(200, 40, 160))
        u = n / 16
        for i, c in enumerate(((220, 30, 30), (30, 170, 30), (30, 60, 220))):
            d.rectangle([(10 + 2 * i - 1) * u, 12.5 * u, (10 + 2 * i + 0.6) * u, 15 * u], fill=c)

    def atoms(d, n): sphere(d, n, 8, 8, 6, (0.8, 0.15, 0.15))

    def hydrogen(d, n):
        sphere(d, n, 8, 8, 6, (0.95, 0.95, 0.95))
        u = n / 16
        d.line([(6 * u, 5 * u), (6 * u, 11 * u)], fill=(0, 0, 120), width=int(1.4 * u))
        d.line([(10 * u, 5 * u), (10 * u, 11 * u)], fill=(0, 0, 120), width=int(1.4 * u))
        d.line([(6 * u, 8 * u), (10 * u, 8 * u)], fill=(0, 0, 120), width=int(1.4 * u))

    # 40108 / 40103, 40104, 40102, 40101 / 40107, 40105 / 40106, 40110, 40116, 40111 /
    # 40109, 40112 / 40114, 40113
    return [background, with_cross(single), single, multiple, colour, with_cross(axes), axes, with_cross(atoms),
            atoms, hydrogen, with_cross(hydrogen), with_cross(stick), bond, with_cross(moment), moment]


def mode_buttons():
    def rotate(d, n):
        u = n / 16
        d.arc([2 * u, 4.5 * u, 14 * u, 11.5 * u], 200, 160, fill=(20, 60, 160), width=int(1.5 * u))
        d.polygon([(11 * u, 9.5 * u), (15 * u, 12.5 * u), (10.5 * u, 13.5 * u)], fill=(20, 60, 160))
        sphere(d, n, 8, 8, 2.3, (0.8, 0.15, 0.15))

    def zoom(d, n):
        u = n / 16
        d.line([(9.5 * u, 9.5 * u), (14.5 * u, 14.5 * u)], fill=(90, 60, 20), width=int(2.4 * u))
        d.ellipse([1.5 * u, 1.5 * u, 11 * u, 11 * u], fill=(220, 235, 250), outline=(40, 40, 40), width=int(1.3 * u))

    def pan(d, n):
        for q in ((8, 1), (8, 15), (1, 8), (15, 8)):
            arrow(d, n, (8, 8), q, (20, 100, 40), width=1.4, head=3.5)

    def centre(d, n):
        u = n / 16
        d.ellipse([2.5 * u, 2.5 * u, 13.5 * u, 13.5 * u], outline=(160, 20, 20), width=int(1.3 * u))
        d.line([(8 * u, 0.5 * u), (8 * u, 15.5 * u)], fill=(40, 40, 40), width=int(u))
        d.line([(0.5 * u, 8 * u), (15.5 * u, 8 * u)], fill=(40, 40, 40), width=int(u))
        d.ellipse([6.5 * u, 6.5 * u, 9.5 * u, 9.5 * u], fill=(160, 20, 20))

    return [rotate, zoom, pan, centre]


def strip(paints, size=16):
    img = Image.new("RGB", (size * len(paints), size))
    for i, p in enumerate(paints):
        img.paste(pictogram(size, p), (i * size, 0))
    return img


def main(folder):
    start = draw(483, 427, 190)
    ImageDraw.Draw(start).text((12, 400), "Kaleidon Ver-2.0", fill=(0, 0, 128))
    start.save(f"{folder}/kaleidon_start.png")
    draw(96, 96, 40).save(f"{folder}/kaleidon_about.png")
    strip(file_bar()).save(f"{folder}/kaleidon_toolbar_file.png")
    strip(display_bar()).save(f"{folder}/kaleidon_toolbar_display.png")
    for number, paint in zip(range(1002, 1006), mode_buttons()):
        pictogram(24, paint).save(f"{folder}/kaleidon_button_{number}.png")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "programs/kaleidon/resources")
