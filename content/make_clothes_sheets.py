#!/usr/bin/env python3
"""Draws the sample clothes sprite sheets of content/decoration (lady) and content/b_decoration (man).

Run it from anywhere after changing the catalogue (content/db/clothes_db.db3.sql) or a style below:

    python3 content/make_clothes_sheets.py

For every clothing of the catalogue, each of its skins becomes one frame "<skin>.png" of the sheet the
catalogue names, drawn for the bone that skin is put on: a picture centred on the bone and as large as
the piece it shows around it, in the armature's units (the figure shows it at its own scale, 0.9 for the
lady and 0.86 for the man). The colour and the pattern come from the clothing's style, found by its note.
The default sheet (decoration/g_defalut_clothes) keeps its fixed frames: the empty frame, the underwear
put on where a skin is missing and the angry face. Frames lie side by side in one row of the sheet's PNG;
the plist has the layout the sprite-frame cache reads. Only the Python standard library is used.
"""

import json
import math
import os
import sqlite3
import struct
import zlib

CONTENT = os.path.dirname(os.path.abspath(__file__))
CATALOGUE = os.path.join(CONTENT, "db", "clothes_db.db3.sql")
ARMATURES = {
    "lady": ("decoration", os.path.join(CONTENT, "bones", "vuxo_test_rect.ExportJson")),
    "man": ("b_decoration", os.path.join(CONTENT, "b_decoration", "b_vuxo_nanmo1.ExportJson")),
}
DEFAULT_SHEET = ("decoration", "g_defalut_clothes")

SKIN = (250, 214, 186)
EYES = (60, 40, 40)
MOUTH = (196, 90, 90)
BLUSH = (246, 170, 160)

# Style by the catalogue's note: colour, second colour, pattern.
STYLES = {
    # lady
    "brown bob": ((120, 72, 40), None, "bob"),
    "red curls": ((196, 54, 40), None, "curls"),
    "silver braid": ((200, 204, 214), None, "braid"),
    "pink bun": ((240, 120, 170), None, "bun"),
    "pink blouse": ((244, 150, 184), (255, 255, 255), "collar"),
    "white tee": ((250, 250, 250), None, "plain"),
    "striped knit": ((40, 60, 140), (246, 240, 220), "stripes"),
    "silk shirt": ((180, 150, 220), (236, 224, 250), "sheen"),
    "denim jacket": ((70, 110, 170), (230, 200, 120), "stitches"),
    "sequin top": ((214, 170, 60), (255, 240, 170), "sequins"),
    "cosy hoodie": ((110, 160, 120), (80, 120, 90), "hood"),
    "blue jeans": ((60, 90, 160), (230, 200, 120), "trousers"),
    "black skirt": ((40, 40, 48), None, "skirt"),
    "black dress": ((30, 30, 36), None, "dress"),
    "evening gown": ((140, 30, 70), (230, 190, 90), "gown"),
    "gift only": ((230, 180, 60), (220, 60, 80), "bow"),
    "sneakers": ((250, 250, 250), (230, 70, 70), "sneakers"),
    "sun hat": ((236, 210, 140), (200, 80, 80), "sun hat"),
    "pearl necklace": ((250, 248, 240), None, "pearls"),
    # man
    "short cut": ((70, 50, 36), None, "short"),
    "spiky": ((30, 30, 34), None, "spiky"),
    "green shirt": ((70, 170, 90), (240, 240, 240), "collar"),
    "grey hoodie": ((150, 150, 160), (110, 110, 120), "hood"),
    "grey trousers": ((120, 120, 130), None, "trousers"),
    "navy suit": ((34, 44, 90), (240, 240, 240), "suit"),
    "loafers": ((120, 70, 40), None, "shoes"),
    "boots": ((60, 44, 36), None, "boots"),
    "cap": ((210, 50, 50), (250, 250, 250), "cap"),
    "gift scarf": ((200, 40, 50), (40, 130, 70), "scarf"),
}
# Tops whose sleeves end above the elbow.
SHORT_SLEEVES = {"white tee", "pink blouse", "green shirt"}
# Clothing of the non-player tables has no note: they wear a player item's frames.
NPC_STYLE = ((120, 72, 40), None, "bob")


# ---- shapes: inside tests in armature units (y up) with their bounds -------------------------------------

class Shape:
    def __init__(self, bounds, inside):
        self.bounds = bounds  # x0, y0, x1, y1
        self.inside = inside


def ellipse(cx, cy, rx, ry):
    return Shape((cx - rx, cy - ry, cx + rx, cy + ry),
                 lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1)


def rect(x0, y0, x1, y1):
    return Shape((x0, y0, x1, y1), lambda x, y: x0 <= x <= x1 and y0 <= y <= y1)


def polygon(points):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]

    def inside(x, y):
        hit = False
        j = len(points) - 1
        for i in range(len(points)):
            (xi, yi), (xj, yj) = points[i], points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit

    return Shape((min(xs), min(ys), max(xs), max(ys)), inside)


def union(*shapes):
    return Shape((min(s.bounds[0] for s in shapes), min(s.bounds[1] for s in shapes),
                  max(s.bounds[2] for s in shapes), max(s.bounds[3] for s in shapes)),
                 lambda x, y: any(s.inside(x, y) for s in shapes))


def minus(shape, cut):
    return Shape(shape.bounds, lambda x, y: shape.inside(x, y) and not cut.inside(x, y))


def mirrored(shape, axis=100):
    x0, y0, x1, y1 = shape.bounds
    return Shape((2 * axis - x1, y0, 2 * axis - x0, y1), lambda x, y: shape.inside(2 * axis - x, y))


def both_sides(shape):
    return union(shape, mirrored(shape))


# ---- paints: colour at a point ---------------------------------------------------------------------------

def solid(colour):
    return lambda x, y: colour


def stripes(a, b, width=7):
    return lambda x, y: a if int(math.floor(y / width)) % 2 == 0 else b


def sequins(base, shine, step=6):
    def paint(x, y):
        row = int(math.floor(y / step))
        dx = (x + (step / 2 if row % 2 else 0)) % step - step / 2
        dy = y % step - step / 2
        return shine if dx * dx + dy * dy <= 3.2 else base
    return paint


def sheen(base, light):
    def paint(x, y):
        t = 0.5 + 0.5 * math.sin((x + y) / 9.0)
        return tuple(int(base[i] + (light[i] - base[i]) * t * 0.7) for i in range(3))
    return paint


def darker(colour, k=0.55):
    return tuple(int(c * k) for c in colour)


def lighter(colour, k=0.35):
    return tuple(int(c + (255 - c) * k) for c in colour)


# ---- pictures ----------------------------------------------------------------------------------------------

class Picture:
    """An RGBA picture of a bone: w x h pixels centred on the bone at (bx, by) in armature units."""

    def __init__(self, bx, by, w, h):
        self.w, self.h = w, h
        self.left, self.bottom = bx - w / 2, by - h / 2
        self.px = bytearray(w * h * 4)

    def draw(self, shape, paint, outline=True):
        """Fills the shape (2 x 2 samples a pixel), its rim in a darker shade of the paint when asked."""
        x0, y0, x1, y1 = shape.bounds
        c0 = max(0, int(math.floor(x0 - self.left)) - 1)
        c1 = min(self.w, int(math.ceil(x1 - self.left)) + 1)
        r0 = max(0, int(math.floor(self.bottom + self.h - y1)) - 1)
        r1 = min(self.h, int(math.ceil(self.bottom + self.h - y0)) + 1)
        rim = 1.3
        for row in range(r0, r1):
            for col in range(c0, c1):
                acc = [0.0, 0.0, 0.0]
                cover = 0
                for sx, sy in ((0.25, 0.25), (0.75, 0.25), (0.25, 0.75), (0.75, 0.75)):
                    x = self.left + col + sx
                    y = self.bottom + self.h - row - sy
                    if not shape.inside(x, y):
                        continue
                    colour = paint(x, y)
                    if outline and not (shape.inside(x - rim, y) and shape.inside(x + rim, y) and
                                        shape.inside(x, y - rim) and shape.inside(x, y + rim)):
                        colour = darker(colour)
                    for i in range(3):
                        acc[i] += colour[i]
                    cover += 1
                if cover:
                    self.blend(col, row, [a / cover for a in acc], cover / 4)

    def blend(self, col, row, rgb, alpha):
        k = (row * self.w + col) * 4
        da = self.px[k + 3] / 255
        out = alpha + da * (1 - alpha)
        for i in range(3):
            self.px[k + i] = int(round((rgb[i] * alpha + self.px[k + i] * da * (1 - alpha)) / out))
        self.px[k + 3] = int(round(out * 255))


def picture_for(bone, shapes_extent):
    """A picture centred on the bone, large enough for everything drawn on it (even sides)."""
    bx, by = bone
    x0, y0, x1, y1 = shapes_extent
    half_w = max(bx - x0, x1 - bx) + 2
    half_h = max(by - y0, y1 - by) + 2
    return Picture(bx, by, 2 * int(math.ceil(half_w)), 2 * int(math.ceil(half_h)))


# ---- the pieces --------------------------------------------------------------------------------------------
# Each piece is a list of (shape, paint, outline) in armature units; the body's landmarks: head centred at
# (100, 372), shoulders at y 305, waist at y 205, hem of the hips at y 165, ankles at y 34, the feet at y 20.

HEAD = (100, 358)


def face():
    cx, cy = HEAD
    return [
        (rect(93, 300, 107, HEAD[1] - 20), solid(SKIN), True),
        (ellipse(cx, cy, 24, 29), solid(SKIN), True),
        (ellipse(cx - 9, cy + 3, 2.6, 3.2), solid(EYES), False),
        (ellipse(cx + 9, cy + 3, 2.6, 3.2), solid(EYES), False),
        (ellipse(cx - 14, cy - 6, 4, 2.5), solid(BLUSH), False),
        (ellipse(cx + 14, cy - 6, 4, 2.5), solid(BLUSH), False),
        (minus(ellipse(cx, cy - 9, 6, 4), ellipse(cx, cy - 6, 7, 4)), solid(MOUTH), False),
    ]


def hair(style):
    colour, _, kind = style
    cx, cy = HEAD
    paint = solid(colour)
    back, fringe = [], []
    if kind == "bob":
        back.append(union(ellipse(cx, cy + 6, 32, 30), rect(cx - 32, cy - 22, cx + 32, cy + 6)))
        fringe.append(minus(ellipse(cx, cy + 18, 27, 16), rect(cx - 30, cy - 10, cx + 30, cy + 10)))
    elif kind == "curls":
        curls = [ellipse(cx + 30 * math.cos(a), cy + 4 + 30 * math.sin(a), 10, 10)
                 for a in [i * math.pi / 7 for i in range(-3, 11)]]
        back.append(union(ellipse(cx, cy + 6, 30, 30), *curls))
        fringe.append(minus(ellipse(cx, cy + 18, 26, 16), rect(cx - 30, cy - 10, cx + 30, cy + 10)))
    elif kind == "braid":
        back.append(union(ellipse(cx, cy + 6, 30, 30), rect(cx - 29, cy - 8, cx + 29, cy + 6)))
        back.extend(ellipse(cx + 26, cy - 28 - 13 * i, 7, 8) for i in range(5))
        fringe.append(minus(ellipse(cx, cy + 20, 27, 14), rect(cx - 30, cy - 10, cx + 30, cy + 12)))
    elif kind == "bun":
        back.append(union(ellipse(cx, cy + 6, 29, 30), ellipse(cx, cy + 40, 16, 14)))
        fringe.append(minus(ellipse(cx, cy + 18, 26, 15), rect(cx - 30, cy - 10, cx + 30, cy + 12)))
    elif kind == "short":
        back.append(ellipse(cx, cy + 8, 28, 27))
        fringe.append(minus(ellipse(cx, cy + 20, 26, 14), rect(cx - 30, cy - 10, cx + 30, cy + 14)))
    elif kind == "spiky":
        spikes = [polygon([(cx + dx - 9, cy + 22), (cx + dx, cy + 52), (cx + dx + 9, cy + 22)])
                  for dx in (-20, -7, 7, 20)]
        back.append(union(ellipse(cx, cy + 8, 28, 26), *spikes))
        fringe.append(minus(ellipse(cx, cy + 20, 26, 14), rect(cx - 30, cy - 10, cx + 30, cy + 14)))
    else:
        raise SystemExit(f"no hair style {kind}")
    return [(s, paint, True) for s in back] + face() + [(s, paint, True) for s in fringe]


def torso(style):
    """clothes_b1: the body of a top, with its pattern."""
    colour, second, kind = style
    body = polygon([(70, 305), (130, 305), (126, 205), (74, 205)])
    paint = {"stripes": lambda: stripes(colour, second), "sequins": lambda: sequins(colour, second),
             "sheen": lambda: sheen(colour, second)}.get(kind, lambda: solid(colour))()
    pieces = [(body, paint, True)]
    neck = ellipse(100, 305, 10, 7)
    if kind == "collar":
        pieces.append((both_sides(polygon([(88, 306), (100, 296), (100, 290), (84, 300)])), solid(second), True))
    elif kind == "stitches":
        pieces.append((rect(99, 205, 101, 300), solid(second), False))
        pieces.extend((rect(x, 260, x + 14, 262), solid(second), False) for x in (78, 108))
        pieces.append((both_sides(polygon([(86, 306), (100, 292), (100, 284), (80, 300)])),
                       solid(darker(colour, 0.8)), True))
    elif kind == "hood":
        pieces.append((minus(ellipse(100, 306, 26, 12), ellipse(100, 308, 14, 8)), solid(second), True))
        pieces.append((rect(84, 214, 116, 236), solid(second), True))
    elif kind == "suit":
        pieces.append((polygon([(92, 305), (108, 305), (100, 240)]), solid(second), True))
        pieces.append((polygon([(97, 290), (103, 290), (104, 250), (100, 244), (96, 250)]), solid((180, 40, 50)),
                       True))
        pieces.extend((ellipse(100, y, 2, 2), solid(darker(colour, 0.5)), False) for y in (232, 218))
    pieces.append((neck, solid(SKIN), False))
    return pieces


def sleeves(style, long=True):
    """clothes_b2 (and the upper half of a suit): both arms with the hands."""
    colour, second, kind = style
    paint = {"stripes": lambda: stripes(colour, second), "sequins": lambda: sequins(colour, second),
             "sheen": lambda: sheen(colour, second)}.get(kind, lambda: solid(colour))()
    arm = polygon([(72, 304), (58, 296), (44, 212), (58, 208), (70, 262)])
    if not long:
        arm = polygon([(72, 304), (58, 296), (52, 264), (66, 260), (72, 280)])
    bare = polygon([(52, 266), (64, 262), (58, 208), (46, 212)])
    pieces = []
    if not long:
        pieces.append((both_sides(bare), solid(SKIN), True))
    pieces.append((both_sides(arm), paint, True))
    if kind == "stitches":
        pieces.append((both_sides(rect(46, 218, 58, 221)), solid(second), False))
    pieces.append((both_sides(ellipse(51, 202, 7, 8)), solid(SKIN), True))
    return pieces


def waistband(style):
    colour, second, kind = style
    pieces = [(rect(75, 196, 125, 208), solid(darker(colour, 0.8)), True)]
    if kind == "trousers" and second:
        pieces.append((rect(98, 196, 102, 208), solid(second), False))
    return pieces


def hips(style):
    colour, _, kind = style
    if kind == "skirt":
        return [(polygon([(75, 200), (125, 200), (130, 172), (70, 172)]), solid(colour), True)]
    return [(polygon([(75, 200), (125, 200), (127, 166), (73, 166)]), solid(colour), True)]


def seat(style):
    colour, second, kind = style
    if kind == "skirt":
        return [(polygon([(70, 176), (130, 176), (140, 122), (60, 122)]), solid(colour), True),
                (rect(60, 122, 140, 126), solid(lighter(colour)), False)]
    pieces = [(polygon([(76, 182), (124, 182), (120, 152), (80, 152)]), solid(colour), True)]
    if second:
        pieces.append((rect(99, 152, 101, 182), solid(second), False))
    return pieces


def leg(style, side):
    """pants_l_b1 / pants_r_b1: one leg of the trousers down to the ankle, or a bare leg below a skirt."""
    colour, second, kind = style
    x = 85 if side == "l" else 115
    if kind == "skirt":
        return [(rect(x - 8, 34, x + 8, 124), solid(SKIN), True)]
    pieces = [(polygon([(x - 14, 178), (x + 14, 178), (x + 11, 34), (x - 11, 34)]), solid(colour), True)]
    if second:
        pieces.append((rect(x - 10, 36, x + 10, 38), solid(second), False))
    return pieces


def dress_top(style):
    """suit_b1: a dress's bodice or a suit's jacket, with the sleeves."""
    colour, second, kind = style
    pieces = sleeves((colour, second, "plain"), long=kind != "dress")
    body = polygon([(70, 305), (130, 305), (124, 196), (76, 196)])
    pieces.append((body, solid(colour), True))
    if kind == "suit":
        pieces.extend(torso(style)[1:])
    else:
        pieces.append((minus(ellipse(100, 305, 14, 12), rect(80, 306, 120, 320)), solid(SKIN), True))
        if kind == "gown":
            pieces.append((rect(76, 200, 124, 206), solid(second), True))
    return pieces


def dress_skirt(style):
    """suit_b2_u: a dress's skirt with the legs below it, or a suit's trousers."""
    colour, second, kind = style
    if kind == "suit":
        return [(polygon([(74, 206), (126, 206), (128, 166), (72, 166)]), solid(colour), True)] + \
            [p for side in "lr" for p in leg((colour, None, "trousers"), side)]
    hem = 40 if kind == "gown" else 104
    pieces = [] if kind == "gown" else [(both_sides(rect(77, 34, 93, hem + 4)), solid(SKIN), True)]
    pieces.append((polygon([(76, 206), (124, 206), (146, hem), (54, hem)]), solid(colour), True))
    if kind == "gown":
        pieces.extend((ellipse(x, y, 1.6, 1.6), solid(second), False)
                      for y in range(60, 200, 18) for x in range(74, 128, 12))
    return pieces


def shoes(style):
    colour, second, kind = style
    one = union(ellipse(88, 20, 14, 9), rect(74, 12, 96, 20))
    pieces = []
    if kind == "boots":
        pieces.append((both_sides(rect(76, 18, 96, 64)), solid(colour), True))
    pieces.append((both_sides(one), solid(colour), True))
    pieces.append((both_sides(rect(74, 10, 100, 13)), solid(darker(colour, 0.6)), False))
    if kind == "sneakers":
        pieces.append((both_sides(polygon([(80, 16), (84, 16), (94, 26), (90, 26)])), solid(second), False))
    elif kind == "bow":
        pieces.append((both_sides(union(ellipse(84, 26, 5, 3.5), ellipse(93, 26, 5, 3.5))), solid(second), True))
    return pieces


def accessory(style):
    colour, second, kind = style
    cx, cy = HEAD
    if kind == "sun hat":
        return [(ellipse(cx, cy + 24, 48, 9), solid(colour), True),
                (union(ellipse(cx, cy + 36, 26, 16), rect(cx - 26, cy + 24, cx + 26, cy + 36)), solid(colour), True),
                (rect(cx - 26, cy + 26, cx + 26, cy + 32), solid(second), False)]
    if kind == "cap":
        return [(minus(ellipse(cx, cy + 20, 28, 24), rect(cx - 30, cy - 10, cx + 30, cy + 20)), solid(colour), True),
                (ellipse(cx + 22, cy + 21, 20, 5), solid(darker(colour, 0.8)), True),
                (ellipse(cx, cy + 44, 3, 3), solid(second), False)]
    if kind == "pearls":
        return [(ellipse(100 + 15 * math.cos(a), 312 - 12 * math.sin(a), 2.6, 2.6), solid(colour), True)
                for a in [i * math.pi / 10 for i in range(1, 10)]]
    if kind == "scarf":
        return [(polygon([(82, 320), (118, 320), (120, 302), (80, 302)]), stripes(colour, second, 5), True),
                (polygon([(104, 304), (116, 304), (114, 258), (102, 258)]), stripes(colour, second, 5), True)]
    raise SystemExit(f"no accessory style {kind}")


def piece_for(bone_name, note, style):
    name = bone_name[2:] if bone_name.startswith("b_") else bone_name
    table = {
        "hair_b1": lambda: hair(style),
        "clothes_b1": lambda: torso(style),
        "clothes_b2": lambda: sleeves(style, long=note not in SHORT_SLEEVES),
        "pants_b1_t": lambda: waistband(style),
        "pants_b1_u": lambda: hips(style),
        "pants_b1_d": lambda: seat(style),
        "pants_l_b1": lambda: leg(style, "l"),
        "pants_r_b1": lambda: leg(style, "r"),
        "suit_b1": lambda: dress_top(style),
        "suit_b2_u": lambda: dress_skirt(style),
        "shoes_b1": lambda: shoes(style),
        "acc_b1": lambda: accessory(style),
    }
    if name not in table:
        raise SystemExit(f"no picture for bone {bone_name}")
    return table[name]()


def render(bone, pieces):
    extent = (min(s.bounds[0] for s, _, _ in pieces), min(s.bounds[1] for s, _, _ in pieces),
              max(s.bounds[2] for s, _, _ in pieces), max(s.bounds[3] for s, _, _ in pieces))
    picture = picture_for(bone, extent)
    for shape, paint, outline in pieces:
        picture.draw(shape, paint, outline)
    return picture


def angry_face():
    picture = Picture(20, 20, 40, 40)
    picture.draw(ellipse(20, 20, 17, 17), solid((236, 80, 70)))
    picture.draw(polygon([(9, 27), (17, 23), (17, 21), (9, 25)]), solid(EYES), False)
    picture.draw(polygon([(31, 27), (23, 23), (23, 21), (31, 25)]), solid(EYES), False)
    picture.draw(minus(ellipse(20, 8, 8, 5), ellipse(20, 5, 9, 5)), solid(EYES), False)
    return picture


# ---- files -------------------------------------------------------------------------------------------------

def write_png(path, w, h, rgba):
    raw = b"".join(b"\x00" + bytes(rgba[row * w * 4:(row + 1) * w * 4]) for row in range(h))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def write_sheet(folder, sheet, frames):
    """frames: list of (frame name, Picture); laid side by side, top-aligned."""
    width = sum(p.w for _, p in frames)
    height = max(p.h for _, p in frames)
    rgba = bytearray(width * height * 4)
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
             '<plist version="1.0">', "<dict>", "    <key>frames</key>", "    <dict>"]
    x = 0
    for name, p in frames:
        for row in range(p.h):
            start = (row * width + x) * 4
            rgba[start:start + p.w * 4] = p.px[row * p.w * 4:(row + 1) * p.w * 4]
        lines += [f"        <key>{name}</key>", "        <dict>"]
        for key, value in (("x", x), ("y", 0), ("w", p.w), ("h", p.h), ("offsetX", 0), ("offsetY", 0),
                           ("originalWidth", p.w), ("originalHeight", p.h)):
            lines.append(f"            <key>{key}</key><integer>{value}</integer>")
        lines.append("        </dict>")
        x += p.w
    lines += ["    </dict>", "    <key>metadata</key>", "    <dict>",
              f"        <key>textureFileName</key><string>{sheet}.png</string>", "    </dict>", "</dict>", "</plist>"]
    base = os.path.join(CONTENT, folder, sheet)
    write_png(base + ".png", width, height, rgba)
    with open(base + ".plist", "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    print(f"{folder}/{sheet}: {len(frames)} frames, {width}x{height}")


def catalogue():
    db = sqlite3.connect(":memory:")
    with open(CATALOGUE, encoding="utf-8") as f:
        db.executescript(f.read())
    return db


def bones_of(armature_file):
    with open(armature_file, encoding="utf-8") as f:
        armature = json.load(f)["armatures"][0]
    return {b["name"]: (b["x"], b["y"]) for b in armature["bones"]}


def main():
    db = catalogue()
    for gender, (folder, armature_file) in ARMATURES.items():
        bones = bones_of(armature_file)
        names = dict(db.execute(f"select id, name from tb_{gender}_skeleton"))
        sheets = {}  # sheet -> {frame name: Picture}, in the catalogue's order
        rows = list(db.execute(f"select id, bones, skins, sheet, note from tb_{gender}_clothing order by rowid"))
        rows += [(cid, bone_ids, skins, sheet, None) for cid, bone_ids, skins, sheet in
                 db.execute(f"select id, bones, skins, sheet from tb_{gender}_npc_clothing order by rowid")]
        for cid, bone_ids, skins, sheet, note in rows:
            style = STYLES.get(note) if note is not None else NPC_STYLE
            if style is None:
                raise SystemExit(f"clothing {cid} ({gender}) has no style: add its note to STYLES")
            bone_names = [names[int(i)] for i in bone_ids.split("|")]
            skin_names = skins.split("|")
            if len(bone_names) != len(skin_names):
                raise SystemExit(f"clothing {cid} ({gender}): {len(bone_names)} bones, {len(skin_names)} skins")
            frames = sheets.setdefault(sheet, {})
            for bone_name, skin in zip(bone_names, skin_names):
                frame = skin + ".png"
                if frame not in frames:  # a frame another clothing already drew stays as it is
                    frames[frame] = render(bones[bone_name], piece_for(bone_name, note, style))
        for sheet, frames in sheets.items():
            write_sheet(folder, sheet, list(frames.items()))

    # The default sheet: the empty frame, the underwear and the angry face.
    lady = bones_of(ARMATURES["lady"][1])
    man = bones_of(ARMATURES["man"][1])
    undies = ((250, 236, 240), None, "plain")
    briefs = ((250, 236, 240), None, "briefs")
    frames = [
        ("tm.png", Picture(1, 1, 2, 2)),
        ("g_defalut_undies.png", render(lady["suit_b1"], underwear_top(undies))),
        ("g_default_briefs.png", render(lady["suit_b2_u"], underwear_bottom(briefs))),
        ("b_defalut_briefs.png", render(man["b_suit_b2_u"], underwear_bottom(((170, 200, 230), None, "briefs")))),
        ("face_angry.png", angry_face()),
    ]
    write_sheet(DEFAULT_SHEET[0], DEFAULT_SHEET[1], frames)


def underwear_top(style):
    return [(polygon([(78, 296), (122, 296), (124, 214), (76, 214)]), solid(style[0]), True),
            (both_sides(rect(82, 296, 85, 306)), solid(style[0]), False)]


def underwear_bottom(style):
    return [(both_sides(rect(78, 34, 94, 176)), solid(SKIN), True),
            (polygon([(75, 204), (125, 204), (122, 170), (100, 162), (78, 170)]), solid(style[0]), True)]


if __name__ == "__main__":
    main()
