#!/usr/bin/env python3
"""Draws the pictures of the sample's button, tab and icon sheets (content/ui/*.png, content/game_ui.png).

Run it from anywhere after adding a frame to one of those sheets or changing a label below:

    python3 content/make_ui_sheets.py

Each sheet keeps its plist: the frames stay where they are, with their sizes. Every frame keeps the plate colour
it has in the sheet (read at its top-left corner, inside the border, so a second run draws the same picture) and
gets a border one shade darker; a frame named in PICTURES below also gets what tells the player what it does: a
glyph (a coin, a star, a cross, a padlock...) or a short word, in a colour that stands out from its plate. Plates
that a screen writes its own caption on (backs, tabs, bars, bubbles) keep only the border. Only the Python
standard library is used.
"""

import math
import os
import re
import struct
import zlib

CONTENT = os.path.dirname(os.path.abspath(__file__))
SHEETS = ["ui/furniture", "ui/game_ui", "ui/guide", "ui/home", "ui/hud", "ui/login_ui", "ui/preload",
          "ui/setting", "ui/story", "ui/task", "ui/task_pop", "game_ui"]

# What a frame shows, by its name: ("glyph", kind) or ("word", text). A name missing here is a plate.
COIN, KV, STAMINA, STAR, HEART = ("glyph", "coin"), ("glyph", "kv"), ("glyph", "bolt"), ("glyph", "star"), \
    ("glyph", "heart")
CLOSE, OK, LOCK, PLUS = ("glyph", "cross"), ("glyph", "check"), ("glyph", "lock"), ("glyph", "plus")


def word(text):
    return ("word", text)


PICTURES = {
    # the bars and the head-up display
    "setting.png": ("glyph", "gear"), "upstamina.png": PLUS, "sales_ico.png": word("SALE"),
    "activity_ico.png": word("DAILY"), "ico_forum.png": word("NEWS"), "ico_reminder.png": word("!"),
    "rank_sss.png": word("SSS"), "rank_ss.png": word("SS"), "rank_s.png": word("S"), "rank_a.png": word("A"),
    "rank_b.png": word("B"), "rank_c.png": word("C"), "rank_d.png": word("D"), "rank_e.png": word("E"),
    "rank_f.png": word("F"), "btn_feedup.png": word("FEED"), "btn_feedup_dis.png": word("FEED"),
    "btn_phone.png": ("glyph", "phone"), "btn_phone_dis.png": ("glyph", "phone"), "btn_clothes.png": word("WEAR"),
    "btn_clothes_dis.png": word("WEAR"), "btn_task.png": word("GOALS"), "btn_task_dis.png": word("GOALS"),
    "star_01.png": STAR, "star_02.png": STAR, "star_03.png": STAR, "star_04.png": STAR, "star_05.png": STAR,
    "heart_01.png": HEART, "heart_02.png": HEART, "heart_03.png": HEART, "heart_04.png": HEART,
    "heart_05.png": HEART, "btn_close.png": CLOSE, "starrank.png": word("STARS"), "worldrank.png": word("WORLD"),
    "arearank.png": word("AREA"), "table_contacts.png": word("CONTACTS"), "table_friends.png": word("FRIENDS"),
    "downRank.png": ("glyph", "down"), "upRank.png": ("glyph", "up"), "rank_up.png": ("glyph", "up"),
    "rank_down.png": ("glyph", "down"), "visitapartment.png": word("VISIT"), "medal_See.png": word("MEDALS"),
    "sendstanima.png": word("SEND"), "ico_money.png": COIN, "ico_stamina.png": STAMINA, "ico_kv.png": KV,
    "ico_head.png": ("glyph", "head"), "btn_lock.png": LOCK, "btn_star.png": STAR, "btn_mail.png": ("glyph", "mail"),
    "ui_btn_home.png": ("glyph", "home"), "ui_icon_coin.png": COIN, "phone_head.png": ("glyph", "head"),
    "point_direct.png": ("glyph", "right"), "btn_bk1.png": PLUS, "btn_bk2.png": PLUS,
    # chat
    "btn_chat.png": ("glyph", "chat"), "ico_search.png": ("glyph", "search"), "btn_search_friend.png": word("FIND"),
    "btn_add_ico.png": PLUS, "ico_new_info.png": word("NEW"), "ico_friend_info.png": ("glyph", "head"),
    "ico_world.png": word("ALL"), "send_ico.png": word("SEND"), "voice_input.png": ("glyph", "mic"),
    "text_input.png": word("ABC"), "btn_start_record.png": ("glyph", "mic"), "btn_talk_txt.png": word("HOLD"),
    "chat_friend_01.png": word("FRIENDS"), "chat_friend_02.png": word("FRIENDS"), "chat_room_01.png": word("ROOM"),
    "chat_room_02.png": word("ROOM"),
    # sign-in, mail, rewards
    "signin_title.png": word("SIGN IN"), "receive.png": word("CLAIM"), "ico_kv_01.png": KV, "ico_money_01.png": COIN, "ico_stamina_01.png": STAMINA,
    "email_receive.png": word("TAKE"), "email_refuse.png": word("NO"), "email_agree.png": word("YES"),
    "email_check.png": word("READ"), "ico_furniture.png": word("HOME"),
    "ico_suit_018.png": word("SUIT"),
    # the guide
    "guide_arrows.png": ("glyph", "right"), "ico_hand.png": ("glyph", "hand"), "guidebreak.png": word("SKIP"),
    # log-in and role creation
    "start_girl.png": word("GIRL"), "start_boy.png": word("BOY"), "startgame.png": word("START"),
    "zuijindeng.png": word("RECENT"), "suoyoufuwu.png": word("ALL"), "start_randombtn.png": ("glyph", "dice"),
    "xuanzefuwu.png": word("SERVER"), "start_startbtn.png": word("GO"), "start_yourstar.png": word("YOUR STAR"),
    "start_formulate.png": word("STYLE"),
    # alerts and waits
    "icon_prompt.png": word("!"), "btn_wait.png": ("glyph", "clock"), "btn_ok.png": OK, "btn_not.png": CLOSE,
    # settings
    "btn_selecedurl.png": OK, "setting_title.png": word("SETTINGS"), "music_off.png": ("glyph", "note_off"), "music_on.png": ("glyph", "note"),
    "effect_off.png": word("FX OFF"), "effect_on.png": word("FX ON"), "setting_about.png": word("ABOUT"),
    "setting_help.png": word("HELP"), "setting_opinion.png": word("IDEAS"), "set_banding.png": word("LINK"),
    "game_out.png": word("LOG OUT"), "btn_exitSys.png": word("EXIT"), "package_btn.png": word("GIFT CODE"),
    # the story's bubbles and calls
    "talk_icon.png": ("glyph", "chat"), "icon_ren.png": ("glyph", "head"), "ico_phone.png": ("glyph", "phone"),
    "ico_time.png": ("glyph", "clock"), "phone_head_01.png": ("glyph", "head"), "phone_head_02.png": ("glyph", "head"),
    "phone_head_04.png": ("glyph", "head"), "phone_head_05.png": ("glyph", "head"),
    "phone_head_08.png": ("glyph", "head"), "btn_phone_call.png": ("glyph", "phone"),
    # the task bar and the goals pop
    "btn_list1.png": word("OK"), "btn_bk6.png": word("GET"), "btn_task_02.png": word("TASK"), "ico_hook.png": OK, "ico_t.png": word("T"),
    "ico_gold.png": COIN, "ico_green.png": OK, "ico_info.png": word("i"), "highest.png": word("TOP"),
    "table_goals.png": word("GOALS"), "table_achieve.png": word("AWARDS"), "ico_bmoor.png": word("MORE"),
    "medal_1.png": ("glyph", "medal"), "medal_2.png": ("glyph", "medal"), "medal_3.png": ("glyph", "medal"),
    "medal_4.png": ("glyph", "medal"), "medal_5.png": ("glyph", "medal"), "medal_6.png": ("glyph", "medal"),
    "medal_7.png": ("glyph", "medal"), "medal_8.png": ("glyph", "medal"),
    # furnishing
    "furniture_back.png": ("glyph", "left"), "furniture_left_right.png": ("glyph", "leftright"),
    "furniture_ok.png": OK, "furniture_buy.png": word("BUY"), "furniture_money.png": COIN, "furniture_kv.png": KV,
    "furniture_ico_theme.png": word("ROOM"), "furniture_ico_own.png": word("MINE"),
    "furniture_ico_desk.png": word("DESK"), "furniture_ico_bed.png": word("BED"),
    "furniture_ico_photo.png": word("ART"), "furniture_ico_pet.png": word("PET"), "furniture_ico_car.png": word("CAR"),
    "furniture_ico_moto.png": word("BIKE"), "furniture_ico_light.png": word("LAMP"),
    "furniture_ico_more.png": word("MORE"), "furniture_choose.png": OK, "btn_buyjg.png": word("BUY"),
    "btn_buyqc.png": word("BUY"), "btn_praise_ico.png": ("glyph", "thumb"), "btn_satire_ico.png": ("glyph", "thumbdown"),
    # the wardrobe
    "hair.png": word("HAIR"), "b_hair.png": word("HAIR"), "tops.png": word("TOPS"), "b_tops.png": word("TOPS"),
    "bottoms.png": word("PANTS"), "b_bottoms.png": word("PANTS"), "suits.png": word("SUITS"),
    "b_suits.png": word("SUITS"), "shoes.png": word("SHOES"), "b_shoes.png": word("SHOES"),
    "accessories.png": word("ACC"), "b_accessories.png": word("ACC"), "gantanhao.png": word("!"),
    "clothes_lock.png": LOCK, "icon_star.png": STAR, "icon_love.png": HEART, "clothes_moneybuy.png": COIN,
    "clothes_kvbuy.png": KV, "clothes_ok.png": OK, "wechat_takephoto.png": ("glyph", "camera"),
    "bar_takephoto.png": ("glyph", "camera"),
    # the shops and offers
    "shop_title.png": word("SHOP"), "sales_add.png": PLUS, "sales_money_btn.png": word("BUY"),
    "sales_money_btn2.png": word("BUY"), "ico_kv_02.png": KV, "ico_kv_03.png": KV, "ico_kv_04.png": KV,
    "ico_kv_05.png": KV, "ico_kv_06.png": KV, "ico_kv_07.png": KV, "ico_kv_08.png": KV, "ico_money_02.png": COIN,
    "ico_money_03.png": COIN, "ico_money_04.png": COIN, "ico_money_05.png": COIN, "ico_money_06.png": COIN,
    "ico_money_07.png": COIN, "ico_money_08.png": COIN, "ico_stamina_02.png": STAMINA,
    "ico_stamina_03.png": STAMINA, "ico_stamina_04.png": STAMINA, "ico_stamina_05.png": STAMINA,
    "ico_stamina_06.png": STAMINA, "ico_stamina_07.png": STAMINA, "ico_stamina_08.png": STAMINA,
    "btn_act_buy.png": word("BUY"), "btn_act_start.png": word("GO"), "act_statue_02.png": word("DONE"),
    "act_statue_03.png": OK,
    # the share and the player card
    "wechat_friendcicle.png": word("MOMENTS"), "wechat_friendgood.png": word("FRIEND"), "data_save.png": word("SAVE"),
    "data_btn1.png": word("EDIT"), "data_btn2.png": word("PHOTO"), "data_btn3.png": word("MEDAL"),
    "data_btn4.png": word("VISIT"), "data_btn5.png": word("CHAT"), "btn_add_friend2.png": word("ADD"),
    "data_birth.png": word("BIRTH"), "data_lv.png": word("LV"), "data_place.png": word("CITY"),
    "data_sign.png": word("SIGN"), "data_txt1.png": word("NAME"), "data_txt2.png": word("ID"),
    "data_actA.png": word("INFO"), "data_defA.png": word("INFO"), "data_actB.png": word("PHOTOS"),
    "data_defB.png": word("PHOTOS"), "medal_info_img.png": ("glyph", "medal"), "badPng.png": word("?"),
    "progress_phone_couple.png": HEART, "progress_phone_work.png": word("WORK"),
}

# The wardrobe's item icons: the kind of clothing on the item's own colour.
for _kind, _label in (("hair", "HAIR"), ("top", "TOP"), ("pants", "PANTS"), ("suit", "SUIT"), ("shoes", "SHOES"),
                      ("acc", "ACC")):
    for _ids in (("b", (101, 102, 201, 202, 301, 401, 501, 502, 601, 602)),
                 ("g", (1001, 1002, 1003, 1004, 2001, 2002, 2003, 2004, 2005, 2006, 2007, 3001, 3002, 4001, 4002,
                        5001, 5002, 6001, 6002))):
        for _id in _ids[1]:
            PICTURES[f"icon_{_ids[0]}_{_kind}_{_id}.png"] = word(_label)

# 5x7 capitals, digits and a few signs; "#" is ink.
FONT = {
    "A": [" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"],
    "B": ["#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "],
    "C": [" ####", "#    ", "#    ", "#    ", "#    ", "#    ", " ####"],
    "D": ["#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "],
    "E": ["#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"],
    "F": ["#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "],
    "G": [" ####", "#    ", "#    ", "# ###", "#   #", "#   #", " ### "],
    "H": ["#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"],
    "I": ["#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "#####"],
    "i": ["  #  ", "     ", " ##  ", "  #  ", "  #  ", "  #  ", " ### "],
    "J": ["  ###", "    #", "    #", "    #", "    #", "#   #", " ### "],
    "K": ["#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"],
    "L": ["#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"],
    "M": ["#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"],
    "N": ["#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"],
    "O": [" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "],
    "P": ["#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "],
    "Q": [" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"],
    "R": ["#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"],
    "S": [" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "],
    "T": ["#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "],
    "U": ["#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "],
    "V": ["#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "],
    "W": ["#   #", "#   #", "#   #", "# # #", "# # #", "## ##", "#   #"],
    "X": ["#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"],
    "Y": ["#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "],
    "Z": ["#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"],
    "0": [" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "],
    "1": ["  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "],
    "2": [" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"],
    "3": ["#### ", "    #", "    #", " ### ", "    #", "    #", "#### "],
    "4": ["   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "],
    "5": ["#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "],
    "6": [" ### ", "#    ", "#    ", "#### ", "#   #", "#   #", " ### "],
    "7": ["#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "],
    "8": [" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "],
    "9": [" ### ", "#   #", "#   #", " ####", "    #", "    #", " ### "],
    "!": ["  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "     ", "  #  "],
    "?": [" ### ", "#   #", "    #", "   # ", "  #  ", "     ", "  #  "],
    "$": ["  #  ", " ####", "# #  ", " ### ", "  # #", "#### ", "  #  "],
    " ": ["     "] * 7,
}


def read_png(path):
    """RGBA, 8 bits, not interlaced: the kind these sheets are written as."""
    data = open(path, "rb").read()
    w, h, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", data[16:29])
    if (depth, colour, interlace) != (8, 6, 0):
        raise SystemExit(f"{path}: not an 8-bit RGBA picture without interlace")
    idat, pos = b"", 8
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        if kind == b"IDAT":
            idat += data[pos + 8:pos + 8 + length]
        pos += 12 + length
    raw, stride = zlib.decompress(idat), w * 4
    out, prev = bytearray(w * h * 4), bytearray(stride)
    for row in range(h):
        kind, line = raw[row * (stride + 1)], bytearray(raw[row * (stride + 1) + 1:(row + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b = prev[i]
            c = prev[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        out[row * stride:(row + 1) * stride] = line
        prev = line
    return w, h, out


def write_png(path, w, h, rgba):
    raw = b"".join(b"\x00" + bytes(rgba[row * w * 4:(row + 1) * w * 4]) for row in range(h))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)

    with open(path + ".tmp", "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))
    os.replace(path + ".tmp", path)


def frames_of(plist):
    text = open(plist, encoding="utf-8").read()
    frames = []
    for name, body in re.findall(r"<key>([^<]+\.png)</key>\s*<dict>(.*?)</dict>", text, re.S):
        values = dict(re.findall(r"<key>(\w+)</key><integer>(-?\d+)</integer>", body))
        frames.append((name, int(values["x"]), int(values["y"]), int(values["w"]), int(values["h"])))
    return frames


class Frame:
    """One frame's rectangle of the sheet's pixels; shapes are tested at pixel centres, 4x4 samples for edges."""

    def __init__(self, rgba, stride_w, x, y, w, h):
        self.rgba, self.sw, self.x, self.y, self.w, self.h = rgba, stride_w, x, y, w, h

    def get(self, px, py):
        i = ((self.y + py) * self.sw + self.x + px) * 4
        return tuple(self.rgba[i:i + 4])

    def put(self, px, py, rgb, cover):
        if cover <= 0 or not (0 <= px < self.w and 0 <= py < self.h):
            return
        i = ((self.y + py) * self.sw + self.x + px) * 4
        for k in range(3):
            self.rgba[i + k] = round(self.rgba[i + k] * (1 - cover) + rgb[k] * cover)
        self.rgba[i + 3] = max(self.rgba[i + 3], round(255 * cover))

    def fill(self, inside, rgb, box=None):
        x0, y0, x1, y1 = box or (0, 0, self.w, self.h)
        for py in range(max(0, int(y0)), min(self.h, int(math.ceil(y1)))):
            for px in range(max(0, int(x0)), min(self.w, int(math.ceil(x1)))):
                hits = sum(inside(px + (sx + 0.5) / 4, py + (sy + 0.5) / 4) for sx in range(4) for sy in range(4))
                self.put(px, py, rgb, hits / 16)


def luminance(rgb):
    return 0.299 * rgb[0] + 0.587 * rgb[1] + 0.114 * rgb[2]


def ink_for(plate):
    return (40, 30, 40) if luminance(plate) > 150 else (255, 255, 255)


def shade(rgb, k):
    return tuple(max(0, min(255, round(c * k))) for c in rgb)


# Shapes in a unit square (0..1 both ways, y down), scaled into the frame's glyph box.
def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r0, r1):
    return lambda x, y: r0 * r0 <= (x - cx) ** 2 + (y - cy) ** 2 <= r1 * r1


def box(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def poly(points):
    def inside(x, y):
        odd, n = False, len(points)
        for i in range(n):
            (ax, ay), (bx, by) = points[i], points[(i + 1) % n]
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                odd = not odd
        return odd
    return inside


def stroke(ax, ay, bx, by, width):
    def inside(x, y):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        return (x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2 <= (width / 2) ** 2
    return inside


def any_of(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def but(shape, cut):
    return lambda x, y: shape(x, y) and not cut(x, y)


def star_points(cx, cy, r0, r1, n=5):
    return [(cx + (r1 if i % 2 == 0 else r0) * math.sin(math.pi * i / n),
             cy - (r1 if i % 2 == 0 else r0) * math.cos(math.pi * i / n)) for i in range(2 * n)]


def heart(x, y):
    return circle(0.32, 0.36, 0.2)(x, y) or circle(0.68, 0.36, 0.2)(x, y) or \
        poly([(0.13, 0.44), (0.87, 0.44), (0.5, 0.88)])(x, y)


def gear(x, y):
    a, r = math.atan2(y - 0.5, x - 0.5), math.hypot(x - 0.5, y - 0.5)
    tooth = 0.42 if math.cos(8 * a) > 0.3 else 0.33
    return 0.13 <= r <= tooth


# A glyph: list of (shape, colour role); roles: "ink" (stands out from the plate), or a fixed colour.
GOLD, GOLD_DARK, BLUE, BLUE_DARK, RED, YELLOW = (250, 200, 40), (170, 120, 10), (90, 200, 250), (30, 110, 190), \
    (230, 60, 80), (255, 220, 60)
GLYPHS = {
    "coin": [(circle(0.5, 0.5, 0.42), GOLD_DARK), (circle(0.5, 0.5, 0.35), GOLD),
             (any_of(stroke(0.5, 0.22, 0.5, 0.78, 0.08), stroke(0.38, 0.36, 0.62, 0.36, 0.09),
                     stroke(0.38, 0.36, 0.62, 0.64, 0.09), stroke(0.38, 0.64, 0.62, 0.64, 0.09)), GOLD_DARK)],
    "kv": [(poly([(0.5, 0.1), (0.88, 0.4), (0.5, 0.92), (0.12, 0.4)]), BLUE_DARK),
           (poly([(0.5, 0.18), (0.8, 0.41), (0.5, 0.82), (0.2, 0.41)]), BLUE),
           (stroke(0.2, 0.41, 0.8, 0.41, 0.05), BLUE_DARK)],
    "bolt": [(poly([(0.58, 0.06), (0.22, 0.56), (0.48, 0.56), (0.4, 0.94), (0.8, 0.4), (0.54, 0.4)]), YELLOW),
             (poly([(0.58, 0.06), (0.22, 0.56), (0.3, 0.56), (0.62, 0.1)]), GOLD_DARK)],
    "star": [(poly(star_points(0.5, 0.54, 0.2, 0.46)), GOLD_DARK), (poly(star_points(0.5, 0.54, 0.15, 0.38)), YELLOW)],
    "heart": [(heart, RED)],
    "cross": [(any_of(stroke(0.22, 0.22, 0.78, 0.78, 0.16), stroke(0.78, 0.22, 0.22, 0.78, 0.16)), "ink")],
    "check": [(any_of(stroke(0.18, 0.52, 0.42, 0.76, 0.16), stroke(0.42, 0.76, 0.84, 0.26, 0.16)), "ink")],
    "plus": [(any_of(stroke(0.5, 0.18, 0.5, 0.82, 0.18), stroke(0.18, 0.5, 0.82, 0.5, 0.18)), "ink")],
    "lock": [(but(box(0.22, 0.44, 0.78, 0.88), circle(0.5, 0.64, 0.07)), "ink"), (ring(0.5, 0.42, 0.14, 0.24), "ink")],
    "gear": [(gear, "ink")],
    "head": [(circle(0.5, 0.33, 0.19), "ink"), (but(circle(0.5, 0.95, 0.38), box(0, 0.92, 1, 1)), "ink")],
    "mail": [(but(box(0.12, 0.24, 0.88, 0.76), any_of(stroke(0.12, 0.24, 0.5, 0.54, 0.07),
                                                       stroke(0.88, 0.24, 0.5, 0.54, 0.07))), "ink")],
    "home": [(poly([(0.5, 0.12), (0.9, 0.48), (0.1, 0.48)]), "ink"),
             (but(box(0.2, 0.46, 0.8, 0.88), box(0.42, 0.6, 0.58, 0.88)), "ink")],
    "phone": [(but(box(0.3, 0.1, 0.7, 0.9), box(0.36, 0.2, 0.64, 0.72)), "ink"), (circle(0.5, 0.81, 0.05), "ink")],
    "chat": [(any_of(poly([(0.1, 0.2), (0.9, 0.2), (0.9, 0.68), (0.4, 0.68), (0.22, 0.86), (0.26, 0.68),
                           (0.1, 0.68)])), "ink")],
    "search": [(ring(0.42, 0.42, 0.18, 0.28), "ink"), (stroke(0.62, 0.62, 0.86, 0.86, 0.14), "ink")],
    "mic": [(any_of(box(0.38, 0.14, 0.62, 0.58), circle(0.5, 0.14, 0.12), circle(0.5, 0.58, 0.12)), "ink"),
            (stroke(0.5, 0.7, 0.5, 0.88, 0.08), "ink"), (stroke(0.32, 0.88, 0.68, 0.88, 0.08), "ink")],
    "clock": [(ring(0.5, 0.5, 0.32, 0.42), "ink"), (stroke(0.5, 0.5, 0.5, 0.26, 0.08), "ink"),
              (stroke(0.5, 0.5, 0.68, 0.58, 0.08), "ink")],
    "note": [(any_of(circle(0.34, 0.74, 0.13), stroke(0.45, 0.74, 0.45, 0.16, 0.08),
                     stroke(0.45, 0.16, 0.75, 0.28, 0.1)), "ink")],
    "note_off": [(any_of(circle(0.34, 0.74, 0.13), stroke(0.45, 0.74, 0.45, 0.16, 0.08),
                         stroke(0.45, 0.16, 0.75, 0.28, 0.1)), "ink"), (stroke(0.15, 0.15, 0.85, 0.85, 0.08), RED)],
    "up": [(poly([(0.5, 0.14), (0.86, 0.6), (0.62, 0.6), (0.62, 0.88), (0.38, 0.88), (0.38, 0.6), (0.14, 0.6)]),
            "ink")],
    "down": [(poly([(0.5, 0.86), (0.86, 0.4), (0.62, 0.4), (0.62, 0.12), (0.38, 0.12), (0.38, 0.4), (0.14, 0.4)]),
              "ink")],
    "right": [(poly([(0.86, 0.5), (0.4, 0.14), (0.4, 0.38), (0.12, 0.38), (0.12, 0.62), (0.4, 0.62), (0.4, 0.86)]),
               "ink")],
    "left": [(poly([(0.14, 0.5), (0.6, 0.14), (0.6, 0.38), (0.88, 0.38), (0.88, 0.62), (0.6, 0.62), (0.6, 0.86)]),
              "ink")],
    "leftright": [(poly([(0.06, 0.5), (0.32, 0.24), (0.32, 0.4), (0.68, 0.4), (0.68, 0.24), (0.94, 0.5),
                         (0.68, 0.76), (0.68, 0.6), (0.32, 0.6), (0.32, 0.76)]), "ink")],
    "hand": [(any_of(box(0.36, 0.1, 0.52, 0.6), circle(0.44, 0.1, 0.08), box(0.3, 0.5, 0.78, 0.88),
                     circle(0.54, 0.88, 0.24)), "ink")],
    "camera": [(but(any_of(box(0.1, 0.3, 0.9, 0.82), box(0.34, 0.2, 0.62, 0.32)), ring(0.5, 0.56, 0.0, 0.17)), "ink"),
               (circle(0.5, 0.56, 0.1), "ink")],
    "medal": [(poly([(0.3, 0.06), (0.46, 0.06), (0.56, 0.42), (0.44, 0.46)]), RED),
              (poly([(0.7, 0.06), (0.54, 0.06), (0.44, 0.42), (0.56, 0.46)]), BLUE_DARK),
              (circle(0.5, 0.64, 0.28), GOLD_DARK), (poly(star_points(0.5, 0.65, 0.09, 0.2)), YELLOW)],
    "dice": [(but(box(0.16, 0.16, 0.84, 0.84), any_of(circle(0.32, 0.32, 0.07), circle(0.5, 0.5, 0.07),
                                                       circle(0.68, 0.68, 0.07))), "ink")],
    "thumb": [(any_of(box(0.14, 0.46, 0.3, 0.88), poly([(0.36, 0.46), (0.52, 0.12), (0.62, 0.16), (0.58, 0.42),
                                                         (0.86, 0.44), (0.82, 0.88), (0.36, 0.88)])), "ink")],
    "thumbdown": [(any_of(box(0.14, 0.12, 0.3, 0.54), poly([(0.36, 0.54), (0.52, 0.88), (0.62, 0.84), (0.58, 0.58),
                                                             (0.86, 0.56), (0.82, 0.12), (0.36, 0.12)])), "ink")],
}


def draw_glyph(frame, kind, plate):
    side = min(frame.w, frame.h) * 0.8
    ox, oy = (frame.w - side) / 2, (frame.h - side) / 2
    for shape, role in GLYPHS[kind]:
        colour = ink_for(plate) if role == "ink" else role
        frame.fill(lambda x, y, s=shape: s((x - ox) / side, (y - oy) / side), colour,
                   (ox - 1, oy - 1, ox + side + 1, oy + side + 1))


def draw_word(frame, text, plate):
    lines = text.split(" ") if len(text) > 6 and " " in text and frame.h > 2.2 * frame.w / len(text) * 1.4 else [text]
    cols = max(len(line) for line in lines) * 6 - 1
    rows = len(lines) * 9 - 2
    scale = min((frame.w - 8) / cols, (frame.h - 8) / rows)
    if scale < 1:
        scale = min((frame.w - 2) / cols, (frame.h - 2) / rows)
    scale = max(scale, 0.5)
    if scale >= 1:
        scale = math.floor(scale * 2) / 2
    ink, shadow = ink_for(plate), shade(plate, 0.6)
    for li, line in enumerate(lines):
        width = (len(line) * 6 - 1) * scale
        x0 = (frame.w - width) / 2
        y0 = (frame.h - rows * scale) / 2 + li * 9 * scale

        def text(x, y, x0=x0, y0=y0, line=line):
            col, row = math.floor((x - x0) / scale), math.floor((y - y0) / scale)
            if not (0 <= row < 7 and 0 <= col < len(line) * 6):
                return False
            ch, rx = line[col // 6], col % 6
            glyph = FONT.get(ch, FONT.get(ch.upper(), FONT["?"]))
            return rx < 5 and glyph[row][rx] == "#"

        area = (x0 - 2, y0 - 2, x0 + width + 3, y0 + 7 * scale + 3)
        if ink == (255, 255, 255) and scale >= 1.5:
            frame.fill(lambda x, y: text(x - 1, y - 1), shadow, area)
        frame.fill(text, ink, area)


def draw_frame(frame, name):
    picture = PICTURES.get(name)
    if picture is None:
        return
    # The plate is the frame's commonest colour; what lies on its outer ring (the border, see-through corners)
    # stays, and everything else is painted plate again first, so a second run draws the same picture.
    counts, ring_colours = {}, set()
    for py in range(frame.h):
        for px in range(frame.w):
            colour = frame.get(px, py)
            counts[colour] = counts.get(colour, 0) + 1
            if px in (0, frame.w - 1) or py in (0, frame.h - 1):
                ring_colours.add(colour)
    opaque = {c: n for c, n in counts.items() if c[3] > 0}
    if not opaque:
        return
    plate_rgba = max(opaque, key=lambda c: (opaque[c], c))
    for py in range(frame.h):
        for px in range(frame.w):
            colour = frame.get(px, py)
            if colour[3] > 0 and colour not in ring_colours:
                i = ((frame.y + py) * frame.sw + frame.x + px) * 4
                frame.rgba[i:i + 4] = bytes(plate_rgba)
    kind, what = picture
    if kind == "glyph":
        draw_glyph(frame, what, plate_rgba[:3])
    else:
        draw_word(frame, what, plate_rgba[:3])


def main():
    for sheet in SHEETS:
        png = os.path.join(CONTENT, sheet + ".png")
        w, h, rgba = read_png(png)
        drawn = 0
        for name, x, y, fw, fh in frames_of(os.path.join(CONTENT, sheet + ".plist")):
            if x + fw > w or y + fh > h:
                raise SystemExit(f"{sheet}: frame {name} lies outside the picture")
            draw_frame(Frame(rgba, w, x, y, fw, fh), name)
            drawn += name in PICTURES
        write_png(png, w, h, rgba)
        print(f"{sheet}.png: {drawn} pictures drawn")


if __name__ == "__main__":
    main()
