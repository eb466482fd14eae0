#pragma once
// The real-name forms: TNLoginRzView (sign-in gate and the personal page's form, with the
// anti-addiction details and reward links) and TNSuRzView (the same fields, checks and request
// without the links). Both collect the real name and identity-card number and send them to
// "login/idcheck". A mandatory form (the sign-in answer's isMustRZ) has no close button. On a
// cover of its own (isShowCover) the form takes the cover away with it. Main thread.
#include <functional>
#include <memory>
#include <string>

#include "account/core/tn_base_response.h"
#include "platform/ui/button.h"
#include "platform/ui/text_input.h"
#include "platform/ui/view.h"

class TNRzFormView : public plat::View, public plat::TextFieldDelegate {
public:
    static constexpr const char* kCommitAccessibilityId = "TNRzForm.commit";
    static constexpr const char* kCloseAccessibilityId = "TNRzForm.close";

    TNRzFormView() : plat::View({0, 0, 300, 310}) {}

    std::shared_ptr<plat::TextField> nameF() const { return nameF_.lock(); }
    std::shared_ptr<plat::TextField> codeF() const { return codeF_.lock(); }
    const std::shared_ptr<plat::Button>& closeBtn() const { return closeBtn_; }
    const std::shared_ptr<plat::Button>& commitBtn() const { return commitBtn_; }
    const std::shared_ptr<LoginResult>& loginData() const { return loginData_; }
    virtual void setLoginData(std::shared_ptr<LoginResult> data);
    void setRzBlock(std::function<void()> block) { rzBlock_ = std::move(block); }
    bool isShowCover() const { return isShowCover_; }
    void setIsShowCover(bool value) { isShowCover_ = value; }

    bool isOK();
    void doCommit();
    void doClose();
    bool textFieldShouldReturn(plat::TextField& field) override;
    void touchesBegan(const plat::TouchSet& touches, const plat::Event& event) override;

protected:
    // The card, both fields, the close and commit buttons; the commit button's top is `commitY`.
    void build(const std::string& title, double commitY);
    // Empties the fields and removes the form (and its cover when it has one).
    void finish();

private:
    std::weak_ptr<plat::TextField> nameF_;
    std::weak_ptr<plat::TextField> codeF_;
    std::shared_ptr<plat::Button> closeBtn_;
    std::shared_ptr<plat::Button> commitBtn_;
    std::shared_ptr<LoginResult> loginData_;
    std::function<void()> rzBlock_;
    bool isShowCover_ = false;
};

class TNLoginRzView : public TNRzFormView {
public:
    static constexpr const char* kNibName = "TNLoginRzView";
    static constexpr const char* kDetailAccessibilityId = "TNLoginRzView.detail";
    static constexpr const char* kReceiveAccessibilityId = "TNLoginRzView.receive";
    static constexpr double kMandatoryLeft = 15;
    static constexpr double kOptionalLeft = 157.5;
    static std::shared_ptr<TNLoginRzView> fromNib();
    PLAT_CLASS_NAME("TNLoginRzView")

    // The commit button's leading distance (rzBtnLeft).
    double rzBtnLeft() const;
    void setLoginData(std::shared_ptr<LoginResult> data) override;
    void setGoToDetail(std::function<void()> block) { goToDetail_ = std::move(block); }
    void setGoToReceive(std::function<void(const std::string&)> block) { goToReceive_ = std::move(block); }

    void awakeFromNib();
    void showDetail();
    // Opens the box address of the sign-in answer with the system (nothing when there is none).
    void doReceive();

private:
    std::function<void()> goToDetail_;
    std::function<void(const std::string&)> goToReceive_;
};

class TNSuRzView : public TNRzFormView {
public:
    static constexpr const char* kNibName = "TNSuRzView";
    static std::shared_ptr<TNSuRzView> fromNib();
    PLAT_CLASS_NAME("TNSuRzView")
    // The close button is hidden whenever sign-in data arrives.
    void setLoginData(std::shared_ptr<LoginResult> data) override;
};
