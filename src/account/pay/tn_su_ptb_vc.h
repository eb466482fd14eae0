#pragma once
// TNSuPtbVC: the user centre's platform-coin top-up, "平台币充值". The player picks one of six
// preset amounts or types one, picks Alipay (the wallet through the pay plug) or WeChat (the web
// checkout pushed on this page's navigation controller) and pays; the balance ("Ttbpay/getTTB") is
// read at opening, after an Alipay success and whenever the checkout hands back. A scene of the
// centre's storyboard, made by the registry. Main thread.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/json.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/text_input.h"
#include "platform/ui/view_controller.h"

class TNSuPtbVC : public plat::ViewController, public plat::TextFieldDelegate {
public:
    static constexpr const char* kSceneIdentifier = "TNSuPtbVC";
    static constexpr const char* kTitle = "平台币充值";
    static constexpr const char* kAccent = "#6137E7";
    static constexpr const char* kInvalidAmount = "请输入有效金额";
    static constexpr const char* kPaidMessage = "充值成功";
    static constexpr const char* kPayAccessibilityId = "TNSuPtbVC.pay";
    static constexpr const char* kWxAccessibilityId = "TNSuPtbVC.wx";
    static constexpr long kFirstPriceTag = 10;

    // Registers the scene in the user centre's storyboard (idempotent).
    static void registerScene();

    PLAT_CLASS_NAME("TNSuPtbVC")

    // ---- Fields ----
    bool isLayout() const { return isLayout_; }
    const plat::Json& dataDic() const { return dataDic_; }
    void setDataDic(plat::Json value) { dataDic_ = std::move(value); }
    void setDoRefreshBlock(std::function<void(const std::string&)> block) { doRefreshBlock_ = std::move(block); }
    const std::shared_ptr<plat::ImageView>& iconView() const { return iconView_; }
    const std::shared_ptr<plat::Label>& nameL() const { return nameL_; }
    const std::shared_ptr<plat::Label>& ptbL() const { return ptbL_; }
    const std::shared_ptr<plat::Button>& nowBtn() const { return nowBtn_; }
    const std::shared_ptr<plat::Button>& alipayBtn() const { return alipayBtn_; }
    const std::shared_ptr<plat::Button>& wxBtn() const { return wxBtn_; }
    const std::shared_ptr<plat::ImageView>& alipayIcon() const { return alipayIcon_; }
    const std::shared_ptr<plat::ImageView>& wxIcon() const { return wxIcon_; }
    const std::shared_ptr<plat::View>& aliView() const { return aliView_; }
    const std::shared_ptr<plat::View>& wxView() const { return wxView_; }
    const std::shared_ptr<plat::View>& moneyView() const { return moneyView_; }
    const std::shared_ptr<plat::View>& priceView() const { return priceView_; }
    const std::vector<std::string>& pricesArr() const { return pricesArr_; }
    const std::string& money() const { return money_; }
    std::shared_ptr<plat::Button> priceBtn() const { return priceBtn_.lock(); }
    const std::shared_ptr<plat::TextField>& priceF() const { return priceF_; }
    const std::shared_ptr<plat::Button>& payBtn() const { return payBtn_; }
    // The amount button with `tag` (10 to 15), else null.
    std::shared_ptr<plat::Button> priceButton(long tag) const;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    void viewDidLayoutSubviews() override;

    // ---- Actions ----
    void doSelectedPriceBtn(plat::Button& sender);
    void payTypeBtnClick(plat::Button& sender);
    void doPay();
    // Queues the balance request on the main queue.
    void paySuccess();
    void doCheckPtb();

    void textFieldDidBeginEditing(plat::TextField& field) override;
    bool textFieldShouldReturn(plat::TextField& field) override;
    void touchesBegan(const plat::TouchSet& touches, const plat::Event& event) override;

private:
    void initUI();
    void toast(const std::string& text);
    void payWithAlipay();
    void payWithWx();

    bool isLayout_ = false;
    plat::Json dataDic_ = plat::Json::object();
    std::function<void(const std::string&)> doRefreshBlock_;
    std::shared_ptr<plat::View> userView_;
    std::shared_ptr<plat::ImageView> iconView_;
    std::shared_ptr<plat::Label> nameL_;
    std::shared_ptr<plat::Label> ptbTitleL_;
    std::shared_ptr<plat::Label> ptbL_;
    std::shared_ptr<plat::Button> nowBtn_;
    std::shared_ptr<plat::Button> alipayBtn_;
    std::shared_ptr<plat::Button> wxBtn_;
    std::shared_ptr<plat::ImageView> alipayIcon_;
    std::shared_ptr<plat::ImageView> wxIcon_;
    std::shared_ptr<plat::View> aliView_;
    std::shared_ptr<plat::View> wxView_;
    std::shared_ptr<plat::View> moneyView_;
    std::shared_ptr<plat::Label> moneyTitleL_;
    std::shared_ptr<plat::View> priceView_;
    std::shared_ptr<plat::Label> wayTitleL_;
    std::vector<std::string> pricesArr_;
    std::string money_;
    std::weak_ptr<plat::Button> priceBtn_;
    std::shared_ptr<plat::TextField> priceF_;
    std::shared_ptr<plat::Button> payBtn_;
};
