// Activity data: the model switch, the dictionary of activity models and answers that arrive
// after the view model has gone.
#include "requests_fixture.h"

namespace props_requests_test {
namespace activity_data_test {

class ActivityDataTest : public PropsRequestsTest {
protected:
    void SetUp() override {
        PropsRequestsTest::SetUp();
        sim_->withState([](plat::Json& s) {
            s["props"]["menus"] = {
                {"8", {{"id", "8"}, {"title", "在线一"}, {"menu_info", plat::Json::object()}}},
                {"12", {{"id", "12"}, {"title", "转盘"}, {"menu_info", {{"welfare_nums", 0}}}}},
                {"03", {{"id", "3"}, {"title", "特权"}}},
                {"16", {{"id", "16"}, {"title", "无模型"}}},
            };
        });
    }

    // Loads an activity; true when the success block ran (with the view model's mDict).
    bool load(const std::shared_ptr<KXJHPropsGiftsViewModel>& vm, const std::string& menuId) {
        Outcome o;
        const auto* seen = &vm->mDict();
        bool sameDict = false;
        run(
            [&](Outcome& out) {
                vm->loadMenuDataWithDic(
                    {{"menu_id", menuId}, {"server_id", "s1"}},
                    [&out, &sameDict, seen](const KXJHPropsGiftsViewModel::ActivityDict* d) {
                        sameDict = d == seen;
                        out.record("success", plat::Json());
                    },
                    fail(out));
            },
            o, menuId != "99");
        EXPECT_TRUE(!o.done() || sameDict) << "the success block gets the view model's own mDict";
        EXPECT_TRUE(!o.done() || o.onMain);
        return o.done();
    }

    template <class Model>
    std::shared_ptr<Model> model(const std::string& id) {
        const auto found = vm_->mDict().find(id);
        return found == vm_->mDict().end() ? nullptr : activityModelAs<Model>(found->second);
    }
    std::vector<std::string> keys() {
        std::vector<std::string> out;
        for (const auto& [key, value] : vm_->mDict())
            out.push_back(key);
        return out;
    }
};

TEST_F(ActivityDataTest, ModelsAreStoredUnderTheIdAsSentAndReplaced) {
    EXPECT_TRUE(vm_->mDict().empty());
    ASSERT_TRUE(load(vm_, "8"));
    ASSERT_TRUE(load(vm_, "12"));
    EXPECT_EQ(keys(), (std::vector<std::string>{"12", "8"}));
    const auto first = model<KXOnlineTimeModel>("8");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->title, "在线一");
    ASSERT_NE(model<KXTurnTablePropsModel>("12"), nullptr);

    // Loading "8" again replaces its model.
    sim_->withState([](plat::Json& s) { s["props"]["menus"]["8"]["title"] = "在线二"; });
    ASSERT_TRUE(load(vm_, "8"));
    const auto second = model<KXOnlineTimeModel>("8");
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->title, "在线二");

    // "03" picks the gift-menu class and is kept under "03"; "16" has no class: nothing stored,
    // the page is still answered.
    ASSERT_TRUE(load(vm_, "03"));
    ASSERT_NE(model<KXJHPropsModel>("03"), nullptr);
    EXPECT_EQ(model<KXJHPropsModel>("03")->title, "特权");
    ASSERT_TRUE(load(vm_, "16"));
    EXPECT_EQ(keys(), (std::vector<std::string>{"03", "12", "8"}));

    // Ids whose number is out of range or absent choose no class.
    for (const char* id : {"99999999999999999999", "abc", ""})
        vm_->setEventDataModelWithID(id, plat::Json::object());
    EXPECT_EQ(keys(), (std::vector<std::string>{"03", "12", "8"}));

    // An activity the server does not open (code 201): no block, nothing changed.
    EXPECT_FALSE(load(vm_, "99"));
    EXPECT_EQ(keys(), (std::vector<std::string>{"03", "12", "8"}));
}

TEST_F(ActivityDataTest, CodeAsTextAndMissingData) {
    auto scripted = [&](const plat::Json& body) {
        auto fault = opsim::Fault::httpStatus("/props/newmenu/index", 200);
        fault.body = body.dump();
        fault.times = 1;
        sim_->addFault(fault);
    };
    scripted({{"code", "200"}, {"data", {{"title", "文字码"}}}});
    ASSERT_TRUE(load(vm_, "8"));
    EXPECT_EQ(model<KXOnlineTimeModel>("8")->title, "文字码");

    // "200" without "data": an empty envelope, which the page shows as its empty state.
    scripted({{"code", 200}});
    ASSERT_TRUE(load(vm_, "12"));
    const auto empty = model<KXTurnTablePropsModel>("12");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->title, "");
    EXPECT_EQ(empty->menu_info, nullptr);
}

TEST_F(ActivityDataTest, AnAnswerAfterTheViewModelHasGoneStoresNothing) {
    auto vm = KXJHPropsGiftsViewModel::create();
    std::weak_ptr<KXJHPropsGiftsViewModel> watch = vm;
    Outcome o;
    vm->loadMenuDataWithDic(
        {{"menu_id", "8"}},
        [&o](const KXJHPropsGiftsViewModel::ActivityDict* d) {
            o.record("success", d == nullptr ? plat::Json("gone") : plat::Json(d->size()));
        },
        fail(o));
    vm.reset();  // the window closed while the request was out
    EXPECT_TRUE(watch.expired()) << "a request must not keep its view model alive";
    ASSERT_TRUE(env.runUntil([&] { return o.done(); }, std::chrono::seconds(30), "menu answer"));
    EXPECT_EQ(o.value, "gone");
}

}  // namespace activity_data_test
}  // namespace props_requests_test
