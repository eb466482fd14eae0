/*
 * Shows the two booking lists with one row type and one request shape. Each controller's
 * viewDidLoad ends in setUpList, which sets the title, registers the row and starts the first
 * load; the controllers differ in title, right-hand button and listPath. Rows are recycled:
 * setModel fills the labels and asks for a layout, and layoutSubviews then places them from the
 * sizes of their current texts. The first list's button pushes the second list.
 */
#include "account/centre/tn_su_order_vc.h"

#include "account/centre/tn_list_cells.h"
#include "account/centre/user_centre.h"
#include "account/core/account_endpoints.h"
#include "account/core/dwo_hlm_net_tool.h"
#include "account/core/share_vale.h"
#include "account/kit/derir_scenes.h"
#include "account/kit/palette.h"
#include "account/kit/rq_extention.h"
#include "account/kit/tn_color.h"
#include "account/kit/view_extension.h"
#include "platform/dispatch/thread_check.h"
#include "platform/dispatch/weak_call.h"
#include "platform/ui/navigation_controller.h"

namespace {
using TNListCells::text;
constexpr double kTagGap = 6;
}  // namespace

// ---- TNSuOrderCell ----

TNSuOrderCell::TNSuOrderCell(std::string reuseIdentifier) : plat::TableViewCell(std::move(reuseIdentifier)) {
    setSelectionStyle(plat::TableViewCellSelectionStyle::None);
    auto icon = std::make_shared<plat::ImageView>();
    UIViewExtension::setLayerCornerRadius(*icon, 12);
    icon->setClipsToBounds(true);
    auto name = TNListCells::label(15, plat::FontWeight::Semibold, "#333333");
    auto show = TNListCells::label(12, plat::FontWeight::Regular, TNPalette::kQuietText);
    auto badge = TNListCells::label(10, plat::FontWeight::Medium, "#FFFFFF");
    badge->setBackgroundColor(UIColorRQExtention::colorWithHexString("#E04A1F"));
    auto line = std::make_shared<plat::View>();
    line->setBackgroundColor(plat::Color::rgb255(238, 238, 238));
    // View tags are how later code finds these parts: 99 is the separator, and 10 to 12 are the
    // welfare tags. They must stay distinct within the content view.
    line->setTag(99);
    for (const std::shared_ptr<plat::View>& v :
         std::initializer_list<std::shared_ptr<plat::View>>{icon, name, show, badge, line}) {
        contentView()->addSubview(v);
    }
    // The three tags are made once and start hidden; setModel only fills, shows or hides them, so
    // a recycled row creates no new views.
    for (int i = 0; i < 3; ++i) {
        auto tag = TNListCells::label(10, plat::FontWeight::Regular, "#4958A7");
        tag->setTag(10 + i);
        tag->setBackgroundColor(UIColorRQExtention::colorWithHexString("#EDEFF8"));
        UIViewExtension::setLayerCornerRadius(*tag, 3);
        tag->setHidden(true);
        contentView()->addSubview(tag);
    }
    // The members are weak, and the content view owns the subviews. A label taken out of it would
    // leave its accessor returning null.
    iconView_ = icon;
    nameL_ = name;
    showL_ = show;
    tagL_ = badge;
}

std::shared_ptr<TNSuOrderCell> TNSuOrderCell::fromNib() { return DERIRFromNib<TNSuOrderCell>(); }

// An index outside 0 to 2 finds no label and gives null.
std::shared_ptr<plat::Label> TNSuOrderCell::welfareTag(int i) const {
    return std::dynamic_pointer_cast<plat::Label>(contentView()->viewWithTag(10 + i));
}

// Each optional part is written in both branches, shown or cleared, because a recycled cell still
// carries the previous row's texts and visibility.
void TNSuOrderCell::setModel(const plat::Json& model) {
    PLAT_REQUIRE_MAIN_THREAD();
    model_ = model;
    // Stops the load begun for the row this cell showed before, so that a late image can't replace
    // the new icon.
    iconView()->cancelImageLoad();
    UIImageViewTNExtension::setGameIconWithUrlStr(*iconView(), text(model, "pic1"), "tn_tab_gamePlace.png");
    nameL()->setText(text(model, "gamename"));
    showL()->setText(text(model, "welfare") + " " + text(model, "gamesize") + " " + text(model, "downloadnum") +
                     "人在玩");
    const plat::Json& fuli = plat::arrayAt(model, "fuli");
    for (int i = 0; i < 3; ++i) {
        auto tag = welfareTag(i);
        // With two entries, tags 10 and 11 are shown and 12 is cleared; entries after the third
        // are not shown.
        if (static_cast<std::size_t>(i) < fuli.size()) {
            // The spaces act as side padding, since the tag's width is measured from its text.
            tag->setText(" " + plat::asString(fuli[static_cast<std::size_t>(i)]).value_or("") + " ");
            tag->setHidden(false);
        } else {
            tag->setText("");
            tag->setHidden(true);
        }
    }
    const std::string discount = text(model, "box_discount");
    auto badge = tagL();
    if (!discount.empty()) {
        badge->setText("  " + discount + "  ");
        badge->setHidden(false);
        // The badge is sized now: its mask is cut over these bounds.
        const plat::Size size = badge->sizeThatFits({200, 16});
        // Only the size matters here, as layoutSubviews sets the final position and keeps this
        // width and height. The text must be set before measuring, and the frame before the
        // corners are cut.
        badge->setFrame({badge->frame().minX(), 0, size.width, 16});
        UIViewExtension::setCornerRadius(*badge, 7, plat::corner::TopRight | plat::corner::BottomLeft);
    } else {
        badge->setHidden(true);
        badge->setText("");
    }
    setNeedsLayout();
}

void TNSuOrderCell::layoutSubviews() {
    plat::TableViewCell::layoutSubviews();
    const plat::Rect b = contentView()->bounds();
    iconView()->setFrame({16, 15, 60, 60});
    const double x = 88;
    auto badge = tagL();
    // The badge is set against the right margin and the name gives way to it. In a row 375 wide
    // with a badge of 40, the badge starts at 319 and the name is 223 wide, ending at 311, which
    // leaves 8 between them.
    badge->setFrame({b.width() - 16 - badge->frame().width(), 12, badge->frame().width(), badge->frame().height()});
    nameL()->setFrame({x, 14, b.width() - x - 24 - badge->frame().width(), 22});
    showL()->setFrame({x, 38, b.width() - x - 16, 18});
    double tx = x;
    for (int i = 0; i < 3; ++i) {
        auto tag = welfareTag(i);
        // A hidden tag takes no space. Tags 40 and 30 wide start at 88 and 134, the second being
        // 88 + 40 + 6.
        if (tag->isHidden()) continue;
        const double w = tag->sizeThatFits({200, 18}).width;
        tag->setFrame({tx, 60, w, 18});
        tx += w + kTagGap;
    }
    if (auto line = contentView()->viewWithTag(99)) line->setFrame({x, b.height() - 0.5, b.width() - x, 0.5});
}

// ---- Both lists ----

void TNSuOrderListVC::setUpList(const char* title, const std::shared_ptr<plat::View>& right) {
    setPageTitle(title, right);
    TNListCells::registerNib<TNSuOrderCell>(*tableView(), TNSuOrderCell::kNibName, "TNSuOrderCell");
    // Comes last because the refresh leads to rows being dequeued, and the cell must be registered
    // under its identifier by then.
    tableViewDidTriggerHeaderRefresh();
}

void TNSuOrderListVC::viewWillLayoutSubviews() {
    TNStampedListVC::viewWillLayoutSubviews();
    // Set after the base class has laid out, so this frame is the one that holds. A view 812 high
    // with a bottom inset gives the table a height of 724.
    const double top = keyWindowHasBottomInset() ? 88 : 64;
    const plat::Rect b = view()->bounds();
    tableView()->setFrame({0, top, b.width(), b.height() - top});
}

plat::Json TNSuOrderListVC::listParameters(std::int32_t pagecode) const {
    auto store = ShareVale::sharedInstance();
    plat::Json p = plat::Json::object();
    setObjectForField(p, store->userName(), "username");
    p["type"] = "ios";
    setObjectForField(p, store->chanelid(), "cpsId");
    // The page number comes from the caller and is the only value here that changes from page to
    // page while the account stays the same.
    p["pagecode"] = pagecode;
    return p;
}

std::shared_ptr<plat::TableViewCell> TNSuOrderListVC::cellForRowAtIndexPath(plat::TableView& table,
                                                                            plat::IndexPath path) {
    auto cell = std::dynamic_pointer_cast<TNSuOrderCell>(table.dequeueReusableCell("TNSuOrderCell", path));
    // Covers a dequeue that gives nothing or a cell of another type, so setModel below has a cell
    // to fill.
    if (!cell) cell = TNSuOrderCell::fromNib();
    cell->setModel(dataSource().at(static_cast<std::size_t>(path.row)));
    return cell;
}

void TNSuOrderListVC::didSelectRowAtIndexPath(plat::TableView&, plat::IndexPath) {
    PLAT_REQUIRE_MAIN_THREAD();
    // The row plays no part: each one opens the same stored address, and a missing or empty
    // address makes the tap do nothing.
    const auto address = ShareVale::sharedInstance()->iosWapBoxUrl();
    if (address && !address->empty()) TNUserCentre::openWithSystem(address);
}

// ---- TNSuOrderVC ----

void TNSuOrderVC::viewDidLoad() {
    TNSuOrderListVC::viewDidLoad();
    setUpList(kTitle, navBtn());
}

std::string TNSuOrderVC::listPath() const { return std::string(account_path::kBookingList); }

// Makes the button on first use and returns the same one afterwards. The action is bound weakly,
// because the controller owns the button.
const std::shared_ptr<plat::Button>& TNSuOrderVC::navBtn() {
    if (!navBtn_) {
        navBtn_ = std::make_shared<plat::Button>(plat::Rect{0, 0, 80, 25});
        navBtn_->setTitle(std::string("我的预约"));
        navBtn_->titleLabel().setFont(plat::Font::systemFont(14, plat::FontWeight::Medium));
        navBtn_->setTitleColor(UIColorRQExtention::colorWithHexString("#333333"));
        navBtn_->addTarget(plat::control_event::TouchUpInside, plat::weakly(this, &TNSuOrderVC::goToMyOrderVc));
    }
    return navBtn_;
}

void TNSuOrderVC::goToMyOrderVc() {
    PLAT_REQUIRE_MAIN_THREAD();
    // Without a navigation controller there is nothing to push onto, and the tap has no effect.
    if (auto* nav = navigationController()) nav->pushViewController(std::make_shared<TNSuMyOrderVC>(), true);
}

// ---- TNSuMyOrderVC ----

void TNSuMyOrderVC::viewDidLoad() {
    TNSuOrderListVC::viewDidLoad();
    _initUI();
}

std::string TNSuMyOrderVC::listPath() const { return std::string(account_path::kMyBookingList); }
