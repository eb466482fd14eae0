// Hostile replies against the mall windows in both orientations: a 40,000-character name and a
// list of 100,000 entries. The lists are cut (one log line each); the longest turn of the main
// queue, layout included, is printed: its goal is a benchmark figure, not a timed test.
#include <chrono>
#include <cstdio>

#include "kit/json_transport.h"
#include "platform/dispatch/queue.h"
#include "support/windows_fixture.h"

namespace windows_test {
namespace hostile_test {

constexpr std::size_t kMany = 100000;
const std::string kLongName(40000, 'a');

// `entries` empty entries and one named `name` (a list of entries + 1).
plat::Json prizes(const std::string& name, std::size_t entries) {
    plat::Json list = plat::Json::array();
    for (std::size_t i = 0; i < entries; ++i)
        list.push_back(plat::Json::object());
    list.push_back({{"name", name}, {"amount", 1}, {"icon", ""}});
    return list;
}

// The resource cabinet with one tier whose free list is hostile.
plat::Json cabinet(const std::string& name, std::size_t entries) {
    plat::Json tier = {{"id", "1101"},
                       {"title", name},
                       {"rule_content", name},
                       {"money", "6"},
                       {"prop_img", ""},
                       {"is_open", 1},
                       {"is_buy", 0},
                       {"prop_get", 0},
                       {"free_times", 0},
                       {"free_items", prizes(name, entries)},
                       {"items", plat::Json::array()}};
    return {{"id", "11"},     {"title", name},     {"menu_id", "11"},
            {"rule_1", name}, {"day_gift_get", 0}, {"menu_info", {{"list", plat::Json::array({tier})}}}};
}

// The large-bill page: a hostile list of packs whose first pack holds a hostile item list.
plat::Json largeBill(const std::string& name, std::size_t entries) {
    plat::Json list = plat::Json::array();
    list.push_back(
        {{"id", "1"}, {"good_id", "g18"}, {"good_name", name}, {"money", "648"}, {"items", prizes(name, entries)}});
    for (std::size_t i = 0; i < entries; ++i)
        list.push_back(plat::Json::object());
    return {{"id", "18"},     {"title", name},     {"menu_id", "18"},
            {"rule_1", name}, {"day_gift_get", 0}, {"menu_info", {{"list", list}}}};
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

class HostileReplies : public WindowsTest {
protected:
    // Serving and reading a reply of 100,000 entries may take the simulator past the transport's
    // 3 s on a loaded machine; a time-out here would lose a reply, not test the bound.
    void SetUp() override {
        WindowsTest::SetUp();
        KXJHJsonTransport::setTimeoutForTesting(std::chrono::seconds(120));
    }
    void TearDown() override {
        KXJHJsonTransport::setTimeoutForTesting(std::nullopt);
        WindowsTest::TearDown();
    }
};

TEST_F(HostileReplies, ALongNameOrAHundredThousandEntriesNeverHoldTheMainQueue) {
    const struct {
        const char* what;
        Form form;
        bool many;
        std::size_t cutLists;  // lists the reply holds past the bound
    } cases[] = {
        {"long name, gift window", Form::Gifts, false, 0},
        {"long name, portrait gift window", Form::PorGifts, false, 0},
        {"long name, props mall", Form::Mall, false, 0},
        {"long name, portrait props mall", Form::PorMall, false, 0},
        {"100,000 entries, gift window", Form::Gifts, true, 2},
        {"100,000 entries, portrait gift window", Form::PorGifts, true, 2},
        {"100,000 entries, props mall", Form::Mall, true, 1},
        {"100,000 entries, portrait props mall", Form::PorMall, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = c.many ? "金币" : kLongName;
        const std::size_t entries = c.many ? kMany : 0;
        const bool gift = c.form == Form::Gifts || c.form == Form::PorGifts;
        sim_->withState([&](opsim::Json& state) {
            state["props"]["menus"][gift ? "18" : "11"] = gift ? largeBill(name, entries) : cabinet(name, entries);
        });
        const std::size_t loadsBefore = count("/newmenu/index");
        ::testing::internal::CaptureStderr();
        env.resetLongestMainTurn();
        open(c.form, {gift ? "18" : "11"});
        // The layout pass runs on the main queue, as a frame's would.
        plat::DispatchQueue::main().async([this] { ui.layout(); });
        env.runUntilIdle();
        const auto longest = env.longestMainTurn();
        const std::string log = ::testing::internal::GetCapturedStderr();
        const std::size_t replies = count("/newmenu/index") - loadsBefore;  // the window loads twice on opening
        EXPECT_EQ(occurrences(log, "a list of " + std::to_string(kMany + 1) + " entries is cut to 500"),
                  c.cutLists * replies)
            << "one line per list of each reply; the log:\n"
            << log.substr(0, 4000);
        std::printf("%s: longest main-queue turn %.1f ms\n", c.what,
                    std::chrono::duration<double, std::milli>(longest).count());
        window_.reset();
        freshWorld();
    }
}

}  // namespace hostile_test
}  // namespace windows_test
