#pragma once
// The mall frame's tests: a fresh application with a delegate window on a screen of the test's
// choosing, the painter's text engine, and small pages that follow the page contract the way the
// activity pages do.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/model.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/color.h"
#include "platform/ui/screen.h"
#include "props/frame/content_controllers.h"
#include "props/frame/page_cells.h"
#include "support/loopback_pictures.h"
#include "support/props_windows_double.h"
#include "support/screen_catalogue.h"
#include "support/test_env.h"
#include "support/ui_driver.h"

namespace frame_test {

// Screens whose factors differ: a tall phone (factor 1), a 16:9 phone (414 / 375 both ways) and
// a tablet (1024 / 667 both ways).
inline constexpr plat::Size kTallPhone{375, 812};
inline constexpr plat::Size kWidePhone{414, 736};
inline constexpr plat::Size kTablet{768, 1024};

inline KXJSuperRoleModel role() {
    return plat::modelFromJson<KXJSuperRoleModel>(plat::Json::parse(
        R"({"super_user_id":"u1","role_id":"r1","superrole_id":"sr1","service_id":"s1","service_name":"一区",
            "role_name":"名","role_level":"30","platform_id":"p1","game_id":"role-game"})"));
}

// An envelope of the gift menus' model class (that of "3" to "9" and "18") with `tiers` tiers, under `id`.
inline KXJHActivityData giftData(const std::string& id, int tiers, std::int64_t dayGiftGet = 0) {
    plat::Json list = plat::Json::array();
    for (int i = 0; i < tiers; ++i)
        list.push_back({{"id", std::to_string(i + 1)}, {"title", "档位"}});
    KXJHActivityData data;
    data.emplace(id,
                 *makeActivityModel("9", {{"rule_1", "每日 0 点刷新，奖励通过邮件发放"},
                                          {"title", "每日福利"},
                                          {"rule_2", "活动期间每日登录即可领取一次免费礼包，礼包内容以页面展示为准。"},
                                          {"menu_id", id},
                                          {"day_gift_get", dayGiftGet},
                                          {"menu_info", {{"list", list}}}}));
    return data;
}

// A gift page as the activity pages build on the base: texts, the daily gift and the notice from
// its envelope, only for its own id; it records the table's calls in order.
template <class Base>
class ContractPage : public Base {
public:
    explicit ContractPage(std::string id) : Base(std::move(id)) {}
    PLAT_CLASS_NAME("ContractPage")
    void binDataWithEvent(const std::string& event, const KXJHActivityData& data, long index) override {
        calls.push_back("bind " + event + " " + std::to_string(index));
        if (event != kId) return;
        const auto it = data.find(event);
        const auto model = it == data.end() ? nullptr : activityModelAs<KXJHPropsModel>(it->second);
        if (!model) return;
        this->showActivityTexts(model->rule_1, model->title, model->rule_2);
        this->showDayGift(model->day_gift_get);
        this->showActivityEnded(!model->menu_info || model->menu_info->list.empty());
    }
    void dayGiftImageClick() override { this->claimDayGift(kId); }
    static constexpr const char* kId = "8";
    std::vector<std::string> calls;
};

class FrameTest : public test::EnvTest {
protected:
    void stage(plat::Size portraitSize, plat::InterfaceOrientation orientation) {
        host_.reset();
        plat::Animator::shared().resetForTesting();
        plat::Application::shared().resetForTesting();
        test::UiDriver::setScreen(portraitSize, 2, orientation);
        host_ = std::make_unique<test::PropsWindowHost>();
    }
    // The screen catalogue's device, turned to `orientation`, with a dark window behind the
    // pictured views.
    void stageCatalogue(plat::InterfaceOrientation orientation) {
        host_.reset();
        plat::Application::shared().resetForTesting();
        test::ScreenCatalogue::useDeviceProfile(orientation);
        host_ = std::make_unique<test::PropsWindowHost>();
        window()->setBackgroundColor(plat::Color::rgb255(40, 30, 48));
        test::useLoopbackPictures();
    }
    void TearDown() override {
        host_.reset();
        plat::ImageLoader::shared().resetForTesting();
        KXJHPageClasses::resetForTesting();
        plat::Application::shared().resetForTesting();
    }
    std::shared_ptr<plat::Window> window() const { return host_->window(); }

    test::UiDriver ui;
    std::unique_ptr<test::PropsWindowHost> host_;
};

}  // namespace frame_test
