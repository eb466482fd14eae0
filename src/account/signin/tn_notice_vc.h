#pragma once
// TNNoticeVC: the login notice, a read-only text page the sign-in window puts over everything
// (scene "TNNoticeVC" of the storyboard "TNUserShow"). Its close runs noticeHiddenBlock. Main thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "account/core/tn_base_response.h"
#include "platform/ui/button.h"
#include "platform/ui/text_input.h"
#include "platform/ui/view_controller.h"

class TNNoticeVC : public plat::ViewController {
public:
    static constexpr const char* kStoryboard = "TNUserShow";
    static constexpr const char* kSceneIdentifier = "TNNoticeVC";
    static constexpr const char* kCloseAccessibilityId = "TNNoticeVC.close";

    PLAT_CLASS_NAME("TNNoticeVC")

    // Whether the sign-in shows this notice: it is due when its status is 1 or its id (as text)
    // differs from the one kept from the last shown notice; a due notice without content (a JSON
    // null or nothing) is not shown.
    static bool shouldShow(const GetNotice& notice, const std::optional<std::string>& storedId);
    std::shared_ptr<plat::TextView> textView() const { return textView_; }
    void setNoticeHiddenBlock(std::function<void(TNNoticeVC&)> block) { noticeHiddenBlock_ = std::move(block); }

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void doCloseBtnClick();

private:
    std::shared_ptr<plat::View> card_;
    std::shared_ptr<plat::TextView> textView_;
    std::shared_ptr<plat::Button> closeBtn_;
    std::function<void(TNNoticeVC&)> noticeHiddenBlock_;
};
