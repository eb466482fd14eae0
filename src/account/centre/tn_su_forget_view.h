#pragma once
// TNSuForgetView: sets a new password for a phone number with an SMS code (type "5"). On the
// personal page it sits on a cover (isShowCover); the sign-in window embeds it without one.
// Main thread.
#include <memory>
#include <string>

#include "account/centre/tn_su_form_view.h"

class TNSuForgetView : public TNSuFormView {
public:
    static constexpr const char* kNibName = "TNSuForgetView";
    static constexpr const char* kEyeAccessibilityId = "TNSuForgetView.eye";
    static constexpr double kCloseDelay = 0.5;
    static std::shared_ptr<TNSuForgetView> fromNib();

    TNSuForgetView();
    PLAT_CLASS_NAME("TNSuForgetView")

    std::shared_ptr<plat::TextField> numF() const { return numF_.lock(); }
    std::shared_ptr<plat::TextField> pwdF() const { return pwdF_.lock(); }
    std::shared_ptr<plat::TextField> codeF() const { return codeF_.lock(); }
    const std::shared_ptr<plat::Button>& eyeButton() const { return eye_; }
    bool isShowCover() const { return isShowCover_; }
    void setIsShowCover(bool value) { isShowCover_ = value; }

    void doSendCode(plat::CountdownButton& sender);
    void doCommit() override;
    void doClose() override;
    bool isOK();
    void showPwdOrHide(plat::Button& sender);
    bool textFieldShouldReturn(plat::TextField& field) override;
    void awakeFromNib() {}

protected:
    void codeAction() override { doSendCode(*codeButton()); }

private:
    std::weak_ptr<plat::TextField> numF_;
    std::weak_ptr<plat::TextField> pwdF_;
    std::weak_ptr<plat::TextField> codeF_;
    std::shared_ptr<plat::Button> eye_;
    bool isShowCover_ = false;
};
