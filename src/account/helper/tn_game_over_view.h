#pragma once
// TNGameOverView: the anti-addiction lock page put over the game when the player's play time for
// the day is used up. It has no way out: no buttons, never removed, and it takes every touch meant
// for the game beneath it. Main thread.
#include <memory>
#include <string>

#include "platform/ui/label.h"
#include "platform/ui/view.h"

class TNGameOverView : public plat::View {
public:
    static constexpr double kPanelSize = 300;
    static constexpr double kPanelCornerRadius = 8;
    static constexpr const char* kTitle = "防沉迷提示";
    static constexpr const char* kMessage = "根据国家规定，未成年玩家每日在线时间受限。您今天的游戏时间已经到达上限。";

    explicit TNGameOverView(const plat::Rect& frame);
    PLAT_CLASS_NAME("TNGameOverView")

    // Covers DWOWindowManager::topWindow() with a page of the main screen's bounds, unless one
    // already covers it. Returns the page shown (null when there is no window).
    static std::shared_ptr<TNGameOverView> showOnTopWindow();

    const std::shared_ptr<plat::View>& panel() const { return panel_; }
    const std::shared_ptr<plat::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<plat::Label>& messageLabel() const { return messageLabel_; }

private:
    std::shared_ptr<plat::View> panel_;
    std::shared_ptr<plat::Label> titleLabel_;
    std::shared_ptr<plat::Label> messageLabel_;
};
