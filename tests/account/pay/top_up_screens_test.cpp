// The screen catalogue's platform-coin top-up (portrait, as the user centre is shown): as it opens,
// with a typed amount and WeChat chosen, and refusing an amount. The pictures are for people; the
// checks here are on the view tree.
#include <gtest/gtest.h>

#include "screen_checks.h"
#include "support/screen_catalogue.h"
#include "top_up_fixture.h"

namespace top_up_screens_test {

using test::ScreenCatalogue;
constexpr auto kPortrait = plat::InterfaceOrientation::Portrait;

class TopUpScreens : public top_up_test::TopUpTest {
protected:
    void SetUp() override {
        ScreenCatalogue::useDeviceProfile(kPortrait);
        top_up_test::TopUpTest::SetUp();
    }
    void write(const std::string& state) {
        env.runUntilIdle();
        EXPECT_FALSE(ScreenCatalogue::write("TNSuPtbVC", state, kPortrait).empty());
    }
};

TEST_F(TopUpScreens, ThePage) {
    auto page = open();
    for (const plat::View* view :
         {static_cast<plat::View*>(page->payBtn().get()), static_cast<plat::View*>(page->priceF().get()),
          static_cast<plat::View*>(page->priceButton(15).get())}) {
        pay_test::expectOnScreen(*view);
    }
    EXPECT_GE(page->payBtn()->frame().minY(), page->wxView()->frame().maxY()) << "the pay button under the ways";
    EXPECT_TRUE(test::UiDriver::isVisible(*page->ptbL()));
    write("opened");

    ui.tap(*page->wxBtn());
    page->priceF()->becomeFirstResponder();
    page->priceF()->setText("66.6");
    page->priceF()->resignFirstResponder();
    write("typed-wechat");

    page->priceF()->becomeFirstResponder();
    page->priceF()->setText("1.2.3");
    page->doPay();
    EXPECT_NE(ui.findByText(TNSuPtbVC::kInvalidAmount, page->view().get()), nullptr);
    write("invalid-amount");
}

}  // namespace top_up_screens_test
