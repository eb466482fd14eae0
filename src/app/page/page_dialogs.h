#pragma once
// The game page's confirm and text-input dialogs, shown as alerts. Behind a small interface so the
// host does not depend on how alerts are drawn: the alert implementation installs itself at
// start-up; tests install a recording one. Main queue only.
#include <functional>
#include <memory>
#include <string>

class KXJHPageDialogs {
public:
    virtual ~KXJHPageDialogs() = default;
    // An alert titled `title` with `message` and the actions "取消" (false) and "确认" (true).
    virtual void presentConfirm(const std::string& title, const std::string& message,
                                std::function<void(bool)> completion) = 0;
    // An alert titled `title` with one text field holding `defaultText` and the action "完成",
    // which answers the field's text.
    virtual void presentTextInput(const std::string& title, const std::string& defaultText,
                                  std::function<void(std::string)> completion) = 0;

    // The installed dialogs; without one, a confirm answers false and a text input "" (logged).
    static std::shared_ptr<KXJHPageDialogs> sharedInstance();
    static void install(std::shared_ptr<KXJHPageDialogs> dialogs);
};

// The program's dialogs: alerts presented over the front-most controller of the application
// delegate's window.
class KXJHAlertPageDialogs final : public KXJHPageDialogs {
public:
    void presentConfirm(const std::string& title, const std::string& message,
                        std::function<void(bool)> completion) override;
    void presentTextInput(const std::string& title, const std::string& defaultText,
                          std::function<void(std::string)> completion) override;
};
