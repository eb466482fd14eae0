#pragma once
// The item tile: a prize's icon on its square frame, its amount in the square's lower right
// corner and its name under the square. It draws from its top-left corner; sizes follow the
// factor of the status-bar orientation when it builds or binds. Main queue only.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "props/models/activity_payloads.h"

class KXJHPropsButton : public plat::Button {
public:
    // Made at the caller's frame and built (`drawIt`).
    static std::shared_ptr<KXJHPropsButton> create(const plat::Rect& frame);
    explicit KXJHPropsButton(const plat::Rect& frame);
    PLAT_CLASS_NAME("KXJHPropsButton")

    void drawIt();
    // Binds a prize with the layout of the current orientation.
    void setModel(const Items& model);
    // Binds a prize with the portrait layout whatever the orientation (two portrait rows use it).
    void bindModel(const Items& model);
    const std::optional<Items>& model() const { return model_; }

    std::shared_ptr<plat::ImageView> iconBg();
    std::shared_ptr<plat::ImageView> icon();
    std::shared_ptr<plat::Label> num();
    std::shared_ptr<plat::Label> name();
    // Over icon and amount; hidden after building, pages show it on a prize already taken.
    std::shared_ptr<plat::ImageView> maskingIcon();

protected:
    // The icon of an item from a web address; anything else, or no item (an empty slot), clears it.
    void showIcon(const std::string& address, bool item);

private:
    // The shared binding steps; the two layouts differ in these numbers.
    struct BindLayout {
        double factor;
        double nameMeasure;  // width the name is measured in
        double nameX;
        double nameWidth;
        double nameExtra;   // added to the rounded-up measured height
        double numMeasure;  // measure width of the amount
        double numHeight;   // height of the amount label
    };
    void bind(const Items& model, const BindLayout& layout);

    std::optional<Items> model_;
    std::shared_ptr<plat::ImageView> iconBg_;
    std::shared_ptr<plat::ImageView> icon_;
    std::shared_ptr<plat::Label> num_;
    std::shared_ptr<plat::Label> name_;
    std::shared_ptr<plat::ImageView> maskingIcon_;
};
