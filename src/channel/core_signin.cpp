// Sign-in: the page's "login", the consent gate, the account hand-off, "/login/index", the
// sign-in answer with its birthday, the server-entry check and the sub-account chooser.
#include <charconv>

#include "channel/channel_settings.h"
#include "channel/core_entity.h"
#include "channel/device_code.h"
#include "kit/data_format.h"
#include "kit/overlay.h"
#include "platform/dispatch/dispatch.h"
#include "platform/dispatch/session.h"
#include "platform/dispatch/thread_check.h"
#include "platform/dispatch/weak_call.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/date.h"
#include "platform/foundation/log.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/alert_controller.h"
#include "platform/ui/application.h"
#include "platform/ui/window.h"

namespace {

// platformLogin compares the stored value with "1" and writes just that on agreement, so renaming
// the key makes players who have already agreed see the dialog again.
constexpr const char* kConsentKey = "kKXJHServiceShow";

// Adjacent literals join with nothing between them, so the dialog breaks lines only at "\n"; the
// split inside 《用户服务协议》 does not show.
constexpr const char* kConsentText =
    "感谢您信任并选择本游戏。\n"
    "我们非常重视您的个人信息和隐私保护。为了更好地保障您的个人权益，在使用我们的服务前，请务必审慎阅读充分理解《用户服"
    "务协议》和《用户隐私政策》的各条款。\n"
    "如您已详细阅读并接受全部条款，请点击“同意”开始使用我们的服务。";

// "%@" of a "KXJHPLIST" value, read afresh.
std::size_t characterCount(const std::string& text) {
    // Counts UTF-8 code points, not bytes: a byte of the form 10xxxxxx continues a character and
    // is skipped. "同意" is six bytes and counts as 2. handleLoginReply needs more than 5, so
    // "abcde" fails as a token and "abcdef" passes.
    std::size_t count = 0;
    for (const unsigned char c : text)
        count += (c & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

void openSignInWindow() {
    // Queued even when the caller is already on the main queue, so the sign-in window opens after
    // the current call, such as a consent button's handler, has returned.
    plat::DispatchQueue::main().async([] { ZIRCoreEntity::lightChannel()->kxjhChannel_lightLoginStart(); });
}

std::string policyURL(const std::string& gameId, const std::string& platformId, const char* type) {
    return SKXJHChannelSettings::current().privacyBaseURL + "/gamePrivacy/index.html?gameId=" + gameId +
           "&platformId=" + platformId + "&type=" + type;
}

}  // namespace

// ---- Start and consent gate ------------------------------------------------------------------------

void ZIRCoreEntity::kxjh_lightLoginStart() {
    // A call that enterGuard turns down ends before the action is observed or the consent gate
    // runs, so it leaves no trace and opens no second window.
    PLAT_REQUIRE_MAIN_THREAD();
    if (!enterGuard(&ZIRCoreEntity::isLogin, std::chrono::seconds(3))) return;
    observeAction("login");
    setAgeButton();
    platformLogin();
}

// The game id passed in is ignored; platformLogin and the account hand-off both read it from
// KXJHGetGameID. The call shares the isLogin guard with the plain start.
void ZIRCoreEntity::kxjh_lightLoginWithGameId(const std::string&) { kxjh_lightLoginStart(); }

// Decides between opening the sign-in window at once and asking for consent first. Where consent
// is needed but no presenter is installed, sign-in stops with a log line instead of going on
// without it.
void ZIRCoreEntity::platformLogin() {
    const std::string gameId = KXJHVeyDataFormat::KXJHGetGameID();
    const std::string privacy = KXJHDataFormat::KXJHConfigText("privacy");
    auto& defaults = plat::UserDefaults::standardUserDefaults();
    // The gate applies only while the configured "privacy" is exactly "1"; other values, an empty
    // one included, go straight to the window. With "1", a stored consent of "1" skips the dialog.
    if (privacy != "1" || defaults.stringForKey(kConsentKey) == "1") {
        openSignInWindow();
        return;
    }
    auto present = consentPresenter();
    if (!present) {
        plat::logError("channel", "consent required but no consent dialog is installed");
        return;
    }
    // Built before the dialog is shown and copied into its link handlers, which can run after
    // platformLogin has returned and its locals are gone.
    const std::string privacyURL = policyURL(gameId, platform_id, "privacy");
    const std::string userURL = policyURL(gameId, platform_id, "user");
    present(
        kConsentText,
        [] {
            auto& store = plat::UserDefaults::standardUserDefaults();
            // A failed write is logged and sign-in still goes on; the next start reads the key
            // again and decides from what it finds there.
            if (auto status = store.setObject(kConsentKey, "1"); !status) {
                plat::logWarning("channel", "consent not stored: " + status.error().message);
            }
            openSignInWindow();
        },
        [] {
            plat::logInfo("channel", "consent refused");
            // Refusal stores nothing, so the next launch under the same configuration asks again.
            plat::Application::shared().exit(1);
        },
        [privacyURL] { plat::Application::shared().openURL(privacyURL); },
        [userURL] { plat::Application::shared().openURL(userURL); });
}

// ---- Account hand-off and "/login/index" -------------------------------------------------------------

void ZIRCoreEntity::kxjhChannel_LightGetChannelLoginCallBack(const plat::Json& dic) {
    const std::string token = plat::describe(plat::findKey(dic, "token"));
    const std::string uid = plat::describe(plat::findKey(dic, "uid"));
    std::string code = plat::describe(plat::findKey(dic, "channel_code"));
    // Whatever isBlankString counts as blank is sent to the server as an empty string rather than
    // in its own spelling.
    if (KXJHVeyDataFormat::isBlankString(code)) code.clear();
    kxjh_superLoginCallBackWithGame_id(KXJHVeyDataFormat::KXJHGetGameID(), token, platform_id, uid, code,
                                       lightChannel()->loginUrl());
}

// Posts the account's token and uid for the server to exchange for the super user;
// handleLoginReply takes the answer. Without a transport it logs and the page gets no answer.
void ZIRCoreEntity::kxjh_superLoginCallBackWithGame_id(const std::string& game_id, const std::string& token,
                                                       const std::string& platformId, const std::string& uid,
                                                       const std::string& channel_code, const std::string& url) {
    auto channel = SKXJHTool::transport();
    if (!channel) {
        plat::logError("channel", "no channel transport installed");
        return;
    }
    plat::Json params = plat::Json::object();
    params["game_id"] = game_id;
    params["token"] = token;
    params["platform_id"] = platformId;
    params["uid"] = uid;
    params["channel_code"] = channel_code;
    params["os_type"] = "2";
    std::weak_ptr<ZIRCoreEntity> weak = weak_from_this();
    // Checked on the main queue, where the answer would set the user and tell the page: a sign-in
    // answered after a log-out signs nobody in.
    channel->post(url, params, plat::weaklyOnMain(weak, plat::inSession(&ZIRCoreEntity::handleLoginReply)),
                  [](const std::string& text) { plat::logWarning("channel", "/login/index failed: " + text); });
}

void ZIRCoreEntity::handleLoginReply(const plat::Json& reply) {
    // Kept whatever the code says, so a refused answer replaces the earlier one too.
    // handleRoleReply later passes it to the account service as responseObject.
    loginResponse = reply;
    const std::string code = plat::describeAt(reply, "code");
    if (code != "200") {
        const std::string msg = plat::describeAt(reply, "msg");
        presentSignInErrorAlert(KXJHVeyDataFormat::isBlankString(msg) ? "登录失败，请稍后重试" : msg);
        return;
    }
    const std::string userId = plat::describeAt(reply, "data.super_user_id");
    const std::string token = plat::describeAt(reply, "data.token");
    // An answer the page could not use is a failed sign-in: the core keeps its previous user,
    // as the page does, and the player is told.
    if (KXJHVeyDataFormat::isBlankString(userId) || KXJHVeyDataFormat::isBlankString(token) ||
        characterCount(token) <= 5) {
        plat::logWarning("channel", "/login/index answered without a usable user or token");
        presentSignInErrorAlert(kUnusableSignInText);
        return;
    }
    // Set before the host is told, because the host may report a role or ask about server entry
    // from inside its callback, and both read this id.
    super_user_id = userId;
    sendSignInAnswer(userId, token);
}

// Shared by "/login/index" and the sub-account chooser, so the host gets the same fields from
// either. The id comes as an argument, and callers store it in super_user_id first.
void ZIRCoreEntity::sendSignInAnswer(const std::string& superUserId, const std::string& token) {
    plat::Json dic = plat::Json::object();
    dic["channel_id"] = platform_id;
    dic["super_user_id"] = superUserId;
    dic["token"] = token;
    dic["auth"] = "1";
    dic["birthday"] = birthday();
    if (auto host = delegate()) host->kxjh_LightGetChannelLoginCallBack(dic);
}

void ZIRCoreEntity::presentSignInErrorAlert(const std::string& message) {
    auto window = plat::Application::shared().delegateWindow();
    auto root = window ? window->rootViewController() : nullptr;
    if (!root) {
        // With no window or root controller there is nothing to present on, so the message goes to
        // the log instead.
        plat::logWarning("channel", "sign-in failed, no window to tell: " + message);
        return;
    }
    auto alert =
        plat::AlertController::alertControllerWithTitle(std::nullopt, message, plat::AlertControllerStyle::Alert);
    // The device code is read when the button is tapped, not while the alert is being built.
    alert->addAction(plat::AlertAction::actionWithTitle(
        "复制设备码", plat::AlertActionStyle::Default,
        [](plat::AlertAction&) { plat::Pasteboard::general().setString(KXJHUUID::uuidForDevice()); }));
    alert->addAction(plat::AlertAction::actionWithTitle("取消", plat::AlertActionStyle::Cancel));
    root->presentViewController(alert, true);
}

// ---- Birthday -----------------------------------------------------------------------------------------

std::string ZIRCoreEntity::zfmGetExpectTimestamp(int year, int month, int day) {
    // The offsets are signed calendar steps from the present moment, so negative ones go back in
    // time. If the shift yields no date, the present moment is used instead.
    const plat::Date now = plat::Date::now();
    const plat::Date shifted = now.adding({.years = year, .months = month, .days = day}).value_or(now);
    return std::to_string(shifted.unixSeconds());
}

std::string ZIRCoreEntity::getTimeFromTimestamp(const std::string& timestamp) {
    // Stays 0 when the text does not start with a number or the number overflows, since from_chars
    // then leaves it untouched; the result is the day Unix time began.
    std::int64_t seconds = 0;
    std::from_chars(timestamp.data(), timestamp.data() + timestamp.size(), seconds);
    return plat::formatDate(plat::Date::fromUnixSeconds(static_cast<double>(seconds)), plat::kDayPattern);
}

// Reckoned from today's date on every call, so it moves on with the calendar: on 2024-05-20 the
// steps give 2005-05-20, then 2005-03-20, then 2005-03-19.
std::string ZIRCoreEntity::birthday() { return getTimeFromTimestamp(zfmGetExpectTimestamp(-19, -2, -1)); }

// ---- Server entry and sub-accounts ----------------------------------------------------------------------

void ZIRCoreEntity::kxjh_canEnterGameWithServiceID(const std::string& serviceId, const std::string& serviceName) {
    // The first check that fails shows its toast and ends the call; the host then gets no
    // canEnterListenCallBack.
    if (KXJHVeyDataFormat::isBlankString(serviceId)) return KXJHShowErrorToast("区服ID为空");
    if (KXJHVeyDataFormat::isBlankString(serviceName)) return KXJHShowErrorToast("区服名为空");
    // super_user_id is optional and is dereferenced in the call below, so this check has to stay
    // ahead of it.
    if (KXJHVeyDataFormat::isBlankString(super_user_id)) return KXJHShowErrorToast("未检测到您的登录信息");
    std::weak_ptr<ZIRCoreEntity> weak = weak_from_this();
    // One wrapper serves both callbacks, which drop their own text and pass "1" or "0". It moves
    // the answer to the main queue, and one that arrives after a sign-out does not reach the host.
    auto answer = plat::weaklyOnMain(weak, plat::inSession([](ZIRCoreEntity& self, const std::string& canEnter) {
                                         if (auto host = self.delegate()) host->canEnterListenCallBack(canEnter);
                                     }));
    tool_.kxjh_canEnterGameWithServiceID(
        serviceId, serviceName, *super_user_id, [answer](const std::string&) { answer("1"); },
        [answer](const std::string&) { answer("0"); });
}

// Lets the player pick a sub-account and then repeats the end of a sign-in for it, without another
// "/login/index". loginResponse therefore stays that of the earlier sign-in.
void ZIRCoreEntity::openEnterView() {
    auto present = enterGamePresenter();
    if (!present) {
        plat::logError("channel", "sub-account chooser asked for but none is installed");
        return;
    }
    std::weak_ptr<ZIRCoreEntity> weak = weak_from_this();
    present(platform_id, plat::weaklyOnMain(weak, plat::inSession([](ZIRCoreEntity& self, const std::string& token,
                                                                     const std::string& userId) {
                                                // Switches the core to the chosen account before the
                                                // host hears of it, so role reports and orders made
                                                // from then on carry the new id.
                                                self.super_user_id = userId;
                                                self.sendSignInAnswer(userId, token);
                                            })));
}
