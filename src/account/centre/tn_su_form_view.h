#pragma once
// What the phone and password forms share: their card, fields and buttons, the SMS code request
// with its 30-second countdown button, the scrambled POST with the a/b/c reply handled as the
// forms show it, toasts on the form itself, and closing. Main thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/json.h"
#include "platform/ui/button.h"
#include "platform/ui/countdown_button.h"
#include "platform/ui/label.h"
#include "platform/ui/text_input.h"
#include "platform/ui/view.h"

class TNSuFormView : public plat::View, public plat::TextFieldDelegate {
public:
    static constexpr int kCodeSeconds = 30;
    static constexpr const char* kCodeTitle = "获取验证码";
    static constexpr const char* kCodeAgainTitle = "重新获取";
    static constexpr const char* kCodeTickFormat = "剩余%d秒";
    static constexpr const char* kServerError = "服务器错误";
    static constexpr const char* kCodeButtonAccessibilityId = "TNSuForm.code";
    static constexpr const char* kSubmitAccessibilityId = "TNSuForm.submit";
    static constexpr const char* kCloseAccessibilityId = "TNSuForm.close";

    explicit TNSuFormView(const plat::Rect& frame) : plat::View(frame) {}

    // The form's buttons (made by the nib).
    const std::shared_ptr<plat::CountdownButton>& codeButton() const { return codeButton_; }
    const std::shared_ptr<plat::Button>& submitButton() const { return submitButton_; }
    const std::shared_ptr<plat::Button>& closeButton() const { return closeButton_; }

    virtual void doCommit() = 0;
    virtual void doClose() = 0;

    void touchesBegan(const plat::TouchSet& touches, const plat::Event& event) override;
    // "剩余N秒" of a number of seconds.
    static std::string tickTitle(int seconds);

protected:
    // ---- The nib's parts ----
    void buildCard(const std::string& title, const std::string& submitTitle);
    // A rounded field at `y` (the card's inner width), with this form as its delegate.
    std::shared_ptr<plat::TextField> addField(double y, const std::string& placeholder, plat::KeyboardType keyboard);
    // The countdown button at the right end of `field`, sending the code action.
    void addCodeButton(const plat::TextField& field);
    // A grey note line at `y`.
    void addNote(double y, const std::string& text);
    void placeSubmit(double y);
    virtual void codeAction() = 0;

    // ---- Behaviour ----
    void toast(const std::optional<std::string>& text);
    // Shows `message` when the check fails; answers the check.
    bool check(bool passed, const char* message);
    // Asks for an SMS code; the button counts down on success and is reset on failure.
    void requestCode(const std::string& number, const std::string& name, const std::string& type);
    // Posts through the scrambled transport: "a" 1 runs `onSuccess` with the reply; any other
    // reply shows its "b"; no reply (or one that is not an object) shows "服务器错误".
    void post(const std::string& path, const plat::Json& parameters, std::function<void(const plat::Json&)> onSuccess);
    // Removes the form, and before it its superview when `withCover`.
    void removeForm(bool withCover);
    std::shared_ptr<TNSuFormView> sharedForm() { return std::static_pointer_cast<TNSuFormView>(shared_from_this()); }

private:
    std::shared_ptr<plat::CountdownButton> codeButton_;
    std::shared_ptr<plat::Button> submitButton_;
    std::shared_ptr<plat::Button> closeButton_;
};

// The text's first `count` characters and its characters from index `from` (whole characters).
std::string charactersPrefix(const std::string& text, std::size_t count);
std::string charactersFrom(const std::string& text, std::size_t from);
std::size_t characterCount(const std::string& text);
