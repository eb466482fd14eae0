#pragma once
// libKXJHLightChannel: maps the channel core's sign-in, role, order and sign-out steps onto the
// account façade and reports back through KXJHLightChannelDelegate. One instance for the
// process; it holds no sign-in state. Called on the main queue.
#include <memory>
#include <string>

#include "channel/channel_interfaces.h"

class libKXJHLightChannel final : public KXJHLightChannel {
public:
    static constexpr const char* kPlatformId = "256";

    static std::shared_ptr<libKXJHLightChannel> sharedInstance();
    // Tests: the next `sharedInstance` is made afresh.
    static void resetForTesting();

    void setDelegate(std::weak_ptr<KXJHLightChannelDelegate> delegate) override { delegate_ = std::move(delegate); }
    void kxjhChannel_setStartLoginListener(std::weak_ptr<KXJHLightChannelDelegate> delegate) {
        setDelegate(std::move(delegate));
    }

    std::string platformId() const override { return kPlatformId; }
    std::string loginUrl() const override;
    std::string orderUrl() const override;

    void kxjhChannel_lightLoginStart() override;
    void kxjhChannel_superRoleUpdate(const KXJHChannelRoleInfo& role) override;
    void kxjhChannel_superOrder(const KXJHChannelOrderInfo& order) override;
    void kxjhChannel_logout() override;

    bool applicationDidFinishLaunchingWithOptions(const plat::Json& options) override;
    // Every one answers true, whether or not the façade took the address.
    bool applicationHandleOpenURL(const std::string& url) override;
    bool applicationOpenURLSourceApplicationAnnotation(const std::string& url, const std::string& source,
                                                       const plat::Json& annotation) override;
    bool applicationOpenURLOptions(const std::string& url, const plat::Json& options) override;
    unsigned applicationSupportedInterfaceOrientationsForWindow() const;

    // The current Unix time in whole seconds, as decimal text.
    static std::string getCurrentTimes();

private:
    std::weak_ptr<KXJHLightChannelDelegate> delegate_;
};
