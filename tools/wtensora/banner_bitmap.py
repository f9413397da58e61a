#!/usr/bin/python3
"""Draws the banner of wtensora's input form (programs/wtensora/resources/wtensora_banner.png):
a strip of 552 x 96 pixels (368 x 60 dialog units) with the program's name and what it
prepares, over a row of arrows standing for the basis vectors of a representation on the
sites of a chain. Run with Debian's interpreter (PIL):
    /usr/bin/python3 tools/wtensora/banner_bitmap.py programs/wtensora/resources
"""
import math
import os
import sys

from PIL import Image, ImageDraw, ImageFont

WIDTH, HEIGHT = 552, 96


def font(size, bold=False):
    name = "DejaVuSans-Bold.ttf" if bold else "DejaVuSans.ttf"
    path = os.path.join("/usr/share/fonts/truetype/dejavu", name)
    return ImageFont.truetype(path, size) if os.path.exists(path) else ImageFont.load_default()


def banner():
    image = Image.new("RGB", (WIDTH, HEIGHT), (24, 46, 92))
    draw = ImageDraw.Draw(image)
    for y in range(HEIGHT):  # a dark-to-light band
        shade = int(24 + 40 * y / HEIGHT)
        draw.line([(0, y), (WIDTH, y)], fill=(shade, shade + 22, shade + 68))
    # Sites of a chain with moments turning by a propagation vector of 1/8.
    for n in range(12):
        x, y = 300 + n * 21, 70
        angle = 2 * math.pi * n / 8
        dx, dy = 9 * math.cos(angle), -9 * math.sin(angle)
        draw.ellipse([x - 3, y - 3, x + 3, y + 3], fill=(250, 210, 90))
        draw.line([(x - dx, y - dy), (x + dx, y + dy)], fill=(255, 255, 255), width=2)
        draw.ellipse([x + dx - 2, y + dy - 2, x + dx + 2, y + dy + 2], fill=(255, 120, 90))
    draw.text((14, 10), "wtensora", font=font(30, True), fill=(255, 255, 255))
    draw.text((16, 52), "Input of Tensora: symmetry analysis", font=font(13), fill=(220, 230, 255))
    draw.text((16, 70), "of magnetic and displacive modes", font=font(13), fill=(220, 230, 255))
    return image


if __name__ == "__main__":
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    banner().save(os.path.join(folder, "wtensora_banner.png"), optimize=True)
