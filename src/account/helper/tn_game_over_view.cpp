/*
 * Builds a shade with a centred white notice panel and puts it on the top window, reusing a page
 * that is already there. The constructor lays out the whole tree once, the panel first and then
 * the two labels inside it, so the labels are placed in panel coordinates. showOnTopWindow
 * searches the window's own subviews before making a page, so the window itself is the record of
 * what is shown.
 */
#include "account/helper/tn_game_over_view.h"

#include "account/kit/dwo_message.h"
#include "platform/dispatch/thread_check.h"
#include "platform/foundation/log.h"
#include "platform/ui/font.h"
#include "platform/ui/screen.h"

TNGameOverView::TNGameOverView(const plat::Rect& frame) : plat::View(frame) {
    PLAT_REQUIRE_MAIN_THREAD();
    setBackgroundColor(plat::Color(0, 0, 0, 0.2));
    // The page keeps covering the whole game when the screen turns.
    setAutoresizingMask(plat::autoresizing::FlexibleWidth | plat::autoresizing::FlexibleHeight);

    panel_ = std::make_shared<plat::View>(plat::Rect{0, 0, kPanelSize, kPanelSize});
    // Centred in this view's own coordinates: a 400 by 800 page puts the 300-point panel at x 50,
    // y 250.
    panel_->setCenter({bounds().width() / 2, bounds().height() / 2});
    panel_->setBackgroundColor(plat::Color::whiteColor());
    panel_->layer().setCornerRadius(kPanelCornerRadius);
    panel_->setClipsToBounds(true);
    // Margins flex but the size does not, so a resize keeps the panel at its size and centred.
    panel_->setAutoresizingMask(plat::autoresizing::FlexibleLeftMargin | plat::autoresizing::FlexibleRightMargin |
                                plat::autoresizing::FlexibleTopMargin | plat::autoresizing::FlexibleBottomMargin);
    addSubview(panel_);

    titleLabel_ = std::make_shared<plat::Label>();
    titleLabel_->setText(std::string(kTitle));
    titleLabel_->setFont(plat::Font::systemFont(18));
    titleLabel_->setTextColor(plat::Color::black());
    // Text and font must be set before this, as the measured width drives the centring: a 90-point
    // title starts at (300 - 90) / 2 = 105.
    titleLabel_->sizeToFit();
    const plat::Size titleSize = titleLabel_->frame().size;
    titleLabel_->setFrame({(kPanelSize - titleSize.width) / 2, 15, titleSize.width, titleSize.height});
    panel_->addSubview(titleLabel_);

    messageLabel_ = std::make_shared<plat::Label>(plat::Rect{25, 100, 250, 100});
    // Zero means no line limit, so the message wraps within its 250-point width.
    messageLabel_->setNumberOfLines(0);
    messageLabel_->setTextAlignment(plat::TextAlignment::Center);
    messageLabel_->setText(std::string(kMessage));
    messageLabel_->setFont(plat::Font::systemFont(16));
    messageLabel_->setTextColor(plat::Color::red());
    panel_->addSubview(messageLabel_);
}

std::shared_ptr<TNGameOverView> TNGameOverView::showOnTopWindow() {
    PLAT_REQUIRE_MAIN_THREAD();
    auto window = DWOWindowManager::topWindow();
    if (!window) {
        plat::logWarning("account", "play time used up, but there is no window to lock");
        return nullptr;
    }
    // One page is enough: a second heartbeat's answer must not stack another shade on it.
    for (const auto& view : window->subviews()) {
        if (auto shown = std::dynamic_pointer_cast<TNGameOverView>(view)) {
            window->bringSubviewToFront(shown.get());
            return shown;
        }
    }
    auto page = std::make_shared<TNGameOverView>(plat::Screen::main().bounds());
    window->addSubview(page);
    return page;
}
