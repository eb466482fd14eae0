// The online welfare pages in both gift windows against the simulator: the recharge and online
// captions, the column titles over the grid, the rows' tiles, taken marks and claim buttons, a
// claim and a refused claim, the titles and rows following later loads, and the tooltips.
#include "welfare_fixture.h"

#include "kit/scaling.h"

namespace welfare_test {
namespace online_welfare_test {

using Page = KXJHOnlineWelfarePage<KXRightViewCell>;
using PorPage = KXJHOnlineWelfarePage<KXPorContentGiftCell>;

struct RowSeen {
    std::string title, button, masks;  // masks: one letter per shown tile, "x" taken, "o" not
    friend bool operator==(const RowSeen&, const RowSeen&) = default;
    friend std::ostream& operator<<(std::ostream& o, const RowSeen& r) {
        return o << "{" << r.title << "|" << r.button << "|" << r.masks << "}";
    }
};

class OnlineWelfare : public WelfareTest {
protected:
    // The page of either orientation, as the gift page it is, and its grid.
    std::shared_ptr<KXJHGiftPageCell> page() {
        if (auto p = ui.findOfClass<KXOnlineWelfareCell>()) return p;
        return ui.findOfClass<KXPorOnlineWelfareCell>();
    }
    std::shared_ptr<KXJHOnlineGrid> grid() {
        if (auto p = ui.findOfClass<KXOnlineWelfareCell>()) return p->grid();
        auto p = ui.findOfClass<KXPorOnlineWelfareCell>();
        return p ? p->grid() : nullptr;
    }
    std::vector<std::shared_ptr<KXJHOnlineRowCell>> rows() {
        auto all = onScreen<KXJHOnlineRowCell>();
        std::erase_if(all, [](const auto& r) { return !r->listmodel(); });
        return all;
    }
    std::vector<RowSeen> seenRows() {
        std::vector<RowSeen> out;
        for (const auto& r : rows()) {
            std::string masks;
            for (std::size_t i = 0; i < KXJHOnlineRowCell::kColumns; ++i) {
                EXPECT_EQ(r->listArray[i]->isHidden(), r->marginArray[i]->isHidden()) << "tile and separator " << i;
                if (!r->listArray[i]->isHidden()) masks += r->listArray[i]->maskingIcon()->isHidden() ? "o" : "x";
            }
            out.push_back({r->titleLabel->attributedText().string(), shown(*r->getBtn), masks});
        }
        return out;
    }
    std::vector<std::string> columnTitles() {
        std::vector<std::string> out;
        for (const auto& label : grid()->menuArray)
            out.push_back(label->isHidden() ? "-" : label->menuLabel->text());
        return out;
    }
};

TEST_F(OnlineWelfare, BothOrientationsShowCaptionsColumnsAndRowsAndClaimARow) {
    for (const Form form : {Form::Gifts, Form::PorGifts}) {
        SCOPED_TRACE(windows_test::formName(form));
        openFresh(form, "8");
        auto p = page();
        ASSERT_TRUE(p && grid());
        EXPECT_TRUE(p->nosetLabel()->isHidden());
        EXPECT_EQ(p->titleLabel()->text(), "在线福利");
        EXPECT_EQ(p->tipLabel()->attributedText().string(), "在线越久奖励越多");
        EXPECT_EQ(p->ruleLabel()->attributedText().string(), "每日零点重置在线时长");

        // The amounts and their units stand out in red.
        const auto money = grid()->moneyLabel->attributedText();
        const auto online = grid()->countLabel->attributedText();
        EXPECT_EQ(money.string(), "累计充值：128元");
        EXPECT_EQ(online.string(), "累计在线：60分钟");
        for (const auto& caption : {money, online}) {
            plat::TextRange red;
            EXPECT_EQ(caption.attributesAt(4).foregroundColor, plat::Color::rgb255(85, 53, 61));
            EXPECT_EQ(caption.attributesAt(5, &red).foregroundColor, plat::Color::rgb255(242, 66, 66));
            EXPECT_EQ(red, (plat::TextRange{5, 4}));
        }

        EXPECT_EQ(grid()->cornerLabel->menuLabel->text(), "累充(元)");
        EXPECT_EQ(columnTitles(), (std::vector<std::string>{"0元", "30元", "98元", "-", "-"}));
        const auto r = rows();
        ASSERT_EQ(r.size(), 3u);
        const std::string title = windows_test::isLandscape(form) ? "一键领取" : "一键\n领取";
        EXPECT_EQ(seenRows(), (std::vector<RowSeen>{{"累计在线\n30分钟", title + "*", "oxo"},
                                                    {"累计在线\n60分钟", title, "xxx"},
                                                    {"累计在线\n120分钟", title, "xxo"}}));
        // The threshold's number in red on its second line.
        const auto threshold = r[0]->titleLabel->attributedText();
        EXPECT_EQ(threshold.attributesAt(5).foregroundColor, plat::Color::rgb255(251, 53, 53));
        EXPECT_EQ(threshold.attributesAt(7).foregroundColor, plat::Color::rgb255(114, 68, 11));
        // Each tile stands under its column's title.
        for (std::size_t i = 0; i < 3; ++i) {
            const auto tile = test::UiDriver::screenFrame(*r[0]->listArray[i]);
            const auto column = test::UiDriver::screenFrame(*grid()->menuArray[i]);
            EXPECT_GE(tile.midX(), column.minX()) << i;
            EXPECT_LE(tile.midX(), column.maxX()) << i;
        }

        // The live button claims every reached reward of its row with the row's tid.
        expectClaimThenRefusal(
            *p, {r[1]->getBtn, r[2]->getBtn}, [&] { return rows()[0]->getBtn; }, "/getprop/online", "8", "81", "81");
    }
}

TEST_F(OnlineWelfare, ColumnsAndRowsFollowLaterLoadsAndAnEmptyListShowsTheNotice) {
    for (const Form form : {Form::Gifts, Form::PorGifts}) {
        SCOPED_TRACE(windows_test::formName(form));
        openFresh(form, "8");
        auto titles = [&](int n) {
            editMenu("8", [n](opsim::Json& menu) {
                auto& columns = menu["menu_info"]["horizontal_title"];
                columns = opsim::Json::array();
                for (int i = 0; i < n; ++i)
                    columns.push_back({{"id", std::to_string(i)}, {"title", "档" + std::to_string(i)}});
            });
        };
        // Five columns, and a first row of five rewards all reached.
        titles(5);
        editMenu("8", [](opsim::Json& menu) {
            menu["menu_info"]["list"][0]["pay_rules"] =
                opsim::Json::array({rule(1, 0, "金币"), rule(1, 0, "强化石"), rule(1, 0, "元宝"), rule(1, 0, "宝石"),
                                    rule(1, 0, "招募令")});
        });
        reload();
        EXPECT_EQ(columnTitles(), (std::vector<std::string>{"档0", "档1", "档2", "档3", "档4"}));
        EXPECT_EQ(seenRows().at(0).masks, "ooooo");
        titles(7);
        reload();
        EXPECT_EQ(columnTitles(), (std::vector<std::string>{"档0", "档1", "档2", "档3", "档4"}));

        // Back to three: the reused row object hides its last two tiles and separators.
        editMenu("8", [](opsim::Json& menu) { menu = onlineMenu(); });
        titles(3);
        reload();
        EXPECT_EQ(columnTitles(), (std::vector<std::string>{"档0", "档1", "档2", "-", "-"}));
        EXPECT_EQ(seenRows().at(0).masks, "oxo");

        // Rows without titles: the old rows go, so none can claim a stale tid; the captions follow.
        editMenu("8", [](opsim::Json& menu) {
            menu["menu_info"]["horizontal_title"] = opsim::Json::array();
            menu["menu_info"]["total_money"] = "648";
            menu["menu_info"]["list"].erase(0);
        });
        reload();
        EXPECT_TRUE(grid()->listArray.empty());
        EXPECT_TRUE(rows().empty());
        EXPECT_EQ(columnTitles(), (std::vector<std::string>{"-", "-", "-", "-", "-"}));
        EXPECT_EQ(grid()->moneyLabel->attributedText().string(), "累计充值：648元");

        // An empty list: the notice instead of the grid, until rows come back.
        editMenu("8", [](opsim::Json& menu) { menu["menu_info"]["list"] = opsim::Json::array(); });
        reload();
        auto p = page();
        EXPECT_FALSE(p->nosetLabel()->isHidden());
        for (const auto& v : std::vector<std::shared_ptr<plat::View>>{grid()->strip, grid()->moneyBg, grid()->countBg,
                                                                      grid()->tableView}) {
            EXPECT_TRUE(v->isHidden());
        }
        editMenu("8", [](opsim::Json& menu) { menu = onlineMenu(); });
        reload();
        EXPECT_TRUE(p->nosetLabel()->isHidden());
        EXPECT_FALSE(grid()->tableView->isHidden());
        EXPECT_EQ(rows().size(), 3u);

        // Another activity's bind changes nothing.
        p->binDataWithEvent("9", {}, 0);
        EXPECT_EQ(p->titleLabel()->text(), "在线福利");
        EXPECT_EQ(grid()->listArray.size(), 3u);
    }
}

TEST_F(OnlineWelfare, TileTooltipsStayInsideTheirHostAndReplaceEachOther) {
    for (const Form form : {Form::Gifts, Form::PorGifts}) {
        SCOPED_TRACE(windows_test::formName(form));
        const bool landscape = windows_test::isLandscape(form);
        openFresh(form, "8");
        auto tips = [&] { return ui.findAllOfClass<KXFloatTipView>(); };
        auto last = rows().back();
        last->clickFixedBtn(last->listArray[0]);
        ASSERT_EQ(tips().size(), 1u);
        auto tip = tips()[0];
        if (landscape) {
            // Hosted by the page, its bottom no lower than the page's 367.
            EXPECT_EQ(tip->superview(), page()->contentView());
            EXPECT_LE(tip->frame().maxY(), 367 * scaling::landscapeScale() + 1e-6);
        } else {
            EXPECT_EQ(tip->superview()->className(), kxjh_views::kGiftsPortrait);
        }
        EXPECT_EQ(tip->titleLabel()->text().rfind("金币", 0), 0u);
        ASSERT_TRUE(env.advance(plat::seconds(1)));
        last->clickFixedBtn(last->listArray[1]);
        ASSERT_EQ(tips().size(), 1u) << "the second tap replaces the first bubble";
        ASSERT_TRUE(env.advance(plat::seconds(2.5)));
        EXPECT_EQ(tips().size(), 1u) << "the first bubble's timer leaves the second alone";
        ASSERT_TRUE(env.advance(plat::seconds(0.6)));
        EXPECT_TRUE(tips().empty());
    }
}

TEST_F(OnlineWelfare, APortraitRowWithNoGiftWindowShowsNoTooltip) {
    stage(frame_test::kWidePhone, plat::InterfaceOrientation::Portrait);
    auto row = KXJHMakeOnlineRow<KXPorOWChildCell>("KXPorOWChildCell");
    auto model = std::make_shared<OTMenu_InfoList>();
    auto payRule = std::make_shared<OTPay_Rules>();
    payRule->items = std::make_shared<OTItems>();
    payRule->items->name = "金币";
    model->pay_rules.push_back(payRule);
    row->binData(model);
    row->clickFixedBtn(row->listArray[0]);
    EXPECT_TRUE(ui.findAllOfClass<KXFloatTipView>().empty());
}

}  // namespace online_welfare_test
}  // namespace welfare_test
