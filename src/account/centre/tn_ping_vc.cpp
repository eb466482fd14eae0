/*
 * Shows comment lists with an input bar beneath them: one page for the comments, sortable by a
 * menu, and one for the thread under a chosen comment. TNPingListVC does the shared work of
 * requesting pages, building models, sizing rows and posting text, and the two pages supply their
 * own layout and request keys. Replies pass through the pager into dataSource(), then syncModels
 * turns them into the models that the cells and row heights read. generation_ ties each list reply
 * to the refresh it belongs to. TNPingVC must give TNPingTwoVC its head model before pushing it,
 * because the thread's requests and header are built from it.
 */
#include "account/centre/tn_ping_vc.h"

#include <algorithm>

#include "account/centre/tn_list_cells.h"
#include "account/centre/tn_stamped_list_vc.h"
#include "account/core/dwo_hlm_net_tool.h"
#include "account/core/share_vale.h"
#include "account/kit/dwo_message.h"
#include "account/kit/rq_extention.h"
#include "account/kit/tn_color.h"
#include "account/kit/url_encode.h"
#include "platform/dispatch/thread_check.h"
#include "platform/foundation/log.h"
#include "platform/ui/application.h"
#include "platform/ui/gesture.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"

namespace {
// Only the container is named, so the default keys apply inside it: "c.lists", "c.now_page" and
// "c.total_page".
const TNPagedList::ReplyKeys kReplyKeys{"c"};

}  // namespace

// ---- TNPingListVC ----

const std::shared_ptr<TNInputView>& TNPingListVC::inputView() {
    if (!inputView_) {
        inputView_ = TNInputView::create();
        // shared_from_this needs the page to be owned by a shared pointer already, so the bar
        // can't be first asked for in a constructor. The bar holds its delegate weakly, so no
        // cycle forms.
        inputView_->setDelegate(std::dynamic_pointer_cast<TNInputViewDelegate>(shared_from_this()));
    }
    return inputView_;
}

plat::Json TNPingListVC::listParameters(std::int32_t pagecode) const {
    auto store = ShareVale::sharedInstance();
    plat::Json p = plat::Json::object();
    setObjectForField(p, store->appID(), "appid");
    setObjectForField(p, store->gameID(), "gid");
    setObjectForField(p, store->userName(), "username");
    setObjectForField(p, store->chanelid(), "cpsId");
    addListKeys(p);
    // Written after the page's own keys, so addListKeys can't replace the page number being asked
    // for.
    p["pagecode"] = pagecode;
    return p;
}

// Keeps models_ parallel to dataSource(), index by index. A first page rebuilds everything; a
// load-more converts only the new tail, so with 20 models and 30 rows it starts at row 20 and
// keeps the existing models.
void TNPingListVC::syncModels(bool replace) {
    if (replace) models_.clear();
    for (std::size_t i = models_.size(); i < dataSource().size(); ++i)
        models_.push_back(TNPingModel::fromJson(dataSource()[i]));
}

void TNPingListVC::tableViewDidTriggerHeaderRefresh() {
    PLAT_REQUIRE_MAIN_THREAD();
    // Each refresh takes a new number, which also outdates any load-more still under way. Its late
    // reply would otherwise append rows of the old order to the new list.
    const std::uint64_t asked = ++generation_;
    std::weak_ptr<plat::ViewController> weak = weak_from_this();
    DWOHlmNetTool::sharedTool()->PostWithURLString(
        listPath(), listParameters(1),
        [weak, asked](std::optional<plat::Json> reply) {
            auto self = std::dynamic_pointer_cast<TNPingListVC>(weak.lock());
            // A reply for a sort (or list) no longer shown is dropped.
            if (!self || asked != self->generation_) return;
            // The pager has only queued the table reload at this point, so the models are rebuilt
            // before the table asks for cells and heights.
            if (self->pager().takeFirstPage(reply, self->dataSource(), kReplyKeys, self->view()))
                self->syncModels(true);
        },
        [weak, asked](plat::URLError) {
            auto self = std::dynamic_pointer_cast<TNPingListVC>(weak.lock());
            if (self && asked == self->generation_) self->pager().failFirstPage();
        });
}

void TNPingListVC::tableViewDidTriggerFooterRefresh() {
    PLAT_REQUIRE_MAIN_THREAD();
    // A load-more extends the current list, so it borrows the number without raising it.
    const std::uint64_t asked = generation_;
    std::weak_ptr<plat::ViewController> weak = weak_from_this();
    // The counter advances while the parameters are built, before the request leaves; the reply is
    // checked against that advanced value.
    DWOHlmNetTool::sharedTool()->PostWithURLString(
        listPath(), listParameters(pager().advanceForMore()),
        [weak, asked](std::optional<plat::Json> reply) {
            auto self = std::dynamic_pointer_cast<TNPingListVC>(weak.lock());
            if (!self || asked != self->generation_) return;
            if (self->pager().takeNextPage(reply, self->dataSource(), kReplyKeys)) self->syncModels(false);
        },
        [weak, asked](plat::URLError) {
            auto self = std::dynamic_pointer_cast<TNPingListVC>(weak.lock());
            if (self && asked == self->generation_) self->pager().failNextPage();
        });
}

void TNPingListVC::viewDidAppear(bool animated) {
    TNRefreshViewController::viewDidAppear(animated);
    layoutPage();
}

void TNPingListVC::viewDidLayoutSubviews() {
    TNRefreshViewController::viewDidLayoutSubviews();
    // While the bar is raised it places itself.
    if (!inputView()->isFirstResponder()) layoutPage();
}

std::shared_ptr<plat::TableViewCell> TNPingListVC::cellForRowAtIndexPath(plat::TableView& table, plat::IndexPath path) {
    auto cell = std::dynamic_pointer_cast<TNPingRowCell>(table.dequeueReusableCell(cellIdentifier(), path));
    // Covers a dequeued cell of another type, for which the cast gives null.
    if (!cell) cell = makeCell();
    cell->setModel(modelAt(path));
    cell->setMyVC(weak_from_this());
    return cell;
}

std::shared_ptr<TNPingModel> TNPingListVC::modelAt(plat::IndexPath path) const {
    // The sign is tested before the cast, because a negative row would turn into a huge unsigned
    // index.
    if (path.row < 0 || static_cast<std::size_t>(path.row) >= models_.size()) return nullptr;
    return models_[static_cast<std::size_t>(path.row)];
}

std::optional<double> TNPingListVC::heightForRowAtIndexPath(plat::TableView& table, plat::IndexPath path) {
    // Rows size themselves from their text.
    if (!sizingBody_) sizingBody_ = std::make_shared<TNPingBody>(rowParts());
    auto model = modelAt(path);
    if (!model) return 0.0;
    // One body kept off the table measures row after row, so it must receive this row's model
    // before its height is asked for.
    sizingBody_->setModel(model);
    return sizingBody_->heightForWidth(table.bounds().width());
}

void TNPingListVC::inputViewDidClickSendButton(TNInputView& bar) {
    PLAT_REQUIRE_MAIN_THREAD();
    // The text is copied out first, because clearText below empties the bar. Trimming serves only
    // the emptiness check: " hi " is posted with its spaces, while a text of spaces and line
    // breaks is not posted.
    const std::string text = bar.plainText();
    // Nothing to say: no post, and the bar keeps what it holds.
    if (NSStringURLEncode::trimmedWhitespaceAndNewlineString(text).empty()) return;
    if (logsPost()) plat::logInfo("account", "输出 = " + std::to_string(plat::utf16Length(text)) + " characters");
    bar.clearText();
    doCommitWithText(text);
}

void TNPingListVC::doCommitWithText(const std::string& text) {
    PLAT_REQUIRE_MAIN_THREAD();
    auto store = ShareVale::sharedInstance();
    plat::Json p = plat::Json::object();
    setObjectForField(p, store->gameID(), "gid");
    setObjectForField(p, store->userName(), "username");
    setObjectForField(p, store->appID(), "appid");
    p["content"] = text;
    // Added after the content, so a page key of the same name would replace it.
    addCommitKeys(p);
    setObjectForField(p, store->chanelid(), "cpsId");
    // The page stays until its toast is shown.
    auto self = std::static_pointer_cast<TNPingListVC>(shared_from_this());
    DWOHlmNetTool::sharedTool()->PostWithURLString(
        kCommitPath, p,
        [self](std::optional<plat::Json> reply) {
            DWOMessage::showMessage(reply && reply->is_object() ? plat::stringAt(*reply, "b") : std::nullopt,
                                    self->view());
        },
        [self](plat::URLError) { DWOMessage::showMessage(std::string(kFailureText), self->view()); });
}

// ---- TNPingVC ----

void TNPingVC::viewDidLoad() {
    TNPingListVC::viewDidLoad();
    view()->setBackgroundColor(plat::Color::clear());
    view()->addSubview(picView());
    // This must precede the first refresh, which sends it as "px". Index 1 is "按热度" in menuArr_,
    // the same title the closed menu starts with.
    flag_ = 1;
    menuArr_ = {"按时间", "按热度"};
    view()->addSubview(topView());
    auto table = tableView();
    table->registerClass(
        [](const std::string&) -> std::shared_ptr<plat::TableViewCell> { return TNPingCell::fromNib(); },
        TNPingCell::kNibName);
    table->setBackgroundColor(plat::Color::clear());
    setShowRefreshHeader(true);
    tableViewDidTriggerHeaderRefresh();
    // Added after the banner and the top strip so that it lies above them.
    view()->addSubview(inputView());
}

// The bar is placed before the table, which fills what is left between the top strip and the bar.
// In a 375 × 667 view with a 44-high bar, the bar starts at 623, the strip spans 54 to 84 and the
// table gets 539. If a tall bar leaves no room, the height stops at 0.
void TNPingVC::layoutPage() {
    const plat::Rect b = view()->bounds();
    const double h = inputView()->heightThatFits();
    inputView()->setFrame({0, b.height() - h, b.width(), h});
    picView()->setFrame({0, 0, b.width(), 44});
    topView()->setFrame({0, picView()->frame().maxY() + 10, b.width(), 30});
    menu()->setFrame({b.width() - 80 - 16, 0, 80, 30});
    const double top = topView()->frame().maxY();
    tableView()->setFrame({0, top, b.width(), std::max(0.0, inputView()->frame().minY() - top)});
}

const std::shared_ptr<plat::ImageView>& TNPingVC::picView() {
    if (!picView_) {
        picView_ = std::make_shared<plat::ImageView>(UIImageTNColor::sdkImageNamed("tn_tab_ping_topPic.png"));
        picView_->setContentMode(plat::ContentMode::ScaleAspectFit);
        picView_->setUserInteractionEnabled(true);
        picView_->setAccessibilityIdentifier("TNPingVC.banner");
        // The page holds the picture and the picture holds the recogniser, so its closure refers
        // back weakly.
        std::weak_ptr<plat::ViewController> weak = weak_from_this();
        picView_->addGestureRecognizer(std::make_shared<plat::TapGestureRecognizer>([weak](plat::GestureRecognizer&) {
            if (auto self = std::dynamic_pointer_cast<TNPingVC>(weak.lock())) self->goToRoleVC();
        }));
    }
    return picView_;
}

const std::shared_ptr<plat::View>& TNPingVC::topView() {
    if (!topView_) {
        topView_ = std::make_shared<plat::View>(plat::Rect{0, 0, view()->bounds().width(), 30});
        auto caption = std::make_shared<plat::Label>(plat::Rect{16, 0, 100, 30});
        caption->setText(kCaption);
        caption->setTextAlignment(plat::TextAlignment::Left);
        caption->setTextColor(plat::Color::black());
        caption->setFont(plat::Font::systemFont(15, plat::FontWeight::Medium));
        topView_->addSubview(caption);
        topView_->addSubview(menu());
    }
    return topView_;
}

const std::shared_ptr<plat::DropdownMenu>& TNPingVC::menu() {
    if (!menu_) {
        // Placed from the screen's width for now, for example at x 279 on a 375-wide screen;
        // layoutPage places it again from the view's own width.
        menu_ = TNListCells::filterMenu(*this, {plat::Screen::main().bounds().width() - 80 - 16, 0, 80, 30}, "按热度",
                                        plat::Color::rgb255(240, 240, 240), plat::Color::whiteColor());
    }
    return menu_;
}

std::string TNPingVC::dropdownMenuTitleForOptionAtIndex(plat::DropdownMenu&, long index) {
    // An index outside menuArr_ yields an empty title. The negative test comes first because the
    // comparison is unsigned.
    return index >= 0 && static_cast<std::size_t>(index) < menuArr_.size() ? menuArr_[static_cast<std::size_t>(index)]
                                                                           : "";
}

void TNPingVC::dropdownMenuDidSelectOptionAtIndexOptionTitle(plat::DropdownMenu&, long index, const std::string&) {
    PLAT_REQUIRE_MAIN_THREAD();
    // Stored before the refresh so that the new request carries it. The refresh also outdates
    // replies for the previous sort.
    flag_ = index;
    tableViewDidTriggerHeaderRefresh();
}

// Sends the menu index itself: 0 for "按时间", 1 for "按热度".
void TNPingVC::addListKeys(plat::Json& params) const { params["px"] = static_cast<std::int64_t>(flag_); }

void TNPingVC::didSelectRowAtIndexPath(plat::TableView&, plat::IndexPath path) {
    PLAT_REQUIRE_MAIN_THREAD();
    auto model = modelAt(path);
    auto* nav = navigationController();
    if (!model || !nav) return;
    auto thread = std::make_shared<TNPingTwoVC>();
    // Set before the push, since the thread's viewDidLoad already requests the list with this
    // model's Id.
    thread->setHeadModel(model);
    nav->pushViewController(thread, true);
}

void TNPingVC::goToRoleVC() { TNPing::pushWebPage(this, "评论规则", "Agreement/yz"); }

// ---- TNPingTwoVC ----

void TNPingTwoVC::viewDidLoad() {
    TNPingListVC::viewDidLoad();
    setTitle("评论");
    navigationItem().title = "评论";
    navTitleL()->setText("评论");
    navTitleL()->sizeToFit();
    auto table = tableView();
    table->registerClass(
        [](const std::string&) -> std::shared_ptr<plat::TableViewCell> { return TNPingTwoCell::fromNib(); },
        TNPingTwoCell::kNibName);
    tableViewDidTriggerHeaderRefresh();
    view()->addSubview(inputView());
    if (auto* nav = navigationController()) nav->navigationItemDidChange(*this);
}

// With a bottom inset, an 812-high view and a 44-high bar put the bar at 734 and the table from 88
// to there, 646 high. Without one, a 667-high view puts the bar at 623 and the table at 64, 559
// high.
void TNPingTwoVC::layoutPage() {
    const plat::Rect b = view()->bounds();
    const bool indicator = TNStampedListVC::keyWindowHasBottomInset();
    const double gap = indicator ? 34 : 0;
    const double top = indicator ? 88 : 64;
    const double h = inputView()->heightThatFits();
    inputView()->setFrame({0, b.height() - h - gap, b.width(), h});
    tableView()->setFrame({0, top, b.width(), std::max(0.0, inputView()->frame().minY() - top)});
    // Layout runs repeatedly, so the header is installed only when the table doesn't hold it yet.
    if (tableView()->tableHeaderView() != headView()) tableView()->setTableHeaderView(headView());
}

const std::shared_ptr<TNPingTwoHead>& TNPingTwoVC::headView() {
    if (!headView_) {
        headView_ = TNPingTwoHead::ViewFromXib();
        // The height comes from the model, or is 147.5 without one. The view is built once and
        // kept, so a head model set after the first layout would not reach it here.
        const double h = headModel_ ? headModel_->headH() : 147.5;
        headView_->setFrame({0, 0, view()->bounds().width(), h});
        headView_->setModel(headModel_);
        headView_->setMyVC(weak_from_this());
    }
    return headView_;
}

// The list request names the head comment as "comments_id", and a new post names the same Id as
// "pid". Without a head model both send 0.
void TNPingTwoVC::addListKeys(plat::Json& params) const { params["comments_id"] = headModel_ ? headModel_->Id : 0; }

void TNPingTwoVC::addCommitKeys(plat::Json& params) const { params["pid"] = headModel_ ? headModel_->Id : 0; }
