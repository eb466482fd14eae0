/*
 * Puts a short-lived black text box on a view. The text's one-line width decides whether the label
 * wraps, the label's fitted size then gives the box its frame, and the fade starts last. The
 * showMessage without a view picks a window through topWindow and hands on to the other one. No
 * state is kept between calls.
 */
#include "account/kit/dwo_message.h"

#include <limits>

#include "platform/dispatch/weak_call.h"
#include "platform/foundation/log.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/label.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_engine.h"

std::shared_ptr<plat::Window> DWOWindowManager::topWindow() {
    auto& app = plat::Application::shared();
    auto key = app.keyWindow();
    // A key window that fails one of these tests can still be the result: the last line falls back
    // to it when the application finds no full-screen window.
    if (key && !key->isHidden() && key->isOpaque() && key->bounds() == plat::Screen::main().bounds()) {
        plat::logInfo("account", "keyWindow = <" + key->className() + ": " + plat::toString(key->frame()) + ">");
        return key;
    }
    if (auto front = app.frontMostFullScreenWindow()) return front;
    return key;
}

double DWOMessage::getWidthWithText(const std::optional<std::string>& text, double height, double fontSize) {
    const std::string measured = text && !text->empty() ? *text : "无";
    const plat::Font font = plat::Font::systemFont(fontSize > 0 ? fontSize : 13);
    const double unlimited = std::numeric_limits<float>::max();
    return plat::boundingSize(measured, font, {unlimited, height > 0 ? height : 0}, true).width;
}

std::shared_ptr<plat::View> DWOMessage::showMessage(const std::optional<std::string>& text,
                                                    const std::shared_ptr<plat::View>& superView) {
    // An empty text would show a bare black square.
    if (!text || text->empty() || !superView) return nullptr;
    const plat::Font font = plat::Font::boldSystemFont(kFontSize);
    const plat::Size area = superView->bounds().size;

    // The 1 × 1 frame is provisional. The real one needs the label's size, which is known only
    // after sizeToFit.
    auto box = std::make_shared<plat::View>(plat::Rect{1, 1, 1, 1});
    box->setBackgroundColor(plat::Color::black());
    box->setAlpha(1);
    box->layer().setCornerRadius(kCornerRadius);
    box->setClipsToBounds(true);
    box->setAccessibilityIdentifier(kAccessibilityId);
    superView->addSubview(box);

    auto label = std::make_shared<plat::Label>();
    const double measured = getWidthWithText(text, font.lineHeight(), kFontSize);
    const double widest = area.width - 2 * kSideMargin;
    // In a view 320 wide the limit is 280: a longer text gets that width and unlimited lines, so
    // it wraps. The zero height is filled in by sizeToFit.
    if (measured > widest) {
        label->setFrame({kPadding, kPadding, widest, 0});
        label->setNumberOfLines(0);
    } else {
        label->setFrame({kPadding, kPadding, measured, 0});
    }
    label->setText(*text);
    label->setTextColor(plat::Color::whiteColor());
    label->setTextAlignment(plat::TextAlignment::Center);
    label->setBackgroundColor(plat::Color::clear());
    label->setFont(font);
    // Must follow the text, font and line count, which it measures with, and come before the box
    // frame, which is built from its result.
    label->sizeToFit();
    box->addSubview(label);

    const plat::Size inner = label->frame().size;
    // For a 320 × 480 view and a 100 × 20 label the box is 120 × 40, at x (320 - 120) / 2 = 100
    // and y (480 - 40) / 3 * 2 = 293.3.
    box->setFrame({(area.width - inner.width - 2 * kPadding) / 2, (area.height - inner.height - 2 * kPadding) / 3 * 2,
                   inner.width + 2 * kPadding, inner.height + 2 * kPadding});

    std::weak_ptr<plat::View> weakBox = box;
    plat::animateWithDuration(
        kFadeDuration, kFadeDelay, plat::animation_option::AllowUserInteraction,
        [shown = box.get()] { shown->setAlpha(0); }, plat::weakly(weakBox, &plat::View::removeFromSuperview));
    return box;
}

std::shared_ptr<plat::View> DWOMessage::showMessage(const std::optional<std::string>& text) {
    return showMessage(text, DWOWindowManager::topWindow());
}
