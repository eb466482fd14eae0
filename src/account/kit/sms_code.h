#pragma once
// The SMS code button the account forms share: a countdown button that asks the account server
// for a code and then counts 30 seconds ("剩余%d秒"), enabled again as "重新获取"; a refused
// request resets it to "获取验证码". Toasts go on the form that owns the button. Main thread.
#include <memory>
#include <string>

#include "platform/ui/countdown_button.h"
#include "platform/ui/view.h"

namespace TNSmsCode {

inline constexpr int kSeconds = 30;
inline constexpr const char* kTitle = "获取验证码";
inline constexpr const char* kAgainTitle = "重新获取";

// "剩余N秒".
std::string tickTitle(int seconds);
// Titles, colours and the countdown's per-tick and finish titles.
void styleButton(plat::CountdownButton& button);
// Asks for a code (Sdkhome/yzm) with the values as given; the answer's message, or the failure's,
// is shown on `form`. Both are held weakly.
void request(const std::shared_ptr<plat::CountdownButton>& button, const std::shared_ptr<plat::View>& form,
             const std::string& number, const std::string& name, const std::string& type);

}  // namespace TNSmsCode
