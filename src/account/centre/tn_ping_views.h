#pragma once
// The review record (TNPingModel) and the three views that show one: the list row (TNPingCell),
// the thread's head (TNPingTwoHead) and a reply row (TNPingTwoCell). All three are one body
// (TNPingBody: avatar, name, time, badges, text, like and gold ribbon), built with or without the
// card, the like and the ribbon, so the binding and the like are written once. The like changes
// the shared record, so every view of the same review shows it when bound again. Main thread.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/json.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view.h"
#include "platform/ui/view_controller.h"

// One review or one reply, filled from a reply dictionary by property name ("id" fills `Id`).
struct TNPingModel {
    std::string full_name;
    std::string content;
    std::string createtime;
    std::string plpic;
    std::string avatar;
    std::int64_t number_reply = 0;
    std::int64_t good = 0;
    std::int64_t isgood = 0;
    std::int64_t level = 0;
    std::string goldcoin;
    std::int64_t Id = 0;
    std::string vippic;
    plat::Json paypic = plat::Json::object();
    double headH_ = 0;

    static std::shared_ptr<TNPingModel> fromJson(const plat::Json& row);
    // The thread head's height: the text at screen width − 32 in 13 pt plus 147.5; cached.
    double headH();
};

class TNPingBody : public plat::View {
public:
    struct Parts {
        bool card;    // the shadowed card behind the row
        bool like;    // like button and count
        bool ribbon;  // gold-reward ribbon
    };
    static constexpr double kTextTop = 66;
    static constexpr double kTextBottom = 14;

    explicit TNPingBody(Parts parts);
    PLAT_CLASS_NAME("TNPingBody")

    // Binds the record: avatar, texts, like state, ribbon, badges.
    void setModel(std::shared_ptr<TNPingModel> model);
    const std::shared_ptr<TNPingModel>& model() const { return model_; }
    void setMyVC(std::weak_ptr<plat::ViewController> vc) { myVC_ = std::move(vc); }
    std::shared_ptr<plat::ViewController> myVC() const { return myVC_.lock(); }
    // Height for a width (the text wraps).
    double heightForWidth(double width) const;

    void doGoodBtnClick();
    void goToWebVc();
    void layoutSubviews() override;

    std::shared_ptr<plat::View> bgView() const { return bgView_; }
    std::shared_ptr<plat::ImageView> iconView() const { return iconView_; }
    std::shared_ptr<plat::Label> nameL() const { return nameL_; }
    std::shared_ptr<plat::Label> timeL() const { return timeL_; }
    std::shared_ptr<plat::Label> showL() const { return showL_; }
    std::shared_ptr<plat::Button> goodBtn() const { return goodBtn_; }
    std::shared_ptr<plat::Label> numberL() const { return numberL_; }
    std::shared_ptr<plat::ImageView> goodIcon() const { return goodIcon_; }
    std::shared_ptr<plat::View> goldView() const { return goldView_; }
    std::shared_ptr<plat::ImageView> goldPicView() const { return goldPicView_; }
    std::shared_ptr<plat::Label> goldL() const { return goldL_; }
    std::shared_ptr<plat::ImageView> vipPic() const { return vipPic_; }
    std::shared_ptr<plat::ImageView> payPic() const { return payPic_; }
    double payPicLeft() const { return payPicLeft_; }

private:
    void showLike();
    Parts parts_;
    std::shared_ptr<TNPingModel> model_;
    std::weak_ptr<plat::ViewController> myVC_;
    std::shared_ptr<plat::View> bgView_;
    std::shared_ptr<plat::ImageView> iconView_;
    std::shared_ptr<plat::Label> nameL_;
    std::shared_ptr<plat::Label> timeL_;
    std::shared_ptr<plat::Label> showL_;
    std::shared_ptr<plat::Button> goodBtn_;
    std::shared_ptr<plat::Label> numberL_;
    std::shared_ptr<plat::ImageView> goodIcon_;
    std::shared_ptr<plat::View> goldView_;
    std::shared_ptr<plat::ImageView> goldPicView_;
    std::shared_ptr<plat::Label> goldL_;
    std::shared_ptr<plat::ImageView> vipPic_;
    std::shared_ptr<plat::ImageView> payPic_;
    std::shared_ptr<plat::View> band_;
    double payPicLeft_ = 5;
};

// A table row holding one body.
class TNPingRowCell : public plat::TableViewCell {
public:
    TNPingRowCell(std::string reuseIdentifier, TNPingBody::Parts parts);
    const std::shared_ptr<TNPingBody>& body() const { return body_; }
    void setModel(std::shared_ptr<TNPingModel> model) { body_->setModel(std::move(model)); }
    const std::shared_ptr<TNPingModel>& model() const { return body_->model(); }
    void setMyVC(std::weak_ptr<plat::ViewController> vc) { body_->setMyVC(std::move(vc)); }
    void layoutSubviews() override;

private:
    std::shared_ptr<TNPingBody> body_;
};

// The review list's row: card, like and ribbon.
class TNPingCell : public TNPingRowCell {
public:
    static constexpr const char* kNibName = "TNPingCell";
    TNPingCell() : TNPingRowCell(kNibName, {true, true, true}) {}
    PLAT_CLASS_NAME("TNPingCell")
    static std::shared_ptr<TNPingCell> fromNib() { return std::make_shared<TNPingCell>(); }
};

// A reply row of the thread: no card, no like, no ribbon.
class TNPingTwoCell : public TNPingRowCell {
public:
    static constexpr const char* kNibName = "TNPingTwoCell";
    TNPingTwoCell() : TNPingRowCell(kNibName, {false, false, false}) {}
    PLAT_CLASS_NAME("TNPingTwoCell")
    static std::shared_ptr<TNPingTwoCell> fromNib() { return std::make_shared<TNPingTwoCell>(); }
};

// The thread's head: the review with its like and ribbon, no card.
class TNPingTwoHead : public TNPingBody {
public:
    TNPingTwoHead() : TNPingBody({false, true, true}) {}
    PLAT_CLASS_NAME("TNPingTwoHead")
    static std::shared_ptr<TNPingTwoHead> ViewFromXib() { return std::make_shared<TNPingTwoHead>(); }
    std::shared_ptr<plat::Label> goodL() const { return numberL(); }
    std::shared_ptr<plat::ImageView> goodPic() const { return goodIcon(); }
    std::shared_ptr<plat::ImageView> goldPic() const { return goldPicView(); }
};

namespace TNPing {
// The account web page pushed on `vc`'s navigation controller (title, address under the base path).
void pushWebPage(plat::ViewController* vc, const std::string& title, const std::string& path);
}  // namespace TNPing
