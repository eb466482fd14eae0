#pragma once
// The reward tier tile of the holiday welfare page (activity 10), one class for both
// orientations: the tier's title written top to bottom, the recharge that reaches it, its reward
// items in a small scrolling area, and its claim button. It never claims by itself: the button
// reports event 5 with "1" to the page, which claims the tier it bound. Frames and label fonts
// follow the orientation at creation; item tiles, the item area and the button font follow it at
// each bind. Main queue only.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/collection_view.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "props/frame/cell_event.h"
#include "props/frame/props_button.h"
#include "props/kit/tier_state.h"
#include "props/models/activity_payloads.h"

// The claim button of a tier: live only while it is reached and not yet claimed.
KXJHTierButton KXJHHolidayClaimButton(const HGProp_List& tier);

class KXHolidayChildCell final : public plat::CollectionViewCell {
public:
    // Made as the grid makes it: built (`setupChilds`).
    static std::shared_ptr<KXHolidayChildCell> create(const std::string& reuseIdentifier = "KXHolidayChildCell");
    explicit KXHolidayChildCell(std::string reuseIdentifier = "KXHolidayChildCell");
    PLAT_CLASS_NAME("KXHolidayChildCell")

    void setupChilds();
    void binData(const std::shared_ptr<HGProp_List>& tier);
    // The text with a line break between every two neighbouring characters, so a label writes it
    // top to bottom. Characters are whole code points: one outside the basic plane stays whole.
    static std::string setVerticalText(const std::string& text);
    void getBtnClick();
    // The item tooltip over the tapped tile.
    void clickFixedBtn(const std::shared_ptr<KXJHPropsButton>& sender);
    std::vector<std::shared_ptr<KXJHPropsButton>> tiles() const;

    KXJHEventHandlerBlock eventHandlerBlock;
    std::shared_ptr<plat::ImageView> contentBg, iconBg, titleBg, ruleBg;
    std::shared_ptr<plat::Label> titleLabel, ruleLabel;
    std::shared_ptr<plat::ScrollView> scrollView;
    std::shared_ptr<plat::Button> getBtn;
};
