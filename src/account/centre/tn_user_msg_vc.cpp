/*
 * Lists the player's messages and marks one as read when it is opened. The list base class
 * supplies paging and the data source, while this page provides the path, the parameters and the
 * cells. A tap opens the message's web page at once and, if it is unread, sends a separate
 * request; only a successful answer changes the row and calls refreshBlock_. Rows are found again
 * by id after the answer, because the list may have changed meanwhile.
 */
#include "account/centre/tn_user_msg_vc.h"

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
#include "platform/ui/animation.h"

namespace {
using TNListCells::text;
}  // namespace

// ---- TNUserMsgCell ----

TNUserMsgCell::TNUserMsgCell(std::string reuseIdentifier) : plat::TableViewCell(std::move(reuseIdentifier)) {
    setSelectionStyle(plat::TableViewCellSelectionStyle::None);
    auto icon = std::make_shared<plat::ImageView>();
    // The nib's picture: a round badge with the letter for "message".
    auto glyph = TNListCells::label(18, plat::FontWeight::Semibold, "#FFFFFF");
    glyph->setText("信");
    glyph->setTextAlignment(plat::TextAlignment::Center);
    glyph->setFrame({0, 0, 42, 42});
    icon->addSubview(glyph);
    icon->setBackgroundColor(UIColorRQExtention::colorWithHexString("#4958A7"));
    UIViewExtension::setLayerCornerRadius(*icon, 21);
    icon->setClipsToBounds(true);
    auto name = TNListCells::label(15, plat::FontWeight::Semibold, "#333333");
    auto time = TNListCells::label(12, plat::FontWeight::Regular, TNPalette::kQuietText);
    time->setTextAlignment(plat::TextAlignment::Right);
    auto show = TNListCells::label(13, plat::FontWeight::Regular, "#666666");
    auto dot = std::make_shared<plat::View>();
    dot->setBackgroundColor(UIColorRQExtention::colorWithHexString("#FF3B30"));
    UIViewExtension::setLayerCornerRadius(*dot, 4);
    auto line = std::make_shared<plat::View>();
    line->setBackgroundColor(plat::Color::rgb255(238, 238, 238));
    // The line has no field of its own; layoutSubviews finds it again by this tag, so the two
    // numbers must agree.
    line->setTag(99);
    for (const std::shared_ptr<plat::View>& v :
         std::initializer_list<std::shared_ptr<plat::View>>{icon, name, time, show, dot, line}) {
        contentView()->addSubview(v);
    }
    iconView_ = icon;
    nameL_ = name;
    timeL_ = time;
    showL_ = show;
    pointView_ = dot;
}

std::shared_ptr<TNUserMsgCell> TNUserMsgCell::fromNib() { return DERIRFromNib<TNUserMsgCell>(); }

void TNUserMsgCell::setModel(const plat::Json& model) {
    PLAT_REQUIRE_MAIN_THREAD();
    model_ = model;
    nameL()->setText(text(model, "title"));
    timeL()->setText(text(model, "addtime"));
    showL()->setText(text(model, "content"));
    // The dot marks an unread message, so a set status hides it. It is assigned on each call
    // because a reused cell still carries the previous row's state.
    pointView()->setHidden(TNListCells::flag(model, "status"));
    setNeedsLayout();
}

void TNUserMsgCell::layoutSubviews() {
    plat::TableViewCell::layoutSubviews();
    const plat::Rect b = contentView()->bounds();
    iconView()->setFrame({16, (b.height() - 42) / 2, 42, 42});
    // The dot runs from 50 to 58, ending at the icon's right edge and level with its top.
    pointView()->setFrame({16 + 42 - 8, (b.height() - 42) / 2, 8, 8});
    const double x = 16 + 42 + 12;
    timeL()->setFrame({b.width() - 16 - 110, 18, 110, 18});
    // For a cell 375 wide, x is 70 and the name gets 173, ending at 243. The time starts at 249,
    // which leaves a gap of 6.
    nameL()->setFrame({x, 16, b.width() - x - 16 - 116, 22});
    showL()->setFrame({x, 44, b.width() - x - 16, 20});
    if (auto line = contentView()->viewWithTag(99)) line->setFrame({x, b.height() - 0.5, b.width() - x, 0.5});
}

// ---- TNUserMsgVC ----

void TNUserMsgVC::viewDidLoad() {
    TNStampedListVC::viewDidLoad();
    _initUI();
}

void TNUserMsgVC::_initUI() {
    setPageTitle(kTitle);
    const double top = keyWindowHasBottomInset() ? 88 : 64;
    const plat::Rect b = view()->bounds();
    tableView()->setFrame({0, top, b.width(), b.height() - top});
    TNListCells::registerNib<TNUserMsgCell>(*tableView(), TNUserMsgCell::kNibName, "TNUserMsgCell");
    // The first load comes last, after the cell type is registered and the table has its frame.
    tableViewDidTriggerHeaderRefresh();
}

std::string TNUserMsgVC::listPath() const { return std::string(account_path::kListNews); }

plat::Json TNUserMsgVC::listParameters(std::int32_t pagecode) const {
    auto store = ShareVale::sharedInstance();
    plat::Json p = plat::Json::object();
    setObjectForField(p, store->userName(), "username");
    setObjectForField(p, store->chanelid(), "channel");
    // The page number comes from the caller, so the same parameters serve a refresh and the
    // loading of further pages.
    p["pagecode"] = pagecode;
    return p;
}

std::shared_ptr<plat::TableViewCell> TNUserMsgVC::cellForRowAtIndexPath(plat::TableView& table, plat::IndexPath path) {
    auto cell = std::dynamic_pointer_cast<TNUserMsgCell>(table.dequeueReusableCell("TNUserMsgCell", path));
    // Covers both an empty dequeue and a cell of another type, since the cast gives null for
    // either.
    if (!cell) cell = TNUserMsgCell::fromNib();
    cell->setModel(dataSource().at(static_cast<std::size_t>(path.row)));
    return cell;
}

void TNUserMsgVC::didSelectRowAtIndexPath(plat::TableView&, plat::IndexPath path) {
    PLAT_REQUIRE_MAIN_THREAD();
    if (path.row < 0 || static_cast<std::size_t>(path.row) >= dataSource().size()) return;
    // A copy, so the message stays intact even if the data source changes while the page is being
    // pushed.
    const plat::Json model = dataSource()[static_cast<std::size_t>(path.row)];
    TNUserCentre::pushWebPage(*this, text(model, "title"), text(model, "url"));
    // A message already marked read sends nothing, so opening it again can't lower the unread
    // count.
    if (!TNListCells::flag(model, "status")) readNewsWithModel(model);
}

void TNUserMsgVC::readNewsWithModel(const plat::Json& model) {
    PLAT_REQUIRE_MAIN_THREAD();
    const std::string id = text(model, "id");
    plat::Json p = plat::Json::object();
    // Sends the id with its original JSON type, while the text form above is kept for finding the
    // row later. A model without an id sends an empty string.
    p["id"] = model.is_object() && model.contains("id") ? model["id"] : plat::Json("");
    setObjectForField(p, ShareVale::sharedInstance()->userName(), "username");
    DWOHlmNetTool::sharedTool()->PostWithURLString(
        account_path::kNews, p,
        plat::weakly(this,
                     [id](TNUserMsgVC& self, std::optional<plat::Json> reply) {
                         // Any answer other than an object whose "a" is 1 leaves the message
                         // unread, so a later tap tries again. The weak binding drops the answer
                         // if the page has gone.
                         if (!reply || !reply->is_object() || plat::int64At(*reply, "a") != 1) return;
                         self.markedRead(id);
                     }),
        [](plat::URLError) {});
}

void TNUserMsgVC::markedRead(const std::string& id) {
    const long row = rowNamed("id", id);
    // The row may have left the list since the tap; then there is nothing to redraw, but the count
    // below is still handled.
    if (row >= 0) {
        // The stored model changes before the reload, because the reload fills the cell from it
        // and that is what hides the dot.
        dataSource()[static_cast<std::size_t>(row)]["status"] = "1";
        plat::performWithoutAnimation([&] { tableView()->reloadRowsAtIndexPaths({{0, row}}); });
    }
    // Two marks of one message (a second tap before the first answer) lower the count once.
    if (!countedRead_.insert(id).second) return;
    // Reached once per id, even when the list was reloaded in between, and skipped when no block
    // was set.
    if (refreshBlock_) refreshBlock_();
}
