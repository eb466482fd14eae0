/*
 * Builds and binds the two cabinet pages from one template, with a layout table per orientation
 * supplying the frames, the art and the button class. drawIt must run before a bind, since it
 * creates the item buttons, the detail panel and the tier buttons that a bind fills. A bind stores
 * the model, settles the selection through KXJHCabinetRule and then replays the selected button's
 * tap, so a refresh and a user's tap fill the detail panel by the same path. Claims, purchases and
 * ended countdowns leave through callbacks that hold the page weakly.
 */
#include "props/activities/cabinet/cabinet_pages.h"

#include <algorithm>

#include "platform/dispatch/thread_check.h"
#include "platform/dispatch/weak_call.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "props/activities/cabinet/cabinet_logic.h"
#include "props/frame/content_controllers.h"
#include "props/kit/page_parts.h"

// Where each piece of a twin lies, in design units of its own canvas.
struct KXJHCabinetLayout {
    // The item buttons, in their parent (the page art or the list), and their class.
    std::vector<plat::Rect> items;
    // A plain function pointer is enough because the factories capture nothing; through it one
    // page template creates either button class.
    std::shared_ptr<KXJHResourceItemButton> (*makeItem)(const plat::Rect& frame);
    // The selected item's detail panel, in the page art (landscape) or on the page (portrait).
    const char* detailArt;
    plat::Rect detail;
    KXJHTierButtons::Style buttons;
    // The state buttons sit in the detail panel, or else on the page under it.
    bool buttonsInPanel;
    // The state buttons of the selected item: single, buy, free, countdown.
    plat::Rect single, buy, free, count;
};

namespace {

// Used as the key into the reply's data, as the event a bind answers to and as the activity given
// to the tier buttons.
constexpr const char* kCabinetActivity = "11";
constexpr const char* kCabinetClaimPath = "/getprop/infinite";

// The page, held weakly by its callbacks.
template <class Page>
std::weak_ptr<Page> weakPage(Page& page) {
    // weak_from_this gives a pointer to a base type, so it is locked, cast and made weak again.
    // The page must already be owned by a shared_ptr: during its constructor the lock gives null,
    // and callbacks made from it would never reach the page.
    return std::static_pointer_cast<Page>(page.weak_from_this().lock());
}

// The steps of the cabinet page in either orientation.
template <class Page>
void makeItemButtons(Page& page, plat::View& parent, const KXJHCabinetLayout& layout) {
    // A button's index here is its item's index in the reply's list, and bindCabinet relies on
    // that match, so the array is emptied before it is refilled.
    page.welfarecellArray.clear();
    const auto weak = weakPage(page);
    for (std::size_t i = 0; i < KXJHCabinetState::kItemCount; ++i) {
        auto button = layout.makeItem(page.s(layout.items[i]));
        button->setUserInteractionEnabled(true);
        // The first button starts selected, so the first bind finds index 0 and replays its tap.
        // The buttons stay hidden until a bind gives them an item.
        button->setSelected(i == 0);
        button->setHidden(true);
        // The button stores this callback, so a strong pointer to itself in it would be a cycle
        // that keeps the button alive. If the button is gone the lock gives null, which
        // selectButton turns down.
        std::weak_ptr<KXJHResourceItemButton> weakButton = button;
        button->addTarget(plat::control_event::TouchUpInside, plat::weakly(weak, [weakButton](Page& self) {
                              self.tapResourcePropsView(weakButton.lock());
                          }));
        parent.addSubview(button);
        page.welfarecellArray.push_back(button);
    }
}

template <class Page>
void wireTierButtons(Page& page) {
    const auto weak = weakPage(page);
    page.tierButtons->onClaim = plat::weakly(weak, [](Page& self, const RPList& item) {
        // The model is read when the claim comes, not captured while wiring, so a claim after
        // another bind uses the newest menu_id.
        if (self.model) KXJHClaimActivationTier(self, self.model->menu_id, item, kCabinetClaimPath);
    });
    page.tierButtons->onBuy = plat::weakly(
        weak, [](Page& self, const RPList& item) { self.sendEvent(kxjh_cell_event::kActivateTier, item); });
}

// Binds the model of "11": the daily gift, then either the ended notice or the items, the
// selection and the countdowns. `showPanels` shows or hides what lists and details the items.
template <class Page>
void bindCabinet(Page& page, const KXJHActivityData& data, const std::function<void(bool)>& showPanels) {
    const auto it = data.find(kCabinetActivity);
    // A reply without this activity clears the earlier model; the tier list is then empty and the
    // page ends up with the notice.
    page.model = it != data.end() ? activityModelAs<KXResourcesPropsModel>(it->second) : nullptr;
    const std::int64_t taken = page.model ? page.model->day_gift_get : 0;
    // Comes before the ended check, so the daily gift follows the reply even when no item is
    // listed. Without a model the count passed on is 0.
    kxjh_page::queueDayGift(page, taken, false);

    const auto& list = KXJHActivationTiers(page.model.get());
    const auto* selected = page.selectedButton();
    std::optional<std::size_t> was;
    // The pointer points into welfarecellArray itself, so subtracting data() gives the index: the
    // third button gives 2. A pointer to a copy would make this subtraction meaningless.
    if (selected) was = static_cast<std::size_t>(selected - page.welfarecellArray.data());
    // With three items and a kept index of 3 the rule answers 0; with a kept index of 2 it answers
    // 2. Five items exceed kItemCount and end the cabinet.
    const KXJHCabinetShow show = KXJHCabinetRule(list.size(), KXJHCabinetState::kItemCount, was);
    page.showActivityEnded(show.ended);
    showPanels(!show.ended);
    if (show.ended) {
        // The notice alone: no item or state button of an earlier bind stays to be tapped (the
        // portrait state buttons lie outside the hidden panels).
        for (const auto& button : page.welfarecellArray)
            button->setHidden(true);
        page.tierButtons->show(nullptr, {});
        return;
    }
    // A selection beyond a list that shrank gives way to the first item, so the detail and the
    // state button never act on an item that is gone.
    if (was != show.selected) {
        // An empty `was` also compares unequal to a number, so a page that had no selection gets
        // one here.
        for (std::size_t i = 0; i < page.welfarecellArray.size(); ++i) {
            page.welfarecellArray[i]->setSelected(i == show.selected);
        }
    }
    page.timecellArray.clear();
    for (std::size_t i = 0; i < page.welfarecellArray.size(); ++i) {
        const auto& button = page.welfarecellArray[i];
        // A null entry still takes up its index, so the buttons after it keep matching their
        // items.
        if (i >= list.size() || !list[i]) {
            button->setHidden(true);
            continue;
        }
        button->setHidden(false);
        if (KXJHCountsToFreeActivation(*list[i])) page.timecellArray.push_back(button);
        // The model goes in before the tap, because selectButton turns down a button without one
        // and the detail panel would then not be filled.
        button->setModel(list[i]);
        if (button->isSelected()) page.tapResourcePropsView(button);
    }
    const auto weak = weakPage(page);
    for (const auto& item : list) {
        if (!item) continue;
        // This runs for each listed item, not just the selected one, so an item out of view can
        // also ask for a refresh when its time ends. The callback copies the ID and does not hold
        // the item of an old reply.
        page.tierButtons->armOrCancel(
            *item, plat::weakly(weak, [id = item->ID](Page& self) { self.sendEvent(kxjh_cell_event::kRefresh, id); }));
    }
}

// Selects `button` among the page's buttons; its item, or null when it has none.
template <class Page>
std::shared_ptr<RPList> selectButton(Page& page, const std::shared_ptr<KXJHResourceItemButton>& button) {
    // Leaving early keeps the earlier selection and selectmodel as they were.
    if (!button || !button->model()) return nullptr;
    // The comparison is by pointer, so one pass selects the tapped button and clears the others;
    // no separate step has to find the old selection.
    for (const auto& b : page.welfarecellArray)
        b->setSelected(b == button);
    page.selectmodel = button->model();
    return page.selectmodel;
}

}  // namespace

namespace {

// Returns the common base type, so that the instantiations for both button classes fit the
// layout's single function pointer type.
template <class Button>
std::shared_ptr<KXJHResourceItemButton> makeItem(const plat::Rect& frame) {
    return std::make_shared<Button>(frame);
}

// The state button frames are relative to the detail panel here. The single button starts at 192 /
// 2 - 34 = 62 and ends at 130, the middle of the 192 wide panel. It shares the row at 235 - 46 =
// 189 with buy and free, which span 27 to 95 and 108 to 176 and so do not overlap.
const KXJHCabinetLayout kCabinetLandscape{
    .items = {{18, 7, 98, 105}, {126, 7, 98, 105}, {18, 117, 98, 105}, {126, 117, 98, 105}},
    .makeItem = &makeItem<KXResourceBtn>,
    .detailArt = "ZIDUDIRE.bundle/mall/bg_shopprop",
    .detail = {239, 7, 192, 235},
    .buttons =
        {.activity = kCabinetActivity, .artFolder = "mall", .titleSize = 11, .countSize = 10, .styledTitles = false},
    .buttonsInPanel = true,
    .single = {192 / 2 - 34, 235 - 46, 68, 26},
    .buy = {27, 235 - 46, 68, 26},
    .free = {108, 189, 68, 26},
    .count = {48, 177, 128, 12},
};

// The item frames are relative to the scrolling list: four buttons of 95 make its content height
// of 380. The state button frames are relative to the page: the detail panel ends at 28 + 280 =
// 308, the countdown starts there and the buttons follow at 325.
const KXJHCabinetLayout kCabinetPortrait{
    .items = {{0, 0, 98, 95}, {0, 95, 98, 95}, {0, 190, 98, 95}, {0, 285, 98, 95}},
    .makeItem = &makeItem<KXPorResourceBtn>,
    .detailArt = "ZIDUDIRE.bundle/portrait/bg_shopprop",
    .detail = {135, 28, 205, 280},
    .buttons = {.activity = kCabinetActivity,
                .artFolder = "portrait",
                .titleSize = 13,
                .countSize = 13,
                .styledTitles = false},
    .buttonsInPanel = false,
    .single = {190, 325, 88, 34},
    .buy = {238, 325, 88, 34},
    .free = {135, 325, 88, 34},
    .count = {130, 308, 90, 18},
};

}  // namespace

const std::vector<std::shared_ptr<RPList>>& KXJHActivationTiers(const KXResourcesPropsModel* model) {
    // The function returns a reference, so the case without a model needs a vector that outlives
    // the call. Otherwise the reference points into the model and must not be used after the model
    // is released.
    static const std::vector<std::shared_ptr<RPList>> none;
    return model && model->menu_info ? model->menu_info->list : none;
}

const std::shared_ptr<KXJHResourceItemButton>* KXJHCabinetState::selectedButton() const {
    const auto it =
        std::find_if(welfarecellArray.begin(), welfarecellArray.end(), [](const auto& b) { return b->isSelected(); });
    // Gives the address of the array's own element, from which a caller can work out the index. It
    // stops being valid when the array is refilled.
    return it == welfarecellArray.end() ? nullptr : &*it;
}

std::vector<std::shared_ptr<KXPorPropsBtn>> KXJHCabinetState::tiles(const plat::ScrollView& grid) {
    std::vector<std::shared_ptr<KXPorPropsBtn>> out;
    for (const auto& v : grid.subviews()) {
        // The cast leaves out subviews of other classes. Because the pointers are copied out,
        // fillGrid can remove tiles from the grid while it walks the result.
        if (auto tile = std::dynamic_pointer_cast<KXPorPropsBtn>(v)) out.push_back(tile);
    }
    return out;
}

// ---- Pages -----------------------------------------------------------------------------------

template <class Base>
KXJHCabinetPage<Base>::KXJHCabinetPage(std::string reuseIdentifier)
    : Base(std::move(reuseIdentifier)), layout_(Base::kIsLandscape ? kCabinetLandscape : kCabinetPortrait) {}

template <class Base>
void KXJHCabinetPage<Base>::drawIt() {
    Base::drawIt();
    const KXJHCabinetLayout& L = layout_;
    descBg = std::make_shared<plat::ImageView>(plat::Image::named(L.detailArt));
    // In landscape the state buttons are children of this image view, so it has to let touches
    // through to them.
    descBg->setUserInteractionEnabled(true);
    descBg->setFrame(this->s(L.detail));
    // Each twin compiles just its own branch, which lets a branch call what its base alone offers.
    // The pointers that belong to the other orientation stay null.
    if constexpr (Base::kIsLandscape) {
        auto content = this->cellContentImage();
        content->setImage(plat::Image::named("ZIDUDIRE.bundle/mall/bg_content"));
        content->setUserInteractionEnabled(true);
        makeItemButtons(*this, *content, L);

        ruleContent =
            KXJHTierLabel("FZZhengHeiS-B-GB", this->s(8), plat::Color::rgb255(231, 146, 92), plat::TextAlignment::Left);
        ruleContent->setFrame(this->s(plat::Rect{20, 219, 206, 26}));
        content->addSubview(ruleContent);
        // Taps and binds write the rule through ruleText_, so they need not know which label the
        // orientation uses.
        ruleText_ = ruleContent;
        content->addSubview(descBg);
        propsName = std::make_shared<plat::Label>();
        propsName->setNumberOfLines(0);
        propsName->setTextColor(plat::Color::rgb255(183, 97, 12));
        propsName->setTextAlignment(plat::TextAlignment::Center);
        propsName->setFont(plat::Font::boldSystemFont(this->s(10)));
        propsName->setFrame(this->s(plat::Rect{48, 12, 100, 20}));
        descBg->addSubview(propsName);
        propsImg = std::make_shared<plat::ImageView>();
        propsImg->setFrame(this->s(plat::Rect{75, 34, 53, 53}));
        descBg->addSubview(propsImg);
        auto scroll = std::make_shared<plat::ScrollView>();
        scroll->setFrame(this->s(plat::Rect{23, 112, 149, 63}));
        scroll->setContentSize({this->s(149), this->s(63)});
        descBg->addSubview(scroll);
        prizes = std::make_unique<KXJHTierPrizeLists>(scroll, KXJHTierPrizeLists::Insets{5, 8, 12, 24}, this->scale());
    } else {
        const auto& content = this->contentView();
        leftBg = std::make_shared<plat::ImageView>(plat::Image::named("ZIDUDIRE.bundle/portrait/bg_resource"));
        leftBg->setUserInteractionEnabled(true);
        leftBg->setFrame(this->s(plat::Rect{36, 5, 95, 374}));
        // The background is added before the list, so the item buttons lie over the art and not
        // under it.
        content->addSubview(leftBg);
        ruleText_ = this->bottomTips();
        leftScrollView = std::make_shared<plat::ScrollView>();
        leftScrollView->setFrame(this->s(plat::Rect{36, 5, 98, 324}));
        // The content is 56 units taller than the 324 unit window, which is what makes the list
        // scroll.
        leftScrollView->setContentSize({this->s(98), this->s(380)});
        content->addSubview(leftScrollView);
        makeItemButtons(*this, *leftScrollView, L);
        content->addSubview(descBg);
        getnowScrollView = std::make_shared<plat::ScrollView>();
        getnowScrollView->setFrame(this->s(plat::Rect{32, 30, 160, 68}));
        getnowScrollView->setContentSize({this->s(155), this->s(68)});
        descBg->addSubview(getnowScrollView);
        getdayScrollView = std::make_shared<plat::ScrollView>();
        getdayScrollView->setFrame(this->s(plat::Rect{32, 125, 160, 135}));
        getdayScrollView->setContentSize({this->s(160), this->s(135)});
        descBg->addSubview(getdayScrollView);
    }
    KXJHTierButtons::Style style = L.buttons;
    // The layout table is constant and holds design units, so the scaling is done on a copy.
    style.titleSize = this->s(style.titleSize);
    style.countSize = this->s(style.countSize);
    tierButtons = KXJHTierButtons::create(style);
    // The state button frames are relative to whichever parent is chosen here, so buttonsInPanel
    // and the four frames in a layout have to change together.
    tierButtons->addTo(L.buttonsInPanel ? *descBg : *this->contentView());
    wireTierButtons(*this);
}

template <class Base>
void KXJHCabinetPage<Base>::binDataWithEvent(const std::string& event, const KXJHActivityData& data) {
    PLAT_REQUIRE_MAIN_THREAD();
    // Replies for other activities leave the page as it is, its model included.
    if (event != kCabinetActivity) return;
    if constexpr (Base::kIsLandscape) {
        // Looked up separately because bindCabinet stores the model only later; page.model would
        // still be that of the previous bind.
        const auto it = data.find(kCabinetActivity);
        const auto found = it != data.end() ? activityModelAs<KXResourcesPropsModel>(it->second) : nullptr;
        this->topTipLabel()->setText(found ? found->rule_1 : std::string());
    }
    // Capturing `this` directly works because bindCabinet calls the function before it returns and
    // does not keep it.
    bindCabinet(*this, data, [this](bool shown) {
        // leftBg is built in portrait only, hence the check; descBg exists in both.
        if (leftBg) leftBg->setHidden(!shown);
        descBg->setHidden(!shown);
        // The rule text lies outside the panel: an ended cabinet shows no earlier item's rule.
        if (!shown) ruleText_->setText({});
    });
}

template <class Base>
void KXJHCabinetPage<Base>::tapResourcePropsView(const std::shared_ptr<KXJHResourceItemButton>& button) {
    PLAT_REQUIRE_MAIN_THREAD();
    const auto item = selectButton(*this, button);
    // Nothing in the panel has been touched yet, so a tap without an item leaves the earlier
    // detail in place.
    if (!item) return;
    ruleText_->setText(item->rule_content);
    if constexpr (Base::kIsLandscape) {
        KXJHShowPicture(*propsImg, item->prop_img);
        propsName->setText(item->title);
        prizes->show(*item);
    } else {
        // The fourth item lies below the list's window: the list scrolls down to show it.
        const bool low = button->frame().maxY() > this->s(324);
        // Both sides of the test are scaled, so it holds at any scale. In design units the third
        // button ends at 285 and the fourth at 380, and just the latter passes 324; the other
        // three bring the list back to the top.
        leftScrollView->setContentOffset({0, low ? this->s(58) : 0}, true);

        auto fillGrid = [this](plat::ScrollView& grid, const std::vector<std::shared_ptr<Items>>& records) {
            for (const auto& tile : tiles(grid))
                tile->removeFromSuperview();
            for (std::size_t j = 0; j < records.size(); ++j) {
                // Three tiles to a row: index 4 gives column 1 and row 1, so x is 52 and y is 65.
                // Four records give a content height of 65 * (4 / 3 + 1) = 130.
                auto tile = std::make_shared<KXPorPropsBtn>(
                    this->s(plat::Rect{52.0 * static_cast<double>(j % 3), 65.0 * static_cast<double>(j / 3), 52, 65}));
                tile->setUserInteractionEnabled(false);
                tile->setModel(records[j]);
                grid.addSubview(tile);
            }
            // One row more than the full rows of tiles.
            if (!records.empty())
                grid.setContentSize({this->s(160), this->s(65.0 * static_cast<double>(records.size() / 3 + 1))});
            // The grid is reused from item to item, so its scroll position is reset to show the
            // first row of the new tiles.
            grid.setContentOffset({0, 0});
        };
        fillGrid(*getnowScrollView, item->free_items);
        fillGrid(*getdayScrollView, item->items);
    }
    const KXJHCabinetLayout& L = layout_;
    // The frames go by position: single, buy, free, countdown. They share one type, so a swapped
    // pair would still compile.
    tierButtons->show(item, {this->s(L.single), this->s(L.buy), this->s(L.free), this->s(L.count)});
}

template <class Base>
void KXJHCabinetPage<Base>::dayGiftImageClick() {
    // Without a model there is no menu_id to claim with, so the click does nothing.
    if (model) this->claimDayGift(model->menu_id, this->dayGiftFrames().taken);
}

// The template's members are defined in this source alone, so these instantiations provide the
// code that others link to. A further base would need a line of its own.
template class KXJHCabinetPage<KXPropsRightBaseCell>;
template class KXJHCabinetPage<KXPorContentMallCell>;

void KXJHRegisterCabinetPages() {
    // The number selects the page classes while kCabinetActivity finds their data, so the two must
    // name the same activity.
    KXJHPageClasses::registerTwins<KXResourceCabinetCell, KXPorResourceCabinetCell>({11});
}
