#!/usr/bin/python3
"""Draws the banner of wvalsum's input form (programs/wvalsum/resources/wvalsum_banner.png):
a strip of 585 x 90 pixels (390 x 56 dialog units) with the program's name and what it
computes, beside a cation in its octahedron of anions with the bonds whose valences add
up to its bond-valence sum. Run with Debian's interpreter (PIL):
    /usr/bin/python3 tools/wvalsum/banner_bitmap.py programs/wvalsum/resources
"""
import math
import os
import sys

from PIL import Image, ImageDraw, ImageFont

WIDTH, HEIGHT = 585, 90


def font(size, bold=False):
    name = "DejaVuSans-Bold.ttf" if bold else "DejaVuSans.ttf"
    path = os.path.join("/usr/share/fonts/truetype/dejavu", name)
    return ImageFont.truetype(path, size) if os.path.exists(path) else ImageFont.load_default()


def banner():
    image = Image.new("RGB", (WIDTH, HEIGHT), (30, 70, 60))
    draw = ImageDraw.Draw(image)
    for y in range(HEIGHT):  # a dark-to-light band
        shade = int(20 + 44 * y / HEIGHT)
        draw.line([(0, y), (WIDTH, y)], fill=(shade, shade + 40, shade + 30))
    # An octahedron seen slightly from above: four equatorial anions, one above, one below.
    cx, cy = 500, 45
    anions = [(cx + 34 * math.cos(a), cy + 12 * math.sin(a)) for a in (0.3, 0.3 + math.pi / 2, 0.3 + math.pi, 0.3 + 1.5 * math.pi)]
    anions += [(cx, cy - 36), (cx, cy + 36)]
    for x, y in anions:
        draw.line([(cx, cy), (x, y)], fill=(255, 230, 150), width=2)
    for x, y in anions:
        draw.ellipse([x - 7, y - 7, x + 7, y + 7], fill=(220, 60, 50), outline=(255, 255, 255))
    draw.ellipse([cx - 9, cy - 9, cx + 9, cy + 9], fill=(90, 140, 230), outline=(255, 255, 255))
    draw.text((14, 8), "wvalsum", font=font(30, True), fill=(255, 255, 255))
    draw.text((16, 50), "Input of Valsum: bond-valence sums, distortions", font=font(13), fill=(220, 245, 235))
    draw.text((16, 68), "and bond-valence energy-landscape maps", font=font(13), fill=(220, 245, 235))
    return image


if __name__ == "__main__":
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    banner().save(os.path.join(folder, "wvalsum_banner.png"), optimize=True)
