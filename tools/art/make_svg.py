#!/usr/bin/env python3
"""Writes the SVG sources of the client's art, one family of images at a time.

The sources are kept in tools/art/svg/ and are the art: edit a file there by hand, or change a
family here and run this script again to rewrite them. tools/art/render_art turns the sources
into the PNGs the client loads. Sizes are in points (the SVG's own units); the renderer writes
them at the screen's scale.

Usage: tools/art/make_svg.py [svg-dir]   (default: tools/art/svg next to this script)
"""
import math
import os
import sys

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


# Sizes the screens show these pictures at, where the tables above guessed wrong: the wheels take
# their frames' shapes so nothing stretches them, upright bars are drawn upright.
ZIDUDIRE.update({
    "mall/turnable_welfare": (265, 285),
    "mall/turnable_super": (265, 285),
    "mall/turnable_bug": (260, 269),
    "gifts/card_process_circle": (12, 12),
    "portrait/progress_super": (14, 146),
    "portrait/progress_super_bg": (14, 146),
    "mall/progress_super": (146, 14),
    "mall/progress_super_bg": (146, 14),
    "gifts/menu_hint": (12, 12),
    "gifts/voucher_status_normal": (58, 14),
    "gifts/voucher_status_disable": (58, 14),
    "gifts/coin_gift_normal": (35, 39),
    "gifts/coin_gift_disable": (35, 39),
    "gifts/voucher_gift_normal": (35, 39),
    "gifts/voucher_gift_disable": (35, 39),
    "gifts/time_ptopsbg": (40, 40),
    "gifts/time_gift_masking": (40, 40),
    "portrait/por_shoptitlebg": (215, 86),
    "portrait/por_bugtitlebg": (215, 86),
    "portrait/por_tqtitlebg": (215, 86),
    "gifts/bg_totalcharge": (425, 94),
    "mall/bg_welfareitem": (77, 77),
    "mall/bg_superwelfareitem": (77, 77),
    "mall/bg_bugwelfareitem": (77, 77),
    "portrait/btn_reco_normal": (100, 58),
    "portrait/btn_reco_select": (100, 58),
    "portrait/btn_shop_normal": (100, 58),
    "portrait/btn_shop_select": (100, 58),
    "gifts/pop_limitconten_bg": (354, 54),
    "gifts/card_start": (85, 85),
    "portrait/card_start": (92, 30),
    "gifts/card_choosebg": (138, 216),
    "gifts/bg_luckycardtitle": (230, 68),
    "gifts/bg_luckybag": (82, 82),
    "gifts/holiday_leftbg": (102, 88),
    "gifts/holiday_rightbg": (128, 80),
    "gifts/card_guesscorrect": (210, 48),
    "gifts/card_guesserror": (210, 48),
    "gifts/card_buybg": (20, 20),
    "portrait/frame_luckflop": (360, 286),
    "gifts/holiday_topbg": (479, 35),
    "portrait/frame_gifttitle": (100, 15),
    "mall/frame_welfare_key": (70, 27),
    "mall/bg_welfareadvi": (146, 43),
    # drawn at their frames: their edges are placed against what lies over them
    "gifts/card_itembg": (260, 58),
    "mall/page_menu_selected": (75, 52),
    "mall/page_menu_unselected": (75, 52),
    "mall/bg_con_turnable": (445, 245),
    "mall/bg_conbug_turnable": (445, 245),
    "mall/frame_welfaregift": (186, 198),
    "portrait/frame_welfaregift": (208, 115),
    "portrait/bg_infiniterecharge": (365, 520),
    "gifts/bg_notice": (435, 360),
    "portrait/bg_notice": (360, 520),
})

# Pictures drawn for the one place that shows them, at that place's frame (they were one stretched
# panel each): the coin mall's coin, balance plaque, tab rail and game tiles; the holiday page's
# panel, tier tiles and rule strips; the privilege page's panel and prize tiles; the gift windows'
# sub-menu trays; the cabinet's and the sponsor's panels.
ZIDUDIRE.update({
    "gifts/bg_coinlogo": (25, 25),
    "gifts/bg_coin_frame": (110, 25),
    "gifts/bg_shoptop": (445, 20),
    "gifts/voucher_reco_bg": (90, 114),
    "gifts/holiday_bg": (400, 260),
    "gifts/holiday_childbg": (155, 230),
    "gifts/holiday_rule_bg": (105, 20),
    "gifts/bg_gifts_common": (474, 227),
    "gifts/frame_props_common": (112, 140),
    "gifts/bg_expand": (78, 200),
    "gifts/bg_dis_expand": (78, 200),
    "mall/bg_shopprop": (192, 235),
    "mall/img_sponsorBg": (108, 226),
    "portrait/bg_propsImg": (77, 74),
    "portrait/bg_propsname": (100, 19),
    "portrait/bg_voucher": (315, 290),
    "portrait/bg_privilegift": (320, 378),
    "portrait/bg_shopprop": (205, 280),
    "portrait/img_sponsorBg": (296, 120),
    "portrait/bg_resource": (95, 374),
})

# Pictures drawn in the shapes of the frames their pages give them, so what lies on them lines up
# with the picture (a list's window, a badge inside its button's top).
ZIDUDIRE.update({
    "portrait/getforfreetips": (45, 12),
    "gifts/pop_limitbuy_bg": (550, 221),
    "portrait/pop_limitbuy_bg": (375, 274),
})

# The coin mall's two tabs carry their words in the art (the landscape ones as title art over a
# plain tab): the recommended games, and the exchange shop.
TAB_WORDS = {"reco": "游戏推荐", "shop": "兑换商城"}

# Icons of the items the simulator hands out.
ITEMS = {"coin": (60, 60), "gem": (60, 60), "stone": (60, 60), "potion": (60, 60), "fragment": (60, 60),
         "token": (60, 60), "chest": (60, 60), "ingot": (60, 60)}

# Pictures the simulator serves as the servers' image hosts would (tools/operator-sim/pictures), in
# pixels: the pay sheet's wallet marks (36 × 36, the sheet's frame), the user centre's badges, game
# icons and guide covers.
PICTURES = {
    "wallet_wechat": (36, 36), "wallet_alipay": (36, 36),
    "badge_vip": (100, 32), "badge_pay": (100, 32),
    "game_chengyu": (120, 120), "game_yunhai": (120, 120), "game_xinghe": (120, 120), "game_qingyun": (120, 120),
    "game_wulin": (120, 120), "game_huanjing": (120, 120), "game_longcheng": (120, 120), "game_sanguo": (120, 120),
    "game_shanhai": (120, 120), "game_yujian": (120, 120),
    "guide_1": (686, 274), "guide_2": (686, 274), "guide_3": (686, 274), "guide_4": (686, 274), "guide_5": (686, 274),
}

FONT = "Noto Sans CJK SC"

# The mall's palette: warm gold and brown, a red for calls to action, a green for progress.
M = {
    "gold0": "#FFF6D2", "gold1": "#FFE38A", "gold2": "#F5C04A", "gold3": "#D08B1E", "gold4": "#9C5F12",
    "brown0": "#C98B4E", "brown1": "#A0612A", "brown2": "#7A4319", "brown3": "#4F2A0E",
    "cream0": "#FFFBF0", "cream1": "#FCEFD2", "cream2": "#F2DDB0",
    "red1": "#F2685A", "red2": "#D23A2E", "red3": "#97221A",
    "green1": "#9EF06A", "green2": "#4FBF2E", "green3": "#2E7D1A",
    "grey0": "#E6E6E6", "grey1": "#BEBEBE", "grey2": "#8E8E8E", "grey3": "#5E5E5E",
    "purple1": "#B98CF2", "purple2": "#8A4FD8", "purple3": "#5A2A9E",
    "blue1": "#8CC8FF", "blue2": "#3D8BE0", "blue3": "#1F4F8F",
}
# The account screens' palette: purple and white.
TAB_BLUE = "#4988FD"  # the user centre's tab bar tint
A = {"p0": "#F1ECFF", "p1": "#B9A3F7", "p2": "#7B55EE", "p3": "#6137E7", "p4": "#3E1FA8", "ink": "#333333",
     "grey": "#A0A4AE", "line": "#E4E0F0", "white": "#FFFFFF"}

RADIUS = 10  # panels; buttons are pills, tiles use 6
# The light yellow the mall's confirm captions cast as their shadow.
CAPTION_SHADOW = "#FCE86D"
# Deep wine for bands and plates that light titles are written on: band top, band foot, tails.
WINE = ("#8E2418", "#5E130B", "#3E0B05")


class Svg:
    """One picture: gradients go in defs under ids unique to the picture."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.defs, self.body, self.n = [], [], 0
        # A frame's art declares where its visible border lies and what that border leaves free
        # (x y w h in points); the screen catalogue checks both against the frames it is shown at.
        self.border = self.inner = None
        self.open_foot = False

    def frame(self, border, inner):
        if self.border is None:
            self.border, self.inner = border, inner

    def grad(self, stops, x1=0, y1=0, x2=0, y2=1, radial=False):
        self.n += 1
        gid = "g%d" % self.n
        st = "".join('<stop offset="%g" stop-color="%s"%s/>' % (o, c, "" if a == 1 else ' stop-opacity="%g"' % a)
                     for o, c, a in ((s + (1,))[:3] for s in stops))
        if radial:
            self.defs.append('<radialGradient id="%s" cx="%g" cy="%g" r="%g">%s</radialGradient>' % (gid, x1, y1, x2, st))
        else:
            self.defs.append('<linearGradient id="%s" x1="%g" y1="%g" x2="%g" y2="%g">%s</linearGradient>'
                             % (gid, x1, y1, x2, y2, st))
        return "url(#%s)" % gid

    def add(self, s):
        self.body.append(s)

    def rect(self, x, y, w, h, r, fill, stroke=None, sw=0, extra=""):
        st = ' stroke="%s" stroke-width="%g"' % (stroke, sw) if stroke else ""
        self.add('<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="%s"%s%s/>'
                 % (x, y, max(0, w), max(0, h), max(0, min(r, w / 2, h / 2)), fill, st, extra))

    def circle(self, cx, cy, r, fill, stroke=None, sw=0, extra=""):
        st = ' stroke="%s" stroke-width="%g"' % (stroke, sw) if stroke else ""
        self.add('<circle cx="%g" cy="%g" r="%g" fill="%s"%s%s/>' % (cx, cy, r, fill, st, extra))

    def path(self, d, fill="none", stroke=None, sw=0, extra=""):
        st = ' stroke="%s" stroke-width="%g" stroke-linecap="round" stroke-linejoin="round"' % (stroke, sw) if stroke else ""
        self.add('<path d="%s" fill="%s"%s%s/>' % (d, fill, st, extra))

    def text(self, x, y, size, words, fill, stroke=None, sw=0, anchor="middle", weight="bold"):
        """Words whose middle is at height y. The baseline is written out: the renderer ignores
        dominant-baseline, and the middle of the font's glyphs lies 0.37 em above its baseline."""
        st = ' stroke="%s" stroke-width="%g" paint-order="stroke" stroke-linejoin="round"' % (stroke, sw) if stroke else ""
        self.add('<text x="%g" y="%g" font-family="%s" font-size="%g" font-weight="%s" text-anchor="%s" '
                 'fill="%s"%s>%s</text>' % (x, round(y + 0.37 * size, 2), FONT, size, weight, anchor, fill, st, words))

    def svg(self):
        declared = ""
        if self.border:
            declared = ' data-border="%s" data-inner="%s"' % tuple(" ".join("%g" % round(v, 2) for v in r)
                                                                  for r in (self.border, self.inner))
        return ('<svg xmlns="http://www.w3.org/2000/svg" width="%g" height="%g" viewBox="0 0 %g %g"%s>\n<defs>%s</defs>\n%s\n</svg>\n'
                % (self.w, self.h, self.w, self.h, declared, "".join(self.defs), "\n".join(self.body)))


# ---- Mall families -------------------------------------------------------------------------------

def panel(s, w, h, tone="cream", rim=None, r=None, t=None, foot=None):
    """A bevelled panel: a brown rim with a gold edge, a softly lit inside. `t` is the rim's width,
    `foot` the bottom rim's where buttons stand close to the foot (its gold edge alone)."""
    r = RADIUS if r is None else r
    r = min(r, w / 4, h / 4)
    t = max(2, min(w, h) * 0.035) if t is None else t
    inner = {"cream": (M["cream0"], M["cream2"]), "brown": (M["brown1"], M["brown3"]),
             "gold": (M["gold1"], M["gold3"]), "dark": ("#6B3A17", "#3C1F0A"), "night": ("#2A2150", "#120C2A")}[tone]
    rim = rim or (M["brown1"], M["brown3"])
    e = t * 0.725  # the border ends at its gold line
    # A window whose art ends at the screen's foot, with its lists running down to that edge, is
    # open there: its sides stand on the edge and a slim gold rail closes it, over which the lists pass.
    s.frame((0, 0, w, h), (e, e, w - 2 * e, h - e if s.open_foot else h - e - foot if foot else h - 2 * e))
    full = h
    if s.open_foot:
        h += 2 * (r + t)
    s.rect(0, 0, w, h, r, s.grad([(0, rim[0]), (1, rim[1])]))
    if foot:
        s.rect(t * 0.5, t * 0.5, w - t, h - (t + foot) / 2, r - t * 0.4, "none", s.grad([(0, M["gold1"]), (1, M["gold3"])]),
               min(foot * 0.9, max(1, t * 0.45)))
        s.rect(t, t, w - 2 * t, h - t - foot, max(1, r - t), s.grad([(0, inner[0]), (1, inner[1])]))
    else:
        s.rect(t * 0.5, t * 0.5, w - t, h - t, r - t * 0.4, "none", s.grad([(0, M["gold1"]), (1, M["gold3"])]), max(1, t * 0.45))
        s.rect(t, t, w - 2 * t, h - 2 * t, max(1, r - t), s.grad([(0, inner[0]), (1, inner[1])]))

    # a soft light along the top edge of the inside
    s.rect(t, t, w - 2 * t, min(h * 0.25, 24), max(1, r - t), s.grad([(0, "#FFFFFF", 0.35), (1, "#FFFFFF", 0)]))
    if s.open_foot:
        rail = max(1.5, t * 0.2)
        s.rect(t, full - 16, w - 2 * t, 16 - rail, 0, s.grad([(0, "#000000", 0), (1, "#000000", 0.14)]))
        s.rect(0, full - rail, w, rail, 0, s.grad([(0, M["gold1"]), (1, M["gold3"])]))
        for x in (0, w - t):  # the sides end in gold feet on the rail
            s.rect(x, full - t * 1.6, t, t * 1.6, 0, s.grad([(0, M["gold1"]), (1, M["gold4"])]), M["gold4"], max(0.5, t * 0.06))
    return t


def corner_ornaments(s, w, h, t, colour=None):
    if s.open_foot:
        return
    colour = colour or M["gold2"]
    k = max(3, min(w, h) * 0.035)
    # only at the foot: windows put their close buttons and top tips in the top corners
    for cx, cy in ((t + k * 1.6, h - t - k * 1.6), (w - t - k * 1.6, h - t - k * 1.6)):
        s.path("M%g %g L%g %g L%g %g L%g %g Z" % (cx, cy - k, cx + k, cy, cx, cy + k, cx - k, cy), colour,
               M["gold4"], max(0.5, k * 0.15))


def window(s, w, h, words=None, plate_box=None, tone="cream"):
    """A window's frame: panel and ornaments; its title plate, where the art carries the title,
    sits in the free corner the window leaves for it."""
    t = panel(s, w, h, tone)
    corner_ornaments(s, w, h, t)
    if words:
        x, y, pw, ph = plate_box
        title_plate(s, x, y, pw, ph)
        n = len(words)
        size = min(ph * 0.46, (pw * 0.62) / n)
        s.text(x + pw / 2, y + ph * 0.46, size, words, "#FFF6D2", M["red3"], max(1, size / 6))


def well(s, x, y, w, h):
    """A parchment inlay of a dark window: where pages write dark texts straight on the window."""
    s.rect(x - 1.5, y - 1.5, w + 3, h + 3, 8, M["gold3"])
    s.rect(x, y, w, h, 7, s.grad([(0, M["cream0"]), (1, M["cream1"])]))


def title_plate(s, x, y, w, h, colours=None, right_tail=True, left_tail=True):
    """A ribbon plate: folded ends behind, a gold-edged red band in front; empty for the screen's title.
    Without a tail the band runs to that edge: for amounts laid out flush right on it, or a name
    written from its left end."""
    c = colours or (M["red1"], M["red2"], M["red3"])
    e = min(h * 0.7, w * 0.12)
    # tails
    for sx in [d for d, on in ((1, left_tail), (-1, right_tail)) if on]:
        x0 = x if sx == 1 else x + w
        s.path("M%g %g L%g %g L%g %g L%g %g L%g %g Z" % (x0, y + h * 0.25, x0 + sx * e * 1.4, y + h * 0.25,
                                                        x0 + sx * e * 1.4, y + h, x0, y + h, x0 + sx * e * 0.45, y + h * 0.62),
               c[2])
    edge = max(1, h * 0.07) / 2
    bx = x + (e * 0.8 if left_tail else edge)
    bw = x + w - (e * 0.8 if right_tail else edge) - bx
    s.rect(bx, y + h * 0.08, bw, h * 0.9, h * 0.22, "#000", extra=' fill-opacity="0.25"')
    s.rect(bx, y + h * 0.035, bw, h * 0.86, h * 0.22, s.grad([(0, c[0]), (1, c[1])]), M["gold2"], max(1, h * 0.07))
    s.rect(bx + h * 0.12, y + h * 0.12, bw - h * 0.24, h * 0.3, h * 0.12, s.grad([(0, "#FFFFFF", 0.35), (1, "#FFFFFF", 0)]))
    if colours:  # plain plates keep their ends clear for the text laid over them
        return
    # small gems at both ends of the band
    for gx in (x + e * 0.8 + h * 0.28, x + w - e * 0.8 - h * 0.28):
        s.circle(gx, y + h * 0.45, h * 0.12, M["gold1"], M["gold4"], max(0.5, h * 0.03))


def plate(s, w, h, words=None):
    """A stand-alone title plate (the screen writes the title over it, unless it carries words).
    Cream in the middle, so titles and amounts in any colour read on it."""
    title_plate(s, 0, 0, w, h * 1.05, None if words else (M["cream0"], M["cream2"], M["gold4"]))
    if words:
        # as tall as the band holds: the plate is small on screen (15 points high)
        n = sum(1 if ord(c) > 255 else 0.6 for c in words)
        size = min(h * 0.74, w * 0.62 / max(1, n))
        s.text(w / 2, h * 0.47, size, words, "#FFF6D2", M["red3"], max(1, size / 7))


def button(s, w, h, state="normal", words=None, tone="gold"):
    """A pill button: bevel, light on top, shadow below. Grey when it cannot be used."""
    r = min(h / 2, w / 2)
    tones = {"gold": (M["gold1"], M["gold2"], M["gold3"], M["gold4"]), "red": (M["red1"], M["red2"], M["red3"], M["red3"]),
             "amber": ("#FFF5C8", "#FFDE6E", "#F6BC45", "#B5741A"),
             "orange": ("#A9561A", "#93480E", "#7C3A08", "#5E2A04"),
             "grey": ("#F4F4F4", "#D9D9D9", "#BDBDBD", M["grey2"]), "green": (M["green1"], M["green2"], M["green3"], M["green3"])}
    c = tones["grey" if state == "disabled" else tone]
    s.rect(0, h * 0.08, w, h * 0.92, r, c[3])
    s.rect(0, 0, w, h * 0.9, r, s.grad([(0, c[0]), (0.55, c[1]), (1, c[2])]))
    shine = {"orange": 0.12, "red": 0.3}.get(tone, 0.55)  # white captions lie on the deep ones
    s.rect(r * 0.5, h * 0.08, w - r, h * 0.32, h * 0.16, s.grad([(0, "#FFFFFF", shine), (1, "#FFFFFF", 0.05)]))
    if words:
        fg = "#FFFFFF" if state != "disabled" else M["grey3"]  # white would vanish on the light grey
        n = sum(1 if ord(ch) > 255 else 0.6 for ch in words)
        size = min(h * 0.5, w * 0.7 / max(1, n))
        s.text(w / 2, h * 0.45, size, words, fg, c[3] if state != "disabled" else "#FFFFFF", max(1, size / 6))


def tab(s, w, h, selected, tone="gold", pointer=0.18, corner_spark=False):
    """Menu rows and tabs: the chosen one lit gold with a glow, the others parchment. The discount
    family ("ice") is frosted blue, for the blue captions its menus write; its sparkle stands right
    of the caption, or small in the top corner where the caption fills the tab's width."""
    r = min(h * 0.3, 10)
    if tone in ("ice", "pale"):
        if tone == "ice" and selected:
            s.rect(0, 0, w, h, r, s.grad([(0, "#F2FAFF"), (0.5, "#C4E4FB"), (1, "#9CCDF2")]), "#2F6FA8", 1)
            s.rect(2, 2, w - 4, h * 0.4, r * 0.7, s.grad([(0, "#FFFFFF", 0.7), (1, "#FFFFFF", 0)]))
            if corner_spark:
                s.path(star(w - h * 0.26, h * 0.22, h * 0.13, h * 0.05, 4), "#FFFFFF", "#2F6FA8", 0.6)
            else:
                s.path(star(w - h * 0.2, h * 0.5, h * 0.16, h * 0.06, 4), "#FFFFFF", "#2F6FA8", 0.6)
        elif tone == "ice":
            s.rect(0, 0, w, h, r, s.grad([(0, "#FAFDFF"), (1, "#EDF5FB")]), "#8FB4CF", 1)
            s.rect(2, h - 3, w - 4, 1.2, 0.6, "#8FB4CF", extra=' fill-opacity="0.5"')
        else:  # pale parchment: the tier rows write a light ochre on it
            s.rect(0, 0, w, h, r, s.grad([(0, "#FFFDF7"), (1, "#FBF3E2")]), M["brown0"], 1)
            s.rect(2, h - 3, w - 4, 1.2, 0.6, M["brown0"], extra=' fill-opacity="0.4"')
        return
    if selected:
        s.rect(0, 0, w, h, r, s.grad([(0, M["gold1"]), (0.5, M["gold2"]), (1, M["gold3"])]), M["gold4"], 1)
        s.rect(2, 2, w - 4, h * 0.4, r * 0.7, s.grad([(0, "#FFFFFF", 0.6), (1, "#FFFFFF", 0)]))
        k = pointer / 0.18 * 0.14
        s.path("M%g %g L%g %g L%g %g Z" % (w - h * pointer, h * 0.5 - h * k, w - h * 0.04, h * 0.5, w - h * pointer,
                                           h * 0.5 + h * k), M["red2"])
    else:
        # light enough for the dark captions the menus write on unchosen rows
        s.rect(0, 0, w, h, r, s.grad([(0, "#EFE4CC"), (1, "#C9B28A")]), M["brown1"], 1)
        s.rect(2, h - 3, w - 4, 1.2, 0.6, M["brown1"], extra=' fill-opacity="0.3"')


def small_tab(s, w, h, selected):
    """The tap game's small chance tabs."""
    if selected:
        s.rect(0, 0, w, h, h / 2, s.grad([(0, M["red1"]), (1, M["red2"])]), M["gold2"], 1)
    else:
        s.rect(0, 0, w, h, h / 2, s.grad([(0, "#9A7A5E"), (1, "#6E5038")]), M["brown3"], 0.8)


def bar(s, w, h, fill, groove=False):
    """A progress bar's track (deep brown, sunk) or its fill (bright green, raised); upright when taller.
    A groove is a light track, for a bar no words are written on: empty, it still reads as a bar."""
    upright = h > w
    r = min(w, h) / 2
    if fill:
        g = s.grad([(0, M["green1"]), (1, M["green3"])], 0, 0, 1, 0) if upright else s.grad([(0, M["green1"]), (1, M["green3"])])
        s.rect(0, 0, w, h, r, g)
        if upright:
            s.rect(w * 0.15, r * 0.6, w * 0.3, h - r * 1.2, w * 0.15, "#FFFFFF", extra=' fill-opacity="0.45"')
        else:
            s.rect(r * 0.6, h * 0.15, w - r * 1.2, h * 0.3, h * 0.15, "#FFFFFF", extra=' fill-opacity="0.45"')
    elif groove:  # parchment pressed in: shaded along its top, lit along its foot
        s.rect(0, 0, w, h, r, s.grad([(0, "#C29C68"), (0.4, "#DDC69C"), (1, "#F3E6C8")]), M["gold3"], max(1, h * 0.06))
        s.rect(r * 0.6, h * 0.12, w - r * 1.2, h * 0.16, h * 0.08, M["brown1"], extra=' fill-opacity="0.25"')
    else:
        g = s.grad([(0, "#2A1406"), (1, "#5C3314")], 0, 0, 1, 0) if upright else s.grad([(0, "#2A1406"), (1, "#5C3314")])
        s.rect(0, 0, w, h, r, g, M["gold3"], max(0.8, min(w, h) * 0.09))


def close_button(s, w, h, tone="red"):
    r = min(w, h) / 2 * 0.92
    cx, cy = w / 2, h / 2
    s.circle(cx, cy + r * 0.06, r, "#000", extra=' fill-opacity="0.3"')
    s.circle(cx, cy, r, s.grad([(0, M["gold1"]), (1, M["gold3"])]))
    c = (M["red1"], M["red3"]) if tone == "red" else (M["brown0"], M["brown3"])
    s.circle(cx, cy, r * 0.8, s.grad([(0, c[0]), (1, c[1])]))
    k = r * 0.34
    s.path("M%g %g L%g %g M%g %g L%g %g" % (cx - k, cy - k, cx + k, cy + k, cx + k, cy - k, cx - k, cy + k),
           stroke="#FFFFFF", sw=max(1.5, r * 0.2))


def tile(s, w, h, rarity="common", lit=False):
    """An item's square: a frame whose colour tells the rarity, a dark well for the icon."""
    frames = {"common": (M["gold1"], M["brown1"]), "rare": (M["blue1"], M["blue3"]),
              "epic": (M["purple1"], M["purple3"]), "legend": (M["gold1"], M["red2"])}
    c = frames[rarity]
    r = min(w, h) * 0.16
    t = max(1.5, min(w, h) * 0.07)
    s.rect(0, 0, w, h, r, s.grad([(0, c[0]), (1, c[1])]))
    wells = {"common": ("#7A4A2A", "#3E2210"), "rare": ("#2F5F9A", "#142B4E"), "epic": ("#7A3FB0", "#351352"),
             "legend": ("#C8402E", "#5A1208")}
    well = (M["gold0"], M["gold2"]) if lit else wells[rarity]
    s.rect(t, t, w - 2 * t, h - 2 * t, max(1, r - t), s.grad([(0, well[0]), (1, well[1])], 0.5, 0.4, 0.75, radial=True))
    if lit:
        s.rect(t * 0.5, t * 0.5, w - t, h - t, r, "none", "#FFF8C8", t * 0.6)
    if rarity in ("epic", "legend"):  # a star on the corner of the precious ones
        k = min(w, h) * 0.16
        s.path(star(w - k * 1.1, k * 1.1, k, k * 0.45), M["gold1"], M["gold4"], max(0.5, k * 0.12))


def star(cx, cy, ro, ri, n=5):
    pts = []
    for i in range(2 * n):
        a = -math.pi / 2 + i * math.pi / n
        r = ro if i % 2 == 0 else ri
        pts.append("%g %g" % (cx + r * math.cos(a), cy + r * math.sin(a)))
    return "M" + " L".join(pts) + " Z"


def wheel(s, w, h, cx, cy, R, tone):
    """A turntable: rim with lamps, eight segments, a hub for the centre prize, a pointer on top.
    The ring's tiles stand on the segments; the pointer marks the top tile."""
    # deep enough for the near-white prize names the tiles write on them
    seg = {"welfare": ("#B25F17", "#8A420D"), "super": ("#6E43AC", "#4F2B88"), "bug": ("#3D7A24", "#2A5A16")}[tone]
    # stand under the wheel
    if h - (cy + R) > 6:
        s.path("M%g %g L%g %g L%g %g L%g %g Z" % (cx - R * 0.3, cy + R * 0.8, cx + R * 0.3, cy + R * 0.8, cx + R * 0.55,
                                                   h - 2, cx - R * 0.55, h - 2), s.grad([(0, M["brown1"]), (1, M["brown3"])]))
        s.rect(cx - R * 0.65, h - 8, R * 1.3, 7, 3.5, s.grad([(0, M["gold2"]), (1, M["gold4"])]))
    s.circle(cx, cy + 3, R, "#000", extra=' fill-opacity="0.3"')
    # a bronze rim: the slanting captions' boxes reach out to it
    s.circle(cx, cy, R, s.grad([(0, M["gold4"]), (1, M["brown3"])]))
    s.circle(cx, cy, R * 0.93, s.grad([(0, M["red2"]), (1, M["red3"])]))
    ri = R * 0.86
    for i in range(8):
        a0 = math.radians(-90 - 22.5 + i * 45)
        a1 = a0 + math.radians(45)
        col = seg[i % 2]
        s.path("M%g %g L%g %g A%g %g 0 0 1 %g %g Z" % (cx, cy, cx + ri * math.cos(a0), cy + ri * math.sin(a0), ri, ri,
                                                       cx + ri * math.cos(a1), cy + ri * math.sin(a1)), col)
    for i in range(8):  # gold spokes between the segments
        a = math.radians(-90 - 22.5 + i * 45)
        s.path("M%g %g L%g %g" % (cx, cy, cx + ri * math.cos(a), cy + ri * math.sin(a)), stroke=M["gold3"], sw=max(1.5, R * 0.015))
    s.circle(cx, cy, ri, "none", M["gold3"], max(1.5, R * 0.015))
    for i in range(16):  # lamps on the rim
        a = math.radians(i * 22.5)
        s.circle(cx + R * 0.965 * math.cos(a), cy + R * 0.965 * math.sin(a), R * 0.026, "#FFF7C2" if i % 2 else "#FFFFFF")
    # hub: the centre prize sits in it
    hub = R * 0.33
    s.circle(cx, cy, hub + R * 0.03, s.grad([(0, M["gold1"]), (1, M["gold4"])]))
    s.circle(cx, cy, hub, s.grad([(0, "#FFF3C4"), (1, M["gold2"])], 0.5, 0.35, 0.7, radial=True))
    # pointer at the top of the rim, over the top tile
    pw = R * 0.09
    s.path("M%g %g L%g %g L%g %g Z" % (cx - pw, cy - R - pw * 0.2, cx + pw, cy - R - pw * 0.2, cx, cy - R + pw * 1.5),
           s.grad([(0, M["red1"]), (1, M["red3"])]), M["gold1"], max(1, R * 0.012))


def lock_glyph(s, w, h, body=None):
    body = body or (M["gold2"], M["gold4"])
    r = min(w, h)
    s.path("M%g %g L%g %g A%g %g 0 0 1 %g %g L%g %g" % (w * 0.32, h * 0.5, w * 0.32, h * 0.34, w * 0.18, h * 0.2,
                                                      w * 0.68, h * 0.34, w * 0.68, h * 0.5), stroke=M["grey3"], sw=r * 0.1)
    s.rect(w * 0.18, h * 0.45, w * 0.64, h * 0.48, r * 0.1, s.grad([(0, body[0]), (1, body[1])]))
    s.circle(w / 2, h * 0.64, r * 0.07, M["brown3"])
    s.rect(w * 0.47, h * 0.66, w * 0.06, h * 0.14, 0.5, M["brown3"])


def gift_box(s, w, h, taken=False):
    box = (M["grey1"], M["grey3"]) if taken else (M["red1"], M["red3"])
    rib = (M["grey0"], M["grey2"]) if taken else (M["gold1"], M["gold3"])
    r = min(w, h)
    s.rect(w * 0.14, h * 0.42, w * 0.72, h * 0.52, r * 0.06, s.grad([(0, box[0]), (1, box[1])]))
    s.rect(w * 0.08, h * 0.3, w * 0.84, h * 0.17, r * 0.05, s.grad([(0, box[0]), (1, box[1])]))
    s.rect(w * 0.44, h * 0.3, w * 0.12, h * 0.64, 0, s.grad([(0, rib[0]), (1, rib[1])]))
    for sx in (-1, 1):
        s.path("M%g %g C%g %g %g %g %g %g Z" % (w / 2, h * 0.3, w / 2 + sx * w * 0.3, h * 0.02, w / 2 + sx * w * 0.34,
                                              h * 0.3, w / 2, h * 0.3), rib[0], rib[1], max(1, r * 0.03))
    if taken:
        s.path("M%g %g L%g %g L%g %g" % (w * 0.3, h * 0.66, w * 0.45, h * 0.8, w * 0.74, h * 0.5), stroke="#FFFFFF", sw=r * 0.08)


def card(s, w, h, kind, face):
    """Lucky cards: silver for platinum, violet for supreme."""
    c = (("#F4F7FB", "#AEB9C8", "#6E7B8E") if kind == "baijin" else (M["purple1"], M["purple2"], M["purple3"]))
    r = min(w, h) * 0.1
    s.rect(0, 0, w, h, r, s.grad([(0, c[0]), (1, c[2])]))
    s.rect(3, 3, w - 6, h - 6, r - 2, s.grad([(0, c[0]), (1, c[1])]), M["gold2"], 1.2)
    if face == "back":
        for i in range(1, 6):
            s.path("M%g %g L%g %g" % (w * i / 6, h * 0.1, w * i / 6, h * 0.9), stroke=c[2], sw=1, extra=' stroke-opacity="0.4"')
        s.path(star(w / 2, h / 2, w * 0.2, w * 0.09), M["gold1"], M["gold4"], 1)
    elif face == "empty":
        s.circle(w / 2, h / 2, w * 0.22, "none", c[2], 2, ' stroke-dasharray="4 3"')
    else:
        s.circle(w / 2, h / 2, w * 0.3, s.grad([(0, M["gold1"]), (1, M["gold3"])]), M["gold4"], 1.5)
        s.path(star(w / 2, h / 2, w * 0.2, w * 0.09), "#FFFFFF", M["gold4"], 0.8)


def ribbon(s, w, h, words=None, tone="gold"):
    """A caption plaque (a label the picture itself carries)."""
    c = (M["gold1"], M["gold3"], M["brown3"]) if tone == "gold" else (M["red1"], M["red3"], M["red3"])
    s.rect(0, 0, w, h, min(h * 0.35, 10), s.grad([(0, c[0]), (1, c[1])]), M["gold4"], max(0.8, h * 0.05))
    if words:
        n = sum(1 if ord(ch) > 255 else 0.6 for ch in words)
        size = min(h * 0.62, w * 0.84 / max(1, n))
        s.text(w / 2, h * 0.5, size, words, "#FFFFFF", c[2], max(0.8, size / 6))


def lantern(s, cx, top, rw, rh):
    """A red festival lantern hanging from `top`: string, gold caps, tassel."""
    cy = top + rh * 1.4
    s.path("M%g %g L%g %g" % (cx, top, cx, cy - rh), stroke=M["gold3"], sw=max(0.8, rw * 0.08))
    s.add('<ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="%s" stroke="%s" stroke-width="%g"/>' % (
        cx, cy, rw, rh, s.grad([(0, M["red1"]), (1, M["red3"])], 0.4, 0.35, 0.75, radial=True), M["gold3"], max(0.6, rw * 0.05)))
    for dx in (-0.45, 0, 0.45):  # ribs
        s.add('<ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="none" stroke="%s" stroke-width="%g" stroke-opacity="0.5"/>' % (
            cx, cy, abs(dx) * rw if dx else 0.01, rh * 0.98, M["gold2"], max(0.5, rw * 0.04)))
    s.rect(cx - rw * 0.5, cy - rh * 1.08, rw, rh * 0.22, rh * 0.06, M["gold2"], M["gold4"], 0.6)
    s.rect(cx - rw * 0.5, cy + rh * 0.86, rw, rh * 0.22, rh * 0.06, M["gold2"], M["gold4"], 0.6)
    for dx in (-0.2, 0, 0.2):  # tassel
        s.path("M%g %g L%g %g" % (cx + dx * rw, cy + rh * 1.08, cx + dx * rw * 1.3, cy + rh * 1.7), stroke=M["red2"],
               sw=max(0.6, rw * 0.07))


def glow(s, w, h, colour="#FFE27A", inset=0.0):
    """A highlight outline (transparent middle so what it marks shows through), `inset` of the width
    in from each side."""
    t = max(3, min(w, h) * 0.06)
    x = max(t * 0.9, t / 2 + w * inset)  # the soft outer stroke, 1.8 t wide, whole inside the picture
    for width, stroke, extra in ((t * 1.8, colour, ' stroke-opacity="0.45"'), (t, colour, ""), (t * 0.35, "#FFFFFF", "")):
        s.rect(x, t * 0.9, w - 2 * x, h - t * 1.8, min(w, h) * 0.14, "none", stroke, width, extra)

# ---- Account families ----------------------------------------------------------------------------

def avatar(s, w, h):
    """Nobody's picture: a neutral silhouette on a soft disc."""
    r = min(w, h) / 2
    s.circle(w / 2, h / 2, r, s.grad([(0, "#ECEAF3"), (1, "#C9C5D6")]))
    s.circle(w / 2, h * 0.4, r * 0.36, "#FFFFFF", extra=' fill-opacity="0.92"')
    s.path("M%g %g A%g %g 0 0 1 %g %g Z" % (w / 2 - r * 0.68, h / 2 + r * 0.72, r * 0.68, r * 0.6, w / 2 + r * 0.68,
                                          h / 2 + r * 0.72), "#FFFFFF", extra=' fill-opacity="0.92"')
    s.circle(w / 2, h / 2, r - 0.5, "none", "#FFFFFF", 1)


def empty_list(s, w, h):
    """Nothing here yet: an open, empty tray with a few motes above it."""
    k = min(w, h)
    s.add('<ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="%s"/>' % (w / 2, h * 0.82, k * 0.4, k * 0.06, A["line"]))
    s.path("M%g %g L%g %g L%g %g L%g %g Z" % (w * 0.18, h * 0.5, w * 0.82, h * 0.5, w * 0.74, h * 0.78, w * 0.26, h * 0.78),
           s.grad([(0, "#FFFFFF"), (1, A["p0"])]), A["p1"], k * 0.025)
    s.path("M%g %g L%g %g L%g %g L%g %g L%g %g L%g %g" % (w * 0.18, h * 0.5, w * 0.36, h * 0.5, w * 0.4, h * 0.58,
                                                        w * 0.6, h * 0.58, w * 0.64, h * 0.5, w * 0.82, h * 0.5),
           stroke=A["p1"], sw=k * 0.025)
    s.path("M%g %g L%g %g L%g %g L%g %g Z" % (w * 0.18, h * 0.5, w * 0.3, h * 0.32, w * 0.7, h * 0.32, w * 0.82, h * 0.5),
           "none", A["p1"], k * 0.02, ' stroke-dasharray="%g %g"' % (k * 0.04, k * 0.03))
    for x, y, r in ((0.36, 0.2, 0.025), (0.52, 0.14, 0.035), (0.66, 0.22, 0.02)):
        s.circle(w * x, h * y, k * r, A["p1"])


def coupon(s, w, h, tone, stub=None, notch_x=None):
    """A voucher card, deep colour all over. Only the caps carry marks, so it can stretch."""
    c = {"purple": ("#8A63F5", "#4A23C9", "#6F47E8"), "grey": ("#7C7C86", "#4E4E58", "#62626C")}[tone]
    r = 8
    s.rect(0, 0, w, h, r, s.grad([(0, c[0]), (1, c[1])]))
    s.rect(1, 1, w - 2, h * 0.4, r - 1, s.grad([(0, "#FFFFFF", 0.22), (1, "#FFFFFF", 0)]))
    if stub:  # the amount's stub, a touch deeper
        s.rect(0, 0, stub, h, r, s.grad([(0, c[2]), (1, c[1])]))
        s.rect(stub - 2, 0, 2, h, 0, s.grad([(0, c[2]), (1, c[1])]))
    nx = notch_x if notch_x is not None else None
    if nx is not None:  # the tear line between stub and body
        s.path("M%g %g L%g %g" % (nx, 9, nx, h - 9), stroke="#FFFFFF", sw=1.2, extra=' stroke-dasharray="3 3" stroke-opacity="0.6"')
        for y in (0, h):
            s.circle(nx, y, 6, "#F5F5F5")
    for x in (0, w):  # side notches
        s.circle(x, h / 2, 6, "#F5F5F5")


def tab_icon(s, w, h, which, on):
    """The user centre's tab bar: person, gift, checklist, book, headset; in the bar's own blue
    (the chosen title's colour) when chosen, so the bar shows one accent."""
    ink = TAB_BLUE if on else A["grey"]
    t = max(1.6, w * 0.08)
    if which == "one":
        s.circle(w / 2, h * 0.34, w * 0.19, ink if on else "none", ink, t)
        s.path("M%g %g C%g %g %g %g %g %g" % (w * 0.14, h * 0.92, w * 0.14, h * 0.56, w * 0.86, h * 0.56, w * 0.86, h * 0.92),
               ink if on else "none", ink, t)
    elif which == "two":
        s.rect(w * 0.12, h * 0.34, w * 0.76, h * 0.2, 2, ink if on else "none", ink, t)
        s.rect(w * 0.18, h * 0.54, w * 0.64, h * 0.38, 2, ink if on else "none", ink, t)
        s.path("M%g %g L%g %g" % (w / 2, h * 0.34, w / 2, h * 0.92), stroke="#FFFFFF" if on else ink, sw=t)
        s.path("M%g %g C%g %g %g %g %g %g C%g %g %g %g %g %g" % (w / 2, h * 0.34, w * 0.2, h * 0.05, w * 0.2, h * 0.4, w / 2,
                                                               h * 0.34, w * 0.8, h * 0.4, w * 0.8, h * 0.05, w / 2, h * 0.34),
               "none", ink, t * 0.8)
    elif which == "three":
        s.rect(w * 0.18, h * 0.1, w * 0.64, h * 0.82, 3, ink if on else "none", ink, t)
        for y in (0.34, 0.52, 0.7):
            s.path("M%g %g L%g %g" % (w * 0.34, h * y, w * 0.66, h * y), stroke="#FFFFFF" if on else ink, sw=t * 0.8)
    elif which == "four":
        s.path("M%g %g L%g %g L%g %g L%g %g Z M%g %g L%g %g L%g %g L%g %g Z" % (
            w * 0.5, h * 0.22, w * 0.1, h * 0.14, w * 0.1, h * 0.82, w * 0.5, h * 0.9,
            w * 0.5, h * 0.22, w * 0.9, h * 0.14, w * 0.9, h * 0.82, w * 0.5, h * 0.9), ink if on else "none", ink, t)
    else:
        s.path("M%g %g A%g %g 0 0 1 %g %g" % (w * 0.16, h * 0.56, w * 0.34, h * 0.36, w * 0.84, h * 0.56), stroke=ink, sw=t)
        s.rect(w * 0.1, h * 0.46, w * 0.16, h * 0.3, 2, ink)
        s.rect(w * 0.74, h * 0.46, w * 0.16, h * 0.3, 2, ink)
        s.path("M%g %g Q%g %g %g %g" % (w * 0.82, h * 0.76, w * 0.8, h * 0.9, w * 0.58, h * 0.9), stroke=ink, sw=t * 0.8)


# ---- Item icons ----------------------------------------------------------------------------------

def item_icon(s, w, h, kind):
    k = min(w, h)
    cx, cy = w / 2, h / 2
    if kind == "coin":
        for dx, dy in ((-0.12, 0.1), (0.1, 0.02), (0, -0.08)):
            s.circle(cx + dx * k, cy + dy * k, k * 0.27, s.grad([(0, M["gold1"]), (1, M["gold3"])]), M["gold4"], k * 0.03)
            s.circle(cx + dx * k, cy + dy * k, k * 0.17, "none", M["gold4"], k * 0.02)
    elif kind == "gem":
        s.path("M%g %g L%g %g L%g %g L%g %g L%g %g Z" % (cx - k * 0.3, cy - k * 0.12, cx - k * 0.16, cy - k * 0.3,
                                                       cx + k * 0.16, cy - k * 0.3, cx + k * 0.3, cy - k * 0.12, cx, cy + k * 0.34),
               s.grad([(0, "#9FF3FF"), (1, "#1E7FD8")]), "#0E4C8A", k * 0.025)
        s.path("M%g %g L%g %g L%g %g L%g %g L%g %g" % (cx - k * 0.3, cy - k * 0.12, cx + k * 0.3, cy - k * 0.12, cx, cy + k * 0.34,
                                                     cx - k * 0.08, cy - k * 0.12, cx - k * 0.16, cy - k * 0.3),
               stroke="#FFFFFF", sw=k * 0.015, extra=' stroke-opacity="0.7"')
    elif kind == "stone":
        s.path("M%g %g L%g %g L%g %g L%g %g L%g %g L%g %g Z" % (cx - k * 0.32, cy + k * 0.1, cx - k * 0.18, cy - k * 0.24,
                                                             cx + k * 0.14, cy - k * 0.3, cx + k * 0.33, cy - k * 0.02,
                                                             cx + k * 0.2, cy + k * 0.3, cx - k * 0.16, cy + k * 0.3),
               s.grad([(0, "#F4A6FF"), (1, "#8A2BB8")]), "#4E1570", k * 0.025)
        s.path("M%g %g L%g %g L%g %g" % (cx - k * 0.1, cy - k * 0.12, cx + k * 0.06, cy - k * 0.16, cx + k * 0.12, cy),
               stroke="#FFFFFF", sw=k * 0.03, extra=' stroke-opacity="0.8"')
    elif kind == "potion":
        s.rect(cx - k * 0.07, cy - k * 0.36, k * 0.14, k * 0.16, k * 0.03, "#C8A27A", M["brown2"], k * 0.02)
        s.circle(cx, cy + k * 0.08, k * 0.26, s.grad([(0, "#FF8A8A"), (1, "#C0182A")]), "#6E0A14", k * 0.025)
        s.rect(cx - k * 0.09, cy - k * 0.22, k * 0.18, k * 0.08, 0, "#E7F3FF", "#6E0A14", k * 0.02)
        s.circle(cx - k * 0.09, cy, k * 0.06, "#FFFFFF", extra=' fill-opacity="0.7"')
    elif kind == "fragment":
        s.path("M%g %g L%g %g L%g %g L%g %g Z" % (cx - k * 0.3, cy - k * 0.26, cx + k * 0.04, cy - k * 0.32, cx - k * 0.02,
                                                 cy + k * 0.02, cx - k * 0.32, cy + k * 0.08),
               s.grad([(0, "#FFE7A0"), (1, "#E0962A")]), M["gold4"], k * 0.025)
        s.path("M%g %g L%g %g L%g %g L%g %g Z" % (cx + k * 0.06, cy - k * 0.16, cx + k * 0.32, cy - k * 0.04, cx + k * 0.24,
                                                 cy + k * 0.32, cx - k * 0.04, cy + k * 0.18),
               s.grad([(0, "#FFE7A0"), (1, "#E0962A")]), M["gold4"], k * 0.025)
    elif kind == "chest":  # a wooden chest with gold bands and a lock
        s.rect(cx - k * 0.34, cy - k * 0.04, k * 0.68, k * 0.34, k * 0.04, s.grad([(0, M["brown0"]), (1, M["brown2"])]),
               M["brown3"], k * 0.025)
        s.path("M%g %g L%g %g Q%g %g %g %g L%g %g Q%g %g %g %g Z" % (
            cx - k * 0.34, cy - k * 0.04, cx - k * 0.34, cy - k * 0.14, cx - k * 0.34, cy - k * 0.32, cx, cy - k * 0.32,
            cx, cy - k * 0.32, cx + k * 0.34, cy - k * 0.32, cx + k * 0.34, cy - k * 0.14),
               s.grad([(0, M["brown0"]), (1, M["brown1"])]), M["brown3"], k * 0.025)
        s.path("M%g %g L%g %g L%g %g" % (cx + k * 0.34, cy - k * 0.14, cx + k * 0.34, cy - k * 0.04, cx - k * 0.34,
                                         cy - k * 0.04), stroke=M["brown3"], sw=k * 0.025)
        for dx in (-0.22, 0.22):
            s.rect(cx + (dx - 0.04) * k, cy - k * 0.3, k * 0.08, k * 0.6, 0, s.grad([(0, M["gold1"]), (1, M["gold3"])]),
                   M["gold4"], k * 0.015)
        s.rect(cx - k * 0.07, cy - k * 0.1, k * 0.14, k * 0.16, k * 0.03, s.grad([(0, M["gold1"]), (1, M["gold3"])]),
               M["gold4"], k * 0.02)
        s.circle(cx, cy - k * 0.03, k * 0.025, M["brown3"])
    elif kind == "ingot":  # a gold ingot: a boat-shaped base and a round crown
        s.circle(cx, cy - k * 0.06, k * 0.17, s.grad([(0, M["gold0"]), (1, M["gold2"])]), M["gold4"], k * 0.025)
        s.path("M%g %g Q%g %g %g %g L%g %g Q%g %g %g %g L%g %g Q%g %g %g %g Z" % (
            cx - k * 0.38, cy - k * 0.12, cx - k * 0.3, cy + k * 0.3, cx, cy + k * 0.3, cx, cy + k * 0.3,
            cx + k * 0.3, cy + k * 0.3, cx + k * 0.38, cy - k * 0.12, cx + k * 0.2, cy + k * 0.02,
            cx, cy + k * 0.1, cx - k * 0.2, cy + k * 0.02),
               s.grad([(0, M["gold1"]), (1, M["gold3"])]), M["gold4"], k * 0.025)
        s.path("M%g %g Q%g %g %g %g" % (cx - k * 0.2, cy + k * 0.16, cx, cy + k * 0.24, cx + k * 0.2, cy + k * 0.16),
               stroke="#FFFFFF", sw=k * 0.02, extra=' stroke-opacity="0.7"')
    else:  # token
        s.path(star(cx, cy, k * 0.36, k * 0.3, 8), s.grad([(0, "#D9F7FF"), (1, "#4FA4C8")]), "#20607A", k * 0.025)
        s.path(star(cx, cy, k * 0.2, k * 0.09), M["gold1"], M["gold4"], k * 0.02)

# ---- The simulator's pictures --------------------------------------------------------------------

# Game icons: a scene's colours, its emblem and the game's first word, as the stores show them.
GAMES = {
    "chengyu": ("澄", ("#38B6E8", "#0E4F8A"), "isle"), "yunhai": ("云", ("#9FD8F5", "#3B6FB8"), "clouds"),
    "xinghe": ("星", ("#3A2A8A", "#0B0A2E"), "planet"), "qingyun": ("仙", ("#8EE0C0", "#1F7A66"), "peaks"),
    "wulin": ("武", ("#E8A25A", "#7A2A10"), "swords"), "huanjing": ("幻", ("#E6A0F5", "#6A2AA8"), "crystal"),
    "longcheng": ("龙", ("#F2685A", "#5E130B"), "castle"), "sanguo": ("三", ("#D9B26A", "#5A3A14"), "banner"),
    "shanhai": ("山", ("#7FD0C8", "#16506A"), "waves"), "yujian": ("剑", ("#C8E0FF", "#3A4E9A"), "sword"),
}

# Guide covers: a scene and the guide's kind in big words.
GUIDES = {
    "1": ("新手指南", ("#FFB36B", "#D2542E"), "road"), "2": ("阵容推荐", ("#F2685A", "#6E1410"), "banner"),
    "3": ("强化秘籍", ("#8CC8FF", "#1F3F8F"), "sword"), "4": ("坐骑培养", ("#9EF06A", "#2E6D1A"), "clouds"),
    "5": ("跨服问答", ("#B98CF2", "#3E1F8A"), "planet"),
}


def emblem(s, kind, cx, cy, k):
    """A game's emblem, `k` across, centred at (cx, cy)."""
    white = "#FFFFFF"
    if kind == "isle":  # an island under a sun
        s.circle(cx + k * 0.22, cy - k * 0.2, k * 0.16, "#FFE38A")
        s.path("M%g %g Q%g %g %g %g Z" % (cx - k * 0.5, cy + k * 0.25, cx, cy - k * 0.25, cx + k * 0.5, cy + k * 0.25),
               "#2E8A4A")
        s.path("M%g %g Q%g %g %g %g Q%g %g %g %g" % (cx - k * 0.5, cy + k * 0.32, cx - k * 0.25, cy + k * 0.22, cx, cy + k * 0.32,
                                                    cx + k * 0.25, cy + k * 0.42, cx + k * 0.5, cy + k * 0.32), stroke=white, sw=k * 0.05)
    elif kind == "clouds":
        for dx, dy, r in ((-0.22, 0.1, 0.2), (0.05, -0.02, 0.26), (0.3, 0.12, 0.18)):
            s.circle(cx + dx * k, cy + dy * k, r * k, white, extra=' fill-opacity="0.9"')
        s.rect(cx - k * 0.42, cy + k * 0.1, k * 0.84, k * 0.2, k * 0.1, white, extra=' fill-opacity="0.9"')
    elif kind == "planet":
        s.circle(cx, cy, k * 0.26, s.grad([(0, "#FFD27A"), (1, "#E0622A")]))
        s.add('<ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="none" stroke="%s" stroke-width="%g" transform="rotate(-18 %g %g)"/>'
              % (cx, cy, k * 0.46, k * 0.12, "#FFF3C4", k * 0.05, cx, cy))
        for dx, dy in ((-0.4, -0.35), (0.38, -0.4), (0.42, 0.36)):
            s.path(star(cx + dx * k, cy + dy * k, k * 0.06, k * 0.02, 4), white)
    elif kind == "peaks":
        s.path("M%g %g L%g %g L%g %g L%g %g L%g %g Z" % (cx - k * 0.5, cy + k * 0.35, cx - k * 0.15, cy - k * 0.35,
                                                       cx + k * 0.05, cy, cx + k * 0.25, cy - k * 0.2, cx + k * 0.5, cy + k * 0.35),
               s.grad([(0, "#E8FFF6"), (1, "#4FA88E")]))
        s.rect(cx - k * 0.45, cy + k * 0.05, k * 0.9, k * 0.12, k * 0.06, white, extra=' fill-opacity="0.8"')
    elif kind == "swords":
        for sx in (1, -1):
            s.path("M%g %g L%g %g" % (cx - sx * k * 0.38, cy + k * 0.38, cx + sx * k * 0.34, cy - k * 0.34), stroke="#F4F7FB",
                   sw=k * 0.08)
            s.path("M%g %g L%g %g" % (cx - sx * k * 0.36, cy + k * 0.18, cx - sx * k * 0.18, cy + k * 0.36), stroke="#FFD27A",
                   sw=k * 0.07)
    elif kind == "crystal":
        s.path("M%g %g L%g %g L%g %g L%g %g Z" % (cx, cy - k * 0.45, cx + k * 0.26, cy, cx, cy + k * 0.45, cx - k * 0.26, cy),
               s.grad([(0, "#FFFFFF"), (1, "#C58CF2")]), white, k * 0.03)
        s.path("M%g %g L%g %g" % (cx, cy - k * 0.45, cx, cy + k * 0.45), stroke="#8A4FD8", sw=k * 0.02)
    elif kind == "castle":
        s.path("M%g %g L%g %g L%g %g L%g %g L%g %g L%g %g L%g %g L%g %g L%g %g L%g %g Z" % (
            cx - k * 0.4, cy + k * 0.4, cx - k * 0.4, cy - k * 0.1, cx - k * 0.25, cy - k * 0.1, cx - k * 0.25, cy - k * 0.35,
            cx, cy - k * 0.5, cx + k * 0.25, cy - k * 0.35, cx + k * 0.25, cy - k * 0.1, cx + k * 0.4, cy - k * 0.1,
            cx + k * 0.4, cy + k * 0.4, cx - k * 0.4, cy + k * 0.4), s.grad([(0, "#FFD27A"), (1, "#B5741A")]))
        s.path("M%g %g L%g %g A%g %g 0 0 1 %g %g L%g %g Z" % (cx - k * 0.1, cy + k * 0.4, cx - k * 0.1, cy + k * 0.15, k * 0.1,
                                                          k * 0.1, cx + k * 0.1, cy + k * 0.15, cx + k * 0.1, cy + k * 0.4), "#5E130B")
    elif kind == "banner":
        s.path("M%g %g L%g %g" % (cx - k * 0.3, cy - k * 0.48, cx - k * 0.3, cy + k * 0.48), stroke="#5A3A14", sw=k * 0.05)
        s.path("M%g %g L%g %g L%g %g L%g %g Z" % (cx - k * 0.28, cy - k * 0.44, cx + k * 0.42, cy - k * 0.34, cx + k * 0.3,
                                                 cy - k * 0.02, cx - k * 0.28, cy + k * 0.06), s.grad([(0, "#F2685A"), (1, "#97221A")]))
    elif kind == "waves":
        for i in range(3):
            y = cy - k * 0.2 + i * k * 0.2
            s.path("M%g %g Q%g %g %g %g Q%g %g %g %g" % (cx - k * 0.45, y, cx - k * 0.22, y - k * 0.15, cx, y, cx + k * 0.22,
                                                        y + k * 0.15, cx + k * 0.45, y), stroke=white, sw=k * 0.06)
    elif kind == "sword":
        s.path("M%g %g L%g %g L%g %g Z" % (cx + k * 0.45, cy - k * 0.45, cx - k * 0.2, cy + k * 0.14, cx - k * 0.12, cy + k * 0.22),
               "#F4F7FB", "#9FB6E0", k * 0.02)
        s.path("M%g %g L%g %g" % (cx - k * 0.32, cy + k * 0.06, cx - k * 0.04, cy + k * 0.34), stroke="#FFD27A", sw=k * 0.07)
        s.path("M%g %g L%g %g" % (cx - k * 0.16, cy + k * 0.2, cx - k * 0.36, cy + k * 0.4), stroke="#7A4319", sw=k * 0.07)
    else:  # road: a path to a sunrise
        s.circle(cx, cy - k * 0.05, k * 0.25, "#FFF3C4")
        s.path("M%g %g L%g %g L%g %g L%g %g Z" % (cx - k * 0.04, cy + k * 0.1, cx + k * 0.04, cy + k * 0.1, cx + k * 0.3, cy + k * 0.5,
                                                 cx - k * 0.3, cy + k * 0.5), "#FFFFFF", extra=' fill-opacity="0.85"')


def wallet_mark(s, w, h, kind):
    """The pay sheet's two wallets, marks of our own: a green one with a chat-bubble purse, a blue one
    with a shield and the yuan sign."""
    k = min(w, h)
    if kind == "wechat":
        s.rect(0.5, 0.5, w - 1, h - 1, k * 0.24, s.grad([(0, "#4CD07A"), (1, "#16A04A")]))
        s.rect(k * 0.18, k * 0.22, k * 0.64, k * 0.46, k * 0.14, "#FFFFFF")
        s.path("M%g %g L%g %g L%g %g Z" % (k * 0.3, k * 0.66, k * 0.44, k * 0.66, k * 0.26, k * 0.82), "#FFFFFF")
        s.path("M%g %g L%g %g L%g %g" % (k * 0.34, k * 0.45, k * 0.46, k * 0.56, k * 0.66, k * 0.34), stroke="#16A04A", sw=k * 0.08)
    else:
        s.rect(0.5, 0.5, w - 1, h - 1, k * 0.24, s.grad([(0, "#3FA8FF"), (1, "#1662D0")]))
        s.path("M%g %g L%g %g L%g %g C%g %g %g %g %g %g C%g %g %g %g %g %g Z" % (
            w / 2, k * 0.14, k * 0.8, k * 0.26, k * 0.8, k * 0.5, k * 0.8, k * 0.7, k * 0.64, k * 0.8, w / 2, k * 0.88,
            k * 0.36, k * 0.8, k * 0.2, k * 0.7, k * 0.2, k * 0.5), "#FFFFFF")
        s.path("M%g %g L%g %g L%g %g M%g %g L%g %g M%g %g L%g %g M%g %g L%g %g" % (
            k * 0.38, k * 0.3, w / 2, k * 0.46, k * 0.62, k * 0.3, w / 2, k * 0.46, w / 2, k * 0.74,
            k * 0.38, k * 0.5, k * 0.62, k * 0.5, k * 0.38, k * 0.62, k * 0.62, k * 0.62), stroke="#1662D0", sw=k * 0.07)


def picture(s, w, h, name):
    k = min(w, h)
    if name.startswith("wallet_"):
        wallet_mark(s, w, h, name.split("_")[1])
    elif name.startswith("badge_"):  # the centre's badges beside a player's name
        vip = name == "badge_vip"
        c = (M["gold1"], M["gold3"], M["gold4"]) if vip else ("#FF8A6A", "#E0402A", "#97221A")
        s.rect(1, 1, w - 2, h - 2, (h - 2) / 2, s.grad([(0, c[0]), (1, c[1])]), c[2], 2)
        s.rect(h * 0.4, 3, w - h * 0.8, h * 0.3, h * 0.15, s.grad([(0, "#FFFFFF", 0.55), (1, "#FFFFFF", 0)]))
        if vip:
            crown(s, h * 0.62, h / 2, h * 0.3, ("#FFFFFF", M["gold0"]))
            s.text(w * 0.6, h / 2, h * 0.62, "VIP", M["brown3"])
        else:
            s.circle(h * 0.58, h / 2, h * 0.3, "#FFFFFF")
            s.text(h * 0.58, h / 2, h * 0.4, "¥", c[2])
            s.text(w * 0.62, h / 2, h * 0.5, "充值达人", "#FFFFFF")
    elif name.startswith("game_"):
        word, c, kind = GAMES[name.split("_")[1]]
        s.rect(0, 0, w, h, k * 0.22, s.grad([(0, c[0]), (1, c[1])], 0.2, 0, 0.8, 1))
        s.circle(w * 0.75, h * 0.2, k * 0.4, "#FFFFFF", extra=' fill-opacity="0.12"')
        emblem(s, kind, w / 2, h * 0.4, k * 0.62)
        s.rect(0, h * 0.66, w, h * 0.34, 0, s.grad([(0, "#000000", 0), (1, "#000000", 0.45)]))
        s.text(w / 2, h * 0.8, k * 0.3, word, "#FFF6D2", c[1], k * 0.05)
        s.rect(1.5, 1.5, w - 3, h - 3, k * 0.21, "none", "#FFFFFF", 2, ' stroke-opacity="0.5"')
    else:  # guide covers
        words, c, kind = GUIDES[name.split("_")[1]]
        s.rect(0, 0, w, h, 0, s.grad([(0, c[0]), (1, c[1])], 0, 0, 1, 1))
        for i in range(3):  # hills
            y = h * (0.62 + i * 0.12)
            s.path("M0 %g Q%g %g %g %g T%g %g L%g %g L0 %g Z" % (y, w * 0.25, y - h * 0.2, w * 0.5, y, w, y, w, h, h), "#000000",
                   extra=' fill-opacity="%g"' % (0.08 + i * 0.06))
        emblem(s, kind, w * 0.74, h * 0.45, h * 0.7)
        # clear of the sides: the cards show the cover filled into a wider frame
        s.text(w * 0.12, h * 0.42, h * 0.2, words, "#FFFFFF", c[1], h * 0.03, anchor="start")
        s.rect(w * 0.12, h * 0.6, h * 0.62, h * 0.14, h * 0.07, "#FFFFFF", extra=' fill-opacity="0.9"')
        s.text(w * 0.12 + h * 0.31, h * 0.67, h * 0.08, "攻略", c[1])


# Words some pictures carry themselves (the screens write none over them).
CAPTIONS = {
    "card_rulebg": "规则", "frame_bgprops_ruletitle": "规则",
    "bg_luckycardtitle": "幸运翻牌", "pop_litime_title": "限时礼包",
    "pop_litime_con1": "超值礼包 限时开售", "pop_litime_con2": "自选心仪好礼",
    "infinite_timeget_select": "在线领取", "infinite_timeget_unselect": "在线领取",
    "infinite_payget_select": "充值领取", "infinite_payget_unselect": "充值领取",
    "infinite_status0": "未达成", "infinite_status1": "领取", "infinite_status2": "已领取",
}

# Words of the buttons and plates the screens give a picture and no title or label: the picture
# carries them (docs/areas/platform.md lists them; the legibility check reads them in the sources).
IMAGE_WORDS = {
    "infinite_sure": "确定", "bg_sure": "确定", "btn_luck": "领取",
    "frame_gifttitle": "兑换礼包", "frame_luckflop": "令牌商店", "bg_welfareadvi": "转动好运 赢取大奖", "frame_welfare_key": "次数",
}

# The windows' and pop-ups' art: each declares its border and what the border leaves free.
FRAMES = {
    "gifts/bg_supergifts", "gifts/bg_superdiscount", "gifts/bg_infiniterecharge", "gifts/bg_luckycard",
    "gifts/bg_notice", "gifts/Infinite_successbg", "gifts/pop_limitbuy_bg", "gifts/time_gift_selectbg",
    "gifts/pop_litime_bg", "mall/bgcon_supermall", "mall/bgcon_bugturnable", "mall/bgcon_sponsovipr",
    "portrait/bg_supergifts", "portrait/bg_supergifts_dis", "portrait/bg_infiniterecharge", "portrait/bg_luckycard",
    "portrait/bgcon_supermall", "portrait/bg_notice", "portrait/bg_init", "portrait/frame_luckflop",
    "portrait/frame_bgprops", "portrait/frame_tablegift", "portrait/frame_tablebuggift", "portrait/frame_propsbg",
    "portrait/pop_limitbuy_bg",
}

# Windows placed on the screen's foot with their lists running down to it (the landscape gift and
# discount windows): their frames go on below the screen, so the art shows no bottom border.
OPEN_FOOT = {"gifts/bg_supergifts", "gifts/bg_superdiscount", "gifts/bg_infiniterecharge", "gifts/bg_luckycard"}

# Titles the windows' art carries (the screens write none there), per activity.
WINDOW_TITLES = {
    "bgcon_supermall": "福利商城", "bgcon_bugturnable": "捉虫转盘", "bgcon_sponsovipr": "赞助特权",
    "por_shoptitlebg": "福利商城", "por_bugtitlebg": "捉虫转盘", "por_tqtitlebg": "赞助特权",
}


def coin_logo(s, w, h):
    """The coin mall's coin: a gold coin, its rim milled, the currency's mark struck in the middle."""
    k = min(w, h)
    cx, cy, r = w / 2, h / 2, k * 0.46
    s.circle(cx, cy + k * 0.03, r, M["gold4"])
    s.circle(cx, cy, r, s.grad([(0, M["gold1"]), (0.6, M["gold2"]), (1, M["gold3"])]), M["gold4"], k * 0.04)
    for i in range(24):  # the milled edge
        a = math.radians(i * 15)
        s.path("M%g %g L%g %g" % (cx + r * 0.8 * math.cos(a), cy + r * 0.8 * math.sin(a), cx + r * 0.93 * math.cos(a),
                                  cy + r * 0.93 * math.sin(a)), stroke=M["gold4"], sw=k * 0.018)
    s.circle(cx, cy, r * 0.74, s.grad([(0, "#FFF3C4"), (1, M["gold2"])], 0.4, 0.3, 0.8, radial=True), M["gold4"], k * 0.025)
    s.text(cx, cy, r * 0.95, "澄", M["brown3"])
    s.path("M%g %g A%g %g 0 0 1 %g %g" % (cx - r * 0.55, cy - r * 0.35, r * 0.7, r * 0.7, cx + r * 0.1, cy - r * 0.62),
           stroke="#FFFFFF", sw=k * 0.035, extra=' stroke-opacity="0.8"')


def game_tile(s, w, h):
    """A game's tile in the coin mall: a framed seat for the game's icon, a parchment foot for its name."""
    r = 8
    s.rect(0, 0, w, h, r, s.grad([(0, M["brown0"]), (1, M["brown2"])]))
    s.rect(1.5, 1.5, w - 3, h - 3, r - 1.5, s.grad([(0, M["cream0"]), (1, M["cream1"])]))
    s.rect(16, 8, 58, 58, 9, s.grad([(0, M["gold1"]), (1, M["gold3"])]), M["gold4"], 0.8)
    s.rect(18, 10, 54, 54, 8, s.grad([(0, "#6E4424"), (1, "#3E2210")]))
    s.rect(12, 68.5, w - 24, 1.2, 0.6, s.grad([(0, M["gold3"], 0), (0.5, M["gold2"]), (1, M["gold3"], 0)], 0, 0, 1, 0))
    for x in (7, w - 7):  # two gold studs beside the seat
        s.circle(x, 37, 1.8, M["gold2"], M["gold4"], 0.5)


def cloud(s, x, y, k, colour, stroke):
    """A festival cloud curl, `k` wide, its foot at (x, y)."""
    s.path("M%g %g C%g %g %g %g %g %g C%g %g %g %g %g %g C%g %g %g %g %g %g Z" % (
        x, y, x - k * 0.1, y - k * 0.35, x + k * 0.25, y - k * 0.5, x + k * 0.38, y - k * 0.28,
        x + k * 0.5, y - k * 0.6, x + k * 0.95, y - k * 0.45, x + k * 0.85, y - k * 0.1,
        x + k * 1.05, y - k * 0.05, x + k, y + k * 0.05, x, y), colour, stroke, max(0.5, k * 0.05))


def festival_panel(s, w, h, clouds=True):
    """The holiday page's own: a lacquer-red frame with a gold line, parchment inside, cloud curls
    in the lower corners."""
    t = panel(s, w, h, "cream", rim=(M["red2"], WINE[1]))
    if clouds:
        k = min(w, h) * 0.14
        cloud(s, t + 3, h - t - 3, k, M["gold1"], M["gold4"])
        s.add('<g transform="translate(%g 0) scale(-1 1)">' % w)
        cloud(s, t + 3, h - t - 3, k, M["gold1"], M["gold4"])
        s.add('</g>')
    return t


def tray(s, w, h, tone):
    """A sub-menu's tray, hanging under its menu row: the gift windows' brown, the discount window's ice."""
    c = {"brown": ("#6B3A17", "#3C1F0A", M["gold3"]), "ice": ("#E4F1FB", "#B7D5EE", "#2F6FA8")}[tone]
    s.rect(0, -8, w, h + 8, 8, s.grad([(0, c[0]), (1, c[1])]), c[2], 1.2)
    s.rect(4, 2, w - 8, 1.4, 0.7, c[2], extra=' fill-opacity="0.6"')
    s.path("M%g %g L%g %g L%g %g Z" % (w / 2 - 5, h - 5, w / 2 + 5, h - 5, w / 2, h - 1.5), c[2])


def wheel_stage(s, w, h, ground, rim, open_to):
    """A turntable page's ground: the wheel stands in front of it from the left and its disc and
    stand reach past the top and the foot, so the frame is open there (to `open_to` across); slim
    rims on the sides (the rule panel and the draw buttons reach within 3 points of them), the left
    one below the draw counter's plate in the top left corner."""
    s.rect(0, 0, w, h, 3, s.grad([(0, ground[0]), (1, ground[1])]))
    s.rect(3, 3, w - 6, 14, 2, s.grad([(0, "#FFFFFF", 0.12), (1, "#FFFFFF", 0)]))
    edge = s.grad([(0, rim[0]), (1, rim[1])])
    line = s.grad([(0, M["gold1"]), (1, M["gold3"])])
    s.rect(0, 34, 3, h - 34, 1.5, edge)
    s.rect(w - 3, 0, 3, h, 1.5, edge)
    fade = 30 / (w - open_to)  # top and foot, right of the wheel, rising out of the ground beside it
    rail = s.grad([(0, rim[0], 0), (fade, rim[0]), (1, rim[0])], 0, 0, 1, 0)
    gold = s.grad([(0, M["gold1"], 0), (fade, M["gold1"]), (1, M["gold2"])], 0, 0, 1, 0)
    for y in (0, h - 3):
        s.rect(open_to, y, w - open_to, 3, 1.5, rail)
        s.rect(open_to, y + 1.1, w - open_to - 1, 0.8, 0.4, gold)
    s.rect(w - 1.9, 4, 0.8, h - 8, 0.4, line)
    s.rect(1.1, 38, 0.8, h - 42, 0.4, line)


def embed(s, sub, x, y, tag=None):
    """Draws picture `sub` into `s` with its top left at (x, y); `tag` renames its gradients where
    `s` has gradients of its own (or embeds more than one picture)."""
    defs, body = sub.defs, "\n".join(sub.body)
    if tag:
        defs = [d.replace('id="g', 'id="' + tag) for d in defs]
        body = body.replace("url(#g", "url(#" + tag)
    s.defs.extend(defs)
    s.add('<g transform="translate(%g %g)">%s</g>' % (x, y, body))


def crown(s, cx, cy, k, colour=None):
    colour = colour or (M["gold1"], M["gold3"])
    s.path("M%g %g L%g %g L%g %g L%g %g L%g %g L%g %g L%g %g Z" % (
        cx - k, cy + k * 0.5, cx - k, cy - k * 0.4, cx - k * 0.45, cy + k * 0.05, cx, cy - k * 0.6, cx + k * 0.45, cy + k * 0.05,
        cx + k, cy - k * 0.4, cx + k, cy + k * 0.5), s.grad([(0, colour[0]), (1, colour[1])]), M["gold4"], max(0.5, k * 0.1))


def own_art(s, folder, low, w, h):
    """Pictures of one place each; False for the rest."""
    k = min(w, h)
    if low == "bg_coinlogo":
        coin_logo(s, w, h)
    elif low == "bg_coin_frame":  # the balance plaque: the coin sits on its left end, the brown amount right of it
        s.rect(0, 1, w, h - 2, (h - 2) / 2, s.grad([(0, M["gold2"]), (1, M["gold4"])]))
        s.rect(1.2, 2.2, w - 2.4, h - 4.4, (h - 4.4) / 2, s.grad([(0, M["cream0"]), (1, M["cream2"])]))
        s.rect(12, 3.5, w - 24, (h - 7) * 0.35, 3, s.grad([(0, "#FFFFFF", 0.6), (1, "#FFFFFF", 0)]))
    elif low == "bg_shoptop":  # the rail the coin mall's two tabs stand on
        s.rect(0, 3, w, h - 6, (h - 6) / 2, s.grad([(0, M["brown1"]), (1, M["brown3"])]), M["gold3"], 1)
        s.rect(8, h / 2 - 0.6, w - 16, 1.2, 0.6, s.grad([(0, M["gold2"], 0), (0.5, M["gold1"]), (1, M["gold2"], 0)], 0, 0, 1, 0))
        for x in (7, w - 7):
            s.circle(x, h / 2, 3.4, s.grad([(0, M["gold1"]), (1, M["gold4"])]), M["gold4"], 0.6)
    elif low == "voucher_reco_bg":
        game_tile(s, w, h)
    elif low == "holiday_bg":
        festival_panel(s, w, h)
    elif low == "holiday_childbg":  # a tier's tile: a red-framed card with a gold knot at its head
        festival_panel(s, w, h, clouds=False)
        s.path(star(w - 12, 12, 5, 2, 4), M["gold1"], M["gold4"], 0.6)
        s.path(star(12, 12, 5, 2, 4), M["gold1"], M["gold4"], 0.6)
        # its rewards scroll in a window under the amount (90 to 190), over the claim button; the
        # window's rim is where a reward row that runs on is cut
        s.rect(6, 88.5, w - 12, 103, 7, M["gold3"])
        s.rect(7.2, 89.7, w - 14.4, 100.6, 6, s.grad([(0, "#F4E3BC"), (1, "#FBF1DA")]))
        s.rect(7.2, 89.7, w - 14.4, 6, 3, s.grad([(0, "#000", 0.12), (1, "#000", 0)]))
    elif low == "holiday_rule_bg":  # the tile's rule strip: parchment with red tabs at its ends
        s.rect(0, 0, w, h, h * 0.3, s.grad([(0, M["cream0"]), (1, M["cream2"])]), M["gold3"], 0.8)
        for x in (0, w - 4):
            s.rect(x, 0, 4, h, 2, s.grad([(0, M["red1"]), (1, M["red3"])]))
    elif low == "bg_gifts_common":  # the privilege page's prize shelf: gold-framed, a shelf line under each row
        t = panel(s, w, h, "cream", rim=(M["gold3"], M["gold4"]))
        # under the first row of prize cards
        s.rect(t + 4, h * 147 / 227, w - 2 * t - 8, 3, 1.5, s.grad([(0, M["brown0"], 0.05), (0.5, M["brown0"], 0.35),
                                                                    (1, M["brown0"], 0.05)], 0, 0, 1, 0))
        corner_ornaments(s, w, h, t, M["gold1"])
    elif low == "frame_props_common":  # a privilege prize's card: gold edge, a crown at its foot
        s.rect(0, 0, w, h, 10, s.grad([(0, M["gold1"]), (1, M["gold3"])]))
        s.rect(2.5, 2.5, w - 5, h - 5, 8, s.grad([(0, M["cream0"]), (1, M["cream1"])]))
        crown(s, w / 2, h - 10, 6)
        s.rect(10, h * 0.645, w - 20, 1, 0.5, M["gold3"], extra=' fill-opacity="0.6"')
    elif low in ("bg_expand", "bg_dis_expand"):
        tray(s, w, h, "ice" if low == "bg_dis_expand" else "brown")
    elif low == "bg_notice":  # the age notice: a deep red frame with gold seals at its foot
        # in the corners the notice's text leaves (it keeps 30 from the sides and 22 from the foot)
        t = panel(s, w, h, "cream", rim=(WINE[0], WINE[2]))
        for cx in (t + 9.5, w - t - 9.5):
            s.circle(cx, h - t - 9.5, 7, s.grad([(0, M["red1"]), (1, M["red3"])]), M["gold2"], 0.8)
    elif low == "pop_limitbuy_bg":  # the level-limited sale: brown frame, red price gems at its foot
        t = panel(s, w, h, "cream", rim=(M["brown0"], M["brown2"]))
        corner_ornaments(s, w, h, t, M["red1"])
        # The design sets the ribbon and the rewards (flush right) right of the middle; gifts heaped
        # at the rewards' height, left of where the fifth (landscape) or fourth (portrait) one would
        # stand, fill the row across the card.
        landscape = w > h * 2
        heap = ([(16, 104, 50), (56, 86, 66), (114, 118, 36)] if landscape
                else [(12, 112, 40), (36, 94, 56), (64, 140, 32)])
        for n, (x, y, size) in enumerate(heap):
            box = Svg(size, size)
            gift_box(box, size, size)
            embed(s, box, x, y, "h%d_" % n)
        for x, y, r in ([(24, 92, 6), (136, 100, 4.5)] if landscape else [(20, 98, 5), (90, 104, 4)]):
            s.path(star(x, y, r, r * 0.4, 4), M["gold1"], M["gold4"], 0.5)
    elif low == "time_gift_selectbg":  # the gift chooser: a gold frame with stars at its foot
        t = panel(s, w, h, "cream", rim=(M["gold3"], M["gold4"]))
        kk = max(3, k * 0.035)
        for cx in (t + kk * 1.8, w - t - kk * 1.8):
            s.path(star(cx, h - t - kk * 1.8, kk * 1.2, kk * 0.5), M["gold1"], M["gold4"], 0.6)
    elif low == "bg_shopprop":  # the cabinet's detail panel: a stage lit from above for the chosen item
        t = panel(s, w, h, "cream", rim=(M["brown1"], M["brown3"]))
        s.add('<ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="%s"/>' % (
            w / 2, h * 0.3, w * 0.4, h * 0.2, s.grad([(0, "#FFFFFF", 0.7), (1, "#FFFFFF", 0)], 0.5, 0.5, 0.5, radial=True)))
        s.rect(t, t, w - 2 * t, 5, 2, s.grad([(0, M["gold2"]), (1, M["gold3"])]))
        if folder == "mall":  # the two reward lists scroll in a window at (23, 112, 149, 63)
            s.rect(20, 109.5, 155, 68, 7, M["gold3"])
            s.rect(21.2, 110.7, 152.6, 65.6, 6, s.grad([(0, "#F4E3BC"), (1, "#FBF1DA")]))
            s.rect(21.2, 110.7, 152.6, 5, 3, s.grad([(0, "#000", 0.12), (1, "#000", 0)]))
    elif low == "img_sponsorbg":  # a sponsor tier's card: violet-edged, a crown at its head
        s.rect(0, 0, w, h, 10, s.grad([(0, M["purple2"]), (1, M["purple3"])]))
        s.rect(2.5, 2.5, w - 5, h - 5, 8, s.grad([(0, M["cream0"]), (1, M["cream1"])]))
        s.rect(2.5, 2.5, w - 5, 1.4, 0.7, M["gold2"])
        if w > h:  # the portrait row: the crown by the name plate's end
            crown(s, 112, 17, 6)
        else:
            crown(s, w / 2, 7, 4.5)
    elif low == "bg_propsimg":  # the sponsor item's seat: a violet well under the item, a pale cap for its rule
        s.rect(0, 0, w, h, 8, s.grad([(0, M["purple1"]), (1, M["purple3"])]))
        s.rect(2, 15, w - 4, h - 17, 6, s.grad([(0, "#6C44B8"), (1, "#3A1D74")], 0.5, 0.4, 0.75, radial=True))
        s.rect(2, 2, w - 4, 12, 5, s.grad([(0, M["cream0"]), (1, M["cream1"])]))
    elif low == "bg_propsname":  # the sponsor item's name tag
        s.path("M0 0 L%g 0 L%g %g L%g %g L0 %g Z" % (w - 8, w, h / 2, w - 8, h, h),
               s.grad([(0, M["gold0"]), (1, M["gold1"])]), M["gold3"], 0.8)
    elif low == "bg_privilegift":  # the portrait privilege panel: gold-framed, crowns at its foot
        t = panel(s, w, h, "cream", rim=(M["gold3"], M["gold4"]))
        for cx in (t + 12, w - t - 12):
            crown(s, cx, h - t - 10, 6)
    elif low == "bg_resource":  # the portrait cabinet's shelf of items: a wooden column
        # The list's window ends at 324 (the list scrolls past it), so the column ends there too,
        # clear of the tip panel the page's lower 50 points reach over.
        ch = min(h, 328)
        s.rect(0, 0, w, ch, 8, s.grad([(0, M["brown1"]), (1, M["brown3"])], 0, 0, 1, 0), M["gold3"], 1)
        s.rect(3, 3, w - 6, ch - 6, 6, s.grad([(0, "#F6E7C6"), (1, "#E9D2A2")], 0, 0, 1, 0))
        for i in range(1, 4):  # shelves between the items
            s.rect(4, 95 * i - 2, w - 8, 3, 1.5, s.grad([(0, M["brown0"]), (1, M["brown2"])]))
    elif low == "bg_conbug_turnable":  # the bug wheel's page: a deep forest ground
        # its wheel's disc spans 4 to 258 across and overhangs the art's top and foot
        wheel_stage(s, w, h, ("#2E4A1E", "#142A0A"), (M["green2"], "#173F0C"), 268)
    elif low == "arrow_lottery_bug":  # the bug wheel's pointer, in its green
        s.path("M%g %g L%g %g L%g %g L%g %g L%g %g L%g %g L%g %g Z" % (
            w / 2, 0, w, h * 0.45, w * 0.66, h * 0.45, w * 0.66, h, w * 0.34, h, w * 0.34, h * 0.45, 0, h * 0.45),
            s.grad([(0, M["green1"]), (1, M["green3"])]), M["gold1"], k * 0.06)
    else:
        return False
    return True


def draw(bundle, path, w, h):
    s = drawn(bundle, path, w, h)
    if path not in FRAMES:
        s.border = s.inner = None
    return s


def drawn(bundle, path, w, h):
    s = Svg(w, h)
    s.open_foot = path in OPEN_FOOT
    folder = path.split("/")[0] if "/" in path else ""
    name = path.split("/")[-1]
    low = name.lower()
    k = min(w, h)
    if bundle == "items":
        item_icon(s, w, h, name)
        return s
    if bundle == "DERIR.bundle":
        account(s, w, h, low)
        return s
    if bundle == "pictures":
        picture(s, w, h, name)
        return s
    if own_art(s, folder, low, w, h):
        return s

    # ---- the mall's own pictures, most particular first ----
    if low == "pop_limitbuytitle_bg":  # the level-limited pop-up has no title of its own
        title_plate(s, 0, 0, w, h)
        s.text(w / 2, h * 0.44, min(h * 0.42, w * 0.6 / 4), "等级限购", "#FFF6D2", M["red3"], max(1, h * 0.06))
    elif low == "pop_limitconten_bg":  # nor words in its box
        s.rect(0, 0, w, h, min(10, h / 3), s.grad([(0, M["cream0"]), (1, M["cream2"])]), M["brown0"], 1.2)
        s.text(w / 2, h / 2, min(h * 0.3, w * 0.8 / 14), "达到等级即可抢购限量超值礼包", M["brown2"])
    elif low.startswith("turnable_"):
        tone = low.split("_")[1]
        if tone == "bug":
            wheel(s, w, h, w / 2, 130, 126, "bug")
        else:
            wheel(s, w, h, w / 2, 127, 124, tone)
    elif low == "img_handshank":  # the wheel's lever: a gold knob on a red-and-gold handle
        # upright at the right edge: the caption of the ring's second tile runs through the rest of the box
        x = w * 0.86
        s.path("M%g %g L%g %g" % (x, h * 0.9, x, h * 0.24), stroke=M["gold4"], sw=k * 0.1)
        s.path("M%g %g L%g %g" % (x, h * 0.9, x, h * 0.24), stroke=M["gold2"], sw=k * 0.06)
        s.circle(x, h * 0.17, k * 0.12, s.grad([(0, M["red1"]), (1, M["red3"])], 0.4, 0.3, 0.8, radial=True),
                 M["gold3"], k * 0.025)
        s.circle(x, h * 0.9, k * 0.09, s.grad([(0, M["gold1"]), (1, M["gold4"])]))
    elif low == "bg_con_turnable":  # the wheel's disc spans 32 to 281 across and overhangs the art's top and foot
        wheel_stage(s, w, h, ("#6A2E12", "#2E1206"), (M["gold2"], M["gold4"]), 290)
    elif low == "bg_turmable_cmasking":  # the hub's dim veil while the centre prize cannot be taken
        s.circle(w / 2, h / 2, k / 2, "#000", extra=' fill-opacity="0.45"')
    elif low in ("bg_welfareitem", "bg_superwelfareitem", "bg_bugwelfareitem"):  # the centre prize's seat
        rar = {"bg_welfareitem": "legend", "bg_superwelfareitem": "epic", "bg_bugwelfareitem": "rare"}[low]
        ring = {"legend": (M["gold1"], M["red2"]), "epic": (M["purple1"], M["purple3"]), "rare": (M["green1"], M["green3"])}[rar]
        s.circle(w / 2, h / 2, k / 2, s.grad([(0, ring[0]), (1, ring[1])]))
        s.circle(w / 2, h / 2, k / 2 * 0.84, s.grad([(0, "#FFF6D6"), (1, M["gold2"])], 0.5, 0.4, 0.7, radial=True))
        s.path(star(w / 2, h * 0.12, k * 0.09, k * 0.04), M["gold1"], M["gold4"], 0.6)
    elif low == "bg_item_bug":  # a bug-wheel tile's veil once its prize is gone
        s.rect(0, 0, w, h, k * 0.16, "#000", extra=' fill-opacity="0.45"')
    elif low == "frame_turnable_choose":  # narrower than its tile: the next tiles' captions pass close by
        glow(s, w, h, inset=0.1)
    elif low == "card_choosebg":  # fades out at its foot: the start tip runs just under it
        fade = s.grad([(0, "#FFFFFF"), (0.86, "#FFFFFF"), (0.96, "#FFFFFF", 0)])
        s.add('<mask id="fade"><rect x="0" y="0" width="%g" height="%g" fill="%s"/></mask>' % (w, h, fade))
        s.add('<g mask="url(#fade)">')
        glow(s, w, h)
        s.add('</g>')
    elif low == "infinite_chooselight":  # a turning halo round the gift, clear of the price under it
        r = w * 0.36
        for width, colour, extra in ((5, "#FFE27A", ' stroke-opacity="0.45"'), (2.4, "#FFE27A", ""), (0.9, "#FFFFFF", "")):
            s.circle(w / 2, h / 2, r, "none", colour, width, extra)
        for i in range(4):
            a = math.radians(45 + i * 90)
            s.path(star(w / 2 + r * math.cos(a), h / 2 + r * math.sin(a), 6, 2, 4), "#FFFFFF", "#FFE27A", 0.8)
    elif low in ("frame_item",):
        tile(s, w, h, "common")
    elif low in ("frame_specialitem",):
        tile(s, w, h, "legend")
    elif low in ("bg_reitem_normal", "bg_reitem_select"):
        tile(s, w, h, "common", lit=low.endswith("select"))
        deep = ("#5A3214", "#2E1606")
        if folder == "portrait":  # white, shadowed name and price on a deep foot
            s.rect(w * 0.06, h * 0.55, w * 0.88, h * 0.4, k * 0.08, s.grad([(0, deep[0]), (1, deep[1])]))
        else:  # the ochre name on a pale plate, the white price on a deep foot
            s.rect(w * 0.05, h * 0.49, w * 0.9, h * 0.29, k * 0.04, s.grad([(0, M["cream0"]), (1, M["cream1"])]))
            s.rect(w * 0.05, h * 0.775, w * 0.9, h * 0.19, k * 0.04, s.grad([(0, deep[0]), (1, deep[1])]))
    elif low == "infinite_propsimg":  # a tier's prize: a gift in its tile
        tile(s, w, h, "legend")
        inset = w * 0.2
        sub = Svg(w - 2 * inset, h - 2 * inset)
        gift_box(sub, sub.w, sub.h)
        embed(s, sub, inset, inset, "p")
    elif low in ("time_ptopsbg", "bg_propsicon"):
        tile(s, w, h, "common")
    elif low == "time_gift_add":  # an empty pick slot
        s.rect(1, 1, w - 2, h - 2, k * 0.16, M["cream1"], M["gold3"], 1.5, ' stroke-dasharray="4 3"')
        s.path("M%g %g L%g %g M%g %g L%g %g" % (w * 0.3, h / 2, w * 0.7, h / 2, w / 2, h * 0.3, w / 2, h * 0.7),
               stroke=M["brown1"], sw=k * 0.1)
    elif low == "time_addimg":  # the plus between fixed gifts
        s.circle(w / 2, h / 2, k * 0.45, s.grad([(0, M["gold1"]), (1, M["gold3"])]), M["gold4"], 1)
        s.path("M%g %g L%g %g M%g %g L%g %g" % (w * 0.3, h / 2, w * 0.7, h / 2, w / 2, h * 0.3, w / 2, h * 0.7),
               stroke="#FFFFFF", sw=k * 0.12)
    elif low == "time_gift_masking":  # a taken pick: dimmed and ticked
        s.rect(0, 0, w, h, k * 0.16, "#000", extra=' fill-opacity="0.5"')
        s.path("M%g %g L%g %g L%g %g" % (w * 0.28, h * 0.5, w * 0.44, h * 0.66, w * 0.74, h * 0.34), stroke="#FFFFFF", sw=k * 0.08)
    elif low.startswith(("card_baijin", "card_zhizun")):
        kind = "baijin" if "baijin" in low else "zhizun"
        card(s, w, h, kind, "back" if low.endswith("backbg") else "empty" if low.endswith("emptybg") else "face")
    elif low.startswith("card_frame_"):
        kind = "baijin" if "baiijin" in low or "baijin" in low else "zhizun"
        col = "#C9D3E0" if kind == "baijin" else M["purple1"]
        s.rect(2, 2, w - 4, h - 4, k * 0.1, "none", col, 4)
        s.rect(2, 2, w - 4, h - 4, k * 0.1, "none", "#FFFFFF", 1.2)
    elif low.startswith("card_count_"):
        kind = "baijin" if "baijin" in low else "zhizun"
        c = ("#F4F7FB", "#8290A4") if kind == "baijin" else (M["purple1"], M["purple3"])
        s.circle(w / 2, h / 2, k / 2 * 0.9, s.grad([(0, c[0]), (1, c[1])]), M["gold3"], k * 0.05)
        s.path(star(w / 2, h / 2, k * 0.26, k * 0.11), M["gold1"], M["gold4"], k * 0.02)
    elif low == "card_countbg":  # solid and deep under the white token counts
        s.rect(0, 0, w, h, k * 0.2, s.grad([(0, "#3A2C6E"), (1, "#1E1640")]), M["gold3"], max(0.8, k * 0.015))
    elif low == "card_itembg":  # the prize shelf: a velvet tray under the prize tiles
        # Under the tiles only (their squares from 38 to 228): in landscape the chosen card's frame
        # ends over the shelf's first 31 points.
        x0, x1 = 32, 234
        s.rect(x0, 0, x1 - x0, h, k * 0.1, s.grad([(0, "#4A3A86"), (1, "#241A4E")]), M["gold3"], 1.5)
        s.rect(x0 + 3, 3, x1 - x0 - 6, h - 6, k * 0.08, "none", M["gold1"], 0.8, ' stroke-opacity="0.6"')
        s.rect(x0 + 6, h * 0.72, x1 - x0 - 12, h * 0.1, h * 0.05, "#000", extra=' fill-opacity="0.25"')
    elif low in ("card_guesscorrect", "card_guesserror"):  # the verdict banner over a turned card
        won = low == "card_guesscorrect"
        c = (M["red1"], M["red2"], M["red3"]) if won else (M["grey1"], M["grey2"], M["grey3"])
        s.rect(0, 0, w, h, k * 0.1, s.grad([(0, c[0]), (1, c[1])]), M["gold2"] if won else M["grey0"], 2)
        if won:
            for i in range(8):  # rays
                a = math.radians(i * 45 + 22.5)
                s.path("M%g %g L%g %g" % (w / 2, h / 2, w / 2 + math.cos(a) * w, h / 2 + math.sin(a) * w), stroke="#FFFFFF",
                       sw=k * 0.06, extra=' stroke-opacity="0.12"')
        s.text(w / 2, h / 2, min(w * 0.3, h * 0.6), "猜中" if won else "未中", M["gold0"] if won else "#FFFFFF", c[2], 2)
    elif low == "card_buybg":  # the buy-tokens plus on the deep counter bar: a bright round button
        s.circle(w / 2, h / 2, k * 0.46, s.grad([(0, M["green1"]), (1, M["green3"])]), "#FFFFFF", k * 0.06)
        s.path("M%g %g L%g %g M%g %g L%g %g" % (w * 0.28, h / 2, w * 0.72, h / 2, w / 2, h * 0.28, w / 2, h * 0.72),
               stroke="#FFFFFF", sw=k * 0.14)
    elif low in ("card_start", "card_buybg"):
        c = {"card_start": (M["red1"], M["red3"]), "card_buybg": (M["cream1"], M["brown0"])}[low]
        s.rect(0, 0, w, h, k * 0.1, s.grad([(0, c[0]), (1, c[1])]), M["gold4"], 1.5)
        s.rect(4, 4, w - 8, h - 8, k * 0.08, "none", "#FFFFFF", 1, ' stroke-opacity="0.6"')
        words = {"card_start": "开始", "card_buybg": "+"}.get(low)
        if words:
            size = min(w * 0.34, h * (0.3 if h > w * 0.6 else 0.56)) if words != "+" else h * 0.4
            s.text(w / 2, h / 2, size, words, "#FFFFFF", M["brown3"], 2)
    elif low == "card_choosepointbg":
        s.path("M%g %g L%g %g L%g %g Z" % (w * 0.3, h * 0.1, w * 0.7, h * 0.1, w / 2, h * 0.3), M["gold2"], M["gold4"], 1)
    elif low in ("card_process", "card_processbg", "card_process_circle"):
        if low == "card_process_circle":
            s.circle(w / 2, h / 2, k / 2 * 0.9, s.grad([(0, M["gold1"]), (1, M["gold3"])]), M["brown2"], k * 0.1)
        else:
            bar(s, w, h, low == "card_process")
    elif "close" in low:
        close_button(s, w, h, "brown" if low in ("infinite_successclose", "time_gift_selectclose") else "red")
    elif "lock" in low:
        lock_glyph(s, w, h, (M["blue1"], M["blue3"]) if "blue" in low else None)
    elif low == "menu_hint":  # the red dot
        s.circle(w / 2, h / 2, k / 2 * 0.9, s.grad([(0, M["red1"]), (1, M["red3"])]), "#FFFFFF", k * 0.1)
    elif low in ("page_dis_down", "page_menu_down"):
        s.path("M%g %g L%g %g L%g %g" % (w * 0.25, h * 0.38, w / 2, h * 0.64, w * 0.75, h * 0.38), stroke=M["gold1"], sw=k * 0.12)
    elif low.startswith("arrow_"):  # the ring's pointer out from the hub to the chosen tile
        s.path("M%g %g L%g %g L%g %g L%g %g L%g %g L%g %g L%g %g Z" % (
            w / 2, 0, w, h * 0.45, w * 0.66, h * 0.45, w * 0.66, h, w * 0.34, h, w * 0.34, h * 0.45, 0, h * 0.45),
            s.grad([(0, M["red1"]), (1, M["red3"])]), M["gold1"], k * 0.06)
    elif "float_gift" in low or low == "pop_litime_right":
        gift_box(s, w, h, taken=low.endswith("geted"))
    elif low in ("coin_gift_normal", "coin_gift_disable"):
        off = low.endswith("disable")
        c = (M["grey0"], M["grey2"], M["grey3"]) if off else (M["gold1"], M["gold3"], M["gold4"])
        s.path("M%g %g C%g %g %g %g %g %g C%g %g %g %g %g %g Z" % (
            w * 0.36, h * 0.3, w * 0.1, h * 0.5, w * 0.1, h * 0.9, w / 2, h * 0.9, w * 0.9, h * 0.9, w * 0.9, h * 0.5,
            w * 0.64, h * 0.3), s.grad([(0, c[0]), (1, c[1])]), c[2], k * 0.03)
        s.rect(w * 0.34, h * 0.22, w * 0.32, h * 0.1, k * 0.04, c[2])
        s.circle(w / 2, h * 0.62, k * 0.14, c[0], c[2], k * 0.03)
        s.text(w / 2, h * 0.62, k * 0.16, "¥", c[2])
    elif low in ("voucher_gift_normal", "voucher_gift_disable"):
        off = low.endswith("disable")
        c = (M["grey0"], M["grey2"], M["grey3"]) if off else (M["red1"], M["red3"], M["gold2"])
        s.rect(w * 0.12, h * 0.36, w * 0.76, h * 0.5, k * 0.06, s.grad([(0, c[0]), (1, c[1])]), c[2], k * 0.03)
        s.path("M%g %g Q%g %g %g %g Z" % (w * 0.12, h * 0.38, w / 2, h * 0.02, w * 0.88, h * 0.38), s.grad([(0, c[0]), (1, c[1])]),
               c[2], k * 0.03)
        s.rect(w * 0.42, h * 0.3, w * 0.16, h * 0.2, k * 0.03, c[2])
    elif low in ("voucher_status_normal", "voucher_status_disable"):
        # pale: the sign-in states write an ochre on it
        c = (M["gold0"], M["gold1"], M["gold4"]) if low.endswith("normal") else (M["grey0"], M["grey2"], M["grey3"])
        s.rect(0, 0, w, h, h / 2, s.grad([(0, c[0]), (1, c[1])]), c[2], max(0.8, h * 0.06))
    elif low.startswith(("progress", "voucher_gift_progress", "infinite_process")):
        track = low.endswith("bg") or low == "progress_bug" or low == "infinite_processimg"
        bar(s, w, h, not track, groove=low == "infinite_processimg")
    elif low.startswith("infinite_start"):  # the tap game's countdown numbers
        n = low[-1]
        s.text(w / 2, h * 0.52, h * 0.72, n, s.grad([(0, M["gold1"]), (1, M["gold3"])]), M["red3"], h * 0.08)
    elif low in ("infinite_status0", "infinite_status1", "infinite_status2"):
        look = {"infinite_status0": ("disabled", "gold"), "infinite_status1": ("normal", "red"),
                "infinite_status2": ("normal", "green")}[low]
        button(s, w, h, look[0], CAPTIONS[low], look[1])
    elif low.startswith(("infinite_timeget", "infinite_payget")):
        small_tab(s, w, h, "unselect" not in low)
        n = len(CAPTIONS[low])
        s.text(w / 2, h / 2, min(h * 0.6, w * 0.8 / n), CAPTIONS[low], "#FFFFFF" if "unselect" not in low else "#E6D6C4")
    elif low == "infinite_line_select" or low in ("title_bottom_line", "title_left_line", "limitbuy_bottombg"):
        s.rect(0, 0, w, h, h / 2, s.grad([(0, M["gold3"], 0), (0.5, M["gold2"]), (1, M["gold3"], 0)], 0, 0, 1, 0))
    elif low == "fontchange":  # a lacquer-red pattern that banner titles on pale plates are filled with
        s.rect(0, 0, w, h, 0, s.grad([(0, "#D64A2C"), (0.45, "#B3301C"), (0.55, "#9A2414"), (1, "#C83E24")]))
    elif low == "infinite_chooseimage":  # the tap game's pick bubble: what the tap may win
        s.rect(0, 0, w, h * 0.82, k * 0.2, s.grad([(0, M["cream0"]), (1, M["cream2"])]), M["brown1"], 1.5)
        s.path("M%g %g L%g %g L%g %g Z" % (w * 0.44, h * 0.8, w * 0.56, h * 0.8, w / 2, h), M["brown1"])
        s.text(w / 2, h * 0.41, h * 0.42, "好礼随机送", M["red2"], "#FFFFFF", 1)
    elif low in ("infinite_buy",):
        s.circle(w / 2, h / 2, k / 2 * 0.92, s.grad([(0, M["green1"]), (1, M["green3"])]), "#FFFFFF", k * 0.06)
        s.path("M%g %g L%g %g M%g %g L%g %g" % (w * 0.3, h / 2, w * 0.7, h / 2, w / 2, h * 0.3, w / 2, h * 0.7),
               stroke="#FFFFFF", sw=k * 0.12)
    elif low == "infinite_counticon":
        item_icon(s, w, h, "token")
    elif low == "infinite_countbg":  # solid and deep under the white count
        s.rect(0, 0, w, h, h / 2, s.grad([(0, M["brown2"]), (1, M["brown3"])]), M["gold3"], max(0.8, h * 0.05))
    elif low == "getforfreetips" and folder == "portrait":  # the "free" tag at a tile's top edge
        # Its frame starts 2 above the tile, where the list cuts it off: the tag starts below that.
        top = 2
        s.rect(0.5, top, w - 1, h - top - 0.5, (h - top) * 0.45, s.grad([(0, M["red1"]), (1, M["red3"])]), M["gold2"], 0.8)
        s.text(w / 2, top + (h - top) / 2, (h - top) * 0.72, "免费", "#FFFFFF")
    elif low in ("getforfreetips",) and w < 100:  # the "free" corner badge
        s.path("M0 0 L%g 0 L%g %g L0 %g Z" % (w, w, h * 0.6, h), s.grad([(0, M["red1"]), (1, M["red3"])]))
        s.text(w * 0.42, h * 0.34, k * 0.24, "免费", "#FFFFFF")
    elif "tips" in low:  # the prize tooltip: a cream card with a brown rim
        # No pointer: the bubble lies beside its tile in landscape and over it in portrait. It ends
        # 5 in from its right side, which the landscape bubble puts on the page's edge at the last slot.
        cw = w * 152 / 157
        s.rect(0.75, 0.75, cw - 1.5, h - 1.5, k * 0.14, s.grad([(0, M["cream0"]), (1, M["cream1"])]), M["brown1"], 1.5)
        s.rect(4, 4, cw - 8, h - 8, k * 0.1, "none", M["gold2"], 0.8, ' stroke-opacity="0.7"')
    elif low == "voucher_reco_icon":  # the ended notice's hourglass
        s.circle(w / 2, h / 2, k / 2 * 0.92, M["cream1"], M["brown1"], k * 0.07)
        s.path("M%g %g L%g %g L%g %g L%g %g L%g %g L%g %g Z" % (w * 0.34, h * 0.26, w * 0.66, h * 0.26, w * 0.5, h * 0.5,
                                                            w * 0.66, h * 0.74, w * 0.34, h * 0.74, w * 0.5, h * 0.5), M["brown1"])
    elif low in ("loading",):  # the loading card
        s.rect(0, 0, w, h, 14, "#000", extra=' fill-opacity="0.7"')
    elif low == "loadingicon":  # one spinner, turned by the code
        for i in range(12):
            a = math.radians(i * 30)
            s.path("M%g %g L%g %g" % (w / 2 + math.sin(a) * k * 0.22, h / 2 - math.cos(a) * k * 0.22,
                                      w / 2 + math.sin(a) * k * 0.42, h / 2 - math.cos(a) * k * 0.42),
                   stroke="#FFFFFF", sw=k * 0.08, extra=' stroke-opacity="%g"' % (0.25 + 0.75 * i / 11))
    elif low.startswith("age"):  # age rating badges
        c = {"age8": ("#7FD46A", "#2E8A1E"), "age12": ("#6AB8F0", "#1D5FA8"), "age16": ("#F6B04E", "#B0561A")}[low]
        s.rect(1, 1, w - 2, h - 2, 6, s.grad([(0, c[0]), (1, c[1])]), "#FFFFFF", 2)
        s.text(w / 2, h * 0.42, h * 0.36, low[3:] + "+", "#FFFFFF")
        s.text(w / 2, h * 0.76, h * 0.14, "适龄提示", "#FFFFFF", weight="normal")
    elif low == "image_sash":  # a silk sash draped over the mall window
        s.path("M0 %g C%g %g %g %g %g %g L%g %g C%g %g %g %g 0 %g Z" % (
            h * 0.55, w * 0.3, h * 0.35, w * 0.6, h * 0.75, w, h * 0.5, w, h * 0.7, w * 0.6, h * 0.95, w * 0.3, h * 0.55, h * 0.75),
            s.grad([(0, WINE[0]), (1, WINE[2])]), extra=' fill-opacity="0.9"')  # deep: rule texts cross it
    elif low == "img_luck":  # the lucky gift's badge
        s.circle(w / 2, h / 2, k * 0.46, s.grad([(0, M["red1"]), (1, M["red3"])]), M["gold2"], k * 0.05)
        s.text(w / 2, h / 2, k * 0.42, "福", M["gold1"], M["gold4"], 1)
    elif low in ("btn_lottery_click",):  # the bug turntable's draw button carries its caption
        button(s, w, h, "normal", "抽奖", "red")
    elif low in ("btn_reco_title", "btn_shop_title"):  # words only: they lie on the tab
        words = TAB_WORDS[low.split("_")[1]]
        # low in the box: the strip above the tabs clips its top
        s.text(w / 2, h * 0.64, min(h * 0.66, w * 0.95 / len(words)), words, "#FFF6D2", M["brown3"], h * 0.1)
    elif folder == "portrait" and low.startswith(("btn_reco_", "btn_shop_")):
        on = low.endswith("select")
        tab(s, w, h * 0.7, on)
        words = TAB_WORDS[low.split("_")[1]]
        s.text(w / 2, h * 0.35, min(h * 0.3, w * 0.8 / len(words)), words, M["brown3"] if on else M["brown2"])
    elif low.startswith("btn_") and "title" in low:
        ribbon(s, w, h, None)
    elif low.startswith(("page_discount_", "pagedis_menu_", "page_subdis_")):  # the discount window's own
        # the portrait strip squeezes its tabs to about 55 points: the caption runs nearly edge to edge
        tab(s, w, h, "unselect" not in low, "ice", corner_spark=folder == "portrait")
    elif low == "page_submenu_unselected":
        tab(s, w, h, False, "pale")
    elif folder == "mall" and low.startswith("page_menu_"):
        # the props mall's staggered plates: the table clips them at 75, and the lowest row moves 5 right
        tab(s, w - 5, h, "unselect" not in low, pointer=0.14)
    elif low in ("btn_tc_selected", "btn_tc_unselected", "btn_shop_normal", "btn_shop_select", "btn_reco_normal",
                 "btn_reco_select") or low.startswith(("page_", "pagedis_", "pagemall_")):
        tab(s, w, h, ("select" in low and "unselect" not in low))
    elif low == "pop_litime_btn":
        # The screens write brown captions on it with a yellow copy a little above or below: its
        # face is that yellow, even where the copy falls, so the two read as one word.
        r = h / 2
        s.rect(0, h * 0.08, w, h * 0.92, r, "#B5741A")
        s.rect(0, 0, w, h * 0.9, r, s.grad([(0, "#FFF3B0"), (0.1, CAPTION_SHADOW), (0.8, CAPTION_SHADOW), (1, "#F2C24E")]))
        s.rect(r * 0.8, h * 0.025, w - r * 1.6, h * 0.05, h * 0.025, "#FFFFFF", extra=' fill-opacity="0.6"')
    elif low in IMAGE_WORDS and low.endswith(("sure", "btn_luck")):  # buttons whose picture is their caption
        button(s, w, h, "normal", IMAGE_WORDS[low], "red")
    elif low.startswith(("btn_", "online_btn", "time_btn")):
        off = "disable" in low
        # deep orange where the screens write white captions, light gold where they write brown ones
        tone = "red" if low == "btn_luck" else "orange" if low.startswith(("time_btn", "online_btn")) else "gold"
        button(s, w, h, "disabled" if off else "normal", None, tone)
    elif low == "bg_luckycardtitle":  # the window clips its top: the ribbon and its words sit low in the box
        sub = Svg(w, h * 0.7)
        ribbon(sub, sub.w, sub.h, CAPTIONS[low], "red")
        embed(s, sub, 0, h * 0.26)
    elif low in CAPTIONS:
        ribbon(s, w, h, CAPTIONS[low], "red" if "title" in low else "gold")
    elif low == "bg_noset":
        t = panel(s, w, h)
        corner_ornaments(s, w, h, t)
        s.text(w / 2, h * 0.42, min(h * 0.2, 36), "敬请期待", M["brown2"])
        s.text(w / 2, h * 0.64, min(h * 0.1, 16), "活动即将开放", M["brown1"], weight="normal")
    elif low == "bg_notice_title":  # deep, for the light title the age notice writes on it
        title_plate(s, 0, 0, w, h * 1.05, WINE)
    elif low == "time_titlebg_right":  # the recharge total ends flush right on it: no tail there
        title_plate(s, 0, 0, w, h * 1.05, (M["cream0"], "#FDF5E1", M["gold4"]), right_tail=False)
    elif low == "frame_gifttitle":  # no label lies on it: it carries the pop-up's title
        plate(s, w, h, IMAGE_WORDS[low])
    elif low == "time_titlebg":  # the pack name starts 10 in from the plate's left end: no tail there
        title_plate(s, 0, 0, w, h * 1.05, (M["cream0"], M["cream2"], M["gold4"]), left_tail=False)
    elif "title" in low and low not in WINDOW_TITLES:  # plates the screen writes its title over
        plate(s, w, h)
    elif folder == "mall" and low in WINDOW_TITLES:  # landscape mall: the plate above the menu
        # dark: the mall's pages write their top tips in a light grey on it
        window(s, w, h, WINDOW_TITLES[low], (8, 12, 116, 44), "brown")
        # a parchment well behind the pages' content image, where an ended page writes its brown notice;
        # the bottom strip stays deep for the pages' salmon rule texts
        well(s, 125, 95, 425, 195)
        # a deep plaque on the rim for the white version label the window writes at its foot
        # (a tab standing on the window's foot, so the label's 15 points lie whole on it)
        s.path("M4 %g L4 %g Q4 %g 8 %g L76 %g Q80 %g 80 %g L80 %g Z" % (h, h - 13, h - 17, h - 17, h - 17, h - 17, h - 13, h),
               s.grad([(0, M["brown3"]), (1, "#2A1406")]), M["gold3"], 0.8)
    elif folder == "portrait" and low.startswith("por_") and low in WINDOW_TITLES:  # the portrait mall's title art
        title_plate(s, 0, 0, w, h * 0.63)
        words = WINDOW_TITLES[low]
        size = min(h * 0.26, w * 0.62 / len(words))
        s.text(w / 2, h * 0.3, size, words, "#FFF6D2", M["red3"], max(1, size / 6))
    elif folder == "portrait" and low == "bgcon_supermall":  # dark for the light top tips, as in landscape
        window(s, w, h, tone="brown")
        # the pages' part is parchment: their ended notice and countdowns are brown and red
        well(s, 10, h * 0.2, w - 20, h * 0.8 - 10)
    elif low in ("bgcon_supermall", "bg_supergifts", "bg_supergifts_dis", "bg_superdiscount"):
        window(s, w, h)
    elif low == "bg_luckycard":  # a night-blue stage with a few stars: the page writes white tips on it
        t = panel(s, w, h, "night")
        for x, y, r in ((0.12, 0.2, 0.018), (0.6, 0.14, 0.01), (0.52, 0.16, 0.014), (0.7, 0.08, 0.01), (0.9, 0.24, 0.016),
                        (0.2, 0.5, 0.01), (0.82, 0.56, 0.012), (0.08, 0.8, 0.012), (0.94, 0.86, 0.01)):
            s.path(star(w * x, h * y, k * r * 2.2, k * r * 0.7, 4), "#FFF3C4", extra=' fill-opacity="0.75"')
        s.add('<ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="%s"/>' % (w / 2, h * 0.62, w * 0.42, h * 0.34,
              s.grad([(0, "#7A5CC8", 0.35), (1, "#7A5CC8", 0)], 0.5, 0.5, 0.5, radial=True)))
        if folder == "portrait":  # its title is dark: a pale plate under it; the current prize sits in the corner
            s.rect(w * 0.055, h * 0.022, w * 0.47, h * 0.075, h * 0.03, s.grad([(0, M["cream0"]), (1, M["cream1"])]),
                   M["gold3"], 1.2)
        else:
            corner_ornaments(s, w, h, t)
    elif folder == "portrait" and low == "bg_infiniterecharge":  # a deep band under the white rule text
        t = panel(s, w, h, "cream")
        # small and low at the foot: the progress bar ends 46 above the foot, over their corners
        for cx in (t + 14, w - t - 14):
            cy, kk = h - t - 11, 7
            s.path("M%g %g L%g %g L%g %g L%g %g Z" % (cx, cy - kk, cx + kk, cy, cx, cy + kk, cx - kk, cy), M["gold2"],
                   M["gold4"], 1)
        s.rect(w * 0.055, h * 0.103, w * 0.66, h * 0.08, h * 0.03, s.grad([(0, WINE[0]), (1, WINE[1])]), M["gold3"], 1)
    elif low == "holiday_topbg":
        # The title scroll: the page's tip line runs across the box's top third from the left and
        # the theme line starts at its foot, so the band keeps below the tip; the title, written
        # centred over the box's top 30 points, stands on a plaque in the middle that rises to the
        # box's top and holds the whole title with its shadow.
        top, band = h * 0.32, h * 0.96
        s.rect(6, top, w - 12, band - top, 4, s.grad([(0, M["cream0"]), (1, M["cream2"])]), M["gold3"], 1.2)
        s.rect(10, band - 4, w - 20, 1.2, 0.6, s.grad([(0, M["gold3"], 0), (0.5, M["gold2"]), (1, M["gold3"], 0)], 0, 0, 1, 0))
        for x in (0, w - 8):  # the scroll's rods
            s.rect(x, top - 1, 8, band - top + 2, 3, s.grad([(0, M["gold1"]), (1, M["gold4"])], 0, 0, 1, 0), M["gold4"], 0.6)
        pw, py = 132, 0.6
        px = (w - pw) / 2
        s.rect(px, py + 1.2, pw, band - py, (band - py) / 2, "#000", extra=' fill-opacity="0.18"')
        s.rect(px, py, pw, band - py, (band - py) / 2, s.grad([(0, M["cream0"]), (1, M["cream1"])]), M["gold3"], 1.2)
        s.rect(px + 3, py + 2.6, pw - 6, band - py - 5.2, (band - py) / 2 - 2.6, "none", M["gold2"], 0.6)
        for sx in (-1, 1):  # a gold knot at each end of the plaque
            s.path(star(w / 2 + sx * (pw / 2 - 9), py + (band - py) / 2, 4.2, 1.7, 4), M["gold2"], M["gold4"], 0.5)
    elif low == "holiday_leftbg":  # two lanterns, clear of the right end where the theme text starts
        lantern(s, w * 0.2, 0, w * 0.13, h * 0.22)
        # the small one hangs below the top fifth: the portrait subtitle runs across it from a third in
        lantern(s, w * 0.6, h * 0.24, w * 0.1, h * 0.15)
    elif low == "holiday_rightbg":  # a lantern and sparks, clear of the left end where the time text ends
        lantern(s, w * 0.72, 0, w * 0.12, h * 0.24)
        for x, y, r in ((0.42, 0.22, 0.05), (0.9, 0.7, 0.04), (0.5, 0.48, 0.03)):
            s.path(star(w * x, h * y, k * r * 2, k * r * 0.7, 4), M["gold2"], M["gold4"], 0.5)
    elif low == "bg_luckybag":  # the holiday tier's lucky bag, above the plate that covers the tile's foot
        s.path("M%g %g C%g %g %g %g %g %g C%g %g %g %g %g %g Z" % (
            w * 0.36, h * 0.27, w * 0.12, h * 0.42, w * 0.14, h * 0.72, w / 2, h * 0.72, w * 0.86, h * 0.72, w * 0.88, h * 0.42,
            w * 0.64, h * 0.27), s.grad([(0, M["red1"]), (1, M["red3"])]), M["gold4"], k * 0.02)
        s.path("M%g %g L%g %g L%g %g L%g %g Z" % (w * 0.32, h * 0.06, w * 0.68, h * 0.06, w * 0.61, h * 0.27, w * 0.39, h * 0.27),
               s.grad([(0, M["red1"]), (1, M["red2"])]), M["gold4"], k * 0.02)
        s.rect(w * 0.35, h * 0.24, w * 0.3, h * 0.06, k * 0.03, M["gold2"], M["gold4"], k * 0.015)
        s.circle(w / 2, h * 0.5, k * 0.14, M["gold1"], M["gold4"], k * 0.02)
        s.text(w / 2, h * 0.5, k * 0.17, "福", M["red3"])
    elif low in ("frame_tablegift", "frame_tablebuggift", "frame_propsbg"):  # prize pop-ups: the ribbon carries the title
        t = panel(s, w, h)
        corner_ornaments(s, w, h, t)
        words = "礼包内容" if low == "frame_propsbg" else "恭喜获得"
        title_plate(s, w * 0.3, t + 2, w * 0.4, 30)
        s.text(w / 2, t + 2 + 30 * 0.46, 14, words, "#FFF6D2", M["red3"], 2)
        if low == "frame_tablebuggift":  # the bug wheel's prizes: a green leaf at each end of the ribbon
            for sx in (-1, 1):
                s.path(star(w / 2 + sx * w * 0.23, t + 16, 6, 2.4, 4), M["green2"], M["green3"], 0.6)
    elif low in ("frame_welfaregift", "frame_buggift"):  # the turntables' rule panels: their orange titles need white
        # The landscape welfare and super pages put this panel up to 16 past the content frame's
        # edge: it ends 16 in from its right side, clear of its texts (they end at 169).
        pw = w - 16 if folder == "mall" and low == "frame_welfaregift" else w
        # the portrait bug page writes its panel's title 6 in from the left: a slim rim there
        t = panel(s, pw, h, t=3 if folder == "portrait" else None)
        s.rect(t, t, pw - 2 * t, h - 2 * t, max(1, RADIUS - t), "#FFFFFF")
        corner_ornaments(s, pw, h, t)
    elif folder == "mall" and low == "bg_content":  # the cabinet's: a deep strip for the salmon rule text under the grid
        t = panel(s, w, h, "cream")
        corner_ornaments(s, w, h, t)
        s.rect(w * 0.03, h * 0.885, w * 0.5, h * 0.1, h * 0.03, s.grad([(0, "#5A3214"), (1, "#2E1606")]))
    elif low == "frame_luckflop":  # the portrait shop places it 10 left of the screen: a clear margin there
        sub = Svg(w - 10, h)
        # A slim rim: the shop's list runs to 5 short of the right side, and its buy buttons end 3
        # above the foot, where the rim is its gold edge alone. They stand on a shelf with the
        # tokens' names over them (from 231); the shop's title rides above its list (from 50).
        t = panel(sub, sub.w, sub.h, t=6, foot=3)
        sub.rect(t, 222, sub.w - 2 * t, sub.h - 3 - 222, 4, sub.grad([(0, M["cream1"]), (1, M["cream2"])]))
        sub.rect(t + 10, 221.4, sub.w - 2 * t - 20, 1.2, 0.6,
                 sub.grad([(0, M["gold3"], 0), (0.5, M["gold2"]), (1, M["gold3"], 0)], 0, 0, 1, 0))
        title_plate(sub, sub.w / 2 - 75, t + 4, 150, 30)
        sub.text(sub.w / 2, t + 4 + 30 * 0.46, 15, IMAGE_WORDS[low], "#FFF6D2", M["red3"], 2)
        embed(s, sub, 10, 0)
        b, i = sub.border, sub.inner
        s.frame((b[0] + 10, b[1], b[2], b[3]), (i[0] + 10, i[1], i[2], i[3]))
    elif low == "infinite_successbg":  # the tap game's result: its title and the line over the amount
        t = panel(s, w, h)
        corner_ornaments(s, w, h, t)
        title_plate(s, w * 0.28, t + 14, w * 0.44, 32)
        s.text(w / 2, t + 14 + 32 * 0.46, 15, "恭喜获得", "#FFF6D2", M["red3"], 2)
        s.text(w * 0.48, h * 0.45, 13, "本轮返利", M["brown2"])
    elif low == "bg_init":
        # The start-up notice: its white title on a wine band across the top, and below it a
        # page as pale as paper, for the notice's brown body texts (its cyan link, fixed too,
        # reads under 3:1 on any ground that light; on a ground dark enough for the link the
        # body's brown stays near 3:1).
        t = panel(s, w, h, "night")
        band = h * 0.092  # the title's box (5 to 30 points down) sits in its middle
        s.rect(t, band, w - 2 * t, h - band - t, max(1, RADIUS - t), s.grad([(0, "#FFFEFA"), (1, "#FBF3E1")]))
        s.rect(t * 1.6, band + t * 0.6, w - 3.2 * t, h - band - 2.2 * t, max(1, RADIUS - t), "none", M["gold4"], 0.8)
        s.rect(t, t, w - 2 * t, band - t, max(1, RADIUS - t), s.grad([(0, WINE[0]), (1, WINE[1])]))
        s.rect(t, band - 1.2, w - 2 * t, 2.4, 0, s.grad([(0, M["gold3"], 0), (0.5, M["gold1"]), (1, M["gold3"], 0)], 0, 0, 1, 0))
        for sx in (1, -1):  # a gold scroll at each end of the band
            cx = w / 2 + sx * (w / 2 - t - band * 0.7)
            s.path(star(cx, t + (band - t) / 2, band * 0.26, band * 0.11, 4), M["gold1"], M["gold4"], 0.6)
        corner_ornaments(s, w, h, t)
    elif low in ("pop_litime_bg",):
        t = panel(s, w, h, "cream")
        corner_ornaments(s, w, h, t)
    elif low == "frame_welfare_key":  # the draw counter: its word on a red tag, the count right of it
        s.rect(0, 0, w, h, min(10, h / 3), s.grad([(0, M["cream0"]), (1, M["cream2"])]), M["brown0"], 1.2)
        s.rect(1.5, 1.5, 23, h - 3, min(8, h / 3), s.grad([(0, M["red1"]), (1, M["red3"])]))
        s.text(13, h * 0.55, 9, IMAGE_WORDS[low], "#FFFFFF")
    elif low == "bg_mallbottom":  # the portrait mall pages' bottom bar, inside the window's border
        # The pages place it 8 in and down past the window's foot: the plate keeps to the window's
        # well (the bar's first 354 x 56 points) and its tip text (25 to 65) stays on it. It starts
        # 24 down, below the turntables' rule panels and draw buttons, which end 22 into the bar.
        s.rect(2, 24, 352, 34, 10, s.grad([(0, M["cream0"]), (1, M["cream2"])]), M["brown0"], 1.2)
    elif low in ("pop_limitconten_bg", "bg_timebuy", "bg_portime", "limitbuy_cellbg",
                 "frame_welfare_nums", "infinite_countbg"):
        s.rect(0, 0, w, h, min(10, h / 3), s.grad([(0, M["cream0"]), (1, M["cream2"])]), M["brown0"], 1.2)
    elif low in ("bg_welfareadvi",):  # the turntable's advert: its slogan is the picture's own
        s.rect(0, 0, w, h, min(8, h / 3), s.grad([(0, M["red1"]), (1, M["red3"])], 0, 0, 1, 0), M["gold2"], 1.2)
        # the rule panel covers all but its top 18 points: the slogan sits there
        words = IMAGE_WORDS[low]
        s.text(w / 2, 9.5, min(11, w * 0.86 / len(words)), words, M["gold0"], M["red3"], 1.5)
    else:
        t = panel(s, w, h, "cream")
        if min(w, h) >= 100:
            corner_ornaments(s, w, h, t)
    return s


def account(s, w, h, low):
    k = min(w, h)
    if low.startswith("tn_tabbar_"):
        tab_icon(s, w, h, low[len("tn_tabbar_"):-1], low.endswith("1"))
    elif low == "tn_nopic":
        avatar(s, w, h)
    elif low == "tn_tab_nopic":
        empty_list(s, w, h)
    elif low == "tn_su_couponcellbg":
        coupon(s, w, h, "purple")
    elif low in ("tn_tab_mycouponbg0", "tn_tab_mycouponbg1"):
        coupon(s, w, h, "purple" if low.endswith("1") else "grey", stub=112, notch_x=112)
    elif low == "tn_tab_ping_toppic":  # the review rules banner: what reviews earn, and where the rules are
        s.rect(0, 0, w, h, 0, s.grad([(0, A["p4"]), (0.55, A["p3"]), (1, "#9A6BFF")], 0, 0, 1, 0.3))
        for x, y, r, o in ((0.9, 0.3, 0.5, 0.12), (0.62, 1.0, 0.6, 0.1), (0.03, 0.1, 0.4, 0.1)):
            s.circle(w * x, h * y, h * r, "#FFFFFF", extra=' fill-opacity="%g"' % o)
        # a speech bubble with a star: a review
        s.rect(14, 8, 34, 24, 7, "#FFFFFF")
        s.path("M%g %g L%g %g L%g %g Z" % (21, 31, 30, 31, 19, 38), "#FFFFFF")
        s.path(star(31, 20, 8, 3.4), s.grad([(0, M["gold1"]), (1, M["gold3"])]), M["gold4"], 0.6)
        s.text(58, h * 0.36, 15, "评论有奖", "#FFFFFF", anchor="start")
        s.text(58, h * 0.74, 10, "优质评论可获金币奖励", "#E9E1FF", anchor="start", weight="normal")
        for cx, cy in ((212, 27), (226, 17), (238, 29)):  # a few coins
            s.circle(cx, cy, 7, s.grad([(0, M["gold1"]), (1, M["gold3"])]), M["gold4"], 0.8)
            s.circle(cx, cy, 4.2, "none", M["gold4"], 0.6)
        s.rect(w - 98, h / 2 - 12, 84, 24, 12, "#FFFFFF")
        s.text(w - 56, h / 2, 12, "查看规则 ›", A["p3"])
    elif low.startswith("tn_tab_ping_gold"):
        level = int(low[-1])
        # Level 1 writes violet on a pale ribbon, the higher levels a light gold on a deep one, each
        # level its own colour; the top two carry gold edges.
        fill = {1: (A["p0"], "#D8CCFA"), 2: ("#7A4A22", "#4A2810"), 3: ("#6A2440", "#3A1024"),
                4: ("#5E3510", "#2E1606"), 5: ("#2E2A6A", "#15123A")}[level]
        s.rect(0, 0, w, h, h / 2, s.grad([(0, fill[0]), (1, fill[1])]))
        if level >= 4:
            for y in (1.2, h - 1.2):
                s.path("M%g %g L%g %g" % (h / 2, y, w - h / 2, y), stroke=M["gold2"], sw=0.9)
    elif low.startswith("tn_tab_ping_good"):  # the like: an outlined heart, filled violet once liked
        on = low.endswith("1")
        d = "M%g %g C%g %g %g %g %g %g C%g %g %g %g %g %g Z" % (w / 2, h * 0.88, w * 0.02, h * 0.52, w * 0.2, h * 0.02, w / 2,
                                                             h * 0.3, w * 0.8, h * 0.02, w * 0.98, h * 0.52, w / 2, h * 0.88)
        s.path(d, A["p3"] if on else "#FFFFFF", A["p3"] if on else A["grey"], k * 0.1)
    elif low == "tn_tab_emoji0":
        ink = "#6E6E78"
        s.circle(w / 2, h / 2, k * 0.42, "none", ink, k * 0.08)
        s.circle(w * 0.38, h * 0.42, k * 0.06, ink)
        s.circle(w * 0.62, h * 0.42, k * 0.06, ink)
        s.path("M%g %g Q%g %g %g %g" % (w * 0.34, h * 0.6, w / 2, h * 0.76, w * 0.66, h * 0.6), stroke=ink, sw=k * 0.07)
    elif low == "tn_tab_emoji1":
        ink = "#6E6E78"
        s.rect(w * 0.06, h * 0.22, w * 0.88, h * 0.56, k * 0.1, "none", ink, k * 0.07)
        for row in range(2):
            for col in range(5):
                s.rect(w * (0.15 + col * 0.15), h * (0.33 + row * 0.14), w * 0.09, h * 0.08, 0.5, ink)
        s.rect(w * 0.3, h * 0.61, w * 0.4, h * 0.07, 0.5, ink)
    elif low == "tn_tab_webmore":
        for i in (-1, 0, 1):
            s.circle(w / 2 + i * w * 0.3, h / 2, k * 0.1, A["ink"])
    elif low == "tn_nav_back":
        s.path("M%g %g L%g %g L%g %g" % (w * 0.62, h * 0.18, w * 0.3, h * 0.5, w * 0.62, h * 0.82), stroke=A["ink"], sw=k * 0.1)
    elif low in ("tn_login_subarrow", "tn_tab_autoarrow"):
        if low == "tn_tab_autoarrow":
            s.path("M%g %g L%g %g L%g %g" % (w * 0.2, h * 0.36, w / 2, h * 0.66, w * 0.8, h * 0.36), stroke=A["grey"], sw=k * 0.12)
        else:
            s.path("M%g %g L%g %g L%g %g" % (w * 0.36, h * 0.2, w * 0.66, h * 0.5, w * 0.36, h * 0.8), stroke=A["grey"], sw=k * 0.12)
    elif low == "dor_pay_btnselectedbg":
        s.circle(w / 2, h / 2, k / 2 * 0.94, A["p3"])
        s.path("M%g %g L%g %g L%g %g" % (w * 0.28, h * 0.52, w * 0.44, h * 0.68, w * 0.74, h * 0.36), stroke="#FFFFFF", sw=k * 0.12)
    elif low == "dor_pay_btnnormalbg":
        s.circle(w / 2, h / 2, k / 2 * 0.86, "#FFFFFF", "#C8C8CE", k * 0.08)
    elif low == "dor_pay_titleicon":
        s.circle(w / 2, h / 2, k * 0.46, s.grad([(0, M["gold1"]), (1, M["gold3"])]), M["gold4"], k * 0.05)
        s.text(w / 2, h / 2, k * 0.5, "¥", M["gold4"])
    elif low == "tn_suicon_center":  # the floating helper ball
        s.circle(w / 2, h / 2, k * 0.48, s.grad([(0, A["p2"]), (1, A["p4"])]), "#FFFFFF", k * 0.04)
        s.circle(w / 2, h / 2, k * 0.28, "none", "#FFFFFF", k * 0.07)
        s.circle(w / 2, h / 2, k * 0.1, "#FFFFFF")
    elif low in ("tn_suicon_left", "tn_suicon_right"):  # docked to an edge: rounded on the screen side only
        right = low.endswith("right")
        x0 = 0 if right else -w
        s.rect(x0, 0, 2 * w, h, w, s.grad([(0, A["p2"]), (1, A["p4"])]), "#FFFFFF", 1.2)
        cx = w * 0.55 if right else w * 0.45
        s.circle(cx, h / 2, w * 0.3, "none", "#FFFFFF", w * 0.08)
        s.circle(cx, h / 2, w * 0.1, "#FFFFFF")
    elif low == "tn_tab_gameplace":
        s.rect(2, 2, w - 4, h - 4, k * 0.22, s.grad([(0, A["p0"]), (1, A["p1"])]), A["p2"], 1)
        s.path("M%g %g L%g %g L%g %g Z" % (w * 0.4, h * 0.3, w * 0.7, h / 2, w * 0.4, h * 0.7), "#FFFFFF")
    else:
        s.rect(0, 0, w, h, k * 0.2, s.grad([(0, A["p0"]), (1, A["p1"])]))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "svg")
    count = 0
    for bundle, table in (("ZIDUDIRE.bundle", ZIDUDIRE), ("DERIR.bundle", DERIR), ("items", ITEMS),
                          ("pictures", PICTURES)):
        for name, (w, h) in sorted(table.items()):
            path = os.path.join(out, bundle, name + ".svg")
            os.makedirs(os.path.dirname(path), exist_ok=True)
            text = draw(bundle, name, w, h).svg()
            if os.path.exists(path) and open(path, encoding="utf-8").read() == text:
                continue  # unchanged: its picture need not be rendered again
            with open(path + ".tmp", "w", encoding="utf-8") as f:
                f.write(text)
            os.replace(path + ".tmp", path)
            count += 1
    print("make_svg: %d sources written in %s" % (count, os.path.normpath(out)))


if __name__ == "__main__":
    main()
