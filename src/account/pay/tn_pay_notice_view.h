#pragma once
// TNPayNoticeView: the result notice of a payment made outside the pay sheet (a web checkout or the
// wallet application): a small panel with the payment's state and two buttons. It reports what it
// holds, nothing more: no error means the payment counts as paid. The sheet owns it and sets its
// blocks (TNNewPayVC::noticeView). Main thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "account/pay/tn_pay_plug.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

class TNPayNoticeView : public plat::View {
public:
    using Block = std::function<void(const std::optional<TNPayError>& error, const std::string& status)>;
    static constexpr const char* kNibName = "TNPayNoticeView";
    static constexpr double kWidth = 280;
    static constexpr double kHeight = 168;
    static constexpr const char* kCancelAccessibilityId = "TNPayNoticeView.cancel";
    static constexpr const char* kGoAccessibilityId = "TNPayNoticeView.go";

    // The nib's view, registered with the account bundle's nibs on first use.
    static std::shared_ptr<TNPayNoticeView> fromNib();
    static void registerNib();

    PLAT_CLASS_NAME("TNPayNoticeView")

    const std::optional<TNPayError>& payError() const { return payError_; }
    void setPayError(std::optional<TNPayError> error) { payError_ = std::move(error); }
    const std::string& payStatus() const { return payStatus_; }
    void setPayStatus(std::string status) { payStatus_ = std::move(status); }
    std::shared_ptr<plat::Label> statusL() const { return statusL_; }
    std::shared_ptr<plat::Button> cancelBtn() const { return cancelBtn_; }
    std::shared_ptr<plat::Button> goBtn() const { return goBtn_; }
    void setGoToGameBlock(Block block) { goToGameBlock_ = std::move(block); }
    void setGoToApplyBlock(Block block) { goToApplyBlock_ = std::move(block); }

    // First button: leaves the notice and reports its state through goToGameBlock.
    void doCancel();
    // Second button: reports through goToApplyBlock; the notice stays (the block removes its cover).
    void doGo();

    void layoutSubviews() override;
    TNPayNoticeView();

private:
    void awakeFromNib();

    std::optional<TNPayError> payError_;
    std::string payStatus_;
    std::shared_ptr<plat::Label> titleL_, statusL_;
    std::shared_ptr<plat::View> rule_, divider_;
    std::shared_ptr<plat::Button> cancelBtn_, goBtn_;
    Block goToGameBlock_, goToApplyBlock_;
};
