#!/usr/bin/python3
"""Draws the toolbar strip of korvbar (programs/korvbar/resources/korvbar_toolbar.png): one
800 x 32 picture of 256 colours, a 32 x 32 picture a button in the toolbar's order (25).
Each picture is a rounded tile in the colour of its group (files, indexing, refinement and
plotting, maps and calculators, outside programs, the web) with the button's short name,
drawn four times larger and reduced. Run with Debian's interpreter (PIL):
    /usr/bin/python3 tools/korvbar/make_toolbar_bitmap.py programs/korvbar/resources
"""
import sys

from PIL import Image, ImageDraw, ImageFont

GROUPS = (
    ((60, 110, 170), ("Op", "Ed")),
    ((40, 140, 90), ("Sb", "SF", "DV", "T9", "Kx")),
    ((170, 60, 50), ("Pd", "P2", "KV", "Sk", "Mv", "Zt", "Z6", "Kl")),
    ((130, 80, 160), ("GD", "Vs", "Ts", "Lc", "Om")),
    ((190, 130, 30), ("Ve", "E1", "E2", "E3")),
    ((50, 130, 150), ("W",)),
)
S = 4 * 32


def font():
    for name in ("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                 "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf"):
        try:
            return ImageFont.truetype(name, 58)
        except OSError:
            pass
    return ImageFont.load_default()


def tile(colour, text, face):
    big = Image.new("RGB", (S, S), (212, 208, 200))
    d = ImageDraw.Draw(big)
    d.rounded_rectangle([6, 6, S - 7, S - 7], radius=22, fill=colour, outline=(40, 40, 40), width=4)
    d.rounded_rectangle([14, 14, S - 15, 44], radius=14, fill=tuple(min(255, c + 50) for c in colour))
    box = d.textbbox((0, 0), text, font=face)
    w, h = box[2] - box[0], box[3] - box[1]
    d.text(((S - w) / 2 - box[0], (S - h) / 2 - box[1] + 6), text, fill=(255, 255, 255), font=face)
    return big.resize((32, 32), Image.LANCZOS)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    face = font()
    buttons = [(colour, text) for colour, texts in GROUPS for text in texts]
    strip = Image.new("RGB", (32 * len(buttons), 32), (212, 208, 200))
    for i, (colour, text) in enumerate(buttons):
        strip.paste(tile(colour, text, face), (32 * i, 0))
    strip.convert("P", palette=Image.ADAPTIVE, colors=256).save(f"{out}/korvbar_toolbar.png")


if __name__ == "__main__":
    main()
