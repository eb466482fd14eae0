#pragma once
// The account service's store of settings and sign-in state. Identifiers come from "TN.plist"
// and the "TNAppInfo/Channel" folder of the main bundle; the signed-in account lives in user
// defaults ("TN_*" keys) except the password, the login token and the saved accounts, which
// live only in the secure store (items whose service and account are both the item name).
// Values an earlier version left in user defaults under those three names are moved into the
// secure store on first read.
//
// The shared instance is created and dropped under one lock; everything else is called on the
// main queue. Secure-store calls run on one serial queue of their own: writes are queued and
// return at once (a locked keyring takes seconds per call), reads wait for the writes before them.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/json.h"

class ShareVale {
public:
    using Text = std::optional<std::string>;

    static std::shared_ptr<ShareVale> sharedInstance();
    // Drops the shared instance; the next one re-reads every kept value.
    static void distroyInstance();
    // Tests: the bundle folder the configuration is read from (nothing: the main bundle).
    static void setBundleRootForTesting(std::optional<std::filesystem::path> root);

    // Secure-store item names.
    static constexpr std::string_view kPasswordItem = "TN_pwd";
    static constexpr std::string_view kLoginTokenItem = "TN_loginToken";
    static constexpr std::string_view kAccountsItem = "TN_accounts";

    ShareVale();

    std::uint64_t loginStyle() const;
    void setLoginStyle(std::uint64_t style);

    Text appID();
    void setAppID(Text value) { appID_ = std::move(value); }
    Text gameID();
    void setGameID(Text value) { gameID_ = std::move(value); }
    Text chanelid();
    void setChanelid(Text value) {
        chanelid_ = std::move(value);
        chanelidRead_ = true;
    }
    Text phoneType();
    void setPhoneType(Text value) { phoneType_ = std::move(value); }
    Text version();
    void setVersion(Text value) { version_ = std::move(value); }
    Text appKey();
    void setAppKey(Text value) { appKey_ = std::move(value); }

    Text userName() const;
    void setUserName(const Text& value);
    // Secure store; the write is queued, a failed one is logged (without the value) and keeps
    // nothing elsewhere.
    Text passWord() const;
    void setPassWord(const Text& value);

    Text userID() const { return userID_; }
    void setUserID(Text value) { userID_ = std::move(value); }
    Text productName() const { return productName_; }
    void setProductName(Text value) { productName_ = std::move(value); }
    Text productDesc() const { return productDesc_; }
    void setProductDesc(Text value) { productDesc_ = std::move(value); }

    Text noticeId() const;
    void setNoticeId(const Text& value);
    Text ptbValue() const;
    void setPtbValue(const Text& value);
    Text subUserName() const;
    void setSubUserName(const Text& value);
    Text isRz() const;
    void setIsRz(const Text& value);
    Text sid() const;
    void setSid(const Text& value);
    std::int64_t suHomeCount() const;
    void setSuHomeCount(std::int64_t value);
    std::int64_t suGiftCount() const;
    void setSuGiftCount(std::int64_t value);
    std::int64_t suCouponCount() const;
    void setSuCouponCount(std::int64_t value);

    Text loginToken() const;
    void setLoginToken(const Text& value);

    bool isHideSuspend() const { return isHideSuspend_; }
    void setIsHideSuspend(bool value) { isHideSuspend_ = value; }
    bool isNotAutoLogin() const;
    void setIsNotAutoLogin(bool value);
    Text iosWapBoxUrl() const { return iosWapBoxUrl_; }
    void setIosWapBoxUrl(Text value) { iosWapBoxUrl_ = std::move(value); }

    // The saved-accounts list: an array of {"userName", "passWord"} objects (empty when absent).
    plat::Json savedAccounts() const;
    void setSavedAccounts(const plat::Json& accounts);

    // The dictionary of "TN.plist", or nothing.
    std::optional<plat::Json> getTNPlist() const;

private:
    std::filesystem::path bundleRoot() const;
    Text plistValue(std::string_view key) const;
    Text textDefault(std::string_view key) const;
    void setTextDefault(std::string_view key, const Text& value);

    Text appID_, gameID_, chanelid_, phoneType_, version_, appKey_;
    bool chanelidRead_ = false;
    Text userID_, productName_, productDesc_, iosWapBoxUrl_;
    bool isHideSuspend_ = false;
};

// Secure-store reads and writes with the migration from user defaults; shared with the request
// sets that keep the saved-accounts list.
namespace share_vale_detail {
std::optional<std::string> readSecret(std::string_view item);
void writeSecret(std::string_view item, const std::optional<std::string>& value);
}  // namespace share_vale_detail
