#!/usr/bin/python3
"""Draws the swatch strips of the two fixed level-colour sets of gdensmap's "Levels Colours"
dialog (programs/gdensmap/resources/levels_set1.png and levels_set2.png): the 20 colours of
a set, levels 1 to 10 on the upper row and 11 to 20 on the lower one, each a square of
SIZE pixels with a dark frame, GAP pixels apart. Run with Debian's interpreter (PIL):
    /usr/bin/python3 tools/gdensmap/level_set_bitmaps.py programs/gdensmap/resources
"""
import os
import sys

from PIL import Image, ImageDraw

SIZE, GAP = 16, 2

SET_1 = [(128, 255, 255), (55, 255, 255), (0, 255, 255), (181, 218, 255), (77, 166, 255),
         (6, 131, 255), (153, 153, 255), (94, 94, 255), (0, 0, 249), (0, 0, 170),
         (231, 81, 16), (241, 107, 50), (255, 128, 0), (255, 152, 49), (230, 169, 9),
         (247, 189, 36), (249, 205, 89), (206, 191, 2), (251, 232, 2), (254, 240, 73)]
SET_2 = [(68, 120, 57), (73, 150, 57), (76, 186, 54), (44, 252, 3), (166, 163, 72),
         (199, 194, 55), (224, 218, 33), (250, 242, 0), (120, 48, 6), (158, 67, 14),
         (214, 91, 19), (250, 144, 82), (238, 167, 242), (223, 99, 230), (226, 50, 235),
         (242, 3, 255), (31, 95, 115), (37, 132, 161), (18, 161, 204), (3, 204, 255)]


def strip(colours):
    width, height = 10 * SIZE + 9 * GAP, 2 * SIZE + GAP
    image = Image.new("RGB", (width, height), (212, 208, 200))
    draw = ImageDraw.Draw(image)
    for k, colour in enumerate(colours):
        x, y = (k % 10) * (SIZE + GAP), (k // 10) * (SIZE + GAP)
        draw.rectangle([x, y, x + SIZE - 1, y + SIZE - 1], fill=colour, outline=(64, 64, 64))
    return image


def main(folder):
    for name, colours in (("levels_set1.png", SET_1), ("levels_set2.png", SET_2)):
        strip(colours).save(os.path.join(folder, name), optimize=True)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else ".")
