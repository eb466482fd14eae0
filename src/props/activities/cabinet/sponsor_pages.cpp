/*
 * Builds the two sponsor pages, whose tiers each carry their own texts, prize list and state
 * buttons. Landscape keeps a fixed strip of tier views and refills them at a bind; portrait
 * rebuilds a list of tiers and lets a table bind reused rows from it. Both kinds of tier are
 * filled by KXJHSponsorTier::showTier, and taps and ended countdowns travel from the tier buttons
 * to the tier's blocks and on to the page. A tier view must be owned by a shared_ptr before it is
 * shown, because its callbacks find it through a weak pointer.
 */
#include "props/activities/cabinet/sponsor_pages.h"

#include "kit/scaling.h"
#include "platform/dispatch/thread_check.h"
#include "platform/dispatch/weak_call.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "props/activities/cabinet/cabinet_buttons.h"

#include "props/activities/cabinet/activation_tier.h"
#include "props/activities/cabinet/cabinet_pages.h"
#include "props/frame/content_controllers.h"
#include "props/frame/mall_fonts.h"
#include "props/kit/page_helpers.h"
#include "props/kit/page_parts.h"

namespace {

constexpr const char* kSponsorActivity = "14";
constexpr const char* kSponsorClaimPath = "/getprop/supportpower";

// Null when the reply has no entry for the activity; the bind then treats the page as one without
// tiers.
std::shared_ptr<KXResourcesPropsModel> modelIn(const KXJHActivityData& data) {
    const auto it = data.find(kSponsorActivity);
    return it != data.end() ? activityModelAs<KXResourcesPropsModel>(it->second) : nullptr;
}

// The tier's texts in the sponsor style: name 10, rule 9, brown, centred.
void makeTexts(KXJHSponsorTier& tier, double f) {
    // Only creates the views. Frames and parents are left to the callers, because the landscape
    // view and the portrait row place them differently.
    tier.propsName =
        KXJHTierLabel(kxjh_font::kHeiH, 10 * f, plat::Color::rgb255(183, 97, 12), plat::TextAlignment::Center);
    tier.ruleContent =
        KXJHTierLabel(kxjh_font::kHeiH, 9 * f, plat::Color::rgb255(183, 97, 12), plat::TextAlignment::Center);
    tier.propsImg = std::make_shared<plat::ImageView>();
}

// A page's blocks for one tier view or row; all hold the page weakly.
template <class Page>
void wireTier(Page& page, KXJHSponsorTier& tier) {
    // The page must already be shared when this runs, or the blocks would hold an empty pointer
    // and never reach it.
    const std::weak_ptr<Page> weak = std::static_pointer_cast<Page>(page.weak_from_this().lock());
    // Assigning replaces the earlier block, so a reused row that is wired again still makes one
    // claim per tap. The menu_id is read from the page's model at that moment.
    tier.eventpropsBlock = plat::weakly(weak, [](Page& self, const RPList& t) {
        if (self.model()) KXJHClaimActivationTier(self, self.model()->menu_id, t, kSponsorClaimPath);
    });
    tier.eventbuypropsBlock =
        plat::weakly(weak, [](Page& self, const RPList& t) { self.sendEvent(kxjh_cell_event::kActivateTier, t); });
    // showTier passes an event and the tier's ID, but this block uses neither: the refresh is sent
    // with the menu_id of the page's model.
    tier.eventHandlerBlock = plat::weakly(weak, [](Page& self) {
        if (self.model()) self.sendEvent(kxjh_cell_event::kRefresh, self.model()->menu_id);
    });
}

}  // namespace

// ---- Shared tier steps -----------------------------------------------------------------------------

void KXJHSponsorTier::wireButtons(const std::weak_ptr<plat::View>& self) {
    // The view and the tier part are separate bases of one object, so getting from one to the
    // other takes a dynamic_cast. The result is null once the view is gone, and the callbacks
    // below then do nothing.
    auto owner = [self]() -> KXJHSponsorTier* {
        auto view = self.lock();
        return dynamic_cast<KXJHSponsorTier*>(view.get());
    };
    // The block is looked up at the tap, not now. That is why a row can be bound first and get its
    // blocks from wireTier afterwards.
    tierButtons->onClaim = [owner](const RPList& t) {
        if (auto* tier = owner(); tier && tier->eventpropsBlock) tier->eventpropsBlock(t);
    };
    tierButtons->onBuy = [owner](const RPList& t) {
        if (auto* tier = owner(); tier && tier->eventbuypropsBlock) tier->eventbuypropsBlock(t);
    };
}

void KXJHSponsorTier::showTier(const std::shared_ptr<RPList>& tier, const KXJHTierButtons::Frames& frames,
                               const std::weak_ptr<plat::View>& self) {
    PLAT_REQUIRE_MAIN_THREAD();
    model_ = tier;
    // Wired here, not while building: a row is built inside its constructor, before it is shared.
    wireButtons(self);
    // A null tier is shown as a default RPList, so the same steps overwrite the texts, picture and
    // prizes of the tier shown before.
    const RPList shown = tier ? *tier : RPList{};
    KXJHShowPicture(*propsImg, shown.prop_img);
    propsName->setText(shown.title);
    ruleContent->setText(shown.rule_content);
    prizes->show(shown);
    // The buttons get the pointer itself and not the copy, so they can tell a missing tier from
    // one with empty fields.
    tierButtons->show(tier, frames);
    if (!tier) return;
    // The callback holds the view weakly and the ID by value, so a waiting countdown does not keep
    // a removed row alive through it.
    tierButtons->armOrCancel(*tier, [self, id = tier->ID] {
        auto view = self.lock();
        // A dynamic_cast of null gives null, so the one check below covers both a view that is
        // gone and a view that is no tier.
        auto* owner = dynamic_cast<KXJHSponsorTier*>(view.get());
        if (owner && owner->eventHandlerBlock) owner->eventHandlerBlock(kxjh_cell_event::kRefresh, id);
    });
}

// ---- Landscape tier view -------------------------------------------------------------------------

std::shared_ptr<KXSponsorItemsView> KXSponsorItemsView::create(const plat::Rect& frame) {
    // drawIt has to come before setModel, which reads the frame of descBg; creating views through
    // this function keeps that order.
    auto view = std::make_shared<KXSponsorItemsView>(frame);
    view->drawIt();
    return view;
}

KXSponsorItemsView::KXSponsorItemsView(const plat::Rect& frame) : plat::View(frame) {}

void KXSponsorItemsView::drawIt() {
    const double f = scaling::landscapeScale();
    // The bounds come from a frame that is already scaled, so only the constants are multiplied by
    // f. For a 108 wide view at scale 1.5, w is 162 and the name is 162 - 15 = 147 wide.
    const double w = bounds().width(), h = bounds().height();
    descBg = std::make_shared<plat::ImageView>(plat::Image::named("ZIDUDIRE.bundle/mall/img_sponsorBg"));
    descBg->setUserInteractionEnabled(true);
    descBg->setFrame({0, 0, w, h});
    addSubview(descBg);
    makeTexts(*this, f);
    propsName->setFrame({5 * f, 12 * f, w - 10 * f, 18 * f});
    ruleContent->setFrame(scaling::scaled({25, 36, 60, 12}, f));
    propsImg->setFrame(scaling::scaled({36, 50, 32, 32}, f));
    scrollView = std::make_shared<plat::ScrollView>();
    // In a view of 226 design units the list runs from 96 to 96 + (226 - 146) = 176. The 50 units
    // left below it hold the state buttons that setModel places.
    scrollView->setFrame({5 * f, 96 * f, w - 10 * f, h - 146 * f});
    scrollView->setContentSize({w - 10 * f, h - 146 * f});
    for (const auto& v : std::vector<std::shared_ptr<plat::View>>{propsName, ruleContent, propsImg, scrollView}) {
        descBg->addSubview(v);
    }
    prizes = std::make_unique<KXJHTierPrizeLists>(scrollView, KXJHTierPrizeLists::Insets{2, 4, 5, 10}, f);
    // The fields go by position: activity, art folder, title size, countdown size, styled titles.
    // The sizes are scaled here already, so nothing scales them again later.
    tierButtons = KXJHTierButtons::create({kSponsorActivity, "mall", 7 * f, 7 * f, true});
    tierButtons->addTo(*descBg);
}

void KXSponsorItemsView::setModel(const std::shared_ptr<RPList>& tier) {
    const double f = scaling::landscapeScale();
    // Divides the scale out again, so the frames below can be worked out in design units and
    // scaled once at the end. For a 108 by 226 view, buy spans 6 to 50 and free 55 to 99 at y 186.
    // The single button starts at 108 / 2 - 22 = 32, and the countdown takes the 12 units above
    // the row.
    const double dw = descBg->frame().width() / f, dh = descBg->frame().height() / f;
    const plat::Rect buy{6, dh - 40, 44, 16};
    const plat::Rect free{buy.maxX() + 5, dh - 40, 44, 16};
    showTier(tier,
             {scaling::scaled({dw / 2 - 22, dh - 40, 44, 16}, f), scaling::scaled(buy, f), scaling::scaled(free, f),
              scaling::scaled({free.minX() - 60, free.minY() - 12, 100, 12}, f)},
             weak_from_this());
}

// ---- Portrait tier row -----------------------------------------------------------------------------

KXPorSponsorItemsCell::KXPorSponsorItemsCell(std::string reuseIdentifier)
    : plat::TableViewCell(std::move(reuseIdentifier)) {
    setSelectionStyle(plat::TableViewCellSelectionStyle::None);
    setBackgroundColor(plat::Color::clear());
    contentView()->setBackgroundColor(plat::Color::clear());
    drawIt();
}

void KXPorSponsorItemsCell::drawIt() {
    const double f = scaling::portraitScale();
    const auto& row = contentView();
    descBg = std::make_shared<plat::ImageView>(plat::Image::named("ZIDUDIRE.bundle/portrait/img_sponsorBg"));
    descBg->setUserInteractionEnabled(true);
    descBg->setFrame(scaling::scaled({0, 0, 296, 120}, f));
    row->addSubview(descBg);
    makeTexts(*this, f);
    // The rule text stays on the picture frame's pale cap, clear of its rounded rim.
    auto rule = std::make_shared<KXJHInsetLabel>(4 * f, 4 * f);
    // Copies the look that makeTexts gave the plain label, then takes its place. The copying must
    // come before ruleContent is reassigned; the plain label was not yet in a view, so nothing has
    // to be removed.
    rule->setFont(ruleContent->font());
    rule->setTextColor(ruleContent->textColor());
    rule->setTextAlignment(ruleContent->textAlignment());
    rule->setNumberOfLines(ruleContent->numberOfLines());
    ruleContent = rule;
    propsNameBg = std::make_shared<plat::ImageView>(plat::Image::named("ZIDUDIRE.bundle/portrait/bg_propsname"));
    propsNameBg->setFrame(scaling::scaled({2, 8, 100, 19}, f));
    // Name, picture and rule are placed relative to their backing images, not to the row. The
    // picture at 20, 20 inside a backing at 12, 32 ends up at 32, 52 of the row's art.
    propsName->setFrame(scaling::scaled({0, 0, 100, 19}, f));
    propsNameBg->addSubview(propsName);
    propsImgBg = std::make_shared<plat::ImageView>(plat::Image::named("ZIDUDIRE.bundle/portrait/bg_propsImg"));
    propsImgBg->setFrame(scaling::scaled({12, 32, 77, 74}, f));
    propsImg->setFrame(scaling::scaled({20, 20, 39, 39}, f));
    ruleContent->setFrame(scaling::scaled({0, 3, 78, 10}, f));
    propsImgBg->addSubview(propsImg);
    propsImgBg->addSubview(ruleContent);
    scrollView = std::make_shared<plat::ScrollView>();
    scrollView->setFrame(scaling::scaled({95, 32, 105, 78}, f));
    scrollView->setContentSize({105 * f, 78 * f});
    for (const auto& v : std::vector<std::shared_ptr<plat::View>>{propsNameBg, propsImgBg, scrollView})
        descBg->addSubview(v);
    prizes = std::make_unique<KXJHTierPrizeLists>(scrollView, KXJHTierPrizeLists::Insets{2, 4, 5, 10}, f);
    // The state buttons take their art from the mall folder in this row too, although its
    // backgrounds come from the portrait folder.
    tierButtons = KXJHTierButtons::create({kSponsorActivity, "mall", 10 * f, 10 * f, true});
    tierButtons->addTo(*descBg);
}

void KXPorSponsorItemsCell::bindWithModel(const std::shared_ptr<RPList>& tier) {
    const double f = scaling::portraitScale();
    // These must equal the design size of descBg in drawIt, since the frames are measured from its
    // right and bottom edges. They put the buttons at x 216 to 284, with the countdown at y 25,
    // free at 40, single at 47 and buy at 75. Free ends at 66, so it stays clear of buy.
    constexpr double W = 296, H = 120;
    showTier(tier,
             {scaling::scaled({W - 80, H / 2 - 13, 68, 26}, f), scaling::scaled({W - 80, H - 45, 68, 26}, f),
              scaling::scaled({W - 80, H - 80, 68, 26}, f), scaling::scaled({W - 80, 25, 68, 12}, f)},
             weak_from_this());
}

// ---- Pages -------------------------------------------------------------------------------------

// Where each piece of a twin lies, in design units of its own canvas.
struct KXJHSponsorLayout {
    // Landscape: the strip of tier views; portrait: the table of tier rows.
    plat::Rect tiers;
};

namespace {

// The strip is wide enough for the tier views side by side: four of 108 take 432 of its 445 units.
const KXJHSponsorLayout kSponsorLandscape{
    .tiers = {15, 88, 445, 226},
};
const KXJHSponsorLayout kSponsorPortrait{
    .tiers = {40, 2, 300, 380},
};

}  // namespace

// The portrait page's tier rows: its table's source and delegate, reading the page's tiers.
class KXJHSponsorRows final : public plat::TableViewDataSource,
                              public plat::TableViewDelegate,
                              public std::enable_shared_from_this<KXJHSponsorRows> {
public:
    using Page = KXJHSponsorPage<KXPorContentMallCell>;
    // The page owns this object through rows_, so a strong pointer back would keep both alive for
    // good. The page has to be shared already, which is why drawIt makes the rows and the page's
    // constructor does not.
    explicit KXJHSponsorRows(Page& page) : page_(std::static_pointer_cast<Page>(page.weak_from_this().lock())) {}

    long numberOfRowsInSection(plat::TableView&, long) override {
        const auto page = page_.lock();
        // Once the page is gone the table is told of no rows, so it asks for no cells.
        return page ? static_cast<long>(page->welfarecellArray.size()) : 0;
    }
    std::optional<double> heightForRowAtIndexPath(plat::TableView&, plat::IndexPath) override {
        const auto page = page_.lock();
        return page ? std::optional<double>(page->s(120)) : std::nullopt;
    }
    std::shared_ptr<plat::TableViewCell> cellForRowAtIndexPath(plat::TableView& table, plat::IndexPath path) override;

private:
    std::weak_ptr<Page> page_;
};

std::shared_ptr<plat::TableViewCell> KXJHSponsorRows::cellForRowAtIndexPath(plat::TableView& table,
                                                                            plat::IndexPath path) {
    auto row =
        std::dynamic_pointer_cast<KXPorSponsorItemsCell>(table.dequeueReusableCell("KXPorSponsorItemsCell", path));
    const auto page = page_.lock();
    const auto index = static_cast<std::size_t>(path.row);
    // An index past the tiers, or a page that is gone, gives back the row unbound instead of
    // reading beyond the array. A null row is returned as it is.
    if (!row || !page || index >= page->welfarecellArray.size()) return row;
    // A row scrolled back in goes on with its tier's time instead of starting it again.
    row->tierButtons->shareClock(page->clock_);
    // Bound after the clock is shared, because binding ends with arming the tier's countdown in
    // showTier.
    row->bindWithModel(page->welfarecellArray[index]);
    // Reused rows pass through here each time, so their blocks point to the page that shows them
    // now.
    wireTier(*page, *row);
    return row;
}

template <class Base>
KXJHSponsorPage<Base>::KXJHSponsorPage(std::string reuseIdentifier)
    : Base(std::move(reuseIdentifier)), layout_(Base::kIsLandscape ? kSponsorLandscape : kSponsorPortrait) {}

template <class Base>
void KXJHSponsorPage<Base>::drawIt() {
    Base::drawIt();
    const auto& content = this->contentView();
    if constexpr (Base::kIsLandscape) {
        this->cellContentImage()->setHidden(true);
        scrollView = std::make_shared<plat::ScrollView>();
        scrollView->setFrame(this->s(layout_.tiers));
        scrollView->setContentSize({this->s(layout_.tiers.width()), this->s(layout_.tiers.height())});
        content->addSubview(scrollView);
        ruleContent =
            KXJHTierLabel("FZZhengHeiS-B-GB", this->s(8), plat::Color::rgb255(231, 146, 92), plat::TextAlignment::Left);
        // The strip's bottom is at 88 + 226 = 314, so the text starts at 304 and overlaps its last
        // 10 units. It is added after the strip and therefore lies over it. maxY() is scaled
        // already, so only the 10 is scaled here.
        ruleContent->setFrame({this->s(20), scrollView->frame().maxY() - this->s(10), this->s(445), this->s(26)});
        content->addSubview(ruleContent);
        welfarecellArray.clear();
        // The views are made once and stay for the page's life; a bind only hides them or gives
        // them another tier. The last one starts at 3 * 108 = 324 and ends at 432.
        for (std::size_t i = 0; i < kTierCount; ++i) {
            auto view = KXSponsorItemsView::create(this->s(plat::Rect{108.0 * static_cast<double>(i), 0, 108, 226}));
            wireTier(*this, *view);
            scrollView->addSubview(view);
            welfarecellArray.push_back(view);
        }
    } else {
        // The page keeps the rows in a member because the table is handed just a reference to
        // them.
        rows_ = std::make_shared<KXJHSponsorRows>(*this);
        tableView = kxjh_page::makePackTable(
            *rows_, this->s(120), [](const std::string& id) { return std::make_shared<KXPorSponsorItemsCell>(id); },
            "KXPorSponsorItemsCell", 120);
        tableView->setFrame(this->s(layout_.tiers));
        // The list's end runs under the bottom plate: the rows slide beneath the plate rather than
        // over it, and the last row scrolls up clear of it.
        const auto plate = this->bottomBg();
        // A view can be inserted below the plate only where both share a parent, so that is
        // checked first. Otherwise the table is simply added on top.
        if (plate && plate->superview().get() == content.get()) {
            content->insertSubviewBelow(tableView, plate.get());
            // Both frames lie in the same parent and can be compared directly. If the table ended
            // at 382 and the plate began at 350, the inset would be 32, enough to scroll the last
            // row clear.
            const double under = tableView->frame().maxY() - plate->frame().minY();
            if (under > 0) tableView->setContentInset({0, 0, under, 0});
        } else {
            content->addSubview(tableView);
        }
    }
}

template <class Base>
void KXJHSponsorPage<Base>::binDataWithEvent(const std::string& event, const KXJHActivityData& data) {
    PLAT_REQUIRE_MAIN_THREAD();
    // A reply for another activity changes neither the model nor the tiers on show.
    if (event != kSponsorActivity) return;
    model_ = modelIn(data);
    const std::int64_t taken = model_ ? model_->day_gift_get : 0;
    // Called before the tiers are looked at, so the daily gift is updated even when the activity
    // turns out to have none.
    kxjh_page::queueDayGift(*this, taken, false);
    if constexpr (Base::kIsLandscape) {
        this->topTipLabel()->setText(model_ ? model_->rule_1 : std::string());
        ruleContent->setText(model_ ? model_->rule_2 : std::string());
        const auto& tiers = KXJHActivationTiers(model_.get());
        this->showActivityEnded(tiers.empty());
        scrollView->setHidden(tiers.empty());
        // Only four fit side by side; later tiers are not shown.
        for (std::size_t i = 0; i < welfarecellArray.size(); ++i) {
            // A null tier leaves its place in the strip empty, and the tiers after it keep their
            // positions.
            const bool has = i < tiers.size() && tiers[i];
            welfarecellArray[i]->setHidden(!has);
            // A tier that is gone leaves no state button behind, hidden or not.
            welfarecellArray[i]->setModel(has ? tiers[i] : nullptr);
        }
    } else {
        this->bottomTips()->setText(model_ ? model_->rule_2 : std::string());
        // In portrait this array holds the tiers themselves, in landscape the tier views. Null
        // tiers are dropped here, so the rows follow each other without a gap and a row's index
        // need not be its index in the reply.
        welfarecellArray.clear();
        for (const auto& tier : KXJHActivationTiers(model_.get())) {
            if (tier) welfarecellArray.push_back(tier);
        }
        // A new clock for each bind: the rows of this reply share it, while time counted for an
        // earlier reply is left behind.
        clock_ = std::make_shared<KXJHTierButtons::Clock>();
        this->showActivityEnded(welfarecellArray.empty());
        tableView->setHidden(welfarecellArray.empty());
        // Comes last, because the table reads welfarecellArray and clock_ when it builds its rows.
        tableView->reloadData();
    }
}

template <class Base>
void KXJHSponsorPage<Base>::dayGiftImageClick() {
    // The model is null before the first bind and after a reply without this activity, and the
    // click is then ignored.
    if (model_) this->claimDayGift(model_->menu_id, this->dayGiftFrames().taken);
}

// Each base needs its own instantiation here, as the member definitions are not visible to other
// sources. Only the portrait one creates rows_ and the table.
template class KXJHSponsorPage<KXPropsRightBaseCell>;
template class KXJHSponsorPage<KXPorContentMallCell>;

// ---- Registration ----------------------------------------------------------------------------------

void KXJHRegisterSponsorPages() {
    // The number has to stay in step with kSponsorActivity: pages registered under another number
    // would ignore the replies sent to them.
    KXJHPageClasses::registerTwins<KXSponsorVIPPropsCell, KXPorSponsorVIPPropsCell>({14});
}
