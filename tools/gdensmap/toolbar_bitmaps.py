#!/usr/bin/python3
"""Draws the strips of 16 x 16 button pictures of gdensmap's toolbars: the main window's
(programs/gdensmap/resources/toolbar_30101.png) and the two of the graphics window
(toolbar_30102.png and toolbar_30103.png), one picture a button in the toolbar's order
(separators take none). Each pictogram is drawn four times
larger and reduced. Run with Debian's interpreter (PIL):
    /usr/bin/python3 tools/gdensmap/toolbar_bitmaps.py programs/gdensmap/resources
"""
import math
import sys

from PIL import Image, ImageDraw

K = 4
GREY = (212, 208, 200)
INK = (30, 30, 30)
BLUE = (30, 70, 190)
RED = (190, 30, 30)
GREEN = (20, 140, 40)


def pictogram(size, paint):
    big = Image.new("RGB", (size * K, size * K), GREY)
    paint(ImageDraw.Draw(big), size * K / 16)
    return big.resize((size, size), Image.LANCZOS)


def contours(d, u, filled=False):
    """Three nested closed contours round one maximum."""
    colours = [(120, 200, 255), (40, 120, 230), (10, 30, 160)]
    for i, r in enumerate((6.5, 4.5, 2.5)):
        box = [(8 - r) * u, (8 - r * 0.8) * u, (8 + r) * u, (8 + r * 0.8) * u]
        if filled:
            d.ellipse(box, fill=colours[i], outline=INK, width=int(u * 0.6))
        else:
            d.ellipse(box, outline=colours[i], width=int(u * 1.1))


def contour_2d(d, u): contours(d, u)


def fill_2d(d, u): contours(d, u, filled=True)


def contour_3d(d, u):
    # A tilted grid plane with a contour raised above it.
    d.polygon([(1 * u, 12 * u), (10 * u, 15 * u), (15 * u, 10 * u), (6 * u, 7 * u)], outline=INK, width=int(u * 0.8))
    d.ellipse([5 * u, 3 * u, 11 * u, 9 * u], outline=BLUE, width=int(u * 1.1))
    d.line([(8 * u, 9 * u), (8 * u, 11 * u)], fill=BLUE, width=int(u))


def isosurface(d, u):
    d.ellipse([2 * u, 3 * u, 14 * u, 13 * u], fill=(90, 160, 240), outline=BLUE, width=int(u))
    d.ellipse([5 * u, 5 * u, 8 * u, 7.5 * u], fill=(220, 240, 255))


def axes_xyz(d, u):
    o = (6 * u, 10 * u)
    for (x, y), colour in (((15, 10), RED), ((6, 1), GREEN), ((1.5, 15), BLUE)):
        d.line([o, (x * u, y * u)], fill=colour, width=int(u * 1.2))


def layer(d, u, up):
    for y in (4, 8, 12):
        d.line([(2 * u, y * u), (9 * u, y * u)], fill=INK, width=int(u))
    tip, base = (3, 7) if up else (13, 9)
    d.polygon([(12.5 * u, tip * u), (10 * u, base * u), (15 * u, base * u)], fill=RED)
    d.line([(12.5 * u, 2 * u), (12.5 * u, 14 * u)], fill=RED, width=int(u * 1.2))


def layer_up(d, u): layer(d, u, True)


def layer_down(d, u): layer(d, u, False)


def add_layers(d, u):
    for i, y in enumerate((3, 6, 9)):
        d.rectangle([(1 + i) * u, y * u, (9 + i) * u, (y + 2) * u], outline=INK, width=int(u * 0.8))
    d.line([(12.5 * u, 9 * u), (12.5 * u, 15 * u)], fill=RED, width=int(u * 1.3))
    d.line([(9.5 * u, 12 * u), (15.5 * u, 12 * u)], fill=RED, width=int(u * 1.3))


def show(d, u):
    d.rectangle([1.5 * u, 3 * u, 14.5 * u, 13 * u], outline=INK, width=int(u))
    d.polygon([(6 * u, 5 * u), (6 * u, 11 * u), (11 * u, 8 * u)], fill=GREEN)


def pointer(d, u):
    d.line([(8 * u, 1 * u), (8 * u, 15 * u)], fill=INK, width=int(u))
    d.line([(1 * u, 8 * u), (15 * u, 8 * u)], fill=INK, width=int(u))
    d.ellipse([5.5 * u, 5.5 * u, 10.5 * u, 10.5 * u], outline=RED, width=int(u))


def atoms(d, u):
    d.line([(4.5 * u, 11 * u), (11.5 * u, 5 * u)], fill=INK, width=int(u * 1.3))
    d.ellipse([1 * u, 7.5 * u, 8 * u, 14.5 * u], fill=RED, outline=INK, width=int(u * 0.6))
    d.ellipse([8.5 * u, 1.5 * u, 14.5 * u, 7.5 * u], fill=BLUE, outline=INK, width=int(u * 0.6))


def printer(d, u):
    d.rectangle([4 * u, 1.5 * u, 12 * u, 6 * u], fill=(255, 255, 255), outline=INK, width=int(u * 0.7))
    d.rectangle([1.5 * u, 6 * u, 14.5 * u, 12 * u], fill=(120, 120, 120), outline=INK, width=int(u * 0.7))
    d.rectangle([4 * u, 10 * u, 12 * u, 15 * u], fill=(255, 255, 255), outline=INK, width=int(u * 0.7))


def page_with(d, u, letters, colour):
    d.polygon([(3 * u, 1 * u), (10 * u, 1 * u), (13 * u, 4 * u), (13 * u, 15 * u), (3 * u, 15 * u)], fill=(255, 255, 255),
              outline=INK, width=int(u * 0.8))
    d.line([(10 * u, 1 * u), (10 * u, 4 * u), (13 * u, 4 * u)], fill=INK, width=int(u * 0.8))
    # Letters as strokes: a few short bars in the file's colour.
    for i in range(letters):
        y = (6 + 2.5 * i) * u
        d.line([(5 * u, y), (11 * u, y)], fill=colour, width=int(u * 1.2))


def metafile(d, u): page_with(d, u, 3, BLUE)


def postscript(d, u): page_with(d, u, 3, RED)


def ascii_file(d, u): page_with(d, u, 3, GREEN)


def initialise(d, u):
    box = [2 * u, 2 * u, 14 * u, 14 * u]
    d.arc(box, 40, 330, fill=GREEN, width=int(u * 1.4))
    a = math.radians(40)
    x, y = 8 * u + 6 * u * math.cos(a), 8 * u + 6 * u * math.sin(a)
    d.polygon([(x, y - 3 * u), (x + 3 * u, y + 1 * u), (x - 2 * u, y + 1.5 * u)], fill=GREEN)


def leave(d, u):
    d.rectangle([2 * u, 1.5 * u, 9 * u, 14.5 * u], outline=INK, width=int(u))
    d.line([(6 * u, 8 * u), (14.5 * u, 8 * u)], fill=RED, width=int(u * 1.4))
    d.polygon([(15.5 * u, 8 * u), (12 * u, 5 * u), (12 * u, 11 * u)], fill=RED)


def limits(d, u):
    d.rectangle([2 * u, 2 * u, 14 * u, 14 * u], outline=INK, width=int(u * 0.8))
    d.rectangle([5 * u, 5 * u, 11 * u, 11 * u], outline=RED, width=int(u * 1.2))


def plane(d, u):
    d.polygon([(1 * u, 11 * u), (6 * u, 4 * u), (15 * u, 5 * u), (10 * u, 12 * u)], fill=(170, 210, 250), outline=BLUE,
              width=int(u))
    for x, y in ((4, 9), (9, 6), (11, 10)):
        d.ellipse([(x - 1.2) * u, (y - 1.2) * u, (x + 1.2) * u, (y + 1.2) * u], fill=RED)


def levels(d, u):
    for i, colour in enumerate([(10, 30, 160), (40, 120, 230), (120, 200, 255), (255, 200, 60)]):
        d.rectangle([2 * u, (2 + 3.2 * i) * u, 14 * u, (4.5 + 3.2 * i) * u], fill=colour, outline=INK, width=int(u * 0.5))


def perspective(d, u):
    d.polygon([(2 * u, 13 * u), (14 * u, 13 * u), (10 * u, 4 * u), (6 * u, 4 * u)], outline=INK, width=int(u))
    d.line([(8 * u, 13 * u), (8 * u, 4 * u)], fill=INK, width=int(u * 0.7))


def legend(d, u):
    for i, colour in enumerate([(10, 30, 160), (40, 120, 230), (120, 200, 255)]):
        y = (3 + 4 * i) * u
        d.rectangle([2 * u, y, 5 * u, y + 2.5 * u], fill=colour, outline=INK, width=int(u * 0.5))
        d.line([(7 * u, y + 1.2 * u), (14 * u, y + 1.2 * u)], fill=INK, width=int(u))


def colour_square(d, u, fill, frame):
    d.rectangle([1.5 * u, 1.5 * u, 14.5 * u, 14.5 * u], fill=frame, outline=INK, width=int(u * 0.7))
    d.rectangle([5 * u, 5 * u, 11 * u, 11 * u], fill=fill, outline=INK, width=int(u * 0.7))


def background(d, u): colour_square(d, u, (255, 255, 255), (0, 0, 0))


def foreground(d, u): colour_square(d, u, (0, 0, 0), (255, 255, 255))


# ---- The main window's toolbar

YELLOW = (235, 190, 40)


def new_data(d, u):
    # A blank page with a star in its corner.
    page_with(d, u, 0, INK)
    cx, cy = 11.5 * u, 4.5 * u
    pts = []
    for i in range(10):
        r = (3.5 if i % 2 == 0 else 1.5) * u
        a = math.radians(-90 + 36 * i)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    d.polygon(pts, fill=YELLOW, outline=INK)


def open_file(d, u):
    # An opened folder.
    d.polygon([(1 * u, 4 * u), (6 * u, 4 * u), (7.5 * u, 5.5 * u), (13 * u, 5.5 * u), (13 * u, 14 * u), (1 * u, 14 * u)],
              fill=YELLOW, outline=INK, width=int(u * 0.8))
    d.polygon([(3.5 * u, 8 * u), (15.5 * u, 8 * u), (13 * u, 14 * u), (1 * u, 14 * u)], fill=(250, 220, 110), outline=INK,
              width=int(u * 0.8))


def save_file(d, u):
    # A diskette.
    d.rectangle([1.5 * u, 1.5 * u, 14.5 * u, 14.5 * u], fill=BLUE, outline=INK, width=int(u * 0.8))
    d.rectangle([4 * u, 1.5 * u, 12 * u, 6.5 * u], fill=(230, 230, 230), outline=INK, width=int(u * 0.6))
    d.rectangle([9.5 * u, 2.5 * u, 11 * u, 5.5 * u], fill=INK)
    d.rectangle([3.5 * u, 9 * u, 12.5 * u, 14.5 * u], fill=(255, 255, 255), outline=INK, width=int(u * 0.6))


def run_densmap(d, u):
    # A summation sign: the Fourier sum that densmap computes.
    d.line([(12.5 * u, 2.5 * u), (3.5 * u, 2.5 * u), (8.5 * u, 8 * u), (3.5 * u, 13.5 * u), (12.5 * u, 13.5 * u)], fill=RED,
           width=int(u * 1.8), joint="curve")


def view_listing(d, u):
    # A page of listing under a magnifying glass.
    page_with(d, u, 4, INK)
    d.ellipse([7 * u, 7 * u, 13 * u, 13 * u], fill=(200, 230, 255), outline=BLUE, width=int(u * 1.1))
    d.line([(12 * u, 12 * u), (15.5 * u, 15.5 * u)], fill=BLUE, width=int(u * 1.8))


def plot_map(d, u):
    # Contours on a framed map section.
    d.rectangle([1 * u, 1 * u, 15 * u, 15 * u], fill=(255, 255, 255), outline=INK, width=int(u * 0.8))
    for r, colour in ((5.5, (40, 120, 230)), (3.5, (10, 30, 160)), (1.5, RED)):
        d.ellipse([(8 - r) * u, (8 - r * 0.75) * u, (8 + r) * u, (8 + r * 0.75) * u], outline=colour, width=int(u * 1.1))


def help_file(d, u):
    # A question mark on a blue disc.
    d.ellipse([1 * u, 1 * u, 15 * u, 15 * u], fill=BLUE, outline=INK, width=int(u * 0.6))
    white = (255, 255, 255)
    d.arc([5 * u, 3.5 * u, 11 * u, 9 * u], 180, 90, fill=white, width=int(u * 1.6))
    d.line([(8 * u, 8.8 * u), (8 * u, 10.5 * u)], fill=white, width=int(u * 1.6))
    d.ellipse([7 * u, 11.5 * u, 9 * u, 13.5 * u], fill=white)


def quit_program(d, u):
    # A red cross.
    d.ellipse([1 * u, 1 * u, 15 * u, 15 * u], fill=RED, outline=INK, width=int(u * 0.6))
    white = (255, 255, 255)
    d.line([(5 * u, 5 * u), (11 * u, 11 * u)], fill=white, width=int(u * 1.8))
    d.line([(11 * u, 5 * u), (5 * u, 11 * u)], fill=white, width=int(u * 1.8))


# In the order of the toolbars' buttons.
TOOLBAR_30101 = [new_data, open_file, save_file, run_densmap, view_listing, plot_map, help_file, quit_program]
TOOLBAR_30102 = [contour_2d, fill_2d, contour_3d, isosurface, axes_xyz, layer_up, layer_down, add_layers, show, pointer,
                 atoms, printer, metafile, postscript, ascii_file, initialise, leave]
TOOLBAR_30103 = [limits, plane, levels, perspective, legend, background, foreground]


def strip(paints, size=16):
    img = Image.new("RGB", (size * len(paints), size))
    for i, p in enumerate(paints):
        img.paste(pictogram(size, p), (i * size, 0))
    return img


def main(folder):
    strip(TOOLBAR_30101).save(f"{folder}/toolbar_30101.png")
    strip(TOOLBAR_30102).save(f"{folder}/toolbar_30102.png")
    strip(TOOLBAR_30103).save(f"{folder}/toolbar_30103.png")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "programs/gdensmap/resources")
