#!/usr/bin/python3
"""Draws the five button pictures of Zentrel's dialog that plays a pattern series
(programs/zentrel/resources/zentrel_play_*.png): play, back to the first profile, stop,
one step and close, dark symbols on a 24 x 24 square of the kit's button face (the
kit's pictures are opaque). Run with Debian's
interpreter (PIL):
    /usr/bin/python3 tools/zentrel_play_icons/make_icons.py programs/zentrel/resources
"""
import sys

from PIL import Image, ImageDraw

SIZE = 24
INK = (20, 20, 20)
FACE = (240, 240, 240)


def icon(draw_symbol):
    img = Image.new("RGB", (SIZE, SIZE), FACE)
    draw_symbol(ImageDraw.Draw(img))
    return img


def play(d):
    d.polygon([(7, 4), (7, 19), (19, 11.5)], fill=INK)


def first(d):
    d.rectangle([4, 4, 6, 19], fill=INK)
    d.polygon([(19, 4), (19, 19), (8, 11.5)], fill=INK)


def stop(d):
    d.rectangle([6, 6, 17, 17], fill=INK)


def step(d):
    d.polygon([(5, 4), (5, 19), (16, 11.5)], fill=INK)
    d.rectangle([17, 4, 19, 19], fill=INK)


def close(d):
    d.line([(5, 5), (18, 18)], fill=INK, width=3)
    d.line([(5, 18), (18, 5)], fill=INK, width=3)


def main(folder):
    for name, symbol in (("play", play), ("first", first), ("stop", stop), ("step", step), ("close", close)):
        icon(symbol).save(f"{folder}/zentrel_play_{name}.png", optimize=True)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "programs/zentrel/resources")
