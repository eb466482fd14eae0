// The cabinet and sponsor tiers happen once: a claim or paid activation tapped again before its
// answer sends nothing more, and a list that ends or shrinks leaves no state button of the old
// tiers that could still claim or order, in both orientations.
#include "cabinet_fixture.h"

namespace cabinet_test {
namespace {

class CabinetOnce : public CabinetTest {
protected:
    void hold(const std::string& path) {
        auto f = opsim::Fault::delayed("/props" + path, std::chrono::milliseconds(300));
        f.times = 1;
        sim_->addFault(f);
    }
    // The state button of tier `i` on the page of `id`.
    std::shared_ptr<plat::Button> stateButton(Form form, const std::string& id, std::size_t i) {
        if (id == "11") {
            selectItem(form, i);
            return cabinet(form)->tierButtons->stateBtn;
        }
        if (form == Form::Mall) return page<KXSponsorVIPPropsCell>()->welfarecellArray.at(i)->stateBtn();
        return rows().at(i)->stateBtn();
    }
    std::size_t spent() {
        return count("/neworder/index") + count("/getprop/infinite") + count("/getprop/supportpower");
    }
};

TEST_F(CabinetOnce, AClaimOrActivationTappedTwiceBeforeItsAnswerIsSentOnce) {
    struct Case {
        const char* id;
        std::size_t tier;
        const char* path;
    };
    for (const Form form : {Form::Mall, Form::PorMall}) {
        for (const Case& c : {Case{"11", 0, "/getprop/infinite"}, Case{"14", 0, "/getprop/supportpower"},
                              Case{"11", 1, "/neworder/index"}, Case{"14", 1, "/neworder/index"}}) {
            SCOPED_TRACE(std::string(windows_test::formName(form)) + " " + c.id + " " + c.path);
            openFresh(form, c.id);
            delegate_->orders.clear();
            auto button = stateButton(form, c.id, c.tier);
            hold(c.path);
            const std::size_t before = count(c.path);
            ui.tap(*button);
            ASSERT_TRUE(env.runUntil([&] { return count(c.path) > before; }, std::chrono::seconds(30), "sent"));
            ui.tap(*button);
            ui.tap(*button);
            const bool order = c.path == std::string("/neworder/index");
            ASSERT_TRUE(env.runUntil([&] { return order ? !delegate_->orders.empty() : !overlay_->toasts().empty(); },
                                     std::chrono::seconds(30), "answered"));
            settle();
            EXPECT_EQ(count(c.path), before + 1);
            EXPECT_EQ(delegate_->orders.size(), order ? 1u : 0u);
            if (!order) {
                EXPECT_EQ(overlay_->toasts(), std::vector<std::string>{"领取成功"});
            }
        }
    }
}

TEST_F(CabinetOnce, AnEndedOrShrunkListLeavesNoStateButtonOfTheOldTiers) {
    for (const Form form : {Form::Mall, Form::PorMall}) {
        SCOPED_TRACE(windows_test::formName(form));
        // The cabinet ends with a paid activation and a claim on show.
        for (const std::size_t tier : {std::size_t{0}, std::size_t{1}}) {
            openFresh(form, "11");
            auto* state = cabinet(form);
            auto button = stateButton(form, "11", tier);
            ASSERT_FALSE(button->isHidden());
            recordEvents(*cell(form, "11"));
            editTiers("11", [](opsim::Json& list) { list = opsim::Json::array(); });
            reload();
            ASSERT_FALSE(cell(form, "11")->nosetLabel()->isHidden());
            EXPECT_EQ(shown(*state->tierButtons->stateBtn), "");
            EXPECT_EQ(shown(*state->tierButtons->disableBtn), "");
            EXPECT_TRUE(state->tierButtons->countLabel->isHidden());
            // Even a tap that still reached the old button sends nothing.
            const std::size_t before = spent();
            events_.clear();
            state->tierButtons->stateBtn->sendActionsForControlEvents(plat::control_event::TouchUpInside);
            settle();
            EXPECT_EQ(spent(), before);
            EXPECT_TRUE(events_.empty());
        }

        // The sponsor tiers shrink to the third (taken) one, then end.
        openFresh(form, "14");
        std::vector<std::shared_ptr<plat::Button>> old;
        if (form == Form::Mall) {
            for (const auto& v : page<KXSponsorVIPPropsCell>()->welfarecellArray)
                old.push_back(v->stateBtn());
        } else {
            for (const auto& r : rows())
                old.push_back(r->stateBtn());
        }
        for (const char* step : {"shrunk", "ended"}) {
            SCOPED_TRACE(step);
            editTiers("14", [step](opsim::Json& list) {
                list = step == std::string("shrunk") ? opsim::Json::array({list[2]}) : opsim::Json::array();
            });
            reload();
            recordEvents(*cell(form, "14"));
            const std::size_t before = spent();
            for (const auto& b : old) {
                if (!b->window()) continue;  // a row the list let go of: nothing can reach it
                EXPECT_FALSE(test::UiDriver::isVisible(*b)) << "a live button of an old tier";
                b->sendActionsForControlEvents(plat::control_event::TouchUpInside);
            }
            settle();
            EXPECT_EQ(spent(), before);
            EXPECT_TRUE(events_.empty());
            events_.clear();
        }
    }
}

}  // namespace
}  // namespace cabinet_test
