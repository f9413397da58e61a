#!/usr/bin/python3
"""Draws the editor's resource bitmaps (programs/pardit/resources/*.png).

The main window's picture is a refinement plot of a body-centred cubic cell (a = 11.9 A,
Cu K-alpha1, the reflections of space group Ia-3d with multiplicity, Lorentz-polarisation
and a Debye-Waller decay, Gaussian peaks of Caglioti widths): observed points, calculated
line, difference curve and reflection ticks. The About box shows the cubic cell with the
atoms at its corners and centre. The patterns and phases pages walk their entries with six
small buttons: first, previous, add, delete, next and last. The toolbar's seventeen pictures stand in one strip of 24-pixel squares; the radiation page shows
the symbols of the two wavelengths and their intensity ratio beside its fields, and the geometry
page's resolution-function buttons the widths of each kind (DejaVu Sans of fonts-dejavu-core). Run with Debian's interpreter (numpy and PIL):
    /usr/bin/python3 tools/pardit_bitmaps/make_bitmaps.py programs/pardit/resources
"""
import itertools
import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFont

A, WAVE, B_ISO = 11.9, 1.5406, 0.6
U, V, W = 0.12, -0.05, 0.06  # Caglioti widths, deg^2


def allowed(h, k, l):
    """Reflection conditions of Ia-3d (cubic setting), for any order of the indices."""
    hkl = sorted((abs(h), abs(k), abs(l)))
    a, b, c = hkl
    if (h + k + l) % 2:
        return False
    if a == 0 and (b % 2 or c % 2):
        return False
    for p, q, r in itertools.permutations((h, k, l)):
        if abs(p) == abs(q) and (2 * abs(p) + r) % 4:
            return False
    if a == 0 and b == 0 and c % 4:
        return False
    return True


def reflections(tth_max):
    found = {}
    n = int(2 * A / WAVE) + 1
    for h, k, l in itertools.product(range(-n, n + 1), repeat=3):
        if (h, k, l) == (0, 0, 0) or not allowed(h, k, l):
            continue
        s = np.sqrt(h * h + k * k + l * l) / A  # 1/d
        x = WAVE * s / 2
        if x >= 1:
            continue
        tth = 2 * np.degrees(np.arcsin(x))
        if tth > tth_max:
            continue
        key = tuple(sorted((abs(h), abs(k), abs(l))))
        found.setdefault(key, [tth, s, 0])[2] += 1
    return sorted(found.values())


def pattern(tth):
    y = 40 + 10 * np.exp(-tth / 30)
    for t, s, mult in reflections(tth[-1] + 2):
        th = np.radians(t / 2)
        lp = (1 + np.cos(2 * th) ** 2) / (np.sin(th) ** 2 * np.cos(th))
        inten = mult * lp * np.exp(-2 * B_ISO * (s / 2) ** 2)
        fwhm = np.sqrt(max(U * np.tan(th) ** 2 + V * np.tan(th) + W, 1e-4))
        sig = fwhm / 2.3548
        y += 0.4 * inten * np.exp(-0.5 * ((tth - t) / sig) ** 2) / (sig * np.sqrt(2 * np.pi))
    return y


def refinement_plot(width, height):
    img = Image.new("RGB", (width, height), (255, 255, 255))
    d = ImageDraw.Draw(img)
    tth = np.linspace(15, 80, width - 20)
    calc = pattern(tth)
    rng = np.random.default_rng(1287)
    obs = calc + rng.normal(0, 1, calc.size) * np.sqrt(calc)
    top, bottom = 8, height - 62
    scale = (bottom - top) / obs.max()
    x = 10 + np.arange(tth.size)
    ys = lambda v: bottom - v * scale
    d.rectangle([4, 4, width - 5, height - 5], outline=(128, 128, 128))
    for i in range(0, tth.size, 3):
        px, py = int(x[i]), int(round(ys(obs[i])))
        d.rectangle([px - 1, py - 1, px + 1, py + 1], outline=(200, 0, 0))
    d.line(list(zip(x.tolist(), ys(calc).tolist())), fill=(0, 0, 0))
    base = height - 22
    diff = base + (calc - obs) * scale * 0.8
    d.line(list(zip(x.tolist(), diff.tolist())), fill=(0, 0, 200))
    for t, _, _ in reflections(80):
        if t >= 15:
            px = 10 + (t - 15) / (80 - 15) * (tth.size - 1)
            d.line([(px, height - 54), (px, height - 44)], fill=(0, 140, 0))
    return img


def cubic_cell(size):
    img = Image.new("RGB", (size, size), (255, 255, 255))
    d = ImageDraw.Draw(img)
    s, o = size * 0.55, size * 0.2  # edge, depth offset
    x0, y0 = size * 0.08, size * 0.3
    front = [(x0, y0), (x0 + s, y0), (x0 + s, y0 + s), (x0, y0 + s)]
    back = [(x + o, y - o) for x, y in front]
    for p, q in zip(front, front[1:] + front[:1]):
        d.line([p, q], fill=(0, 0, 0))
    for p, q in zip(back, back[1:] + back[:1]):
        d.line([p, q], fill=(100, 100, 100))
    for p, q in zip(front, back):
        d.line([p, q], fill=(100, 100, 100))
    r = size * 0.06
    for x, y in front + back:
        d.ellipse([x - r, y - r, x + r, y + r], fill=(200, 0, 0), outline=(0, 0, 0))
    cx, cy = x0 + s / 2 + o / 2, y0 + s / 2 - o / 2
    d.ellipse([cx - r * 1.3, cy - r * 1.3, cx + r * 1.3, cy + r * 1.3], fill=(0, 0, 200), outline=(0, 0, 0))
    return img


def walk_icon(kind, size=24):
    """One button picture of the walk through patterns or phases, on the button's face."""
    im = Image.new("RGB", (size, size), (212, 208, 200))
    d = ImageDraw.Draw(im)
    ink, c = (20, 40, 120), size // 2

    def left(x):
        d.polygon([(x, c), (x + 8, c - 7), (x + 8, c + 7)], fill=ink)

    def right(x):
        d.polygon([(x + 8, c), (x, c - 7), (x, c + 7)], fill=ink)

    if kind == "first":
        d.rectangle([5, c - 7, 6, c + 7], fill=ink)
        left(8)
    elif kind == "previous":
        left(7)
    elif kind == "next":
        right(9)
    elif kind == "last":
        right(8)
        d.rectangle([17, c - 7, 18, c + 7], fill=ink)
    elif kind == "add":
        d.rectangle([c - 1, 5, c, 18], fill=(0, 110, 0))
        d.rectangle([5, c - 1, 18, c], fill=(0, 110, 0))
    elif kind == "delete":
        d.line([(6, 6), (17, 17)], fill=(170, 0, 0), width=3)
        d.line([(6, 17), (17, 6)], fill=(170, 0, 0), width=3)
    return im


# The toolbar's buttons, in the order of the strip (the order of the toolbar resource).
TOOLBAR = ("exit", "new", "open", "save", "saveas", "reload", "print", "pcr", "out", "run", "cif", "shelx",
           "latticor", "tensora", "quandrel", "gdensmap", "help")


def toolbar_icon(kind, size=24):
    """One picture of the toolbar strip, on the button's face."""
    im = Image.new("RGB", (size, size), (212, 208, 200))
    d = ImageDraw.Draw(im)
    ink, paper, font = (20, 40, 120), (255, 255, 255), ImageFont.load_default()

    def page(x0=5, y0=3, x1=17, y1=20):
        d.polygon([(x0, y0), (x1 - 4, y0), (x1, y0 + 4), (x1, y1), (x0, y1)], fill=paper, outline=(0, 0, 0))
        d.line([(x1 - 4, y0), (x1 - 4, y0 + 4), (x1, y0 + 4)], fill=(0, 0, 0))

    def floppy():
        d.rectangle([4, 4, 19, 19], fill=ink)
        d.rectangle([7, 4, 16, 9], fill=(200, 200, 200))
        d.rectangle([7, 13, 16, 19], fill=paper)

    def letters(text, colour=ink):
        w = d.textlength(text, font=font)
        d.text(((size - w) / 2, 6), text, fill=colour, font=font)

    if kind == "exit":
        d.rectangle([4, 3, 13, 20], fill=(150, 90, 40), outline=(0, 0, 0))
        d.polygon([(12, 11), (20, 6), (20, 16)], fill=(170, 0, 0))
    elif kind == "new":
        page()
    elif kind == "open":
        d.polygon([(3, 7), (9, 7), (11, 9), (20, 9), (20, 19), (3, 19)], fill=(230, 190, 60), outline=(0, 0, 0))
    elif kind == "save":
        floppy()
    elif kind == "saveas":
        floppy()
        d.line([(12, 21), (21, 12)], fill=(170, 0, 0), width=3)
    elif kind == "reload":
        d.arc([4, 4, 19, 19], 40, 330, fill=(0, 110, 0), width=3)
        d.polygon([(15, 2), (21, 7), (14, 9)], fill=(0, 110, 0))
    elif kind == "print":
        d.rectangle([7, 3, 16, 9], fill=paper, outline=(0, 0, 0))
        d.rectangle([3, 9, 20, 16], fill=(120, 120, 120), outline=(0, 0, 0))
        d.rectangle([7, 14, 16, 21], fill=paper, outline=(0, 0, 0))
    elif kind in ("pcr", "out"):
        page(4, 2, 19, 21)
        d.text((7, 7), "P" if kind == "pcr" else "O", fill=ink, font=font)
    elif kind == "run":
        d.polygon([(7, 4), (19, 12), (7, 20)], fill=(0, 140, 0), outline=(0, 0, 0))
    elif kind == "cif":
        letters("CIF")
    elif kind == "shelx":
        letters("INS")
    elif kind == "latticor":
        for x in (5, 12, 19):
            for y in (5, 12, 19):
                d.ellipse([x - 2, y - 2, x + 2, y + 2], fill=ink)
        d.line([(5, 19), (19, 5)], fill=(170, 0, 0))
    elif kind == "tensora":
        d.ellipse([3, 7, 20, 16], outline=ink, width=2)
        d.line([(11, 3), (11, 20)], fill=(170, 0, 0))
    elif kind == "quandrel":
        d.line([(5, 18), (17, 6)], fill=(170, 0, 0), width=3)
        d.polygon([(19, 4), (12, 6), (17, 11)], fill=(170, 0, 0))
    elif kind == "gdensmap":
        for r in (3, 6, 9):
            d.ellipse([12 - r, 12 - r, 11 + r, 11 + r], outline=ink)
    elif kind == "help":
        letters("?", (0, 0, 200))
    return im


def toolbar_strip(size=24):
    """The toolbar's pictures side by side, one square each."""
    strip = Image.new("RGB", (size * len(TOOLBAR), size), (212, 208, 200))
    for i, kind in enumerate(TOOLBAR):
        strip.paste(toolbar_icon(kind, size), (i * size, 0))
    return strip


def wavelength_label(text, width=56, height=22):
    """The symbol beside a wavelength field of the radiation page (lambda 1, lambda 2, ratio)."""
    im = Image.new("RGB", (width, height), (212, 208, 200))
    d = ImageDraw.Draw(im)
    font = ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 14)
    w = d.textlength(text, font=font)
    d.text(((width - w) / 2, 2), text, fill=(20, 40, 120), font=font)
    return im


# The pictures of the resolution-function buttons of the pattern's geometry page: the
# instrumental Gaussian and Lorentzian widths of each kind of resolution file, by the
# number written after "ireso" in the file ("_" puts the next letter as a subscript).
RESOLUTION = (
    ("ireso1", "H_G\u00b2 = U tan\u00b2\u03b8 + V tan\u03b8 + W", "H_L = X tan\u03b8 + Y / cos\u03b8 + Z"),
    ("ireso2", "H_G\u00b2 = U tan\u00b2\u03b8 + V tan\u03b8 + W", "H_L = X (2\u03b8)\u00b2 + Y (2\u03b8) + Z"),
    ("ireso3", "H_G\u00b2 = U (2\u03b8)\u00b2 + V (2\u03b8) + W", "H_L = X (2\u03b8)\u00b2 + Y (2\u03b8) + Z"),
    ("ireso4", "H_G(2\u03b8), H_L(2\u03b8): a table of points,", "interpolated linearly in 2\u03b8"),
    ("ireso-1", "pseudo-Voigt: H\u00b2 = U tan\u00b2\u03b8 + V tan\u03b8 + W", "\u03b7 = \u03b7_0 + X (2\u03b8)"),
)


def formula(d, x, y, text, font, small, ink):
    """A line of text with one-letter subscripts after "_"."""
    i = 0
    while i < len(text):
        if text[i] == "_" and i + 1 < len(text):
            d.text((x, y + 5), text[i + 1], fill=ink, font=small)
            x += d.textlength(text[i + 1], font=small)
            i += 2
            continue
        j = text.find("_", i)
        j = len(text) if j < 0 else j
        d.text((x, y), text[i:j], fill=ink, font=font)
        x += d.textlength(text[i:j], font=font)
        i = j


def resolution_picture(first, second, width=300, height=34):
    """Two lines of a resolution function's widths, on the button's face."""
    im = Image.new("RGB", (width, height), (212, 208, 200))
    d = ImageDraw.Draw(im)
    face = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
    font, small = ImageFont.truetype(face, 12), ImageFont.truetype(face, 9)
    formula(d, 6, 1, first, font, small, (20, 40, 120))
    formula(d, 6, 17, second, font, small, (20, 40, 120))
    return im


def main(out):
    # The pictures stay inside their controls' frames (330 x 240 and 90 x 96 pixels).
    refinement_plot(320, 230).save(f"{out}/pardit_main.png")
    cubic_cell(80).save(f"{out}/pardit_about.png")
    for kind in ("first", "previous", "add", "delete", "next", "last"):
        walk_icon(kind).save(f"{out}/pardit_{kind}.png")
    toolbar_strip().save(f"{out}/pardit_toolbar.png")
    for name, text in (("lambda1", "\u03bb\u2081"), ("lambda2", "\u03bb\u2082"), ("ratio", "I\u2082/I\u2081")):
        wavelength_label(text).save(f"{out}/pardit_{name}.png")
    for name, first, second in RESOLUTION:
        resolution_picture(first, second).save(f"{out}/pardit_{name}.png")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else ".")
