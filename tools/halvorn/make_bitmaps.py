#!/usr/bin/python3
"""Draws the visualiser's toolbar strips (programs/halvorn/resources/halvorn_toolbar_*.png).

Each strip holds one 24 x 24 picture a button, in the toolbar's order: 30101 (files, print,
the 2-D and 3-D views, help, exit), 30102 (the plane view's directions, layers, circles,
observed and absent reflections, reciprocal cell) and 30103 (the 3-D view's mouse modes).
The pictograms are drawn on a grid of 16 units at four times their size and reduced. Run
with Debian's interpreter (PIL):
    /usr/bin/python3 tools/halvorn/make_bitmaps.py programs/halvorn/resources
"""
import math
import sys

from PIL import Image, ImageDraw, ImageFont

SIZE = 24
K = 4  # drawn at four times the size, then reduced
N = SIZE * K
U = N / 16  # one unit of the 16-unit grid
FACE = (212, 208, 200)
INK = (30, 30, 30)
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"


def w(units=1.0):
    return max(1, int(units * U))


def pt(x, y):
    return (x * U, y * U)


def text(d, x, y, s, size, colour=INK):
    f = ImageFont.truetype(FONT, int(size * U))
    d.text(pt(x, y), s, fill=colour, font=f, anchor="mm")


def arrow(d, p, q, colour, width=1.3, head=3.0):
    vx, vy = q[0] - p[0], q[1] - p[1]
    n = math.hypot(vx, vy)
    vx, vy = vx / n, vy / n
    bx, by = q[0] - head * vx, q[1] - head * vy
    d.line([pt(*p), pt(bx, by)], fill=colour, width=w(width))
    d.polygon([pt(*q), pt(bx - 0.55 * head * vy, by + 0.55 * head * vx), pt(bx + 0.55 * head * vy, by - 0.55 * head * vx)],
              fill=colour)


def page(d):
    d.polygon([pt(3, 1), pt(10, 1), pt(13, 4), pt(13, 15), pt(3, 15)], fill=(255, 255, 255), outline=INK, width=w())
    d.line([pt(10, 1), pt(10, 4), pt(13, 4)], fill=INK, width=w())


def open_file(d):
    d.polygon([pt(1, 4), pt(6, 4), pt(7.5, 5.5), pt(14, 5.5), pt(14, 14), pt(1, 14)], fill=(230, 190, 60), outline=INK,
              width=w())
    d.polygon([pt(3, 8), pt(15.5, 8), pt(14, 14), pt(1, 14)], fill=(250, 215, 90), outline=INK, width=w())


def close_file(d):
    page(d)
    d.line([pt(5, 7), pt(11, 13)], fill=(200, 0, 0), width=w(1.6))
    d.line([pt(11, 7), pt(5, 13)], fill=(200, 0, 0), width=w(1.6))


def edit_file(d):
    page(d)
    for y in (6, 8.5, 11):
        d.line([pt(5, y), pt(10, y)], fill=(120, 120, 120), width=w(0.8))
    d.line([pt(14.5, 3), pt(7.5, 12)], fill=(200, 140, 20), width=w(2.2))
    d.polygon([pt(7.5, 12), pt(6.5, 14.2), pt(8.8, 13.2)], fill=INK)


def printer(d):
    d.rectangle([pt(4, 1.5), pt(12, 7)], fill=(255, 255, 255), outline=INK, width=w())
    d.rectangle([pt(1.5, 6.5), pt(14.5, 12)], fill=(170, 170, 170), outline=INK, width=w())
    d.rectangle([pt(4, 10), pt(12, 15)], fill=(255, 255, 255), outline=INK, width=w())
    d.ellipse([pt(12, 8), pt(13.3, 9.3)], fill=(0, 170, 0))


def plane(d):
    for i in range(4):
        for j in range(4):
            cx, cy = 2.5 + 3.6 * i, 2.5 + 3.6 * j
            d.ellipse([pt(cx - 1, cy - 1), pt(cx + 1, cy + 1)], fill=(220, 30, 30))
    for i in range(4):
        d.line([pt(2.5 + 3.6 * i, 2.5), pt(2.5 + 3.6 * i, 13.3)], fill=(120, 120, 120), width=w(0.5))
        d.line([pt(2.5, 2.5 + 3.6 * i), pt(13.3, 2.5 + 3.6 * i)], fill=(120, 120, 120), width=w(0.5))


def lattice_3d(d):
    front = [(2, 6), (10, 6), (10, 14), (2, 14)]
    back = [(x + 4, y - 4) for x, y in front]
    for p, q in zip(front, front[1:] + front[:1]):
        d.line([pt(*p), pt(*q)], fill=INK, width=w(0.9))
    for p, q in zip(back, back[1:] + back[:1]):
        d.line([pt(*p), pt(*q)], fill=INK, width=w(0.9))
    for p, q in zip(front, back):
        d.line([pt(*p), pt(*q)], fill=INK, width=w(0.9))
    for x, y in front + back:
        d.ellipse([pt(x - 1.1, y - 1.1), pt(x + 1.1, y + 1.1)], fill=(220, 30, 30))


def help_mark(d):
    d.ellipse([pt(1.5, 1.5), pt(14.5, 14.5)], fill=(40, 90, 200), outline=INK, width=w())
    text(d, 8, 8.3, "?", 11, (255, 255, 255))


def exit_door(d):
    d.rectangle([pt(2, 1.5), pt(9, 14.5)], fill=(150, 100, 50), outline=INK, width=w())
    d.ellipse([pt(7, 8), pt(8, 9)], fill=(240, 220, 80))
    arrow(d, (9, 8), (15.5, 8), (200, 0, 0), width=1.8, head=3.5)


def star_axis(letter):
    def paint(d):
        text(d, 7, 8.5, letter, 12)
        text(d, 13, 4, "*", 9, (200, 0, 0))
    return paint


def uvw(d):
    text(d, 8, 8.5, "uvw", 7.5)


def up(d):
    arrow(d, (8, 14.5), (8, 1.5), (0, 120, 0), width=2.2, head=6)


def down(d):
    arrow(d, (8, 1.5), (8, 14.5), (0, 120, 0), width=2.2, head=6)


def circles(d):
    for r, c in ((6.5, (0, 0, 255)), (4.5, (0, 160, 255)), (2.5, (0, 200, 200))):
        d.ellipse([pt(8 - r, 8 - r), pt(8 + r, 8 + r)], outline=c, width=w(1.1))
    d.ellipse([pt(7.3, 7.3), pt(8.7, 8.7)], fill=INK)


def observed(d):
    for cx, cy, r in ((4, 4, 2.2), (11, 4, 1.2), (4, 11, 1.6), (11.5, 11.5, 2.8), (8, 8, 0.8)):
        d.ellipse([pt(cx - r, cy - r), pt(cx + r, cy + r)], fill=(30, 30, 220))


def absences(d):
    for cx, cy in ((4, 4), (12, 4), (4, 12), (12, 12), (8, 8)):
        d.ellipse([pt(cx - 1.6, cy - 1.6), pt(cx + 1.6, cy + 1.6)], outline=(230, 0, 230), width=w(1.0))


def reciprocal_cell(d):
    d.polygon([pt(2, 13), pt(10, 13), pt(14, 3), pt(6, 3)], outline=INK, width=w(1.0))
    arrow(d, (2, 13), (10, 13), (0, 0, 255), width=1.2, head=3)
    arrow(d, (2, 13), (6, 3), (220, 0, 0), width=1.2, head=3)


def rotate_xy(d):
    d.arc([pt(2, 4), pt(14, 12)], 200, 520, fill=(0, 120, 0), width=w(1.3))
    arrow(d, (4, 11), (2.2, 8.5), (0, 120, 0), width=1.3, head=3)
    d.arc([pt(4, 2), pt(12, 14)], 290, 610, fill=(200, 0, 0), width=w(1.3))


def rotate_z(d):
    d.arc([pt(2, 2), pt(14, 14)], 30, 330, fill=(0, 0, 200), width=w(1.4))
    arrow(d, (13.2, 5.5), (13.2, 9.5), (0, 0, 200), width=1.4, head=3.5)
    text(d, 8, 8.3, "z", 7)


def move(d):
    c = (60, 60, 60)
    arrow(d, (8, 8), (8, 1), c, width=1.2, head=3)
    arrow(d, (8, 8), (8, 15), c, width=1.2, head=3)
    arrow(d, (8, 8), (1, 8), c, width=1.2, head=3)
    arrow(d, (8, 8), (15, 8), c, width=1.2, head=3)


def centre(d):
    d.ellipse([pt(3, 3), pt(13, 13)], outline=(200, 0, 0), width=w(1.2))
    d.line([pt(8, 1), pt(8, 15)], fill=(200, 0, 0), width=w(1.0))
    d.line([pt(1, 8), pt(15, 8)], fill=(200, 0, 0), width=w(1.0))


def zoom(d):
    d.ellipse([pt(1.5, 1.5), pt(10.5, 10.5)], fill=(200, 230, 255), outline=INK, width=w(1.4))
    d.line([pt(9.5, 9.5), pt(14.5, 14.5)], fill=INK, width=w(2.5))


STRIPS = {
    "halvorn_toolbar_main.png": [open_file, close_file, edit_file, printer, plane, lattice_3d, help_mark, exit_door],
    "halvorn_toolbar_plane.png": [star_axis("a"), star_axis("b"), star_axis("c"), uvw, up, down, circles, observed,
                                  absences, reciprocal_cell],
    "halvorn_toolbar_3d.png": [observed, reciprocal_cell, rotate_xy, rotate_z, move, centre, zoom],
}


def picture(paint):
    big = Image.new("RGB", (N, N), FACE)
    paint(ImageDraw.Draw(big))
    return big.resize((SIZE, SIZE), Image.LANCZOS)


def main(folder):
    for name, paints in STRIPS.items():
        strip = Image.new("RGB", (SIZE * len(paints), SIZE), FACE)
        for i, paint in enumerate(paints):
            strip.paste(picture(paint), (SIZE * i, 0))
        strip.save(f"{folder}/{name}")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else ".")
