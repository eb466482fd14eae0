/*
 * Shows one category of gift packs at a time as rows in a white card, and lets a row claim its
 * pack or copy its code. A tap on a category button moves the selection and calls loadData, whose
 * reply replaces dataSource_, sets the table height and reloads the rows. Each row keeps its own
 * copy of the pack it shows, so a tap acts on that pack, and a successful claim calls back into
 * loadData to fetch the new state. loadView has to run before _initUI, which uses the table and
 * the first button made there.
 */
#include "account/centre/tn_gift_vc.h"

#include <chrono>

#include "account/centre/tn_list_cells.h"
#include "account/centre/tn_list_requests.h"
#include "account/core/dwo_hlm_net_tool.h"
#include "account/core/net_work_manager.h"
#include "account/core/share_vale.h"
#include "account/kit/dwo_message.h"
#include "account/kit/form_parts.h"
#include "account/kit/palette.h"
#include "account/kit/rq_extention.h"
#include "account/kit/view_extension.h"
#include "platform/dispatch/queue.h"
#include "platform/dispatch/thread_check.h"
#include "platform/dispatch/weak_call.h"
#include "platform/foundation/log.h"
#include "platform/foundation/reply_list.h"
#include "platform/ui/application.h"

namespace {
constexpr double kButtonsHeight = 52;
const plat::Color kClaimedGrey = plat::Color::rgb255(0xC8, 0xC8, 0xCC);
}  // namespace

// ---- TNGiftCell ----

TNGiftCell::TNGiftCell(std::string reuseIdentifier) : plat::TableViewCell(std::move(reuseIdentifier)) {
    TNListCells::clearRow(*this);
    auto name = TNListCells::label(15, plat::FontWeight::Semibold, "#333333");
    auto show = TNListCells::label(13, plat::FontWeight::Regular, "#666666");
    show->setNumberOfLines(2);
    auto time = TNListCells::label(12, plat::FontWeight::Regular, TNPalette::kQuietText);
    time->setNumberOfLines(2);
    auto button = std::make_shared<plat::Button>();
    button->setTitleColor(plat::Color::whiteColor());
    button->titleLabel().setFont(plat::Font::systemFont(13, plat::FontWeight::Medium));
    UIViewExtension::setLayerCornerRadius(*button, 14);
    button->addTarget(plat::control_event::TouchUpInside, [this](plat::Control&) { doBtnClick(); });
    for (const std::shared_ptr<plat::View>& v :
         std::initializer_list<std::shared_ptr<plat::View>>{name, show, time, button}) {
        contentView()->addSubview(v);
    }
    // The fields are weak, so the content view is what keeps these four views alive after the
    // constructor. A view removed from it without another owner makes its accessor return null.
    nameL_ = name;
    showL_ = show;
    timeL_ = time;
    btn_ = button;
}

std::shared_ptr<TNGiftCell> TNGiftCell::fromNib() { return std::make_shared<TNGiftCell>(); }

// Both branches set the button's title and colour and both lower labels, because a reused cell
// still carries the look of its previous pack. Leaving one out of a branch would show another
// row's text.
void TNGiftCell::setDic(const plat::Json& dic) {
    PLAT_REQUIRE_MAIN_THREAD();
    dic_ = dic;
    using TNListCells::text;
    nameL()->setText(text(dic, "name"));
    if (TNListCells::flag(dic, "status")) {
        btn()->setTitle("复制");
        btn()->setBackgroundColor(kClaimedGrey);
        showL()->setText("礼包码：" + text(dic, "code"));
        timeL()->setText(text(dic, "card_context"));
    } else {
        btn()->setTitle("领取");
        btn()->setBackgroundColor(TNFormParts::accent());
        timeL()->setText("有效期至：" + text(dic, "end_time"));
        showL()->setText(text(dic, "excerpt"));
    }
    setNeedsLayout();
}

// Decides by the pack's "status" in dic_, the same field setDic used for the title, so the action
// and the title agree.
void TNGiftCell::doBtnClick() {
    PLAT_REQUIRE_MAIN_THREAD();
    if (TNListCells::flag(dic_, "status")) {
        const std::string code = TNListCells::text(dic_, "code");
        // Nothing to copy is not a copy.
        if (code.empty()) return;
        plat::Pasteboard::general().setString(code);
        // The message waits 100 ms and captures nothing of the cell, so it still appears if the
        // row is gone by then.
        plat::mainQueue().asyncAfter(std::chrono::milliseconds(100),
                                     [] { DWOMessage::showMessage(std::string("复制成功")); });
        return;
    }
    plat::Json p = plat::Json::object();
    p["cardid"] = TNListCells::text(dic_, "id");
    setObjectForField(p, ShareVale::sharedInstance()->userName(), "username");
    // The claim may outlive the cell. The reply's message is shown either way; only the refresh
    // needs the cell to be alive still.
    auto weak = plat::weakFrom(*this);
    NetWorkManager::sharedInstance()->PostCouponURL(
        "Card/receive", p,
        [weak](std::optional<plat::Json> reply) {
            if (!reply || !reply->is_object()) {
                DWOMessage::showMessage(std::string("服务器错误"));
                return;
            }
            DWOMessage::showMessage(plat::stringAt(*reply, "b"));
            auto self = weak.lock();
            // A nonzero "a" counts as claimed and reloads the list, which turns the row's button
            // into copy. With "a" zero or missing, only the message in "b" is shown and the list
            // stays as it is.
            if (self && plat::int64At(*reply, "a").value_or(0) != 0 && self->doRefrsh_) self->doRefrsh_();
        },
        [](plat::URLError) { DWOMessage::showMessage(std::string("服务器错误")); });
}

// Fixed places for a row of kRowHeight (120): the texts end at y 110. In a row 343 wide the labels
// span x 16 to 247 and the button 261 to 327, leaving 14 between them.
void TNGiftCell::layoutSubviews() {
    plat::TableViewCell::layoutSubviews();
    const double w = bounds().width();
    nameL()->setFrame({16, 14, w - 112, 22});
    showL()->setFrame({16, 40, w - 112, 36});
    timeL()->setFrame({16, 80, w - 112, 30});
    btn()->setFrame({w - 82, 46, 66, 28});
}

// ---- TNGiftVC ----

std::shared_ptr<TNGiftVC> TNGiftVC::fromScene() { return std::make_shared<TNGiftVC>(); }

void TNGiftVC::loadView() {
    plat::ViewController::loadView();
    auto scroll = addScroll();
    auto card = std::make_shared<plat::View>();
    card->setBackgroundColor(plat::Color::whiteColor());
    auto buttons = std::make_shared<plat::View>();
    auto weak = plat::weakFrom(*this);
    long tag = 10;
    for (const char* title : kCategoryTitles) {
        auto button = std::make_shared<plat::Button>();
        button->setTitle(std::string(title));
        button->setTitleColor(UIColorRQExtention::colorWithHexString("#333333"));
        button->setTitleColor(plat::Color::whiteColor(), plat::control_state::Selected);
        button->titleLabel().setFont(plat::Font::systemFont(14));
        button->setTag(tag++);
        UIViewExtension::setLayerCornerRadius(*button, 15);
        // The button owns this handler, so a strong pointer to itself in the capture would keep it
        // alive for good.
        std::weak_ptr<plat::Button> weakButton = button;
        button->addTarget(plat::control_event::TouchUpInside, [weak, weakButton](plat::Control&) {
            auto self = weak.lock();
            if (auto b = weakButton.lock(); self && b) self->doBtnClick(b);
        });
        buttons->addSubview(button);
        // True on the first pass only: the button was just added to its parent, which keeps it
        // alive, so oneBtn_ locks on the later passes.
        if (!oneBtn_.lock()) {
            // The scene shows the first category selected.
            button->setSelected(true);
            button->setBackgroundColor(TNFormParts::accent());
            oneBtn_ = button;
        }
    }
    auto table = makeRowsTable();
    table->setSeparatorStyle(plat::TableViewCellSeparatorStyle::SingleLine);
    table->setBackgroundColor(plat::Color::clear());
    card->addSubview(buttons);
    card->addSubview(table);
    scroll->addSubview(card);
    giftView_ = card;
    btnsView_ = buttons;
}

void TNGiftVC::viewDidLoad() {
    plat::ViewController::viewDidLoad();
    _initUI();
}

void TNGiftVC::_initUI() {
    view()->setBackgroundColor(plat::Color::clear());
    // Has to come before loadData, which reads the category from nowBtn_; the first request then
    // sends 10 - 10 = 0.
    nowBtn_ = oneBtn_;
    TNListCells::registerNib<TNGiftCell>(*tableView(), TNGiftCell::kNibName, "TNGiftCell");
    tableView()->setRowHeight(kRowHeight);
    loadData();
}

// Runs again after each reply, since the card and the scroll's content grow with tableViewH_. With
// 3 rows the table is 360 high, the card 52 + 360 + 8 = 420 and the content 12 + 420 + 16 = 448.
void TNGiftVC::viewWillLayoutSubviews() {
    plat::ViewController::viewWillLayoutSubviews();
    const plat::Rect b = view()->bounds();
    auto scroll = layOutScroll();
    const double cardW = b.width() - 32;
    auto buttons = btnsView();
    buttons->setFrame({0, 0, cardW, kButtonsHeight});
    const auto& all = buttons->subviews();
    // The buttons share the card's width less 12 at each side, and each gives up 4 on both sides
    // as a gap. A card 343 wide gives slots of about 106.3 and buttons of about 98.3. The max
    // keeps an empty row from dividing by zero.
    const double bw = (cardW - 24) / static_cast<double>(std::max<std::size_t>(all.size(), 1));
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i]->setFrame({12 + bw * static_cast<double>(i) + 4, 11, bw - 8, 30});
    tableView()->setFrame({0, kButtonsHeight, cardW, tableViewH_});
    giftView()->setFrame({16, 12, cardW, kButtonsHeight + tableViewH_ + 8});
    scroll->setContentSize({b.width(), giftView()->frame().maxY() + 16});
    UIViewExtension::setShadowWithRadius(*giftView(), 10);
}

void TNGiftVC::doBtnClick(const std::shared_ptr<plat::Button>& button) {
    PLAT_REQUIRE_MAIN_THREAD();
    auto previous = nowBtn();
    // A tap on the selected category sends no request.
    if (button == previous) return;
    button->setBackgroundColor(TNFormParts::accent());
    button->setSelected(true);
    if (previous) {
        previous->setBackgroundColor(plat::Color::clear());
        previous->setSelected(false);
    }
    nowBtn_ = button;
    loadData();
}

// Any array or other reply replaces the rows, while a transport error leaves the present rows and
// only shows the server error.
void TNGiftVC::loadData() {
    PLAT_REQUIRE_MAIN_THREAD();
    auto store = ShareVale::sharedInstance();
    plat::Json p = plat::Json::object();
    setObjectForField(p, store->appID(), "appid");
    setObjectForField(p, store->gameID(), "gid");
    setObjectForField(p, store->userName(), "username");
    auto selected = nowBtn();
    // The third button has tag 12 and sends 2; with no button selected the first category, 0, is
    // asked for.
    p["lx"] = selected ? selected->tag() - 10 : 0;
    auto weak = plat::weakFrom(*this);
    DWOHlmNetTool::sharedTool()->PostWithURLString(
        kPath, p,
        plat::weakly(weak,
                     [](TNGiftVC& self, std::optional<plat::Json> reply) {
                         if (reply && reply->is_array()) {
                             self.dataSource_.clear();
                             plat::appendReplyList(*reply, self.dataSource_);
                         } else {
                             // Not a list of packs: nothing to show but the answer's message.
                             self.dataSource_.clear();
                             plat::logWarning("account", "gift list reply is not an array");
                             if (reply && reply->is_object()) {
                                 auto message = plat::stringAt(*reply, "b");
                                 DWOMessage::showMessage(message ? message : plat::stringAt(*reply, "msg"),
                                                         self.view());
                             }
                         }
                         // The height is set from the new row count before layout is requested,
                         // because viewWillLayoutSubviews reads tableViewH_. Five packs make 600;
                         // an empty list makes 0 and the card shrinks to its buttons.
                         self.fitTableToRows(kRowHeight);
                         self.view()->setNeedsLayout();
                         self.tableView()->reloadData();
                     }),
        plat::weakly(weak, [](TNGiftVC& self, plat::URLError) { TNListRequests::showServerError(self.view()); }));
}

std::shared_ptr<plat::TableViewCell> TNGiftVC::cellForRowAtIndexPath(plat::TableView& table, plat::IndexPath path) {
    auto cell = std::dynamic_pointer_cast<TNGiftCell>(table.dequeueReusableCell("TNGiftCell", path));
    if (!cell) cell = TNGiftCell::fromNib();
    cell->setDic(dataSource_.at(static_cast<std::size_t>(path.row)));
    // Set on each use of a cell, new or reused. The binding is weak, so a cell does not keep the
    // page alive.
    cell->setDoRefrsh(plat::weakly(this, &TNGiftVC::loadData));
    return cell;
}
