#pragma once
// TNSuBangView: binds a phone number with an SMS code (type "4"), then hands the host the masked
// number of the submitted number and closes with its cover. Main thread.
#include <functional>
#include <memory>
#include <string>

#include "account/centre/tn_su_form_view.h"

class TNSuBangView : public TNSuFormView {
public:
    static constexpr const char* kNibName = "TNSuBangView";
    static std::shared_ptr<TNSuBangView> fromNib();

    TNSuBangView();
    PLAT_CLASS_NAME("TNSuBangView")

    std::shared_ptr<plat::TextField> numF() const { return numF_.lock(); }
    std::shared_ptr<plat::TextField> codeF() const { return codeF_.lock(); }
    void setBackBlock(std::function<void(const std::string&)> block) { backBlock_ = std::move(block); }

    void doSendCode(plat::CountdownButton& sender);
    void doCommit() override;
    void doClose() override;
    bool isOK();
    bool textFieldShouldReturn(plat::TextField& field) override;
    void awakeFromNib() {}

    // "%@****%@": the first three characters and those from the eighth on.
    static std::string maskedNumber(const std::string& number);

protected:
    void codeAction() override { doSendCode(*codeButton()); }

private:
    std::weak_ptr<plat::TextField> numF_;
    std::weak_ptr<plat::TextField> codeF_;
    std::function<void(const std::string&)> backBlock_;
};
