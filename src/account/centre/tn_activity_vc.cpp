/*
 * Shows a paged list of activities as cards and opens an activity's web page when its row is
 * tapped. The controller's set-up registers the card cell and triggers the header refresh for the
 * first load; the base list asks for its request keys through listParameters. Rows are then filled
 * from dataSource(), and an empty first page puts a notice over the table. Row heights are
 * computed from the table width alone, without a cell, so the height formula and the card's layout
 * must stay in step.
 */
#include "account/centre/tn_activity_vc.h"

#include <cmath>

#include "account/centre/tn_list_cells.h"
#include "account/centre/tn_list_requests.h"
#include "account/centre/tn_su_web_vc.h"
#include "account/centre/user_centre.h"
#include "account/kit/derir_scenes.h"
#include "account/kit/palette.h"
#include "account/kit/rq_extention.h"
#include "account/kit/tn_color.h"
#include "account/kit/view_extension.h"
#include "platform/dispatch/thread_check.h"
#include "platform/ui/navigation_controller.h"

namespace {
constexpr double kActivitySide = 16;
constexpr double kGap = 8;
// Layout puts the time line at 42 below the picture with height 18, so it ends at 60 and leaves 12
// of the 72 as bottom margin.
constexpr double kActivityTextBlock = 72;  // tag and title line, time line and their spacing
double pictureHeight(double cardWidth) { return std::round(cardWidth * 0.4); }
}  // namespace

// ---- TNActivityCell ----

TNActivityCell::TNActivityCell(std::string reuseIdentifier) : plat::TableViewCell(std::move(reuseIdentifier)) {
    TNListCells::clearRow(*this);
    auto card = std::make_shared<plat::View>();
    card->setBackgroundColor(plat::Color::whiteColor());
    auto clip = std::make_shared<plat::View>();
    // An aspect-filled picture can spill past its view, so this inner view cuts it to the rounded
    // corners; the card itself is left unclipped.
    clip->setClipsToBounds(true);
    UIViewExtension::setLayerCornerRadius(*clip, 10);
    auto pic = std::make_shared<plat::ImageView>();
    pic->setContentMode(plat::ContentMode::ScaleAspectFill);
    pic->setBackgroundColor(UIColorRQExtention::colorWithHexString("#EEEAFB"));
    clip->addSubview(pic);
    auto tag = std::make_shared<plat::Label>();
    tag->setFont(plat::Font::systemFont(11, plat::FontWeight::Medium));
    tag->setTextColor(plat::Color::whiteColor());
    tag->setTextAlignment(plat::TextAlignment::Center);
    UIViewExtension::setLayerCornerRadius(*tag, 4);
    auto name = TNListCells::label(15, plat::FontWeight::Semibold, "#333333");
    auto time = TNListCells::label(12, plat::FontWeight::Regular, TNPalette::kQuietText);
    card->addSubview(clip);
    card->addSubview(tag);
    card->addSubview(name);
    card->addSubview(time);
    contentView()->addSubview(card);
    // The members are weak: the view tree owns these views, so each must be added to a parent
    // before the locals go out of scope.
    bgView_ = card;
    picClip_ = clip;
    picView_ = pic;
    tagL_ = tag;
    nameL_ = name;
    timeL_ = time;
}

std::shared_ptr<TNActivityCell> TNActivityCell::fromNib() { return DERIRFromNib<TNActivityCell>(); }

// An override changes only the layout; heightForWidth calls the free function directly.
double TNActivityCell::pictureHeightFor(double cardWidth) const { return pictureHeight(cardWidth); }

// For a table 360 wide the card is 328, its picture round(131.2) = 131, and the row 8 + 131 + 72 +
// 8 = 219.
double TNActivityCell::heightForWidth(double width) {
    return kGap + pictureHeight(width - 2 * kActivitySide) + kActivityTextBlock + kGap;
}

void TNActivityCell::setDic(const plat::Json& dic) {
    PLAT_REQUIRE_MAIN_THREAD();
    dic_ = dic;
    using TNListCells::text;
    tagL()->setText(text(dic, "flag"));
    // A hidden tag also gives up its space: layoutSubviews then starts the title at the left
    // margin.
    tagL()->setHidden(text(dic, "flag").empty());
    tagL()->setBackgroundColor(UIColorRQExtention::colorWithHexString(text(dic, "flag_color")));
    nameL()->setText(text(dic, "post_title"));
    timeL()->setText("发布时间：" + text(dic, "post_date"));
    // A reused card must not keep the last activity's picture while this one loads (or has none).
    picView()->cancelImageLoad();
    picView()->setImage(nullptr);
    UIImageViewTNExtension::setGameIconWithUrlStr(*picView(), text(dic, "pic1"), "");
    // The tag's width follows its text, so new data needs a new layout even at an unchanged cell
    // size.
    setNeedsLayout();
}

void TNActivityCell::layoutSubviews() {
    plat::TableViewCell::layoutSubviews();
    const double w = bounds().width() - 2 * kActivitySide;
    const double picH = pictureHeightFor(w);
    auto card = bgView();
    card->setFrame({kActivitySide, kGap, w, picH + kActivityTextBlock});
    picClip_.lock()->setFrame({0, 0, w, picH});
    picView()->setFrame({0, 0, w, picH});
    double x = 12;
    if (!tagL()->isHidden()) {
        // Text 30 wide gives a tag of 42, and the title then starts at 12 + 42 + 8 = 62.
        const double tagW = tagL()->sizeThatFits({200, 20}).width + 12;
        tagL()->setFrame({x, picH + 14, tagW, 20});
        x += tagW + 8;
    }
    nameL()->setFrame({x, picH + 12, w - x - 12, 24});
    timeL()->setFrame({12, picH + 42, w - 24, 18});
    UIViewExtension::setShadowWithRadius(*card, 10);
}

// ---- TNActivityVC ----

void TNActivityVC::viewDidLoad() {
    TNStampedListVC::viewDidLoad();
    _initUI();
}

void TNActivityVC::_initUI() {
    view()->setBackgroundColor(plat::Color::clear());
    TNListCells::registerNib<TNActivityCell>(*tableView(), TNActivityCell::kNibName, "TNActivityCell");
    tableView()->setBackgroundColor(plat::Color::clear());
    setShowRefreshHeader(true);
    // Comes last, so the cell is registered and the header enabled before loading starts.
    tableViewDidTriggerHeaderRefresh();
}

void TNActivityVC::viewWillLayoutSubviews() {
    TNStampedListVC::viewWillLayoutSubviews();
    const plat::Rect b = view()->bounds();
    tableView()->setFrame({0, 0, b.width(), b.height()});
    // Must follow the table's new frame. The notice is positioned even while it is not shown, so
    // it is already centred when firstPageTaken adds it.
    tempView()->setCenter(tableView()->center());
}

plat::Json TNActivityVC::listParameters(std::int32_t pagecode) const {
    plat::Json p = TNListRequests::gameParams();
    p["type"] = "ios";
    p["pagecode"] = pagecode;
    return p;
}

void TNActivityVC::firstPageTaken() {
    if (dataSource().empty()) {
        view()->addSubview(tempView());
    } else {
        // tempView() returns the same cached view each time, so this removes the very one an
        // earlier empty load added.
        tempView()->removeFromSuperview();
    }
}

std::shared_ptr<plat::TableViewCell> TNActivityVC::cellForRowAtIndexPath(plat::TableView& table, plat::IndexPath path) {
    auto cell = std::dynamic_pointer_cast<TNActivityCell>(table.dequeueReusableCell("TNActivityCell", path));
    // The cast gives null for a missing cell or one of another type, and a new card is built
    // instead.
    if (!cell) cell = TNActivityCell::fromNib();
    cell->setDic(dataSource().at(static_cast<std::size_t>(path.row)));
    return cell;
}

std::optional<double> TNActivityVC::heightForRowAtIndexPath(plat::TableView& table, plat::IndexPath) {
    return TNActivityCell::heightForWidth(table.bounds().width());
}

void TNActivityVC::didSelectRowAtIndexPath(plat::TableView&, plat::IndexPath path) {
    PLAT_REQUIRE_MAIN_THREAD();
    // Rows outside the current data are ignored, which keeps the unchecked index below in range.
    if (path.row < 0 || static_cast<std::size_t>(path.row) >= dataSource().size()) return;
    TNUserCentre::pushWebPage(*this, "",
                              TNListCells::text(dataSource()[static_cast<std::size_t>(path.row)], "openurl"));
}

// Built on first use and then kept. A view given to setTempView takes its place, and setting null
// makes the next call build the default again.
const std::shared_ptr<plat::View>& TNActivityVC::tempView() {
    if (!tempView_) {
        auto v = std::make_shared<plat::View>(plat::Rect{0, 0, 200, 120});
        v->setBackgroundColor(plat::Color::clear());
        auto image = std::make_shared<plat::ImageView>(plat::Rect{40, 0, 120, 95});
        image->setImage(UIImageTNColor::sdkImageNamed("tn_tab_noPic.png"));
        auto label = std::make_shared<plat::Label>(plat::Rect{0, 100, 200, 20});
        // Read once, when the view is built; a later change in emptyText() would not show.
        label->setText(emptyText());
        label->setTextColor(plat::Color::darkGray());
        label->setTextAlignment(plat::TextAlignment::Center);
        label->setFont(plat::Font::systemFont(14));
        v->addSubview(image);
        v->addSubview(label);
        tempView_ = v;
    }
    return tempView_;
}
