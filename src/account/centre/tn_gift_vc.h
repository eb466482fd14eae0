#pragma once
// TNGiftVC: the welfare hub's gift codes ("Sdkdetail/card") of one category at a time, chosen by
// the category buttons (tag 10 + category, sent as "lx"). TNGiftCell claims a pack ("Card/receive",
// scrambled transport) or copies its code. A reply that is not an array shows an empty list
// with the reply's message. Main thread.
#include <functional>
#include <memory>

#include "account/centre/tn_card_table_page.h"
#include "platform/foundation/json.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"

class TNGiftCell : public plat::TableViewCell {
public:
    static constexpr const char* kNibName = "TNGiftCell";
    explicit TNGiftCell(std::string reuseIdentifier = kNibName);
    PLAT_CLASS_NAME("TNGiftCell")
    static std::shared_ptr<TNGiftCell> fromNib();

    void setDic(const plat::Json& dic);
    const plat::Json& dic() const { return dic_; }
    void setDoRefrsh(std::function<void()> block) { doRefrsh_ = std::move(block); }
    // Claim (not claimed) or copy (claimed).
    void doBtnClick();
    void layoutSubviews() override;

    std::shared_ptr<plat::Label> nameL() const { return nameL_.lock(); }
    std::shared_ptr<plat::Label> showL() const { return showL_.lock(); }
    std::shared_ptr<plat::Label> timeL() const { return timeL_.lock(); }
    std::shared_ptr<plat::Button> btn() const { return btn_.lock(); }

private:
    std::weak_ptr<plat::Label> nameL_;
    std::weak_ptr<plat::Label> showL_;
    std::weak_ptr<plat::Label> timeL_;
    std::weak_ptr<plat::Button> btn_;
    plat::Json dic_ = plat::Json::object();
    std::function<void()> doRefrsh_;
};

class TNGiftVC : public TNCardTablePage {
public:
    static constexpr const char* kSceneIdentifier = "TNGiftVC";
    static constexpr const char* kPath = "Sdkdetail/card";
    static constexpr double kRowHeight = 120;
    // The scene's categories, in tag order from 10.
    static constexpr const char* kCategoryTitles[] = {"普通礼包", "独家礼包", "VIP礼包"};

    static std::shared_ptr<TNGiftVC> fromScene();
    PLAT_CLASS_NAME("TNGiftVC")

    void loadView() override;
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    void doBtnClick(const std::shared_ptr<plat::Button>& button);
    void loadData();

    std::shared_ptr<plat::View> giftView() const { return giftView_.lock(); }
    std::shared_ptr<plat::View> btnsView() const { return btnsView_.lock(); }
    std::shared_ptr<plat::Button> oneBtn() const { return oneBtn_.lock(); }
    std::shared_ptr<plat::Button> nowBtn() const { return nowBtn_.lock(); }

    std::shared_ptr<plat::TableViewCell> cellForRowAtIndexPath(plat::TableView& table, plat::IndexPath path) override;

private:
    void _initUI();
    std::weak_ptr<plat::View> giftView_;
    std::weak_ptr<plat::View> btnsView_;
    std::weak_ptr<plat::Button> oneBtn_;
    std::weak_ptr<plat::Button> nowBtn_;
};
