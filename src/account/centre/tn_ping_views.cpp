/*
 * Turns one server dictionary into a review record and shows that record in a body view that
 * serves both table rows and the thread's head. fromJson fills the record, setModel writes it into
 * the subviews, and layoutSubviews places them. The parts given to the constructor decide which
 * subviews exist, so later code tests the same flags before touching them. heightForWidth uses the
 * same margins as the layout to size a row in advance. A like runs the other way: the tap posts,
 * and an accepted reply changes the record first and the view after it.
 */
#include "account/centre/tn_ping_views.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "account/centre/tn_su_web_vc.h"
#include "account/centre/user_centre.h"
#include "account/core/account_settings.h"
#include "account/core/dwo_hlm_net_tool.h"
#include "account/core/share_vale.h"
#include "account/kit/derir_scenes.h"
#include "account/kit/palette.h"
#include "account/kit/rq_extention.h"
#include "account/kit/tn_color.h"
#include "account/kit/url_encode.h"
#include "account/kit/view_extension.h"
#include "platform/dispatch/thread_check.h"
#include "platform/ui/gesture.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"

namespace {

using UIColorRQExtention::hex;

// Reads a field as text whether the server sent a string or a number: the integer 12 becomes "12",
// while a missing key, null, array or object gives an empty string. The key is checked before
// row[key] is read.
std::string textOf(const plat::Json& row, const char* key) {
    if (!row.is_object() || !row.contains(key) || row[key].is_null()) return {};
    const auto& v = row[key];
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_integer()) return std::to_string(v.get<std::int64_t>());
    if (v.is_number()) return plat::stringAt(row, key).value_or("");
    return {};
}

// Server numbers as the platform reads them: numbers and numeric texts; anything else 0.
std::int64_t integerOf(const plat::Json& row, const char* key) {
    return row.is_object() ? plat::integerValue(plat::findKey(row, key)) : 0;
}

plat::Label* makeLabel(std::shared_ptr<plat::Label>& slot, double size, plat::FontWeight weight, const char* colour) {
    slot = std::make_shared<plat::Label>();
    slot->setFont(plat::Font::systemFont(size, weight));
    slot->setTextColor(hex(colour));
    return slot.get();
}

constexpr double kTextFont = 13;

}  // namespace

// ---- TNPingModel ----

std::shared_ptr<TNPingModel> TNPingModel::fromJson(const plat::Json& row) {
    // The result is never null: a row that is not an object still yields a record, with empty
    // texts and zero numbers.
    auto m = std::make_shared<TNPingModel>();
    m->full_name = textOf(row, "full_name");
    m->content = textOf(row, "content");
    m->createtime = textOf(row, "createtime");
    m->plpic = textOf(row, "plpic");
    m->avatar = textOf(row, "avatar");
    m->number_reply = integerOf(row, "number_reply");
    m->good = integerOf(row, "good");
    m->isgood = integerOf(row, "isgood");
    m->level = integerOf(row, "level");
    m->goldcoin = textOf(row, "goldcoin");
    m->Id = integerOf(row, "id");
    m->vippic = textOf(row, "vippic");
    // Anything but an object leaves paypic as the empty object it starts as, which setModel takes
    // to mean that there is no badge.
    if (row.is_object() && row.contains("paypic") && row["paypic"].is_object()) m->paypic = row["paypic"];
    return m;
}

double TNPingModel::headH() {
    // Zero stands for "not measured yet", which works because the added 147.5 keeps a measured
    // height above zero. Once stored, the height no longer follows a change of content or screen
    // width.
    if (headH_ != 0) return headH_;
    headH_ =
        NSStringURLEncode::getHeightWithText(content, plat::Screen::main().bounds().width() - 32, kTextFont) + 147.5;
    return headH_;
}

// ---- TNPingBody ----

namespace {
struct Metrics {
    double top, left, right, bottom;
};
// The card is tested before the ribbon, so a list row that has both takes the card's margins, and
// a reply row with neither falls through to the last line.
Metrics metricsOf(const TNPingBody::Parts& p) {
    // Head: 16 above, 81.5 below the text (ribbon and the band before the replies) → 147.5 fixed.
    if (p.card) return {18, 24, 24, 18};
    if (p.ribbon) return {16, 16, 16, 81.5 - 50};
    return {12, 16, 16, 12};
}
constexpr double kAboveText = 50;  // avatar row and its gap
}  // namespace

TNPingBody::TNPingBody(Parts parts) : parts_(parts) {
    setBackgroundColor(parts.card ? plat::Color::clear() : plat::Color::whiteColor());
    // The card goes in first so that it lies behind everything added later.
    if (parts.card) {
        bgView_ = std::make_shared<plat::View>();
        bgView_->setBackgroundColor(plat::Color::whiteColor());
        addSubview(bgView_);
    }
    iconView_ = std::make_shared<plat::ImageView>();
    iconView_->setContentMode(plat::ContentMode::ScaleAspectFill);
    // Half of the 40-point side that layoutSubviews gives the avatar, which makes it round; the
    // two numbers must change together.
    UIViewExtension::setLayerCornerRadius(*iconView_, 20);
    iconView_->setClipsToBounds(true);
    addSubview(iconView_);
    makeLabel(nameL_, 14, plat::FontWeight::Medium, "#333333");
    addSubview(nameL_);
    makeLabel(timeL_, 12, plat::FontWeight::Regular, TNPalette::kQuietText);
    addSubview(timeL_);
    makeLabel(showL_, kTextFont, plat::FontWeight::Regular, "#3B3B3B");
    // Zero lifts the line limit, so sizeThatFits can return the full height of the wrapped text.
    showL_->setNumberOfLines(0);
    addSubview(showL_);
    vipPic_ = std::make_shared<plat::ImageView>();
    vipPic_->setContentMode(plat::ContentMode::ScaleAspectFit);
    addSubview(vipPic_);
    payPic_ = std::make_shared<plat::ImageView>();
    payPic_->setContentMode(plat::ContentMode::ScaleAspectFit);
    payPic_->setUserInteractionEnabled(true);
    // The badge and the like button belong to this view, so their actions never outlive it.
    payPic_->addGestureRecognizer(
        std::make_shared<plat::TapGestureRecognizer>([this](plat::GestureRecognizer&) { goToWebVc(); }));
    addSubview(payPic_);
    if (parts.like) {
        goodIcon_ = std::make_shared<plat::ImageView>();
        goodIcon_->setUserInteractionEnabled(false);
        makeLabel(numberL_, 12, plat::FontWeight::Regular, TNPalette::kQuietText);
        numberL_->setUserInteractionEnabled(false);
        goodBtn_ = std::make_shared<plat::Button>();
        goodBtn_->setAccessibilityIdentifier("TNPing.good");
        goodBtn_->addTarget(plat::control_event::TouchUpInside, [this](plat::Control&) { doGoodBtnClick(); });
        // The button is added after the icon and the count and its frame covers both; as neither
        // takes touches, a tap on them reaches the button.
        addSubview(goodIcon_);
        addSubview(numberL_);
        addSubview(goodBtn_);
    }
    if (parts.ribbon) {
        goldView_ = std::make_shared<plat::View>();
        goldView_->setClipsToBounds(true);
        goldView_->setUserInteractionEnabled(false);
        goldPicView_ = std::make_shared<plat::ImageView>();
        makeLabel(goldL_, 9, plat::FontWeight::Semibold, "#6137E7");
        goldL_->setTextAlignment(plat::TextAlignment::Center);
        // The ribbon reads diagonally across the corner.
        goldPicView_->setTransform(plat::AffineTransform::rotation(-std::numbers::pi / 4));
        goldL_->setTransform(plat::AffineTransform::rotation(-std::numbers::pi / 4));
        goldView_->addSubview(goldPicView_);
        goldView_->addSubview(goldL_);
        addSubview(goldView_);
    }
    if (parts.ribbon && !parts.card) {
        // The thread's head ends in a grey band that sets it off from the replies.
        band_ = std::make_shared<plat::View>();
        band_->setBackgroundColor(hex("#F5F5F7"));
        addSubview(band_);
    }
}

void TNPingBody::setModel(std::shared_ptr<TNPingModel> model) {
    PLAT_REQUIRE_MAIN_THREAD();
    model_ = std::move(model);
    // A null record is stored but leaves the subviews as they were; doGoodBtnClick then returns
    // without posting.
    if (!model_) return;
    const TNPingModel& m = *model_;
    // Rows are reused, so the previous record's load is stopped and its picture cleared before the
    // new one is requested. Otherwise an old avatar could stay, or arrive late, beside the new
    // name. Both badges below follow the same order.
    iconView_->cancelImageLoad();
    iconView_->setImage(nullptr);
    UIImageViewTNExtension::setGameIconWithUrlStr(*iconView_, m.avatar, "tn_noPic.png");
    nameL_->setText(m.full_name);
    timeL_->setText(m.createtime);
    showL_->setText(m.content);
    if (parts_.like) showLike();
    if (parts_.ribbon) {
        // A missing level reads as 0 and hides the ribbon. Level 2 with goldcoin "30" shows
        // tn_tab_ping_gold2.png and "奖励30金币" in the second text colour.
        goldView_->setHidden(m.level < 1);
        if (m.level >= 1) {
            // The picture's name takes the level as a number, never the server's text.
            goldPicView_->setImage(
                UIImageTNColor::sdkImageNamed("tn_tab_ping_gold" + std::to_string(m.level) + ".png"));
            goldL_->setText("奖励" + m.goldcoin + "金币");
            goldL_->setTextColor(hex(m.level == 1 ? "#6137E7" : "#e6a04d"));
        }
    }
    vipPic_->cancelImageLoad();
    vipPic_->setImage(nullptr);
    vipPic_->setHidden(m.vippic.empty());
    if (!m.vippic.empty()) UIImageViewTNExtension::setGameIconWithUrlStr(*vipPic_, m.vippic, "");
    const bool hasPay = m.paypic.is_object() && !m.paypic.empty();
    payPic_->cancelImageLoad();
    payPic_->setImage(nullptr);
    payPic_->setHidden(!hasPay);
    if (hasPay) {
        // Depends on the hidden state just given to vipPic_. Without that badge this one starts 5
        // after the name; with it, 5 of gap, 50 of badge and 5 of gap make 60.
        payPicLeft_ = vipPic_->isHidden() ? 5 : 60;
        UIImageViewTNExtension::setGameIconWithUrlStr(*payPic_, textOf(m.paypic, "pic"), "");
    }
    // The name's width and payPicLeft_ may have changed with the record, and layoutSubviews is
    // where they become frames.
    setNeedsLayout();
}

void TNPingBody::showLike() {
    const TNPingModel& m = *model_;
    numberL_->setText(std::to_string(m.good));
    // The icon's name takes the flag as a number (0 or 1 in practice).
    goodIcon_->setImage(UIImageTNColor::sdkImageNamed("tn_tab_ping_good" + std::to_string(m.isgood) + ".png"));
    goodBtn_->setEnabled(m.isgood == 0);
}

void TNPingBody::doGoodBtnClick() {
    PLAT_REQUIRE_MAIN_THREAD();
    if (!model_ || !parts_.like) return;
    auto store = ShareVale::sharedInstance();
    plat::Json p = plat::Json::object();
    setObjectForField(p, store->userName(), "username");
    setObjectForField(p, store->appID(), "appid");
    p["comments_id"] = model_->Id;
    // Both captures are weak, so a pending post keeps neither the view nor the record alive. The
    // record is taken at the tap, so the reply applies to the review that was liked, whatever the
    // row shows by then.
    std::weak_ptr<plat::View> weak = weak_from_this();
    std::weak_ptr<TNPingModel> item = model_;
    DWOHlmNetTool::sharedTool()->PostWithURLString(
        "Sdkcomments/good", p,
        [weak, item](std::optional<plat::Json> reply) {
            auto self = std::static_pointer_cast<TNPingBody>(weak.lock());
            // Nothing is counted ahead of the server: unless the reply carries a == 1, the record
            // and the button stay as they were.
            if (!self || !reply || plat::int64At(*reply, "a").value_or(0) != 1) return;
            auto m = item.lock();
            if (!m) return;
            m->isgood = 1;
            m->good += 1;
            // Only when the body still shows the liked review (a reused row may show another).
            if (self->model_ == m) self->showLike();
        },
        [](plat::URLError) {});
}

// The controller is held weakly; once it is gone, null is passed and pushWebPage does nothing.
void TNPingBody::goToWebVc() { TNPing::pushWebPage(myVC().get(), "用户头衔等级说明", "Agreement/tx"); }

// Call it after setModel, since the label is measured with the text it holds. The margins and the
// 36 must match layoutSubviews, or the text is cut. At width 375 a list card leaves 375 - 24 - 24
// - 36 = 291 for text; a reply row leaves 343, and 16 of text height gives 12 + 50 + 16 + 12 = 90.
double TNPingBody::heightForWidth(double width) const {
    const Metrics k = metricsOf(parts_);
    const double textW = std::max(0.0, width - k.left - k.right - (parts_.card && parts_.ribbon ? 36 : 0));
    const std::string text = model_ ? model_->content : std::string();
    // The head is measured with the same helper as headH; the 32 is its two side margins of 16.
    const double textH = parts_.ribbon && !parts_.card
                             ? NSStringURLEncode::getHeightWithText(text, width - 32, kTextFont)
                             : showL_->sizeThatFits({textW, 1e9}).height;
    return k.top + kAboveText + textH + k.bottom;
}

void TNPingBody::layoutSubviews() {
    plat::View::layoutSubviews();
    const plat::Rect b = bounds();
    const Metrics k = metricsOf(parts_);
    if (bgView_) {
        bgView_->setFrame({12, 6, b.width() - 24, b.height() - 12});
        UIViewExtension::setShadowWithRadius(*bgView_, 10);
    }
    const double L = k.left;
    const double T = k.top;
    iconView_->setFrame({L, T, 40, 40});
    // The cap stops a long name from pushing the badges further right. In a card, a name 80 wide
    // runs from 74 to 154, so the VIP badge starts at 159 and the pay badge beside it at 214.
    const double nameW = std::min(150.0, nameL_->sizeThatFits({150, 20}).width);
    nameL_->setFrame({L + 50, T, nameW, 20});
    vipPic_->setFrame({nameL_->frame().maxX() + 5, T + 2, 50, 16});
    payPic_->setFrame({nameL_->frame().maxX() + payPicLeft_, T + 2, 50, 16});
    timeL_->setFrame({L + 50, T + 22, 200, 18});
    const double textW = std::max(0.0, b.width() - L - k.right - (parts_.card && parts_.ribbon ? 36 : 0));
    showL_->setFrame({L, T + kAboveText, textW, showL_->sizeThatFits({textW, 1e9}).height});
    if (parts_.like) {
        const double right = b.width() - k.right;
        numberL_->setFrame({right - 36, T + 2, 36, 16});
        goodIcon_->setFrame({right - 36 - 20, T + 2, 16, 16});
        // The touch area is larger than what it covers: it reaches 8 above and below the icon and
        // count, and 8 to the left of the icon.
        goodBtn_->setFrame({right - 64, T - 6, 64, 32});
    }
    if (band_) band_->setFrame({0, b.height() - 10, b.width(), 10});
    if (parts_.ribbon) {
        // The card's (or the head's) bottom-right corner; the strip's middle lies 24 from the
        // corner on both axes, so its text stays inside and only its ends are cut.
        const double corner = 64;
        // These edges repeat the card's insets of 12 and 6, or stop above the head's 10-point
        // band, so they must change along with bgView_ and band_.
        const double right = parts_.card ? b.width() - 12 : b.width();
        const double bottom = parts_.card ? b.height() - 6 : b.height() - 10;
        goldView_->setFrame({right - corner, bottom - corner, corner, corner});
        for (plat::View* v : {static_cast<plat::View*>(goldPicView_.get()), static_cast<plat::View*>(goldL_.get())}) {
            // A frame describes the unrotated box only under the identity transform, so the
            // rotation is taken off, the frame set and the rotation put back. The frame {0, 32,
            // 80, 16} has its middle at (40, 40), and turning about that middle leaves it there.
            const auto t = v->transform();
            v->setTransform(plat::AffineTransform::identity());
            v->setFrame({corner - 24 - 40, corner - 24 - 8, 80, 16});
            v->setTransform(t);
        }
    }
}

// ---- TNPingRowCell ----

TNPingRowCell::TNPingRowCell(std::string reuseIdentifier, TNPingBody::Parts parts)
    : plat::TableViewCell(std::move(reuseIdentifier)) {
    setBackgroundColor(parts.card ? plat::Color::clear() : plat::Color::whiteColor());
    contentView()->setBackgroundColor(plat::Color::clear());
    setSelectionStyle(plat::TableViewCellSelectionStyle::None);
    body_ = std::make_shared<TNPingBody>(parts);
    contentView()->addSubview(body_);
}

// The base class lays out first, so the body takes the content view's bounds after that pass.
void TNPingRowCell::layoutSubviews() {
    plat::TableViewCell::layoutSubviews();
    body_->setFrame(contentView()->bounds());
}

// ---- Web pages ----

namespace TNPing {

void pushWebPage(plat::ViewController* vc, const std::string& title, const std::string& path) {
    // The address and the path are joined with nothing between them, so one of the two has to
    // supply the slash.
    if (vc) TNUserCentre::pushWebPage(*vc, title, AccountSettings::current().baseAddress + path);
}

}  // namespace TNPing
