// The privilege pages of activities 3, 4 and 5 in both gift windows against the simulator: the
// tier states as visible controls and texts (one page reused across the three ids), claim, buy
// and recharge, the tier countdowns on the virtual clock, and a tier list that shrinks under a
// remembered index.
#include "platform/ui/graphics.h"
#include "platform/ui/text_engine.h"
#include "privilege_fixture.h"

namespace privilege_test {
namespace {

// The visible state of a page as plain strings, equal for both orientations in form. The
// comparison lets a whole page be checked at once, and the stream operator lets a failure print
// every field.
struct Seen {
    std::string title, money, threshold, count, get, buy, charge;
    friend bool operator==(const Seen&, const Seen&) = default;
    friend std::ostream& operator<<(std::ostream& o, const Seen& s) {
        return o << "{" << s.title << "|" << s.money << "|" << s.threshold << "|" << s.count << "|" << s.get << "|"
                 << s.buy << "|" << s.charge << "}";
    }
};

// Adds a reader that turns either page into a Seen, and the claim and purchase steps that the
// landscape and portrait tests share.
class PrivilegePages : public PrivilegeTest {
protected:
    void claimAndBuy(Form form);
    Seen seen(bool landscape) {
        ui.layout();
        if (landscape) {
            auto p = landscapePage();
            // A missing page gives an all-empty result, which matches no expected case because
            // each of them has a title.
            if (!p) return {};
            // The money label counts as shown only while its background is visible, whatever the
            // label's own hidden flag says.
            const bool money = !p->moneyBg->isHidden();
            return {p->titleLabel()->text(),  money ? shown(*p->moneyLabel) : "",
                    shown(*p->subtitleLabel), shown(*p->countLabel),
                    shown(*p->getBtn),        shown(*p->buyBtn),
                    shown(*p->chargeBtn)};
        }
        auto p = portraitPage();
        // In portrait the controls are divided: the header holds the title, texts and countdown,
        // while the row holds the buttons to press. Both must exist before anything is read.
        auto r = row();
        if (!p || !r) return {};
        const bool money = !p->moneyBg->isHidden();
        // The header's free-claim marker, then the row's live button.
        const std::string marker = shown(*p->getBtn);
        // When the header's marker is visible it comes before a slash, then the row's button. For
        // tier 41 the marker reads 免费领取 and the row's own button shows nothing, giving "免费领取/".
        return {p->titleLabel()->text(),
                money ? shown(*p->moneyLabel) : "",
                shown(*p->subtitleLabel),
                shown(*p->countLabel),
                marker.empty() ? shown(*r->getBtn) : marker + "/" + shown(*r->getBtn),
                shown(*r->buyBtn),
                shown(*r->chargeBtn)};
    }
};

TEST_F(PrivilegePages, TierStatesShowTheirControlsInBothOrientations) {
    struct Case {
        std::size_t entry;
        long tier;
        Seen landscape, portrait;
    };
    // Entries: 0 is activity 3, 1 is 4, 2 is 5; the same page serves each in turn.
    const Case cases[] = {
        {0,
         1,
         {"白银二档", "已经充值：128元", "(累计充值98元领取)", "", "一键领取*", "", ""},
         {"白银特权", "已经充值：128元", "(累计充值98元领取)", "", "一键领取*", "", ""}},
        {1,
         0,
         {"黄金特权", "", "", "倒计时：1时1分", "免费领取", "¥88购买*", ""},
         {"黄金特权", "", "", "倒计时：1时1分", "免费领取/", "¥88购买*", ""}},
        {0,
         0,
         {"白银一档", "已经充值：128元", "(累计充值6元领取)", "", "已领取", "", ""},
         {"白银特权", "已经充值：128元", "(累计充值6元领取)", "", "已领取", "", ""}},
        {1,
         1,
         {"黄金特权", "", "", "倒计时：45秒", "立即领取*", "", ""},
         {"黄金特权", "", "", "", "立即领取*", "", ""}},
        {1, 2, {"黄金特权", "", "", "", "免费领取*", "", ""}, {"黄金特权", "", "", "", "免费领取*", "", ""}},
        {2,
         0,
         {"钻石一档", "累计充值：0元", "(累计充值1000元领取)", "", "一键领取", "", ""},
         {"钻石特权", "累计充值：0元", "(累计充值1000元领取)", "", "一键领取", "", ""}},
        {0,
         2,
         {"白银三档", "已经充值：128元", "(累计充值648元领取)", "", "一键领取", "", ""},
         {"白银特权", "已经充值：128元", "(累计充值648元领取)", "", "一键领取", "", ""}},
    };
    for (const Form form : {Form::Gifts, Form::PorGifts}) {
        SCOPED_TRACE(windows_test::formName(form));
        const bool landscape = windows_test::isLandscape(form);
        freshWorld();
        open(form, {"3", "4", "5"});
        // Held as an untyped address because the two orientations have different page classes;
        // only its identity matters. It starts as null for each form, so pages are compared within
        // one window.
        const void* first = nullptr;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.entry) + "/" + std::to_string(c.tier));
            show(c.entry, c.tier);
            EXPECT_EQ(seen(landscape), landscape ? c.landscape : c.portrait);
            if (landscape && !c.landscape.threshold.empty()) {
                // The measured width takes the factor once more, never below the text's own width.
                auto p = landscapePage();
                // The text is measured with the label's own font, to compare with the frame the
                // page gave it. If p->s shrinks the width, max keeps the unscaled one, so the text
                // still fits.
                const double text =
                    plat::boundingSize(p->subtitleLabel->text(), p->subtitleLabel->font(), {0, 0}, true).width;
                EXPECT_DOUBLE_EQ(p->subtitleLabel->frame().width(), std::max(text, p->s(text)));
            }
            const void* page = landscape ? static_cast<const void*>(landscapePage().get()) : portraitPage().get();
            if (!first) first = page;
            EXPECT_EQ(page, first) << "one page serves the three activities";
        }
    }
}

// Each form in a world of its own: a claim path's call is kept per world.
void PrivilegePages::claimAndBuy(Form form) {
    {
        const bool landscape = windows_test::isLandscape(form);
        open(form, {"3"});
        show(0, 1);
        if (!landscape) {
            // The portrait click goes through the row, which needs its tier and role record before
            // the handlers are called. In landscape the page takes the click itself.
            ASSERT_TRUE(row() && row()->listModel());
            ASSERT_TRUE(row()->userInfo) << "the pane hands the row the role record";
        }
        // Counts are taken after binding, which itself loads the menu, so the checks below measure
        // only what the clicks cause.
        const std::size_t loads = count("/newmenu/index");
        const std::size_t claims = count("/getprop/privilege");
        // Tapped twice before the answer: one claim.
        for (int tap = 0; tap < 2; ++tap) {
            if (landscape)
                landscapePage()->getBtnClick();
            else
                row()->getBtnClick();
        }
        ASSERT_TRUE(
            env.runUntil([&] { return count("/getprop/privilege") == claims + 1; }, std::chrono::seconds(30), "claim"));
        ASSERT_TRUE(env.runUntil([&] { return count("/newmenu/index") > loads; }, std::chrono::seconds(30), "refresh"));
        // Counted again after the refresh, so a second request sent later than the first would
        // still be noticed.
        EXPECT_EQ(count("/getprop/privilege"), claims + 1);
        // The tier at index 1 has id 32, and the claim sends it both as good_id and as remarks.
        EXPECT_EQ(lastRequest("/getprop/privilege")->param("good_id"), "32");
        EXPECT_EQ(lastRequest("/getprop/privilege")->param("remarks"), "32");
        EXPECT_EQ(lastRequest("/getprop/privilege")->param("menu_id"), "3");
        EXPECT_EQ(overlay_->toasts(), std::vector<std::string>{"领取成功"});

        // A second claim of the same tier is refused: told, no refresh.
        overlay_->clear();
        const std::size_t after = count("/newmenu/index");
        if (landscape)
            landscapePage()->getBtnClick();
        else
            row()->getBtnClick();
        // The second claim does go out as a request of its own, so the count rises by one more and
        // the refusal arrives as an answer.
        ASSERT_TRUE(
            env.runUntil([&] { return count("/getprop/privilege") == claims + 2; }, std::chrono::seconds(30), "again"));
        ASSERT_TRUE(env.runUntil([&] { return !overlay_->toasts().empty(); }, std::chrono::seconds(30), "told"));
        // The world must settle before the load count is compared; otherwise a refresh still on
        // its way would be missed.
        ASSERT_TRUE(env.runUntilIdle());
        EXPECT_EQ(overlay_->toasts(), std::vector<std::string>{"已领取"});
        EXPECT_EQ(count("/newmenu/index"), after);

        // Buy the first sponsor tier: an order of its id, title and price.
        freshWorld();
        open(form, {"4"});
        show(0, 0);
        if (landscape)
            landscapePage()->buybtnClick();
        else
            row()->buybtnClick();
        // The order reaching the host's delegate is the end of the purchase path, so the request
        // is looked up only after that.
        ASSERT_TRUE(env.runUntil([&] { return !delegate_->orders.empty(); }, std::chrono::seconds(30), "order"));
        const auto order = lastRequest("/neworder/index");
        ASSERT_TRUE(order);
        EXPECT_EQ(order->param("good_id"), "41");
        EXPECT_EQ(order->param("menu_id"), "4");
    }
}

TEST_F(PrivilegePages, ClaimAndBuyInLandscape) { claimAndBuy(Form::Gifts); }
TEST_F(PrivilegePages, ClaimAndBuyInPortrait) { claimAndBuy(Form::PorGifts); }

TEST_F(PrivilegePages, RechargeClosesTheGiftWindowForTheHost) {
    for (const Form form : {Form::Gifts, Form::PorGifts}) {
        SCOPED_TRACE(windows_test::formName(form));
        freshWorld();
        open(form, {"3"});
        show(0, 1);
        // The handler is called directly because the recharge button shows nothing for this tier
        // in the table above, so there would be nothing to tap.
        if (windows_test::isLandscape(form))
            landscapePage()->ChargebtnClick();
        else
            row()->ChargebtnClick();
        ASSERT_TRUE(env.runUntilIdle());
        // The code is read from the last recorded close, so there must be one before back() is
        // called.
        ASSERT_FALSE(closes_.empty());
        EXPECT_EQ(closes_.back(), 1) << "closed with the code that asks for the recharge page";
    }
}

TEST_F(PrivilegePages, TierCountdownsTickOnTheVirtualClockAndRefreshWhenTheyEnd) {
    for (const Form form : {Form::Gifts, Form::PorGifts}) {
        SCOPED_TRACE(windows_test::formName(form));
        const bool landscape = windows_test::isLandscape(form);
        freshWorld();
        open(form, {"4"});
        show(0, 0);
        // The label is looked up afresh on each call, so it always belongs to the page now in the
        // window.
        auto label = [&] { return landscape ? landscapePage()->countLabel : portraitPage()->countLabel; };
        auto keys = KXJHCountdown::shareInstance().timerDictionary();
        // The dictionary's order is not relied on, so the keys are sorted first. A key is the menu
        // id, a dash, then the tier's title and id, as in "4-黄金一档41". Tier 43 is reached and has
        // no time, so it has no key.
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(keys, (std::vector<std::string>{"4-黄金一档41", "4-黄金二档42"})) << "both counting tiers";
        EXPECT_EQ(shown(*label()), "倒计时：1时1分");
        ASSERT_TRUE(env.advance(plat::seconds(62)));
        // A zero minutes part is left out: the caption reads 1时, not 1时0分.
        EXPECT_EQ(shown(*label()), "倒计时：1时");
        // A bought tier not yet reached keeps its own caption in landscape; the portrait page stops
        // the countdown of any bought tier. A bought and reached one shows none.
        show(0, 1);
        EXPECT_EQ(shown(*label()), landscape ? "倒计时：45秒" : "");
        show(0, 2);
        EXPECT_EQ(shown(*label()), "");
        // A reload re-arms from the new times; in the last minute the seconds show once.
        sim_->withState([](opsim::Json& state) {
            auto& list = state["props"]["menus"]["4"]["menu_info"]["list"];
            list[0]["refresh_time"] = 50;
            list[1]["refresh_time"] = 0;
        });
        show(0, 0);
        EXPECT_EQ(shown(*label()), "倒计时：50秒");
        ASSERT_TRUE(env.advance(plat::seconds(6)));
        // 50 seconds less the 6 that passed leaves 44.
        EXPECT_EQ(shown(*label()), "倒计时：44秒");
        // When tier 41's countdown runs out the page sends event 1 with its menu id and the window
        // reloads the activity.
        std::shared_ptr<KXJHActivityPageCell> page = landscape ? std::shared_ptr<KXJHActivityPageCell>(landscapePage())
                                                               : std::shared_ptr<KXJHActivityPageCell>(portraitPage());
        auto sent = std::make_shared<std::vector<std::pair<long, KXJHCellEventData>>>();
        // The page's present handler is captured before it is replaced and is still called
        // afterwards. Without that the window would not receive the event and the awaited reload
        // would not come. The record is shared, so the handler can go on using it after this pass
        // of the loop ends.
        page->setEventHandlerBlock([sent, up = page->eventHandlerBlock()](long type, const KXJHCellEventData& data) {
            sent->emplace_back(type, data);
            if (up) up(type, data);
        });
        // Taken after the last show, so the binding's own load is not mistaken for the reload.
        const std::size_t loads = count("/newmenu/index");
        // 45 seconds is one more than the 44 left, which carries the countdown past its end.
        ASSERT_TRUE(env.advance(plat::seconds(45)));
        ASSERT_TRUE(env.runUntil([&] { return count("/newmenu/index") > loads; }, std::chrono::seconds(30), "reload"));
        ASSERT_FALSE(sent->empty());
        EXPECT_EQ(sent->front().first, 1);
        // The event data can hold several types; get_if gives null for a different one, and the
        // assertion then stops the test before the pointer is used.
        const plat::Json* data = std::get_if<plat::Json>(&sent->front().second);
        ASSERT_TRUE(data);
        EXPECT_EQ(*data, (plat::Json{{"menu_id", "4"}}));
    }
}

TEST_F(PrivilegePages, ATierListThatShrinksUnderARememberedIndexShowsTheFirstTier) {
    for (const Form form : {Form::Gifts, Form::PorGifts}) {
        SCOPED_TRACE(windows_test::formName(form));
        const bool landscape = windows_test::isLandscape(form);
        freshWorld();
        open(form, {"3"});
        // Binds the last of three tiers, so the page now remembers index 2.
        show(0, 2);
        sim_->withState([](opsim::Json& state) {
            auto& list = state["props"]["menus"]["3"]["menu_info"]["list"];
            // The list is cut to tier 32 alone. Index 2 is then out of range and must fall back to
            // 0, which is now the tier that used to be at index 1.
            list = opsim::Json::array({list[1]});
        });
        show(0, 2);
        ui.layout();
        if (landscape) {
            ASSERT_TRUE(landscapePage()->listModel());
            EXPECT_EQ(landscapePage()->listModel()->ID, "32");
            EXPECT_EQ(landscapePage()->titleLabel()->text(), "白银二档");
        } else {
            // The portrait page must also correct the index it remembers, and its tabs must shrink
            // to one, selected, or the tab and the row would disagree.
            EXPECT_EQ(portraitPage()->currentindex(), 0);
            ASSERT_TRUE(row() && row()->listModel());
            EXPECT_EQ(row()->listModel()->ID, "32");
            auto tabs = ui.findAllOfClass<KXPorPrivilegeMenuCell>();
            ASSERT_EQ(tabs.size(), 1u);
            EXPECT_TRUE(tabs[0]->isSelected());
        }
    }
}

TEST_F(PrivilegePages, PortraitTabsShowLocksSelectTiersAndReportThem) {
    open(Form::PorGifts, {"3"});
    show(0, 2);
    ui.layout();
    auto page = portraitPage();
    ASSERT_TRUE(page);
    std::vector<long> picked;
    // The block records each index the page reports, so the list shows both that a tap is reported
    // and that it is reported only once.
    page->setSelectBlock([&](long i) { picked.push_back(i); });
    auto tabs = ui.findAllOfClass<KXPorPrivilegeMenuCell>();
    ASSERT_EQ(tabs.size(), 3u);
    // The tabs are sorted by their top edge on screen, so that tabs[i] is the tier at index i
    // whatever order the search returns.
    std::sort(tabs.begin(), tabs.end(), [](const auto& a, const auto& b) {
        return test::UiDriver::screenFrame(*a).minY() < test::UiDriver::screenFrame(*b).minY();
    });
    EXPECT_FALSE(tabs[0]->isSelected());
    EXPECT_TRUE(tabs[2]->isSelected()) << "the bound tier, selected without a report";
    EXPECT_TRUE(picked.empty());
    // The bytes are U+FFFC in UTF-8, the character that stands for an attachment in text. A result
    // of 0 from rfind with position 0 means that the title begins with it.
    EXPECT_EQ(tabs[2]->label->attributedText().string().rfind("\xEF\xBF\xBC", 0), 0u) << "a locked tier shows the lock";
    EXPECT_EQ(tabs[1]->label->text(), "白银二档");

    ui.tap(*tabs[1]);
    ASSERT_TRUE(env.runUntilIdle());
    // One tap must give exactly one report, and the remembered index, the row, the threshold text
    // and the tab selection must all follow it.
    EXPECT_EQ(picked, std::vector<long>{1});
    EXPECT_EQ(page->currentindex(), 1);
    EXPECT_EQ(row()->listModel()->ID, "32");
    EXPECT_EQ(shown(*page->subtitleLabel), "(累计充值98元领取)");
    EXPECT_TRUE(tabs[1]->isSelected());
    EXPECT_FALSE(tabs[2]->isSelected());
}

// Where a label's characters land when it draws: the top of each character's box, by index.
class TextTops final : public plat::GraphicsContext {
public:
    std::vector<double> tops;
    void save() override {}
    void restore() override {}
    void concat(const plat::AffineTransform&) override {}
    void setAlpha(double) override {}
    void clipToRect(const plat::Rect&) override {}
    void clipToRoundedRect(const plat::Rect&, double, unsigned) override {}
    void fillRect(const plat::Rect&, const plat::Color&) override {}
    void fillRoundedRect(const plat::Rect&, double, unsigned, const plat::Color&) override {}
    void strokeRoundedRect(const plat::Rect&, double, unsigned, double, const plat::Color&) override {}
    void fillEllipse(const plat::Rect&, const plat::Color&) override {}
    void strokeLine(plat::Point, plat::Point, double, const plat::Color&, bool) override {}
    void fillPolygon(const std::vector<plat::Point>&, const plat::Color&) override {}
    void drawImage(const plat::Image&, const plat::Rect&) override {}
    void drawText(const plat::TextLayout& layout, plat::Point origin) override {
        // Four characters are read without asking for the text's length, so this suits only
        // four-character titles such as 白银二档.
        for (std::size_t i = 0; i < 4; ++i)
            tops.push_back(origin.y + layout.characterRect(i).minY());
    }
};

// A tier title too wide for its tab splits into two even lines, "白银/一档", never "白银一/档";
// the label keeps its frame and its text.
TEST_F(PrivilegePages, PortraitTabTitlesOfTwoLinesSplitEvenly) {
    open(Form::PorGifts, {"3"});
    show(0, 2);
    ui.layout();
    auto tabs = ui.findAllOfClass<KXPorPrivilegeMenuCell>();
    ASSERT_EQ(tabs.size(), 3u);
    for (const auto& tab : tabs) {
        // This tier is reached and so has no lock before its title, which leaves exactly the four
        // characters the recorder reads.
        if (tab->label->text() != "白银二档") continue;
        const plat::Rect frame = tab->label->frame();
        // The label keeps the tab's full content width less 2; the even split must not come from
        // narrowing it.
        EXPECT_EQ(frame.width(), tab->contentView()->bounds().width() - 2);
        TextTops drawn;
        tab->label->draw(drawn, tab->label->bounds());
        // Four entries mean that the whole title was drawn in a single call. Drawing it line by
        // line would add four for each call.
        ASSERT_EQ(drawn.tops.size(), 4u);
        EXPECT_EQ(drawn.tops[0], drawn.tops[1]) << "白银 on the first line";
        // A split after the third character would put 二 on the first line, making tops[2] equal to
        // tops[1], and this check would fail.
        EXPECT_GT(drawn.tops[2], drawn.tops[1]) << "二档 on the second";
        EXPECT_EQ(drawn.tops[2], drawn.tops[3]);
        return;
    }
    // Reached only when no tab had the title, so the test cannot pass without having measured one.
    ADD_FAILURE() << "no tab shows 白银二档";
}

}  // namespace
}  // namespace privilege_test
