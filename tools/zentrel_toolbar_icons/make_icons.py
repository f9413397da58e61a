#!/usr/bin/python3
"""Draws the 16 x 16 button pictures of Zentrel's toolbars on the kit's button face (the
kit's pictures are opaque): the generic graphics mode's open folder, closing folder,
reload arrow, printer and cross (programs/zentrel/generic/resources/generic_*.png), and
the detector viewer's contour map, omega scan, cross section, 3-D view, linear, square
root and logarithmic scales, rectangle and line selections, with the 12 x 12 pictures of
the panel's numor steppers (programs/zentrel/resources/detector_*.png). Run with Debian's interpreter (PIL):
    /usr/bin/python3 tools/zentrel_toolbar_icons/make_icons.py programs/zentrel
"""
import math
import os
import sys

from PIL import Image, ImageDraw

SIZE = 16
INK = (20, 20, 20)
FACE = (232, 232, 232)
FOLDER = (214, 168, 54)
BLUE = (30, 70, 200)
RED = (200, 30, 30)
GREEN = (30, 140, 40)


def icon(draw_symbol):
    img = Image.new("RGB", (SIZE, SIZE), FACE)
    draw_symbol(ImageDraw.Draw(img))
    return img


def folder(d):
    d.polygon([(1, 4), (6, 4), (7, 6), (14, 6), (14, 13), (1, 13)], fill=FOLDER, outline=INK)


def open_folder(d):
    folder(d)
    d.polygon([(3, 8), (15, 8), (13, 13), (1, 13)], fill=(240, 200, 90), outline=INK)


def close_folder(d):
    folder(d)
    d.line([(8, 7), (13, 12)], fill=RED, width=2)
    d.line([(13, 7), (8, 12)], fill=RED, width=2)


def reload(d):
    d.arc([2, 2, 13, 13], 40, 330, fill=BLUE, width=2)
    d.polygon([(10, 0), (15, 4), (9, 6)], fill=BLUE)


def printer(d):
    d.rectangle([4, 1, 11, 5], fill=(255, 255, 255), outline=INK)
    d.rectangle([1, 5, 14, 11], fill=(170, 170, 170), outline=INK)
    d.rectangle([4, 9, 11, 14], fill=(255, 255, 255), outline=INK)
    d.point([(12, 7)], fill=GREEN)


def cross(d):
    d.line([(3, 3), (12, 12)], fill=RED, width=3)
    d.line([(12, 3), (3, 12)], fill=RED, width=3)


def contour(d):
    d.ellipse([1, 3, 14, 12], outline=BLUE)
    d.ellipse([4, 5, 11, 10], outline=GREEN)
    d.ellipse([7, 7, 9, 8], fill=RED)


def omega(d):
    d.line([(1, 14), (15, 14)], fill=INK)
    d.line([(1, 1), (1, 14)], fill=INK)
    pts = [(x, 13 - int(10 * math.exp(-((x - 8) / 2.5) ** 2))) for x in range(2, 15)]
    d.line(pts, fill=RED)


def section(d):
    d.rectangle([1, 1, 14, 14], outline=INK)
    d.line([(2, 12), (13, 3)], fill=RED)
    d.point([(2, 12), (13, 3)], fill=BLUE)


def view3d(d):
    d.polygon([(1, 11), (8, 14), (15, 11), (8, 8)], fill=(120, 150, 230), outline=INK)
    d.line([(8, 8), (8, 2)], fill=INK)
    d.line([(4, 10), (8, 4), (12, 10)], fill=BLUE)


def linear(d):
    d.line([(1, 14), (15, 14)], fill=INK)
    d.line([(1, 1), (1, 14)], fill=INK)
    d.line([(2, 13), (14, 2)], fill=BLUE)


def root(d):
    d.line([(1, 9), (4, 14), (8, 2), (15, 2)], fill=INK, width=1)
    d.line([(9, 6), (13, 10)], fill=BLUE)
    d.line([(13, 6), (9, 10)], fill=BLUE)


def logarithm(d):
    d.line([(1, 14), (15, 14)], fill=INK)
    d.line([(1, 1), (1, 14)], fill=INK)
    pts = [(x, 13 - int(4 * math.log(x))) for x in range(2, 15)]
    d.line(pts, fill=BLUE)


def rectangle(d):
    for x in range(2, 14, 2):
        d.point([(x, 3), (x, 12)], fill=INK)
    for y in range(3, 13, 2):
        d.point([(2, y), (13, y)], fill=INK)


def line(d):
    d.line([(2, 13), (13, 2)], fill=INK)
    d.rectangle([1, 12, 3, 14], fill=RED)
    d.rectangle([12, 1, 14, 3], fill=RED)


# The numor steppers of the detector viewer's panel: 12 x 12 pictures.
STEP = 12


def step_icon(draw_symbol):
    img = Image.new("RGB", (STEP, STEP), FACE)
    draw_symbol(ImageDraw.Draw(img))
    return img


def numor_first(d):
    d.rectangle([2, 2, 3, 9], fill=INK)
    d.polygon([(10, 2), (10, 9), (4, 5.5)], fill=INK)


def numor_previous(d):
    d.polygon([(8, 2), (8, 9), (3, 5.5)], fill=INK)


def numor_next(d):
    d.polygon([(3, 2), (3, 9), (8, 5.5)], fill=INK)


def numor_last(d):
    d.polygon([(1, 2), (1, 9), (7, 5.5)], fill=INK)
    d.rectangle([8, 2, 9, 9], fill=INK)


def main():
    root_dir = sys.argv[1] if len(sys.argv) > 1 else "programs/zentrel"
    sets = [
        (os.path.join(root_dir, "generic", "resources"), "generic",
         [("open", open_folder), ("close", close_folder), ("reload", reload), ("print", printer), ("exit", cross)]),
        (os.path.join(root_dir, "resources"), "detector",
         [("contour", contour), ("omega", omega), ("section", section), ("3d", view3d), ("linear", linear),
          ("root", root), ("log", logarithm), ("rectangle", rectangle), ("line", line)]),
    ]
    for folder_name, prefix, icons in sets:
        for name, draw in icons:
            icon(draw).save(os.path.join(folder_name, prefix + "_" + name + ".png"))
    for name, draw in [("first", numor_first), ("previous", numor_previous), ("next", numor_next), ("last", numor_last)]:
        step_icon(draw).save(os.path.join(root_dir, "resources", "detector_numor_" + name + ".png"))


if __name__ == "__main__":
    main()
