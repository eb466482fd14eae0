#pragma once
// The resource cabinet's item buttons and the portrait prize tile. An item button shows one
// cabinet item (picture, title, price, and the free-claim badge while the item is open and not
// yet claimed); its selected state, set by the page, swaps the background. The landscape and
// portrait buttons share this logic and differ in art, frames and text style. The prize tile
// shows one prize (picture, amount badge, name). They wire no actions. Main queue only.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "props/models/activity_payloads.h"

class KXJHResourceItemButton : public plat::Button {
public:
    void setModel(std::shared_ptr<RPList> model);
    const std::shared_ptr<RPList>& model() const { return model_; }

    std::shared_ptr<plat::ImageView> prop_getImg, icon;
    std::shared_ptr<plat::Label> name, money;

    struct Layout {
        const char* folder;  // "mall" or "portrait"
        plat::Rect badge, icon, name, money;
        bool portrait;
    };

protected:
    KXJHResourceItemButton(const plat::Rect& frame, const Layout& layout);
    void drawIt();

private:
    double f() const;
    const Layout& layout_;
    std::shared_ptr<RPList> model_;
};

// Landscape, 98 x 105 on the cabinet page.
class KXResourceBtn final : public KXJHResourceItemButton {
public:
    explicit KXResourceBtn(const plat::Rect& frame = {});
    PLAT_CLASS_NAME("KXResourceBtn")
};

// Portrait, 98 x 95 in the cabinet's list.
class KXPorResourceBtn final : public KXJHResourceItemButton {
public:
    explicit KXPorResourceBtn(const plat::Rect& frame = {});
    PLAT_CLASS_NAME("KXPorResourceBtn")
};

// A prize of the portrait cabinet's grids, 52 x 65.
class KXPorPropsBtn final : public plat::Button {
public:
    explicit KXPorPropsBtn(const plat::Rect& frame = {});
    PLAT_CLASS_NAME("KXPorPropsBtn")
    void setModel(std::shared_ptr<Items> model);
    const std::shared_ptr<Items>& model() const { return model_; }

    std::shared_ptr<plat::ImageView> iconBg, icon;
    std::shared_ptr<plat::Label> num, name;

private:
    void drawIt();
    std::shared_ptr<Items> model_;
};

// The picture at `address` when it is a web address; anything else clears it.
void KXJHShowPicture(plat::ImageView& view, const std::string& address);
