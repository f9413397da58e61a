#!/usr/bin/python3
"""Draws the toolbar strip of Diffrasim's window (programs/diffrasim/window/resources/
diffrasim_toolbar.png): one 24 x 24 pictogram a button, in the toolbar's order: New, Open,
Close, Save, Print, Pattern calculation, Manual, Exit. Each is drawn four times larger and
reduced. Run with Debian's interpreter (PIL):
    /usr/bin/python3 tools/diffrasim/make_toolbar_bitmap.py programs/diffrasim/window/resources
"""
import math
import sys

from PIL import Image, ImageDraw

S = 4 * 24
INK = (40, 40, 40)
PAPER = (250, 250, 250)
BLUE = (40, 80, 170)
RED = (180, 40, 40)
YELLOW = (220, 180, 60)


def page(d, fold=True):
    d.polygon([(22, 8), (60, 8), (76, 24), (76, 88), (22, 88)], fill=PAPER, outline=INK)
    if fold:
        d.line([(60, 8), (60, 24), (76, 24)], fill=INK, width=3)


def new(d):
    page(d)
    d.line([(70, 60), (90, 60)], fill=YELLOW, width=6)
    d.line([(80, 50), (80, 70)], fill=YELLOW, width=6)


def open_(d):
    d.polygon([(8, 28), (34, 28), (40, 36), (84, 36), (84, 84), (8, 84)], fill=YELLOW, outline=INK)
    d.polygon([(8, 84), (20, 50), (94, 50), (84, 84)], fill=(240, 210, 110), outline=INK)


def close(d):
    page(d)
    d.line([(34, 40), (64, 74)], fill=RED, width=7)
    d.line([(64, 40), (34, 74)], fill=RED, width=7)


def save(d):
    d.rectangle([12, 12, 84, 84], fill=BLUE, outline=INK)
    d.rectangle([26, 12, 70, 40], fill=PAPER, outline=INK)
    d.rectangle([24, 56, 72, 84], fill=(200, 200, 200), outline=INK)


def print_(d):
    d.rectangle([28, 10, 68, 36], fill=PAPER, outline=INK)
    d.rectangle([10, 36, 86, 70], fill=(170, 170, 170), outline=INK)
    d.rectangle([28, 58, 68, 88], fill=PAPER, outline=INK)


def pattern(d):
    d.line([(8, 86), (90, 86)], fill=INK, width=3)
    d.line([(8, 86), (8, 8)], fill=INK, width=3)
    points = []
    for i in range(83):
        x = 10 + i
        y = 80
        for centre, height, width in ((28, 50, 3.0), (50, 66, 2.5), (72, 34, 3.5)):
            y -= height * math.exp(-((x - centre) / width) ** 2)
        points.append((x, y))
    d.line(points, fill=BLUE, width=4)


def manual(d):
    d.polygon([(12, 20), (48, 28), (48, 88), (12, 80)], fill=PAPER, outline=INK)
    d.polygon([(84, 20), (48, 28), (48, 88), (84, 80)], fill=PAPER, outline=INK)
    for y in (40, 52, 64):
        d.line([(18, y), (42, y + 6)], fill=BLUE, width=3)
        d.line([(78, y), (54, y + 6)], fill=BLUE, width=3)


def exit_(d):
    d.rectangle([14, 10, 54, 88], fill=(150, 100, 60), outline=INK)
    d.ellipse([42, 46, 50, 54], fill=YELLOW)
    d.line([(60, 49), (90, 49)], fill=RED, width=7)
    d.polygon([(90, 49), (76, 36), (76, 62)], fill=RED)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    icons = (new, open_, close, save, print_, pattern, manual, exit_)
    strip = Image.new("RGB", (24 * len(icons), 24), (192, 192, 192))
    for i, icon in enumerate(icons):
        big = Image.new("RGB", (S, S), (192, 192, 192))
        icon(ImageDraw.Draw(big))
        strip.paste(big.resize((24, 24), Image.LANCZOS), (24 * i, 0))
    strip.save(f"{out}/diffrasim_toolbar.png")


if __name__ == "__main__":
    main()
