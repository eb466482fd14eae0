// Orders happen once: every buy or activation event a page sends while the window's last order is
// unanswered sends nothing more; a lost or unreadable answer is told (never "(null)"), the entry
// reloads, and only then may the next tap order again. Against the simulator's scripted faults.
#include "support/windows_fixture.h"

#include "kit/json_transport.h"
#include "kit/overlay.h"
#include "props/requests/request_blocks.h"
#include "support/overlay_double.h"

namespace windows_test {
namespace {

constexpr const char* kOrderPath = "/props/neworder/index";

plat::Json pack(const char* goodId, const char* title, const char* money) {
    return {{"good_id", goodId}, {"remarks", goodId}, {"title", title}, {"money", money}};
}

KXJHTierChoice privilege(const std::string& id) {
    KXJHTierChoice choice;
    choice.menuId = "4";
    choice.tier.ID = id;
    choice.tier.title = "黄金一档";
    choice.tier.total_money = "98";
    return choice;
}

RPList activation(const std::string& id) {
    RPList t;
    t.ID = id;
    t.title = "赞助一";
    t.money = "30";
    return t;
}

// A page kind's buy as it reaches its window.
struct BuyCase {
    const char* kind;
    Form form;
    std::vector<std::string> menu;
    long type;
    KXJHCellEventData data;
};

std::vector<BuyCase> buyCases() {
    return {
        {"level-limited purchase", Form::PorDiscount, {"18"}, 0, pack("g7", "限购", "6")},
        {"large bill", Form::Gifts, {"18"}, 0, pack("g18", "大额一", "648")},
        {"pack list", Form::Discount, {"18"}, 0, pack("g3", "礼包", "30")},
        {"time-limited gift", Form::PorGifts, {"18"}, 0, pack("g6", "限时", "6")},
        {"lucky-card pack", Form::Gifts, {"18"}, 0, pack("1901", "白金令牌", "6")},
        {"privilege tier", Form::PorGifts, {"4"}, 8, privilege("41")},
        {"resource cabinet", Form::Mall, {"11", "14"}, 7, activation("1101")},
        {"sponsor tier", Form::PorMall, {"14"}, 7, activation("1401")},
    };
}

class WindowOnce : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        overlay_->clear();
        KXJHOverlay::install(overlay_);
    }
    void TearDown() override {
        KXJHJsonTransport::setTimeoutForTesting(std::nullopt);
        WindowsTest::TearDown();
    }
    void fault(opsim::Fault f) {
        f.times = 1;
        sim_->clearFaults();
        sim_->addFault(std::move(f));
    }
    std::shared_ptr<test::RecordingOverlay> overlay_ = std::make_shared<test::RecordingOverlay>();
};

TEST_F(WindowOnce, ABuyTappedAgainWhileItsOrderIsUnansweredOrdersOnce) {
    for (const auto& c : buyCases()) {
        SCOPED_TRACE(c.kind);
        freshWorld();
        delegate_->orders.clear();
        open(c.form, c.menu);
        fault(opsim::Fault::delayed(kOrderPath, std::chrono::milliseconds(300)));
        const std::size_t before = count("/neworder/index");

        send(c.type, c.data);
        ASSERT_TRUE(env.runUntil([&] { return count("/neworder/index") > before; }, std::chrono::seconds(30), "order"));
        EXPECT_TRUE(window_->isOrdering());
        send(c.type, c.data);
        send(c.type, c.data);
        ASSERT_TRUE(env.runUntil([&] { return !delegate_->orders.empty(); }, std::chrono::seconds(30), "handed over"));
        ASSERT_TRUE(env.runUntilIdle());
        EXPECT_EQ(count("/neworder/index"), before + 1);
        EXPECT_EQ(delegate_->orders.size(), 1u);
        EXPECT_FALSE(window_->isOrdering());

        // Answered: the next tap is a new order.
        send(c.type, c.data);
        ASSERT_TRUE(env.runUntil([&] { return delegate_->orders.size() == 2; }, std::chrono::seconds(30), "again"));
        EXPECT_EQ(count("/neworder/index"), before + 2);
        window_->removeFromSuperview();
    }
}

TEST_F(WindowOnce, ALostOrderIsToldAndReloadsBeforeTheNextTapCanOrder) {
    struct LostCase {
        const char* name;
        opsim::Fault fault;
        std::optional<std::string> text;  // the toast, when fixed
    };
    const std::vector<LostCase> cases = {
        {"late", opsim::Fault::noAnswer(kOrderPath), "网络请求超时，请稍后重试！"},
        {"cut mid-body", opsim::Fault::closeMidBody(kOrderPath), std::nullopt},
        {"dropped", opsim::Fault::dropConnection(kOrderPath), std::nullopt},
        {"malformed", opsim::Fault::malformedBody(kOrderPath), kKXJHGenericFailureText},
    };
    for (const Form form : {Form::Gifts, Form::PorMall}) {
        const bool mall = form == Form::PorMall;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(formName(form)) + " " + c.name);
            freshWorld();
            KXJHJsonTransport::setTimeoutForTesting(test::kLostAnswerTimeout);
            delegate_->orders.clear();
            open(form, {mall ? "14" : "18"});
            const KXJHCellEventData data = mall ? KXJHCellEventData(activation("1401")) : pack("g18", "大额一", "648");
            const long type = mall ? 7 : 0;
            fault(c.fault);
            const std::size_t orders = count("/neworder/index");
            const std::size_t loads = count("/newmenu/index");

            send(type, data);
            ASSERT_TRUE(env.runUntil([&] { return !overlay_->toasts().empty(); }, std::chrono::seconds(30), "told"));
            ASSERT_TRUE(
                env.runUntil([&] { return count("/newmenu/index") > loads; }, std::chrono::seconds(30), "reload"));
            ASSERT_TRUE(env.runUntilIdle());
            ASSERT_EQ(overlay_->toasts().size(), 1u);
            const std::string told = overlay_->toasts()[0];
            if (c.text) {
                EXPECT_EQ(told, *c.text);
            } else {
                EXPECT_FALSE(told.empty());
            }
            EXPECT_EQ(told.find("(null)"), std::string::npos);
            EXPECT_TRUE(delegate_->orders.empty()) << "nothing is handed over without an answer";
            EXPECT_EQ(count("/neworder/index"), orders + 1);
            EXPECT_FALSE(window_->isOrdering());

            // The player sees the reloaded entry and taps again: one new order, answered.
            send(type, data);
            ASSERT_TRUE(env.runUntil([&] { return !delegate_->orders.empty(); }, std::chrono::seconds(30), "again"));
            EXPECT_EQ(count("/neworder/index"), orders + 2);
            window_->removeFromSuperview();
        }
    }
}

// The gate covers the whole purchase, not only the props order: taps 80 ms and 1.3 s after the
// first, while the channel core still holds the purchase (its order in flight or its sheet open),
// send nothing. The purchase's end opens the gate; a lost channel order reloads the entry first.
TEST_F(WindowOnce, TapsWhileThePurchaseIsUnderWaySendNothing) {
    delegate_->holdPurchases = true;
    open(Form::Gifts, {"18"});
    const KXJHCellEventData data = pack("g18", "大额一", "648");
    const std::size_t before = count("/neworder/index");
    send(0, data);
    ASSERT_TRUE(env.runUntil([&] { return delegate_->orders.size() == 1; }, std::chrono::seconds(30), "handed over"));
    for (const auto later : {std::chrono::milliseconds(80), std::chrono::milliseconds(1220)}) {
        env.advance(later);
        send(0, data);
        ASSERT_TRUE(env.runUntilIdle());
    }
    EXPECT_EQ(count("/neworder/index"), before + 1);
    EXPECT_EQ(delegate_->orders.size(), 1u);
    EXPECT_TRUE(window_->isOrdering());

    const std::size_t loads = count("/newmenu/index");
    delegate_->held.at(0)(true);  // the channel order was lost
    ASSERT_TRUE(env.runUntil([&] { return count("/newmenu/index") > loads; }, std::chrono::seconds(30), "reload"));
    EXPECT_FALSE(window_->isOrdering());
    send(0, data);
    ASSERT_TRUE(env.runUntil([&] { return delegate_->orders.size() == 2; }, std::chrono::seconds(30), "again"));
    EXPECT_EQ(count("/neworder/index"), before + 2);

    // A purchase the core lets go of without a word (its sheet closed) opens the gate too.
    delegate_->held.clear();
    ASSERT_TRUE(env.runUntilIdle());
    EXPECT_FALSE(window_->isOrdering());
}

}  // namespace
}  // namespace windows_test
