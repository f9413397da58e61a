#!/usr/bin/python3
"""Draws the strip of 16 x 16 button pictures of wtensora's toolbar 30101
(programs/wtensora/resources/wtensora_toolbar.png), one picture a button in the toolbar's
order (separators take none): New, Open, Save, Save as, Run, View results, Help, Edit the
input file, Exit. Each pictogram is drawn four times larger and reduced. Run with Debian's
interpreter (PIL):
    /usr/bin/python3 tools/wtensora/toolbar_bitmap.py programs/wtensora/resources
"""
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


def page(d, u, lines=0, colour=INK):
    d.polygon([(3 * u, 1 * u), (10 * u, 1 * u), (13 * u, 4 * u), (13 * u, 15 * u), (3 * u, 15 * u)], fill=(255, 255, 255),
              outline=INK, width=int(u * 0.8))
    d.line([(10 * u, 1 * u), (10 * u, 4 * u), (13 * u, 4 * u)], fill=INK, width=int(u * 0.8))
    for i in range(lines):
        y = (6 + 2.5 * i) * u
        d.line([(5 * u, y), (11 * u, y)], fill=colour, width=int(u * 1.1))


def floppy(d, u):
    d.rectangle([2 * u, 2 * u, 14 * u, 14 * u], fill=(40, 60, 150), outline=(20, 20, 40), width=int(u))
    d.rectangle([4.5 * u, 2 * u, 11.5 * u, 6.5 * u], fill=(230, 230, 230))
    d.rectangle([4 * u, 9 * u, 12 * u, 14 * u], fill=(250, 250, 250))


def pencil(d, u):
    d.line([(9 * u, 14.5 * u), (15 * u, 8.5 * u)], fill=(230, 170, 30), width=int(u * 2.2))
    d.polygon([(8 * u, 15.5 * u), (8.6 * u, 13 * u), (10.6 * u, 15 * u)], fill=INK)


def new(d, u): page(d, u)


def open_(d, u):
    d.polygon([(1 * u, 4 * u), (6 * u, 4 * u), (7.5 * u, 5.5 * u), (14 * u, 5.5 * u), (14 * u, 14 * u), (1 * u, 14 * u)],
              fill=(240, 200, 80), outline=INK, width=int(u * 0.8))
    d.polygon([(3 * u, 8 * u), (15.5 * u, 8 * u), (14 * u, 14 * u), (1 * u, 14 * u)], fill=(250, 220, 120), outline=INK,
              width=int(u * 0.8))


def save(d, u): floppy(d, u)


def save_as(d, u):
    floppy(d, u)
    pencil(d, u)


def run(d, u): d.polygon([(4 * u, 2 * u), (4 * u, 14 * u), (14 * u, 8 * u)], fill=GREEN, outline=INK, width=int(u * 0.6))


def results(d, u): page(d, u, 3, BLUE)


def help_(d, u):
    d.ellipse([1.5 * u, 1.5 * u, 14.5 * u, 14.5 * u], fill=BLUE)
    d.arc([5 * u, 3.5 * u, 11 * u, 9 * u], 180, 90, fill=(255, 255, 255), width=int(u * 1.6))
    d.line([(8 * u, 9 * u), (8 * u, 10.5 * u)], fill=(255, 255, 255), width=int(u * 1.6))
    d.ellipse([7 * u, 11.5 * u, 9 * u, 13.5 * u], fill=(255, 255, 255))


def edit_input(d, u):
    page(d, u, 2)
    pencil(d, u)


def leave(d, u):
    d.rectangle([2 * u, 1.5 * u, 9 * u, 14.5 * u], outline=INK, width=int(u))
    d.line([(6 * u, 8 * u), (14.5 * u, 8 * u)], fill=RED, width=int(u * 1.4))
    d.polygon([(15.5 * u, 8 * u), (12 * u, 5 * u), (12 * u, 11 * u)], fill=RED)


TOOLBAR_30101 = [new, open_, save, save_as, run, results, help_, edit_input, leave]


def main(folder):
    img = Image.new("RGB", (16 * len(TOOLBAR_30101), 16))
    for i, p in enumerate(TOOLBAR_30101):
        img.paste(pictogram(16, p), (i * 16, 0))
    img.save(f"{folder}/wtensora_toolbar.png")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "programs/wtensora/resources")
