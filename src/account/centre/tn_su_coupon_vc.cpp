/*
 * Runs two voucher screens and draws their rows: one where vouchers are claimed, one where the
 * user's own are listed by status. Each controller gives the base list controller a path and
 * parameters, and starts the first load as the last step of _initUI. On the claim screen a
 * successful single claim marks its record, which the cell and height callbacks then read to
 * collapse the row, while a successful claim of all empties the list. On the other screen a tab
 * tap changes status_, which feeds both the next request and the card picture of the rows.
 */
#include "account/centre/tn_su_coupon_vc.h"

#include "account/centre/tn_list_cells.h"
#include "account/centre/tn_list_requests.h"
#include "account/centre/user_centre.h"
#include "account/core/account_endpoints.h"
#include "account/core/dwo_hlm_net_tool.h"
#include "account/core/net_work_manager.h"
#include "account/core/share_vale.h"
#include "account/kit/derir_scenes.h"
#include "account/kit/dwo_message.h"
#include "account/kit/palette.h"
#include "account/kit/rq_extention.h"
#include "account/kit/tn_color.h"
#include "account/kit/url_encode.h"
#include "account/kit/view_extension.h"
#include "platform/dispatch/thread_check.h"
#include "platform/dispatch/weak_call.h"
#include "platform/ui/animation.h"
#include "platform/ui/navigation_controller.h"

namespace {

using TNListCells::text;

std::shared_ptr<plat::Label> centred(double size, plat::FontWeight weight, const char* colour) {
    auto l = TNListCells::label(size, weight, colour);
    l->setTextAlignment(plat::TextAlignment::Center);
    return l;
}

// The sign is tested first because a negative row would turn into a huge number in the cast. With
// 3 rows, 0 to 2 pass and 3 fails; an empty list refuses every row.
bool rowInRange(const std::vector<plat::Json>& rows, plat::IndexPath path) {
    return path.row >= 0 && static_cast<std::size_t>(path.row) < rows.size();
}

}  // namespace

// ---- TNSuCouponCell ----

TNSuCouponCell::TNSuCouponCell(std::string reuseIdentifier) : plat::TableViewCell(std::move(reuseIdentifier)) {
    TNListCells::clearRow(*this);
    auto bg = std::make_shared<plat::ImageView>();
    auto money = centred(28, plat::FontWeight::Bold, "#FFFFFF");
    auto man = centred(11, plat::FontWeight::Regular, "#FFFFFF");
    // Light texts: the card picture is a deep colour all over.
    auto show = TNListCells::label(15, plat::FontWeight::Semibold, "#FFFFFF");
    auto time = TNListCells::label(12, plat::FontWeight::Regular, "#DCD6FF");
    // The picture goes in first so that the labels lie above it.
    for (const std::shared_ptr<plat::View>& v :
         std::initializer_list<std::shared_ptr<plat::View>>{bg, money, man, show, time}) {
        contentView()->addSubview(v);
    }
    // The members are weak: once added, the views are owned by the content view.
    bgPic_ = bg;
    moneyL_ = money;
    manL_ = man;
    showL_ = show;
    timeL_ = time;
}

std::shared_ptr<TNSuCouponCell> TNSuCouponCell::fromNib() { return DERIRFromNib<TNSuCouponCell>(); }

void TNSuCouponCell::awakeFromNib() {
    auto image = UIImageTNColor::sdkImageNamed("tn_su_couponCellBg.png");
    // The insets keep both ends of the picture at their own size, and only the part between them
    // stretches with the card. A picture that fails to load stays null and skips this step.
    if (image) image = image->resizableImage({0, 36, 0, 179}, plat::ImageResizingMode::Stretch);
    bgPic()->setImage(image);
}

// Keeps the whole record and fills the labels from it. A pay_money of 30 gives "满30元可用".
void TNSuCouponCell::setModel(const plat::Json& model) {
    PLAT_REQUIRE_MAIN_THREAD();
    model_ = model;
    moneyL()->setText(text(model, "coupon_money"));
    manL()->setText("满" + text(model, "pay_money") + "元可用");
    showL()->setText("适用于《" + text(model, "gamename") + "》");
    timeL()->setText(text(model, "time"));
    setNeedsLayout();
}

// Both columns are placed from the card's middle. A content view 110 high gives h = 96 and a
// middle of 55, so the amount starts at 29 and its condition at 65, with the texts beside them at
// 31 and 61.
void TNSuCouponCell::layoutSubviews() {
    plat::TableViewCell::layoutSubviews();
    const plat::Rect b = contentView()->bounds();
    const double w = b.width() - 32, h = b.height() - 14;
    bgPic()->setFrame({16, 7, w, h});
    // The picture's coloured stub is its left 96 points.
    moneyL()->setFrame({22, 7 + h / 2 - 26, 84, 34});
    manL()->setFrame({22, 7 + h / 2 + 10, 84, 16});
    showL()->setFrame({124, 7 + h / 2 - 24, w - 124, 22});
    timeL()->setFrame({124, 7 + h / 2 + 6, w - 124, 18});
}

// ---- TNSuCouponVC ----

std::shared_ptr<TNSuCouponVC> TNSuCouponVC::fromScene() { return std::make_shared<TNSuCouponVC>(); }

void TNSuCouponVC::viewDidLoad() {
    TNStampedListVC::viewDidLoad();
    _initUI();
}

void TNSuCouponVC::_initUI() {
    setPageTitle(kTitle, navBtn());
    tableView()->setBackgroundColor(plat::Color::rgb255(245, 245, 245));
    view()->setBackgroundColor(plat::Color::rgb255(245, 245, 245));
    // The last argument has to match the identifier that cellForRowAtIndexPath dequeues.
    TNListCells::registerNib<TNSuCouponCell>(*tableView(), TNSuCouponCell::kNibName, "TNSuCouponCell");

    // The scene's bands: a note above the list; claim all and the box-app link below it.
    headView_ = std::make_shared<plat::View>();
    auto note = TNListCells::label(14, plat::FontWeight::Medium, "#333333");
    note->setText("本游戏可领取的抵扣券");
    note->setFrame({16, 16, 300, 20});
    auto hint = TNListCells::label(12, plat::FontWeight::Regular, TNPalette::kQuietText);
    hint->setText("领取后可在充值时抵扣，点击抵扣券即可领取");
    hint->setFrame({16, 38, 340, 18});
    headView_->addSubview(note);
    headView_->addSubview(hint);
    view()->addSubview(headView_);
    allBtn_ = std::make_shared<plat::Button>();
    allBtn_->setTitle(std::string("一键领取"));
    allBtn_->setTitleColor(plat::Color::whiteColor());
    allBtn_->titleLabel().setFont(plat::Font::systemFont(16, plat::FontWeight::Medium));
    allBtn_->setBackgroundColor(UIColorRQExtention::colorWithHexString("#4958A7"));
    UIViewExtension::setLayerCornerRadius(*allBtn_, 20);
    allBtn_->setAccessibilityIdentifier("coupon_claim_all");
    // The controller owns both buttons, so a strong reference in their handlers would form a cycle
    // and keep it alive.
    auto weak = plat::weakFrom(*this);
    allBtn_->addTarget(plat::control_event::TouchUpInside, plat::weakly(weak, &TNSuCouponVC::getAllCoupons));
    boxBtn_ = std::make_shared<plat::Button>();
    boxBtn_->setTitle(std::string("下载盒子APP，领取更多福利 >"));
    boxBtn_->setTitleColor(UIColorRQExtention::colorWithHexString("#4958A7"));
    boxBtn_->titleLabel().setFont(plat::Font::systemFont(12));
    boxBtn_->setAccessibilityIdentifier("coupon_box_link");
    boxBtn_->addTarget(plat::control_event::TouchUpInside, plat::weakly(weak, &TNSuCouponVC::goToBox));
    view()->addSubview(allBtn_);
    view()->addSubview(boxBtn_);
    // Comes last, so the cell is registered and the page built before rows can arrive.
    tableViewDidTriggerHeaderRefresh();
}

// Needs the views made in _initUI. With a bottom inset and a view 812 high, the note band covers
// 88 to 155, the table 155 to 706, the claim button 714 to 754 and the link 756 to 774.
void TNSuCouponVC::viewWillLayoutSubviews() {
    TNStampedListVC::viewWillLayoutSubviews();
    const bool inset = keyWindowHasBottomInset();
    const double top = inset ? 155 : 131, bottom = inset ? 106 : 72;
    const plat::Rect b = view()->bounds();
    tableView()->setFrame({0, top, b.width(), b.height() - top - bottom});
    headView_->setFrame({0, top - 67, b.width(), 67});
    allBtn_->setFrame({40, b.height() - bottom + 8, b.width() - 80, 40});
    boxBtn_->setFrame({40, b.height() - bottom + 50, b.width() - 80, 18});
}

// Builds the button on the first call and returns that same one afterwards.
const std::shared_ptr<plat::Button>& TNSuCouponVC::navBtn() {
    if (!navBtn_) {
        navBtn_ = std::make_shared<plat::Button>(plat::Rect{0, 0, 80, 25});
        navBtn_->setTitle(std::string("我的抵扣券"));
        navBtn_->setTitleColor(plat::Color::darkGray());
        navBtn_->titleLabel().setFont(plat::Font::systemFont(14));
        navBtn_->addTarget(plat::control_event::TouchUpInside, plat::weakly(this, &TNSuCouponVC::goToMyCouponVC));
    }
    return navBtn_;
}

// Pushes a new controller on each tap, so that screen opens on its first tab with a fresh load.
void TNSuCouponVC::goToMyCouponVC() {
    PLAT_REQUIRE_MAIN_THREAD();
    if (auto* nav = navigationController()) nav->pushViewController(std::make_shared<TNSuMyCouponVC>(), true);
}

// The address is read at the time of the tap; when it is absent or empty the tap does nothing.
void TNSuCouponVC::goToBox() {
    PLAT_REQUIRE_MAIN_THREAD();
    const auto address = ShareVale::sharedInstance()->iosWapBoxUrl();
    if (address && !address->empty()) TNUserCentre::openWithSystem(address);
}

std::string TNSuCouponVC::listPath() const { return std::string(account_path::kCouponLists); }

// The page number is ignored, since firstPageTaken makes the first page the last.
plat::Json TNSuCouponVC::listParameters(std::int32_t) const {
    auto store = ShareVale::sharedInstance();
    plat::Json p = plat::Json::object();
    setObjectForField(p, store->userName(), "username");
    p["type"] = "ios";
    setObjectForField(p, store->chanelid(), "cpsId");
    setObjectForField(p, store->gameID(), "gid");
    return p;
}

// One page only: whatever the reply says, it is the last.
void TNSuCouponVC::firstPageTaken() {
    setPage(1);
    setTotalPage(1);
}

// A claimed voucher keeps its place in the list and gets a hidden cell, so row numbers still match
// the data source.
std::shared_ptr<plat::TableViewCell> TNSuCouponVC::cellForRowAtIndexPath(plat::TableView& table, plat::IndexPath path) {
    auto cell = std::dynamic_pointer_cast<TNSuCouponCell>(table.dequeueReusableCell("TNSuCouponCell", path));
    if (!cell) cell = TNSuCouponCell::fromNib();
    const auto& row = dataSource().at(static_cast<std::size_t>(path.row));
    const bool claimed = TNListCells::flag(row, "is_get");
    // Set in both cases because cells are reused: one hidden for a claimed row would otherwise
    // stay hidden for an open one.
    cell->setHidden(claimed);
    if (!claimed) cell->setModel(row);
    return cell;
}

// Reads the same flag as the cell callback, and the two must agree: a hidden cell with a height of
// 110 would leave a gap in the list.
std::optional<double> TNSuCouponVC::heightForRowAtIndexPath(plat::TableView&, plat::IndexPath path) {
    if (!rowInRange(dataSource(), path)) return 0.0;
    return TNListCells::flag(dataSource()[static_cast<std::size_t>(path.row)], "is_get") ? 0.0 : 110.0;
}

void TNSuCouponVC::didSelectRowAtIndexPath(plat::TableView&, plat::IndexPath path) {
    PLAT_REQUIRE_MAIN_THREAD();
    if (!rowInRange(dataSource(), path)) return;
    const plat::Json& row = dataSource()[static_cast<std::size_t>(path.row)];
    const std::string cid = text(row, "cid");
    plat::Json p = plat::Json::object();
    // The id is sent with the JSON type the list gave it, while its text form is kept for finding
    // the row again when the reply comes.
    p["cid"] = row.contains("cid") ? row["cid"] : plat::Json("");
    setObjectForField(p, ShareVale::sharedInstance()->userName(), "username");
    auto weak = plat::weakFrom(*this);
    NetWorkManager::sharedInstance()->PostCouponURL(
        account_path::kGetCoupon, p,
        plat::weakly(weak,
                     [cid](TNSuCouponVC& self, std::optional<plat::Json> reply) {
                         // A refused claim ends here with its message, and the record stays
                         // unmarked.
                         if (!TNListRequests::accepted(reply)) return TNListRequests::showRefusal(reply, self.view());
                         DWOMessage::showMessage(std::string(kClaimed), self.view());
                         self.claimed(cid);
                     }),
        plat::weakly(weak, [](TNSuCouponVC& self, plat::URLError) { TNListRequests::showServerError(self.view()); }));
}

// The voucher the reply was for is looked up by its id: claim all (or a new list) may have
// taken it away since the tap.
void TNSuCouponVC::claimed(const std::string& cid) {
    const long row = rowNamed("cid", cid);
    if (row < 0) return;
    // The mark has to be set before the reload, because the reload asks for the cell and height
    // again and both read is_get. The record is not erased: if row 2 of 5 is claimed, its height
    // goes from 110 to 0 and rows 3 and 4 keep their numbers.
    dataSource()[static_cast<std::size_t>(row)]["is_get"] = "1";
    plat::performWithoutAnimation([&] { tableView()->reloadRowsAtIndexPaths({{0, row}}); });
}

// Names no voucher, only the game and the user, so success applies to the list as a whole.
void TNSuCouponVC::getAllCoupons() {
    PLAT_REQUIRE_MAIN_THREAD();
    auto store = ShareVale::sharedInstance();
    plat::Json p = plat::Json::object();
    setObjectForField(p, store->gameID(), "gid");
    setObjectForField(p, store->userName(), "username");
    auto weak = plat::weakFrom(*this);
    NetWorkManager::sharedInstance()->PostCouponURL(
        account_path::kGetCouponAll, p,
        plat::weakly(weak,
                     [](TNSuCouponVC& self, std::optional<plat::Json> reply) {
                         if (!TNListRequests::accepted(reply)) return TNListRequests::showRefusal(reply, self.view());
                         DWOMessage::showMessage(std::string(kClaimed), self.view());
                         // Cleared before the reload, so that the table finds no rows when it asks
                         // again.
                         self.dataSource().clear();
                         self.tableView()->reloadData();
                     }),
        plat::weakly(weak, [](TNSuCouponVC& self, plat::URLError) { TNListRequests::showServerError(self.view()); }));
}

// ---- TNSuMyCouponCell ----

TNSuMyCouponCell::TNSuMyCouponCell(std::string reuseIdentifier) : plat::TableViewCell(std::move(reuseIdentifier)) {
    TNListCells::clearRow(*this);
    auto bg = std::make_shared<plat::ImageView>();
    // Light texts and a gold amount: the card picture is a deep colour all over.
    auto money = TNListCells::label(30, plat::FontWeight::Bold, "#FFD24A");
    auto man = TNListCells::label(11, plat::FontWeight::Regular, "#DCD6FF");
    auto show = TNListCells::label(15, plat::FontWeight::Semibold, "#FFFFFF");
    auto name = TNListCells::label(12, plat::FontWeight::Regular, "#EEEAFF");
    auto time = TNListCells::label(11, plat::FontWeight::Regular, "#DCD6FF");
    for (const std::shared_ptr<plat::View>& v :
         std::initializer_list<std::shared_ptr<plat::View>>{bg, money, man, show, name, time}) {
        contentView()->addSubview(v);
    }
    bgPic_ = bg;
    moneyL_ = money;
    manL_ = man;
    showL_ = show;
    nameL_ = name;
    timeL_ = time;
}

std::shared_ptr<TNSuMyCouponCell> TNSuMyCouponCell::fromNib() { return DERIRFromNib<TNSuMyCouponCell>(); }

// Loads both card pictures once, so that setStatus only has to swap them. It must run before
// setStatus; a picture that can't be found stays null.
void TNSuMyCouponCell::awakeFromNib() {
    auto make = [](const char* name) {
        auto image = UIImageTNColor::sdkImageNamed(name);
        return image ? image->resizableImage({0, 226, 0, 18}, plat::ImageResizingMode::Stretch) : image;
    };
    image0_ = make("tn_tab_myCouponBg0.png");
    image1_ = make("tn_tab_myCouponBg1.png");
}

// With a pay_money of 100 and a coupon_money of 20 the texts are "¥20", "满100可用" and "满100减20".
void TNSuMyCouponCell::setModel(const plat::Json& model) {
    PLAT_REQUIRE_MAIN_THREAD();
    model_ = model;
    moneyL()->setAttributedText(
        NSStringURLEncode::getPriceAttribute("¥" + text(model, "coupon_money"), plat::Font::systemFont(20)));
    manL()->setText("满" + text(model, "pay_money") + "可用");
    showL()->setText("满" + text(model, "pay_money") + "减" + text(model, "coupon_money"));
    nameL()->setText(text(model, "gamename") + "可用");
    timeL()->setText(text(model, "end_time") + "到期");
    setNeedsLayout();
}

// A status that reads as true shows image1_. One that reads as false, or can't be read as a
// boolean, shows image0_.
void TNSuMyCouponCell::setStatus(const std::string& status) {
    status_ = status;
    bgPic()->setImage(plat::asBool(plat::Json(status)).value_or(false) ? image1_ : image0_);
}

// A content view 100 high gives h = 88 and mid = 50: the amount starts at 20 and its condition at
// 58, and the three texts on the right start at 20, 46 and 66. Those texts end 26 points before
// the card's right edge.
void TNSuMyCouponCell::layoutSubviews() {
    plat::TableViewCell::layoutSubviews();
    const plat::Rect b = contentView()->bounds();
    const double w = b.width() - 32, h = b.height() - 12;
    bgPic()->setFrame({16, 6, w, h});
    const double left = 16 + 14, mid = 6 + h / 2;
    moneyL()->setFrame({left, mid - 30, 96, 36});
    manL()->setFrame({left, mid + 8, 96, 16});
    showL()->setFrame({left + 104, mid - 30, w - 104 - 40, 22});
    nameL()->setFrame({left + 104, mid - 4, w - 104 - 40, 18});
    timeL()->setFrame({left + 104, mid + 16, w - 104 - 40, 16});
}

// ---- TNSuMyCouponVC ----

void TNSuMyCouponVC::viewDidLoad() {
    TNStampedListVC::viewDidLoad();
    _initUI();
}

void TNSuMyCouponVC::_initUI() {
    setPageTitle(kTitle);
    // Has to be set before the load below, because listParameters sends it.
    status_ = "1";
    view()->addSubview(topView());
    view()->setBackgroundColor(plat::Color::rgb255(245, 245, 245));
    tableView()->setBackgroundColor(plat::Color::rgb255(245, 245, 245));
    TNListCells::registerNib<TNSuMyCouponCell>(*tableView(), TNSuMyCouponCell::kNibName, "TNSuMyCouponCell");
    tableViewDidTriggerHeaderRefresh();
}

// The table fills what the tab strip leaves: the strip ends at 88 + 45 = 133 with a bottom inset
// and at 64 + 45 = 109 without.
void TNSuMyCouponVC::viewWillLayoutSubviews() {
    TNStampedListVC::viewWillLayoutSubviews();
    const plat::Rect b = view()->bounds();
    const double bottom = topView()->frame().maxY();
    tableView()->setFrame({0, bottom, b.width(), b.height() - bottom});
}

// Builds the strip on the first call only; later calls return the same view with its current tab.
const std::shared_ptr<plat::View>& TNSuMyCouponVC::topView() {
    if (!topView_) {
        const double w = view()->bounds().width();
        topView_ = std::make_shared<plat::View>(plat::Rect{0, keyWindowHasBottomInset() ? 88.0 : 64.0, w, 45});
        topView_->setBackgroundColor(plat::Color::whiteColor());
        auto line = std::make_shared<plat::View>(plat::Rect{0, 42, 40, 3});
        line->setBackgroundColor(UIColorRQExtention::colorWithHexString("#4958A7"));
        auto weak = plat::weakFrom(*this);
        for (int i = 0; i < 2; ++i) {
            auto b = std::make_shared<plat::Button>(plat::Rect{i * w / 2, 0, w / 2, 45});
            // btnClick tells the tabs apart by these tags, 10 and 11.
            b->setTag(10 + i);
            b->setTitle(std::string(i == 0 ? "可用" : "不可用"));
            b->setTitleColor(UIColorRQExtention::colorWithHexString("#959697"));
            // The current tab is the disabled one, so the disabled colour serves as the selected
            // colour.
            b->setTitleColor(UIColorRQExtention::colorWithHexString("#4958A7"), plat::control_state::Disabled);
            b->titleLabel().setFont(plat::Font::systemFont(15));
            b->titleLabel().sizeToFit();
            b->addTarget(plat::control_event::TouchUpInside,
                         plat::weakly(weak, [](TNSuMyCouponVC& self, plat::Control& c) {
                             self.btnClick(static_cast<plat::Button&>(c));
                         }));
            topView_->addSubview(b);
            if (i == 0) {
                // The first tab starts as the current one, which matches the starting status_ of
                // "1".
                b->setEnabled(false);
                b->titleLabel().setFont(plat::Font::systemFont(16));
                line->setCenter({b->center().x, line->center().y});
                nowBtn_ = b;
            }
        }
        // Added after the buttons so that it lies above them.
        topView_->addSubview(line);
        indicator_ = line;
    }
    return topView_;
}

// Makes the tapped tab current: it swaps the enabled states, moves the line, then loads the list
// for the new status.
void TNSuMyCouponVC::btnClick(plat::Button& button) {
    PLAT_REQUIRE_MAIN_THREAD();
    auto old = nowBtn();
    // A call for the current tab changes nothing and sends no request.
    if (old.get() == &button) return;
    button.setEnabled(false);
    if (old) old->setEnabled(true);
    auto line = indicator();
    const double x = button.center().x;
    // Only the line's x changes; its height on the strip is read back from its own centre.
    plat::animateWithDuration(0.25, [&button, old, line, x] {
        button.titleLabel().setFont(plat::Font::systemFont(16));
        if (old) old->titleLabel().setFont(plat::Font::systemFont(15));
        if (line) line->setCenter({x, line->center().y});
    });
    nowBtn_ = std::static_pointer_cast<plat::Button>(button.shared_from_this());
    // Tag 10 gives "1" and the other tab "0". This has to come before the refresh, whose
    // parameters carry status_.
    status_ = button.tag() == 10 ? "1" : "0";
    tableViewDidTriggerHeaderRefresh();
}

std::string TNSuMyCouponVC::listPath() const { return std::string(account_path::kMyCoupon); }

// Adds the current tab's status and the asked page to the shared game parameters.
plat::Json TNSuMyCouponVC::listParameters(std::int32_t pagecode) const {
    plat::Json p = TNListRequests::gameParams();
    p["status"] = status_;
    p["pagecode"] = pagecode;
    return p;
}

std::shared_ptr<plat::TableViewCell> TNSuMyCouponVC::cellForRowAtIndexPath(plat::TableView& table,
                                                                           plat::IndexPath path) {
    auto cell = std::dynamic_pointer_cast<TNSuMyCouponCell>(table.dequeueReusableCell("TNSuMyCouponCell", path));
    if (!cell) cell = TNSuMyCouponCell::fromNib();
    cell->setModel(dataSource().at(static_cast<std::size_t>(path.row)));
    // The picture follows the controller's tab, not a field of the record, and is set again for
    // each reused cell.
    cell->setStatus(status_);
    return cell;
}
