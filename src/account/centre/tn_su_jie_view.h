#pragma once
// TNSuJieView: unbinds the account's phone number with an SMS code (type "7", sent to the bound
// number the server knows), then tells the host and closes with its cover. Main thread.
#include <functional>
#include <memory>
#include <string>

#include "account/centre/tn_su_form_view.h"

class TNSuJieView : public TNSuFormView {
public:
    static constexpr const char* kNibName = "TNSuJieView";
    static std::shared_ptr<TNSuJieView> fromNib();

    TNSuJieView();
    PLAT_CLASS_NAME("TNSuJieView")

    std::shared_ptr<plat::TextField> codeF() const { return codeF_.lock(); }
    void setBackBlock(std::function<void()> block) { backBlock_ = std::move(block); }

    void doGetCode(plat::CountdownButton& sender);
    void doCommit() override;
    void doClose() override;
    bool textFieldShouldReturn(plat::TextField& field) override;

protected:
    void codeAction() override { doGetCode(*codeButton()); }

private:
    std::weak_ptr<plat::TextField> codeF_;
    std::function<void()> backBlock_;
};
