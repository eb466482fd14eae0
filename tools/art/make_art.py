#!/usr/bin/env python3
"""Placeholder art for the resource bundles.

No art comes with the product, so every image the screens name is drawn here as a flat, legible
placeholder: a shape that says what the element is (panel, button, close cross, lock, arrow, bar,
wheel, bubble...) in a colour of its bundle folder, with the image's name written on it. Sizes are
the points at which the screens show them (1x files: one pixel per point).

Usage: tools/art/make_art.py [--scale N] [resources-dir]   (default: scale 2, the repository's resources/)
Writes resources/ZIDUDIRE.bundle/... and resources/DERIR.bundle/...; the output is deterministic.
Only the Python standard library is used.
"""
import math
import os
import struct
import sys
import zlib

ZIDUDIRE = {
    "age12": (48, 60),
    "age16": (48, 60),
    "age8": (48, 60),
    "gifts/Infinite_buy": (26, 26),
    "gifts/Infinite_chooseimage": (140, 50),
    "gifts/Infinite_chooselight": (82, 82),
    "gifts/Infinite_countbg": (80, 26),
    "gifts/Infinite_counticon": (34, 26),
    "gifts/Infinite_line_select": (40, 2),
    "gifts/Infinite_payget_select": (60, 15),
    "gifts/Infinite_payget_unselect": (60, 15),
    "gifts/Infinite_process": (200, 16),
    "gifts/Infinite_processimg": (326, 20),
    "gifts/Infinite_propsimg": (80, 80),
    "gifts/Infinite_start1": (94, 50),
    "gifts/Infinite_start2": (94, 50),
    "gifts/Infinite_start3": (94, 50),
    "gifts/Infinite_start4": (94, 50),
    "gifts/Infinite_start5": (94, 50),
    "gifts/Infinite_start6": (94, 50),
    "gifts/Infinite_status0": (65, 20),
    "gifts/Infinite_status1": (65, 20),
    "gifts/Infinite_status2": (65, 20),
    "gifts/Infinite_successbg": (300, 280),
    "gifts/Infinite_successclose": (26, 26),
    "gifts/Infinite_sure": (60, 25),
    "gifts/Infinite_timeget_select": (60, 15),
    "gifts/Infinite_timeget_unselect": (60, 15),
    "gifts/bg_coin_frame": (360, 240),
    "gifts/bg_coinlogo": (360, 240),
    "gifts/bg_dis_expand": (360, 240),
    "gifts/bg_expand": (360, 240),
    "gifts/bg_gifts_common": (360, 240),
    "gifts/bg_infiniterecharge": (360, 240),
    "gifts/bg_luckybag": (360, 240),
    "gifts/bg_luckycard": (360, 240),
    "gifts/bg_luckycardtitle": (200, 40),
    "gifts/bg_notice": (360, 240),
    "gifts/bg_notice_title": (200, 40),
    "gifts/bg_shoptop": (360, 240),
    "gifts/bg_superdiscount": (570, 367),
    "gifts/bg_supergifts": (570, 367),
    "gifts/bg_totalcharge": (360, 240),
    "gifts/bg_voucher": (315, 290),
    "gifts/btn_reco_title": (72, 18),
    "gifts/btn_shop_normal": (100, 58),
    "gifts/btn_shop_select": (100, 58),
    "gifts/btn_shop_title": (55, 15),
    "gifts/btn_tc_selected": (100, 36),
    "gifts/btn_tc_unselected": (100, 36),
    "gifts/card_baijin": (100, 130),
    "gifts/card_baijin_backbg": (100, 130),
    "gifts/card_baijin_emptybg": (100, 130),
    "gifts/card_buybg": (100, 130),
    "gifts/card_choosebg": (100, 130),
    "gifts/card_choosepointbg": (100, 130),
    "gifts/card_count_baijin": (100, 130),
    "gifts/card_count_zhizun": (100, 130),
    "gifts/card_countbg": (100, 130),
    "gifts/card_frame_baiijin": (100, 130),
    "gifts/card_frame_zhizun": (100, 130),
    "gifts/card_guesscorrect": (100, 130),
    "gifts/card_guesserror": (100, 130),
    "gifts/card_itembg": (100, 130),
    "gifts/card_process": (200, 16),
    "gifts/card_process_circle": (200, 16),
    "gifts/card_processbg": (200, 16),
    "gifts/card_rulebg": (72, 18),
    "gifts/card_start": (100, 130),
    "gifts/card_zhizun": (100, 130),
    "gifts/card_zhizun_backbg": (100, 130),
    "gifts/card_zhizun_emptybg": (100, 130),
    "gifts/coin_gift_disable": (80, 80),
    "gifts/coin_gift_normal": (80, 80),
    "gifts/fontchange": (80, 80),
    "gifts/frame_props_common": (360, 240),
    "gifts/holiday_bg": (360, 240),
    "gifts/holiday_child_title": (200, 40),
    "gifts/holiday_childbg": (360, 240),
    "gifts/holiday_leftbg": (360, 240),
    "gifts/holiday_rightbg": (360, 240),
    "gifts/holiday_rule_bg": (360, 240),
    "gifts/holiday_topbg": (360, 240),
    "gifts/image_blue_lock": (24, 24),
    "gifts/image_lock": (24, 24),
    "gifts/img_float_gift": (62, 60),
    "gifts/largebill_titlebg": (440, 35),
    "gifts/limitbuy_bottombg": (217, 8),
    "gifts/limitbuy_cellbg": (465, 105),
    "gifts/main_close": (60, 60),
    "gifts/menu_hint": (24, 24),
    "gifts/notice_close": (40, 40),
    "gifts/page_dis_down": (24, 24),
    "gifts/page_discount_selected": (96, 38),
    "gifts/page_discount_unselected": (96, 38),
    "gifts/page_menu_down": (24, 24),
    "gifts/page_menu_selected": (96, 38),
    "gifts/page_menu_unselected": (96, 38),
    "gifts/page_subdis_selected": (96, 38),
    "gifts/page_subdis_unselected": (96, 38),
    "gifts/page_submenu_selected": (96, 38),
    "gifts/page_submenu_unselected": (96, 38),
    "gifts/pop_limitbuy_bg": (360, 240),
    "gifts/pop_limitbuy_closebtn": (40, 40),
    "gifts/pop_limitbuytitle_bg": (200, 40),
    "gifts/pop_limitconten_bg": (360, 240),
    "gifts/pop_litime_bg": (280, 115),
    "gifts/pop_litime_btn": (84, 32),
    "gifts/pop_litime_con1": (142, 25),
    "gifts/pop_litime_con2": (134, 22),
    "gifts/pop_litime_right": (48, 36),
    "gifts/pop_litime_title": (110, 41),
    "gifts/props_tool_tips": (160, 80),
    "gifts/time_addimg": (24, 24),
    "gifts/time_btn_disabled": (100, 36),
    "gifts/time_btn_normal": (100, 36),
    "gifts/time_gift_add": (24, 24),
    "gifts/time_gift_masking": (60, 60),
    "gifts/time_gift_selectbg": (360, 240),
    "gifts/time_gift_selectclose": (36, 36),
    "gifts/time_ptopsbg": (360, 240),
    "gifts/time_titlebg": (169, 20),
    "gifts/time_titlebg_right": (200, 40),
    "gifts/title_bottom_line": (120, 4),
    "gifts/title_left_line": (120, 4),
    "gifts/voucher_gift_disable": (80, 80),
    "gifts/voucher_gift_normal": (80, 80),
    "gifts/voucher_gift_progress": (200, 16),
    "gifts/voucher_gift_progressbg": (200, 16),
    "gifts/voucher_reco_bg": (360, 240),
    "gifts/voucher_reco_icon": (24, 24),
    "gifts/voucher_status_disable": (80, 80),
    "gifts/voucher_status_normal": (80, 80),
    "loading": (100, 100),
    "loadingicon": (24, 24),
    "luck/btn_luck": (100, 36),
    "luck/img_luck": (80, 80),
    "mall/arrow_lottery_bug": (24, 24),
    "mall/arrow_welfare": (24, 24),
    "mall/bg_bugwelfareitem": (360, 240),
    "mall/bg_con_turnable": (300, 300),
    "mall/bg_conbug_turnable": (300, 300),
    "mall/bg_content": (360, 240),
    "mall/bg_item_bug": (360, 240),
    "mall/bg_reitem_normal": (360, 240),
    "mall/bg_reitem_select": (360, 240),
    "mall/bg_shopprop": (360, 240),
    "mall/bg_superwelfareitem": (360, 240),
    "mall/bg_turmable_cmasking": (60, 60),
    "mall/bg_welfareadvi": (360, 240),
    "mall/bg_welfareitem": (360, 240),
    "mall/bgcon_bugturnable": (667, 375),
    "mall/bgcon_sponsovipr": (667, 375),
    "mall/bgcon_supermall": (667, 375),
    "mall/btn_buggift_disable": (100, 36),
    "mall/btn_buggift_normal": (100, 36),
    "mall/btn_lottery_click": (100, 36),
    "mall/btn_lottery_normal": (100, 36),
    "mall/btn_re_disable": (100, 36),
    "mall/frame_buggift": (360, 240),
    "mall/frame_item": (360, 240),
    "mall/frame_specialitem": (360, 240),
    "mall/frame_turnable_choose": (95, 118),
    "mall/frame_welfare_key": (360, 240),
    "mall/frame_welfare_nums": (360, 240),
    "mall/frame_welfaregift": (360, 240),
    "mall/getforfreetips": (48, 48),
    "mall/image_sash": (80, 80),
    "mall/img_float_gift": (52, 55),
    "mall/img_float_giftgeted": (68, 55),
    "mall/img_handshank": (80, 80),
    "mall/img_sponsorBg": (360, 240),
    "mall/main_close": (40, 40),
    "mall/page_menu_selected": (96, 38),
    "mall/page_menu_unselected": (96, 38),
    "mall/progress_bug": (200, 16),
    "mall/progress_bug_send": (200, 16),
    "mall/progress_super": (200, 16),
    "mall/progress_super_bg": (200, 16),
    "mall/turnable_bug": (300, 300),
    "mall/turnable_super": (300, 300),
    "mall/turnable_welfare": (300, 300),
    "portrait/bg_infiniterecharge": (300, 360),
    "portrait/bg_init": (300, 360),
    "portrait/bg_luckycard": (300, 360),
    "portrait/bg_mallbottom": (365, 84),
    "portrait/bg_noset": (355, 180),
    "portrait/bg_notice": (300, 360),
    "portrait/bg_portime": (325, 78),
    "portrait/bg_privilegift": (300, 360),
    "portrait/bg_propsImg": (300, 360),
    "portrait/bg_propsicon": (46, 46),
    "portrait/bg_propsname": (300, 360),
    "portrait/bg_reitem_normal": (300, 360),
    "portrait/bg_reitem_select": (300, 360),
    "portrait/bg_resource": (300, 360),
    "portrait/bg_shopprop": (300, 360),
    "portrait/bg_supergifts": (365, 520),
    "portrait/bg_supergifts_dis": (365, 520),
    "portrait/bg_sure": (100, 36),
    "portrait/bg_timebuy": (330, 98),
    "portrait/bg_voucher": (300, 360),
    "portrait/bgcon_supermall": (375, 545),
    "portrait/btn_lottery_normal": (100, 36),
    "portrait/btn_re_disable": (100, 36),
    "portrait/btn_reco_normal": (100, 36),
    "portrait/btn_reco_select": (100, 58),
    "portrait/btn_shop_normal": (100, 58),
    "portrait/btn_shop_select": (100, 36),
    "portrait/card_rulebg": (72, 18),
    "portrait/card_start": (100, 130),
    "portrait/frame_bgprops": (360, 286),
    "portrait/frame_bgprops_ruletitle": (58, 15),
    "portrait/frame_gifttitle": (200, 40),
    "portrait/frame_luckflop": (300, 360),
    "portrait/frame_propsbg": (360, 286),
    "portrait/frame_tablebuggift": (360, 286),
    "portrait/frame_tablegift": (360, 286),
    "portrait/frame_welfaregift": (300, 360),
    "portrait/getforfreetips": (160, 80),
    "portrait/img_sponsorBg": (300, 360),
    "portrait/largebill_titlebg": (306, 35),
    "portrait/limitbuy_bottombg": (217, 8),
    "portrait/main_close_gift": (55, 42),
    "portrait/main_hallclose": (40, 40),
    "portrait/online_btn_disabled": (100, 36),
    "portrait/online_btn_normal": (100, 36),
    "portrait/page_menu_selected": (96, 38),
    "portrait/page_menu_unselected": (96, 38),
    "portrait/page_submenu_selected": (96, 38),
    "portrait/page_submenu_unselected": (96, 38),
    "portrait/pagedis_menu_selected": (96, 38),
    "portrait/pagedis_menu_unselected": (96, 38),
    "portrait/pagemall_menu_selected": (96, 38),
    "portrait/pagemall_menu_unselected": (96, 38),
    "portrait/pop_limitbuy_bg": (550, 221),
    "portrait/pop_limitbuytitle_bg": (175, 48),
    "portrait/pop_limitconten_bg": (354, 54),
    "portrait/por_bugtitlebg": (200, 40),
    "portrait/por_shoptitlebg": (200, 40),
    "portrait/por_tqtitlebg": (200, 40),
    "portrait/progress_super": (200, 16),
    "portrait/progress_super_bg": (200, 16),
}

DERIR = {
    "TN_nav_back": (25, 25),
    "dor_pay_btnNormalBg": (20, 20),
    "dor_pay_btnSelectedBg": (20, 20),
    "dor_pay_titleIcon": (24, 24),
    "tn_login_subArrow": (16, 16),
    "tn_noPic": (60, 60),
    "tn_su_couponCellBg": (260, 90),
    "tn_suIcon_center": (60, 60),
    "tn_suIcon_left": (30, 90),
    "tn_suIcon_right": (30, 90),
    "tn_tab_autoArrow": (15, 15),
    "tn_tab_emoji0": (24, 24),
    "tn_tab_emoji1": (24, 24),
    "tn_tab_gamePlace": (60, 60),
    "tn_tab_myCouponBg0": (280, 90),
    "tn_tab_myCouponBg1": (280, 90),
    "tn_tab_noPic": (120, 120),
    "tn_tab_ping_gold1": (40, 16),
    "tn_tab_ping_gold2": (40, 16),
    "tn_tab_ping_gold3": (40, 16),
    "tn_tab_ping_gold4": (40, 16),
    "tn_tab_ping_gold5": (40, 16),
    "tn_tab_ping_good0": (16, 16),
    "tn_tab_ping_good1": (16, 16),
    "tn_tab_ping_topPic": (375, 44),
    "tn_tab_webMore": (24, 24),
    "tn_tabbar_five0": (25, 25),
    "tn_tabbar_five1": (25, 25),
    "tn_tabbar_four0": (25, 25),
    "tn_tabbar_four1": (25, 25),
    "tn_tabbar_one0": (25, 25),
    "tn_tabbar_one1": (25, 25),
    "tn_tabbar_three0": (25, 25),
    "tn_tabbar_three1": (25, 25),
    "tn_tabbar_two0": (25, 25),
    "tn_tabbar_two1": (25, 25),
}

# 3 x 5 pixel capitals, digits and a few marks; rows top to bottom, 3 bits each.
FONT = {
    "A": "010101111101101", "B": "110101110101110", "C": "011100100100011", "D": "110101101101110",
    "E": "111100110100111", "F": "111100110100100", "G": "011100101101011", "H": "101101111101101",
    "I": "111010010010111", "J": "001001001101010", "K": "101101110101101", "L": "100100100100111",
    "M": "101111111101101", "N": "110101101101101", "O": "010101101101010", "P": "110101110100100",
    "Q": "010101101110011", "R": "110101110101101", "S": "011100010001110", "T": "111010010010010",
    "U": "101101101101111", "V": "101101101101010", "W": "101101111111101", "X": "101101010101101",
    "Y": "101101010010010", "Z": "111001010100111", "0": "111101101101111", "1": "010110010010111",
    "2": "110001010100111", "3": "110001010001110", "4": "101101111001001", "5": "111100110001110",
    "6": "011100111101111", "7": "111001010010010", "8": "111101111101111", "9": "111101111001110",
    "_": "000000000000111", "-": "000000111000000", ".": "000000000000010", "+": "000010111010000",
    " ": "000000000000000",
}

# Art whose picture carries wording of its own: the words written large instead of the name.
CAPTIONS = {
    "card_start": "START",
    "card_guesscorrect": "YOU WIN",
    "card_guesserror": "MISSED",
    "card_rulebg": "RULES",
    "card_buybg": "+",
    "bg_luckycardtitle": "LUCKY CARD",
    "bg_noset": "COMING SOON",
    "frame_bgprops_ruletitle": "RULES",
    "pop_litime_title": "LIMITED",
    "pop_litime_con1": "GIFT PACKS ON SALE",
    "pop_litime_con2": "PICK YOUR OWN",
    # The tap game: its start countdown, its chances tabs and the states of a chances rule.
    "infinite_start1": "1", "infinite_start2": "2", "infinite_start3": "3",
    "infinite_start4": "4", "infinite_start5": "5", "infinite_start6": "6",
    "infinite_timeget_select": "ONLINE", "infinite_timeget_unselect": "ONLINE",
    "infinite_payget_select": "RECHARGE", "infinite_payget_unselect": "RECHARGE",
    "infinite_status0": "NOT YET", "infinite_status1": "CLAIM", "infinite_status2": "DONE",
}

# Pixels per point of the files written (set by --scale); text is sized in points.
PIXEL_SCALE = 2

# Fill colours per bundle folder (the look of each area stays recognisable).
PALETTE = {
    "gifts": (214, 160, 72), "portrait": (150, 110, 200), "mall": (64, 160, 160), "luck": (200, 70, 70),
    "": (120, 140, 170), "derir": (97, 55, 231),
}


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = bytearray(w * h * 4)

    def span(self, y, x0, x1, rgba):
        """Sets pixels x0..x1-1 of row y (blending over what is there when alpha < 255)."""
        if y < 0 or y >= self.h:
            return
        x0, x1 = max(0, int(x0)), min(self.w, int(x1))
        if x1 <= x0:
            return
        r, g, b, a = rgba
        i0 = (y * self.w + x0) * 4
        if a == 255:
            self.px[i0:i0 + (x1 - x0) * 4] = bytes((r, g, b, 255)) * (x1 - x0)
            return
        for i in range(i0, i0 + (x1 - x0) * 4, 4):
            da = self.px[i + 3]
            oa = a + da * (255 - a) // 255
            if oa == 0:
                continue
            for c, v in enumerate((r, g, b)):
                self.px[i + c] = (v * a + self.px[i + c] * da * (255 - a) // 255) // oa
            self.px[i + 3] = oa

    def rounded(self, x, y, w, h, radius, rgba):
        radius = max(0, min(radius, w / 2, h / 2))
        for row in range(int(y), int(math.ceil(y + h))):
            cy = row + 0.5
            inset = 0.0
            if cy < y + radius:
                d = y + radius - cy
                inset = radius - math.sqrt(max(0.0, radius * radius - d * d))
            elif cy > y + h - radius:
                d = cy - (y + h - radius)
                inset = radius - math.sqrt(max(0.0, radius * radius - d * d))
            self.span(row, round(x + inset), round(x + w - inset), rgba)

    def frame(self, x, y, w, h, radius, t, rgba, fill):
        self.rounded(x, y, w, h, radius, rgba)
        self.rounded(x + t, y + t, w - 2 * t, h - 2 * t, max(0, radius - t), fill)

    def circle(self, cx, cy, r, rgba):
        self.rounded(cx - r, cy - r, 2 * r, 2 * r, r, rgba)

    def line(self, x0, y0, x1, y1, t, rgba):
        steps = int(max(abs(x1 - x0), abs(y1 - y0))) + 1
        for s in range(steps + 1):
            px = x0 + (x1 - x0) * s / steps
            py = y0 + (y1 - y0) * s / steps
            for row in range(int(py - t / 2), int(py + t / 2) + 1):
                self.span(row, px - t / 2, px + t / 2 + 1, rgba)

    def triangle(self, pts, rgba):
        ys = [p[1] for p in pts]
        for row in range(int(min(ys)), int(math.ceil(max(ys)))):
            cy = row + 0.5
            xs = []
            for i in range(3):
                (ax, ay), (bx, by) = pts[i], pts[(i + 1) % 3]
                if (ay <= cy < by) or (by <= cy < ay):
                    xs.append(ax + (cy - ay) * (bx - ax) / (by - ay))
            if len(xs) >= 2:
                self.span(row, round(min(xs)), round(max(xs)), rgba)

    def text(self, s, x, y, k, rgba):
        for n, ch in enumerate(s.upper()):
            glyph = FONT.get(ch, FONT["-"])
            for r in range(5):
                for c in range(3):
                    if glyph[r * 3 + c] == "1":
                        for dy in range(k):
                            self.span(int(y + r * k + dy), x + (n * 4 + c) * k, x + (n * 4 + c + 1) * k, rgba)

    def png(self):
        raw = bytearray()
        stride = self.w * 4
        for y in range(self.h):
            raw.append(0)
            raw += self.px[y * stride:(y + 1) * stride]

        def chunk(tag, data):
            c = struct.pack(">I", len(data)) + tag + data
            return c + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

        ihdr = struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0)
        return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")


def shade(c, f):
    return tuple(max(0, min(255, int(v * f))) for v in c[:3]) + (255,)


def label(cv, name, fg, centred=False, inset=4):
    """Writes the name small, in lines broken at underscores: in the top-left corner (so that
    titles and content drawn over the art stay readable), or centred for art that shows alone."""
    words = name.split("_")
    sizes = (3, 2, 1) if centred else ((2, 1) if cv.h >= 120 * PIXEL_SCALE and cv.w >= 200 * PIXEL_SCALE else (1,))
    for k in (k * PIXEL_SCALE for k in sizes):
        lines, cur = [], ""
        for w in words:
            cand = (cur + "_" + w) if cur else w
            if len(cand) * 4 * k <= cv.w - 8:
                cur = cand
            else:
                if cur:
                    lines.append(cur)
                cur = w
        lines.append(cur)
        if all(len(l) * 4 * k <= cv.w - 2 * inset - 2 for l in lines) and len(lines) * 6 * k <= cv.h - 2 * inset:
            top = (cv.h - len(lines) * 6 * k) // 2 if centred else inset
            for i, l in enumerate(lines):
                left = (cv.w - len(l) * 4 * k) // 2 if centred else inset + 1
                cv.text(l, left, top + i * 6 * k, k, fg)
            return


def tab_glyph(cv, which, w, h, ink):
    """The five user-centre tabs: person, gift, checklist, book, headset."""
    t = max(2, w // 12)
    clear = (0, 0, 0, 0)
    if which == "one":
        cv.circle(w / 2, h * 0.32, w * 0.2, ink)
        cv.rounded(w * 0.14, h * 0.58, w * 0.72, h * 0.42, w * 0.3, ink)
        cv.rounded(w * 0.14, h * 0.93, w * 0.72, h * 0.1, 0, clear)
    elif which == "two":
        cv.rounded(w * 0.1, h * 0.34, w * 0.8, h * 0.2, w * 0.04, ink)
        cv.rounded(w * 0.16, h * 0.54, w * 0.68, h * 0.4, w * 0.06, ink)
        cv.rounded(w * 0.45, h * 0.34, w * 0.1, h * 0.6, 0, (255, 255, 255, 255))
        cv.circle(w * 0.36, h * 0.24, w * 0.1, ink)
        cv.circle(w * 0.64, h * 0.24, w * 0.1, ink)
    elif which == "three":
        cv.frame(w * 0.16, h * 0.08, w * 0.68, h * 0.86, w * 0.1, t, ink, (255, 255, 255, 255))
        for k, y in enumerate((0.32, 0.52, 0.72)):
            cv.circle(w * 0.32, h * y, w * 0.05, ink)
            cv.line(w * 0.44, h * y, w * 0.7, h * y, t * 0.8, ink)
    elif which == "four":
        cv.rounded(w * 0.1, h * 0.14, w * 0.38, h * 0.74, w * 0.06, ink)
        cv.rounded(w * 0.52, h * 0.14, w * 0.38, h * 0.74, w * 0.06, ink)
        for y in (0.34, 0.5, 0.66):
            cv.line(w * 0.18, h * y, w * 0.4, h * y, max(1, t // 2), (255, 255, 255, 255))
            cv.line(w * 0.6, h * y, w * 0.82, h * y, max(1, t // 2), (255, 255, 255, 255))
    else:
        cv.circle(w / 2, h * 0.48, w * 0.36, ink)
        cv.circle(w / 2, h * 0.48, w * 0.36 - t, (255, 255, 255, 255))
        cv.rounded(w * 0.08, h * 0.48, w * 0.84, h * 0.5, 0, (255, 255, 255, 255))
        cv.rounded(w * 0.08, h * 0.42, w * 0.18, h * 0.32, w * 0.06, ink)
        cv.rounded(w * 0.74, h * 0.42, w * 0.18, h * 0.32, w * 0.06, ink)
        cv.line(w * 0.83, h * 0.74, w * 0.6, h * 0.88, t, ink)
        cv.circle(w * 0.56, h * 0.88, w * 0.06, ink)


def draw(path, size):
    folder = path.split("/")[0] if "/" in path else ""
    name = path.split("/")[-1]
    low = name.lower()
    w, h = size
    cv = Canvas(w, h)
    base = PALETTE.get(folder, PALETTE[""]) + (255,)
    if "disable" in low or "unselect" in low or "_normalbg" in low or low.endswith("0") and low.startswith("tn_tabbar"):
        base = (150, 150, 150, 255) if "disable" in low else shade(base, 0.7)
    if "select" in low and "unselect" not in low or low.endswith("1") and low.startswith("tn_tabbar"):
        base = shade(base, 1.25)
    dark, light = shade(base, 0.55), (255, 255, 255, 255)
    r = min(w, h)
    if low.startswith("tn_tabbar"):  # tab glyphs: grey when normal, the tab tint when selected
        tab_glyph(cv, low[len("tn_tabbar_"):-1], w, h, (73, 136, 253, 255) if low.endswith("1") else (154, 160, 174, 255))
        return cv.png()
    if low == "tn_tab_ping_toppic":  # the review rules banner: a violet band with speech bubbles and coins
        for y in range(h):
            for x0 in range(0, w, 25):
                t = (x0 / w + y / h * 0.3) / 1.3
                cv.span(y, x0, min(w, x0 + 25), (int(97 + (150 - 97) * t), int(55 + (110 - 55) * t), 231, 255))
        for i, (bx, by, br) in enumerate(((0.1, 0.48, 0.3), (0.2, 0.56, 0.22), (0.84, 0.5, 0.26))):
            cv.rounded(w * bx - h * br, h * by - h * br * 0.8, h * br * 2, h * br * 1.6, h * br * 0.5, (255, 255, 255, 200 - i * 40))
            cv.triangle([(w * bx - h * br * 0.3, h * by + h * br * 0.7), (w * bx, h * by + h * br * 0.7),
                         (w * bx - h * br * 0.6, h * by + h * br * 1.2)], (255, 255, 255, 200 - i * 40))
        for i in range(4):
            cx = w * (0.55 + i * 0.06)
            cv.circle(cx, h * 0.5, h * 0.16, (214, 150, 30, 255))
            cv.circle(cx, h * 0.5, h * 0.12, (250, 204, 72, 255))
        return cv.png()
    if low.startswith("tn_tab_ping_gold"):  # reward ribbons: pale violet for level 1, deepening browns above
        level = int(low[-1])
        fill = (237, 231, 255, 255) if level == 1 else shade((122, 74, 28), 1.0 - 0.12 * (level - 2))
        cv.rounded(0, 0, w, h, 0, fill)
        cv.rounded(0, 0, w, max(1, h // 10), 0, shade(fill[:3], 0.85))
        cv.rounded(0, h - max(1, h // 10), w, max(1, h // 10), 0, shade(fill[:3], 0.85))
        return cv.png()
    if low.startswith("tn_tab_ping_good"):  # the like: a grey outlined heart, filled violet once liked
        liked = low.endswith("1")
        ink = (97, 55, 231, 255) if liked else (160, 160, 170, 255)
        def heart(inset, rgba):
            rr = w * 0.26 - inset
            cv.circle(w * 0.3, h * 0.36, rr, rgba)
            cv.circle(w * 0.7, h * 0.36, rr, rgba)
            cv.triangle([(w * 0.05 + inset * 1.2, h * 0.44), (w * 0.95 - inset * 1.2, h * 0.44), (w * 0.5, h * 0.92 - inset * 1.4)], rgba)
        heart(0, ink)
        if not liked:
            heart(max(1.5, w * 0.1), (255, 255, 255, 255))
        return cv.png()
    if low in ("tn_tab_emoji0", "tn_tab_emoji1"):  # the keyboard toggle: a smiley, or a keyboard
        ink = (110, 110, 120, 255)
        if low.endswith("0"):
            cv.circle(w / 2, h / 2, r * 0.46, ink)
            cv.circle(w / 2, h / 2, r * 0.46 - max(1.5, r * 0.08), (255, 255, 255, 255))
            cv.circle(w * 0.36, h * 0.4, r * 0.06, ink)
            cv.circle(w * 0.64, h * 0.4, r * 0.06, ink)
            cv.line(w * 0.32, h * 0.6, w * 0.5, h * 0.72, max(1, r // 14), ink)
            cv.line(w * 0.5, h * 0.72, w * 0.68, h * 0.6, max(1, r // 14), ink)
        else:
            cv.frame(w * 0.06, h * 0.22, w * 0.88, h * 0.56, r * 0.1, max(1, r // 14), ink, (255, 255, 255, 255))
            for row in range(2):
                for col in range(5):
                    cv.rounded(w * (0.16 + col * 0.145), h * (0.32 + row * 0.14), w * 0.09, h * 0.08, 0, ink)
            cv.rounded(w * 0.3, h * 0.6, w * 0.4, h * 0.07, 0, ink)
        return cv.png()
    if low == "tn_tab_webmore":  # three dots
        for i in (-1, 0, 1):
            cv.circle(w / 2 + i * w * 0.3, h / 2, r * 0.1, (51, 51, 51, 255))
        return cv.png()
    if "close" in low:
        cv.circle(w / 2, h / 2, r / 2, dark)
        cv.circle(w / 2, h / 2, r / 2 - max(1, r // 12), base)
        t = max(1, r // 10)
        cv.line(w / 2 - r / 4, h / 2 - r / 4, w / 2 + r / 4, h / 2 + r / 4, t, light)
        cv.line(w / 2 + r / 4, h / 2 - r / 4, w / 2 - r / 4, h / 2 + r / 4, t, light)
    elif low.startswith(("card_baijin", "card_zhizun")):  # lucky cards: silver platinum, violet supreme
        kind = (186, 198, 214, 255) if "baijin" in low else (140, 82, 196, 255)
        t = max(2, r // 20)
        if low.endswith("backbg"):  # the back: the kind's colour, striped
            cv.frame(0, 0, w, h, r * 0.1, t, shade(kind, 0.6), kind)
            for i in range(1, 6):
                cv.line(w * i / 6, h * 0.08, w * i / 6, h * 0.92, max(1, t // 2), shade(kind, 0.8))
        elif low.endswith("emptybg"):  # the empty face: pale, crossed out
            cv.frame(0, 0, w, h, r * 0.1, t, shade(kind, 0.6), shade(kind, 1.3))
            cv.line(w * 0.3, h * 0.38, w * 0.7, h * 0.62, t, shade(kind, 0.6))
            cv.line(w * 0.7, h * 0.38, w * 0.3, h * 0.62, t, shade(kind, 0.6))
        else:  # the prize face: a gold star medal on the kind's colour
            cv.frame(0, 0, w, h, r * 0.1, t, shade(kind, 0.6), kind)
            cv.circle(w / 2, h / 2, r * 0.32, (214, 150, 30, 255))
            cv.circle(w / 2, h / 2, r * 0.26, (250, 204, 72, 255))
        label(cv, name, shade(kind, 0.5), inset=t + 3)
    elif low == "card_choosebg":  # the chosen card's glow: a gold ring, open in the middle
        t, gold = max(3, r // 16), (255, 214, 90, 255)
        for x, y, bw, bh in ((0, 0, w, t), (0, h - t, w, t), (0, 0, t, h), (w - t, 0, t, h)):
            cv.rounded(x, y, bw, bh, t / 2, gold)
    elif low.startswith("card_count_"):  # a token of the kind
        kind = (186, 198, 214, 255) if "baijin" in low else (140, 82, 196, 255)
        cv.circle(w / 2, h / 2, r / 2, shade(kind, 0.6))
        cv.circle(w / 2, h / 2, r / 2 - max(1, r // 8), kind)
    elif low == "card_choosepointbg":  # a pointer at the chosen card
        cv.triangle([(w * 0.1, h * 0.1), (w * 0.9, h * 0.45), (w * 0.45, h * 0.9)], (255, 236, 160, 255))
    elif "nav_back" in low:  # a bar's back chevron, dark on the white bar
        t = max(2, r // 9)
        ink = (51, 51, 51, 255)
        cv.line(w * 0.6, h * 0.18, w * 0.3, h * 0.5, t, ink)
        cv.line(w * 0.3, h * 0.5, w * 0.6, h * 0.82, t, ink)
    elif low.startswith("dor_pay_btn"):  # a pay way's choice mark: an empty grey ring, or the accent disc ticked
        if "selected" in low:
            cv.circle(w / 2, h / 2, r / 2, (97, 55, 231, 255))
            t = max(2, r // 10)
            cv.line(w * 0.28, h * 0.52, w * 0.44, h * 0.68, t, light)
            cv.line(w * 0.44, h * 0.68, w * 0.74, h * 0.36, t, light)
        else:
            cv.circle(w / 2, h / 2, r / 2, (200, 200, 200, 255))
            cv.circle(w / 2, h / 2, r / 2 - max(2, r // 12), light)
    elif low.endswith("titleicon"):  # a coin beside a title
        gold = (240, 180, 40, 255)
        cv.circle(w / 2, h / 2, r / 2, shade(gold, 0.75))
        cv.circle(w / 2, h / 2, r / 2 - max(1, r // 10), gold)
        cv.circle(w / 2, h / 2, r / 5, shade(gold, 1.2))
    elif "lock" in low:
        cv.rounded(w * 0.2, h * 0.45, w * 0.6, h * 0.5, r * 0.1, base)
        cv.frame(w * 0.3, h * 0.1, w * 0.4, h * 0.5, r * 0.2, max(1, r // 8), dark, (0, 0, 0, 0))
    elif "down" in low or "arrow" in low:
        cv.triangle([(0, 0), (w, 0), (w / 2, h)] if "down" in low or "auto" in low else [(0, 0), (w, h / 2), (0, h)], dark)
    elif low in ("fontchange",):
        for y in range(h):  # gold stripes for text filled with this pattern
            f = 0.8 + 0.4 * math.sin(y / h * math.pi * 2)
            cv.span(y, 0, w, shade((250, 200, 80), f))
    elif "line" in low and "online" not in low:
        cv.rounded(0, 0, w, h, h / 2, dark)
    elif low in ("time_addimg", "time_gift_add"):  # the plus between fixed gifts, and an empty pick slot
        ink = (140, 84, 44, 255)  # brown: it sits on the gold page
        if low == "time_gift_add":
            cv.frame(0, 0, w, h, r * 0.18, max(1, r // 14), (236, 190, 92, 255), (255, 236, 200, 255))
            ink = (168, 110, 52, 255)
        t = max(2, r // 6)
        cv.rounded(w * 0.2, (h - t) / 2, w * 0.6, t, t / 2, ink)
        cv.rounded((w - t) / 2, h * 0.2, t, h * 0.6, t / 2, ink)
    elif "float_gift" in low or low == "pop_litime_right":  # the daily free gift: a ribboned box, grey and ticked once taken
        taken = low.endswith("geted")
        box = (150, 150, 150, 255) if taken else (214, 62, 58, 255)
        ribbon = (205, 205, 205, 255) if taken else (250, 208, 80, 255)
        cv.rounded(w * 0.14, h * 0.42, w * 0.72, h * 0.52, r * 0.08, shade(box, 0.6))
        cv.rounded(w * 0.17, h * 0.44, w * 0.66, h * 0.47, r * 0.06, box)
        cv.rounded(w * 0.08, h * 0.3, w * 0.84, h * 0.17, r * 0.06, shade(box, 0.7))
        cv.rounded(w * 0.1, h * 0.31, w * 0.8, h * 0.14, r * 0.05, shade(box, 1.15))
        cv.circle(w * 0.37, h * 0.2, r * 0.12, shade(ribbon, 0.8))
        cv.circle(w * 0.63, h * 0.2, r * 0.12, shade(ribbon, 0.8))
        cv.circle(w * 0.37, h * 0.2, r * 0.07, ribbon)
        cv.circle(w * 0.63, h * 0.2, r * 0.07, ribbon)
        cv.rounded(w * 0.44, h * 0.3, w * 0.12, h * 0.64, 0, ribbon)
        if taken:
            cv.line(w * 0.3, h * 0.64, w * 0.45, h * 0.8, max(2, r // 12), light)
            cv.line(w * 0.45, h * 0.8, w * 0.74, h * 0.5, max(2, r // 12), light)
    elif "ptopsbg" in low:  # an item's square slot: gold rim, deep well (white amounts read on it)
        cv.frame(0, 0, w, h, r * 0.18, max(2, r // 14), (236, 190, 92, 255), (96, 58, 40, 255))
        cv.rounded(w * 0.12, h * 0.12, w * 0.76, h * 0.76, r * 0.14, (128, 80, 52, 255))
    elif "tool_tips" in low:  # the prize bubble: cream card, brown rim, pointer at its left
        cv.triangle([(0, h * 0.22), (w * 0.06, h * 0.12), (w * 0.06, h * 0.34)], (140, 84, 44, 255))
        cv.frame(w * 0.04, 0, w * 0.96, h, r * 0.12, max(2, r // 30), (140, 84, 44, 255), (255, 244, 222, 255))
    elif "voucher_reco_icon" in low:  # the ended notice's hourglass badge
        cv.circle(w / 2, h / 2, r / 2, (168, 110, 52, 255))
        cv.circle(w / 2, h / 2, r / 2 - max(2, r // 14), (255, 236, 200, 255))
        cv.triangle([(w * 0.32, h * 0.26), (w * 0.68, h * 0.26), (w * 0.5, h * 0.5)], (168, 110, 52, 255))
        cv.triangle([(w * 0.5, h * 0.5), (w * 0.32, h * 0.74), (w * 0.68, h * 0.74)], (168, 110, 52, 255))
    elif "masking" in low:
        cv.rounded(0, 0, w, h, r * 0.1, (0, 0, 0, 128))
        cv.line(w * 0.25, h * 0.5, w * 0.45, h * 0.7, max(1, r // 12), light)
        cv.line(w * 0.45, h * 0.7, w * 0.75, h * 0.3, max(1, r // 12), light)
    elif low == "frame_turnable_choose":  # the ring's highlight: a glowing outline, the prize shows through
        t, glow = max(3, r // 16), (255, 214, 80, 255)
        for x, y, bw, bh in ((0, 0, w, t), (0, h - t, w, t), (0, 0, t, h), (w - t, 0, t, h)):
            cv.rounded(x, y, bw, bh, t / 2, glow)
    elif "turnable" in low and "bg" not in low or low.startswith("bg_con"):
        cv.circle(w / 2, h / 2, r / 2, dark)
        cv.circle(w / 2, h / 2, r / 2 - max(2, r // 30), base)
        for i in range(8):
            a = i * math.pi / 4
            cv.line(w / 2, h / 2, w / 2 + math.cos(a) * r / 2.1, h / 2 + math.sin(a) * r / 2.1, max(1, r // 60), dark)
        label(cv, name, light, centred=True)
    elif "tips" in low:
        cv.rounded(0, 0, w, h * 0.85, r * 0.15, base)
        cv.triangle([(w * 0.2, h * 0.8), (w * 0.35, h * 0.8), (w * 0.25, h)], base)
        label(cv, name, shade(base, 0.8))
    elif "progress" in low or "process" in low and "circle" not in low:
        # Tracks dark, fills in the folder colour ("processimg" is the tap game's track; the bug
        # turntable's track and fill differ by name only).
        track = "bg" in low or low == "progress_bug" or low.endswith("processimg")
        cv.rounded(0, 0, w, h, h / 2, dark if track else shade(base, 1.35) if low.endswith("_send") else base)
    elif "btn" in low or "sure" in low or "button" in low:
        cv.frame(0, 0, w, h, h / 2, max(1, h // 12), dark, base)
        if "close" not in low:  # a faint name along the bottom: button titles go in the middle
            k = PIXEL_SCALE
            cv.text(name[:max(1, (w - 2 * int(h / 2)) // (4 * k))], int(h / 2), h - 7 * k, k, shade(base, 0.8))
    elif low.startswith("age"):
        cv.frame(0, 0, w, h, r * 0.2, max(2, r // 12), dark, base)
        k = 3 * PIXEL_SCALE
        cv.text(low[3:] + "+", (w - len(low[3:] + "+") * 4 * k) // 2, (h - 5 * k) // 2, k, light)
    elif low.startswith("tn_suicon"):  # the floating helper: a ball, or a tab on the edge it docks to
        ink = (97, 55, 231, 255)
        if low.endswith("center"):
            cv.circle(w / 2, h / 2, r / 2, shade(ink, 0.7))
            cv.circle(w / 2, h / 2, r / 2 - max(2, r // 20), ink)
            cx, cy, k = w / 2, h / 2, r / 2
        else:  # rounded on the screen side, flat against the edge
            edge_right = low.endswith("right")
            x0 = 0 if edge_right else -w  # twice as wide, so only the screen side shows rounded
            t = max(2, w // 15)
            cv.rounded(x0, 0, 2 * w, h, w, shade(ink, 0.7))
            cv.rounded(x0 + t if edge_right else x0 - t, t, 2 * w, h - 2 * t, w - t, ink)
            cx, cy, k = (w * 0.52 if edge_right else w * 0.48), h / 2, w * 0.7
        t = max(2, int(k * 0.12))
        cv.circle(cx, cy, k * 0.62, light)
        cv.circle(cx, cy, k * 0.62 - t, ink)
        cv.circle(cx, cy, k * 0.26, light)
    elif low in CAPTIONS:  # a plaque with its words centred as large as they fit
        words = CAPTIONS[low]
        t = max(1, r // 30)
        cv.frame(0, 0, w, h, min(r * 0.25, 16), t, dark, base)
        k = max(1, min((w - 4 * t) // (len(words) * 4), (h - 4 * t) // 7))
        cv.text(words, (w - (len(words) * 4 - 1) * k) // 2, (h - 5 * k) // 2, k, light)
    else:
        t = max(1, r // 30)
        cv.frame(0, 0, w, h, min(r * 0.12, 16), t, dark, base)
        label(cv, name, shade(base, 0.75) if max(w, h) >= 120 else light, centred=max(w, h) < 120, inset=t + 3)
    return cv.png()


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    args = sys.argv[1:]
    scale = 2
    if len(args) >= 2 and args[0] == "--scale":
        scale = int(args[1])
        args = args[2:]
    global PIXEL_SCALE
    PIXEL_SCALE = scale
    out = args[0] if args else os.path.join(here, "..", "..", "resources")
    suffix = "" if scale == 1 else "@%dx" % scale
    count = total = 0
    for bundle, table in (("ZIDUDIRE.bundle", ZIDUDIRE), ("DERIR.bundle", DERIR)):
        for name, size in sorted(table.items()):
            path = os.path.join(out, bundle, name + suffix + ".png")
            os.makedirs(os.path.dirname(path), exist_ok=True)
            data = draw(name if bundle.startswith("ZIDUDIRE") else "derir/" + name, (size[0] * scale, size[1] * scale))
            with open(path + ".tmp", "wb") as f:
                f.write(data)
            os.replace(path + ".tmp", path)
            count += 1
            total += len(data)
    print(f"make_art: {count} images, {total // 1024} KiB in {os.path.normpath(out)}")


if __name__ == "__main__":
    main()
