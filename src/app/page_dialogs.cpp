/*
 * Keeps the one installed dialogs object behind a mutex and supplies a stand-by that answers at
 * once when none is installed.
 */
#include "app/page_dialogs.h"

#include <mutex>

#include "platform/foundation/log.h"

namespace {

// Answers before the present call returns, so page script waiting on a dialog is not left hanging.
class AbsentDialogs final : public KXJHPageDialogs {
public:
    void presentConfirm(const std::string&, const std::string&, std::function<void(bool)> completion) override {
        plat::logWarning("app", "page confirm dialog without an alert implementation; answered no");
        if (completion) completion(false);
    }
    void presentTextInput(const std::string&, const std::string&, std::function<void(std::string)> completion) override {
        plat::logWarning("app", "page text-input dialog without an alert implementation; answered empty");
        if (completion) completion(std::string());
    }
};

std::mutex& dialogsMutex() {
    static std::mutex m;
    return m;
}
// Reach this with dialogsMutex held. Being built on first use, it also works during static
// initialisation.
std::shared_ptr<KXJHPageDialogs>& dialogsSlot() {
    static std::shared_ptr<KXJHPageDialogs> slot;
    return slot;
}

}  // namespace

// The returned pointer keeps the dialogs alive if install replaces them meanwhile. After
// install(nullptr), the next call puts the stand-by back.
std::shared_ptr<KXJHPageDialogs> KXJHPageDialogs::shared() {
    std::lock_guard lock(dialogsMutex());
    if (!dialogsSlot()) dialogsSlot() = std::make_shared<AbsentDialogs>();
    return dialogsSlot();
}

void KXJHPageDialogs::install(std::shared_ptr<KXJHPageDialogs> dialogs) {
    std::lock_guard lock(dialogsMutex());
    dialogsSlot() = std::move(dialogs);
}
