#pragma once
// The mall windows' menus: one contract, four looks.
//
//   KXJHGiftsMenuController   landscape gift and discount windows   table, rows s(40), expand toggle
//   KXPorGiftsMenuView        portrait gift and discount windows    strip of s(55) x s(36) tabs
//   KXJHPropsMenuController   landscape props mall window           table of staggered s(52) plates
//   KXPorMallMenuView         portrait props mall window            strip of s(96) x s(41) tabs
//
// The contract (`KXJHMenuContract`) is the logic they share; the looks only say how their list
// view reloads, selects and reacts to a tap:
// - `bindMeniWithArray` stores the list and queues, on the main queue and holding the menu
//   weakly, a reload, the selection of the index and one call of the selection block; an index
//   outside the list queues nothing. The red dots are asked for at once, also for an empty list.
// - `refreshRedList` asks "/boot/redlist" for the role; an answer reloads the entries with the new
//   list and selects the selected entry again, without calling the block. Failures are silent.
// - A tap asks for the red dots, lets the look react (expand, scroll to the centre), selects the
//   entry and calls the block with it; a tap on the selected entry runs the same steps.
// An entry's red dot shows exactly when the list holds a record of its menu with a non-zero
// status (a reused entry never keeps another menu's dot). Main queue only.
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "kit/role_model.h"
#include "platform/ui/cell_reuse.h"
#include "platform/ui/color.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "props/core/records.h"
#include "props/requests/props_gifts_view_model.h"

using KXJHMenuSelectedBlock = std::function<void(const std::shared_ptr<KXJHMenuItem>& item, long index)>;
using KXJHRedList = std::vector<KXRedlistItem>;

class KXJHMenuContract {
public:
    virtual ~KXJHMenuContract() = default;

    const KXJHMenuList& menuArray() const { return menuArray_; }
    const KXJHRedList& listArray() const { return listArray_; }
    std::shared_ptr<KXJHPropsGiftsViewModel> viewModel();
    const KXJHMenuSelectedBlock& cellMenuSelectedBlock() const { return cellMenuSelectedBlock_; }
    void setCellMenuSelectedBlock(KXJHMenuSelectedBlock block) { cellMenuSelectedBlock_ = std::move(block); }
    const std::shared_ptr<KXJSuperRoleModel>& userInfo() const { return userInfo_; }
    void setUserInfo(std::shared_ptr<KXJSuperRoleModel> info) { userInfo_ = std::move(info); }
    const std::optional<plat::IndexPath>& selectedIndexPath() const { return selectedIndexPath_; }

    void bindMeniWithArray(KXJHMenuList list, long index);
    void refreshRedList();

    // Whether the red-dot list shows the dot of `menuId`.
    static bool showsRedDot(const KXJHRedList& list, const std::string& menuId);

protected:
    // The look's list view: reload every entry; select one (or none) without animation or
    // scrolling; the menu itself, weakly, for blocks that outlive a call.
    virtual void reloadEntries() = 0;
    virtual void selectEntry(std::optional<plat::IndexPath> path) = 0;
    virtual std::weak_ptr<KXJHMenuContract> weakMenu() = 0;
    // What the look does on a tap before the entry becomes the selected one.
    virtual void willSelectTappedEntry(const plat::IndexPath&) {}

    // The tap steps; the look calls it from its list view's selection.
    void didTapEntry(const plat::IndexPath& path);
    std::shared_ptr<KXJHMenuItem> itemAt(long index) const;

private:
    KXJHMenuList menuArray_;
    KXJHRedList listArray_;
    std::shared_ptr<KXJHPropsGiftsViewModel> viewModel_;
    KXJHMenuSelectedBlock cellMenuSelectedBlock_;
    std::shared_ptr<KXJSuperRoleModel> userInfo_;
    std::optional<plat::IndexPath> selectedIndexPath_;
};

// ---- Entries ------------------------------------------------------------------------------------

// The look of an entry in one state; sizes on the design canvas.
struct KXJHMenuStateLook {
    const char* art;
    const char* discountArt;  // the art of discount menus; null: `art` for every menu
    plat::Color colour;
    plat::Color discountColour;
    double fontSize = 0;                   // 0: the font stays
    std::optional<plat::Rect> labelFrame;  // none: the frame stays
};

// The look of a menu's entries: the pieces' frames at creation, the label's font and colour, the
// art it starts with, which menus take the discount look, and the two states.
struct KXJHMenuLook {
    bool landscape;  // which scaling rule
    plat::Rect bgFrame, labelFrame, hintFrame;
    const char* font;
    double fontSize;
    std::optional<plat::Color> labelColour;
    const char* bgArt;  // null: no image until a state is applied
    std::set<std::string> discountIds;
    KXJHMenuStateLook selected, unselected;

    double s(double x) const;
    plat::Rect s(const plat::Rect& r) const;
};

// The pieces every entry has, on a table or collection cell: `bgImage`, `menuLabel` and the red
// dot `hintImage` (hidden at first), made on first read and added in that order; the bound item
// and the red-dot list the menu hands over.
template <class Base>
class KXJHMenuEntry : public Base {
public:
    std::shared_ptr<plat::ImageView> bgImage();
    std::shared_ptr<plat::Label> menuLabel();
    std::shared_ptr<plat::ImageView> hintImage();
    const std::shared_ptr<KXJHMenuItem>& itemCell() const { return itemCell_; }
    const KXJHRedList& listArray() const { return listArray_; }
    void setListArray(KXJHRedList list) { listArray_ = std::move(list); }

    // Text, item and red dot; looks add their own steps.
    virtual void bindDta(const std::shared_ptr<KXJHMenuItem>& item, const plat::IndexPath& path);
    // Places the pieces and styles the label (run once when the entry is made).
    void drawIt();
    const KXJHMenuLook& look() const { return look_; }

protected:
    KXJHMenuEntry(std::string reuseIdentifier, const KXJHMenuLook& look);
    // The state's art, colour, font size and label frame.
    void applyLook(bool selected);

private:
    const KXJHMenuLook& look_;
    std::shared_ptr<plat::ImageView> bgImage_;
    std::shared_ptr<plat::Label> menuLabel_;
    std::shared_ptr<plat::ImageView> hintImage_;
    std::shared_ptr<KXJHMenuItem> itemCell_;
    KXJHRedList listArray_;
};

// Makes an entry the way its list view does (construction, then `drawIt`).
template <class T>
std::shared_ptr<T> KXJHMakeMenuEntry(const std::string& reuseIdentifier) {
    auto cell = std::make_shared<T>(reuseIdentifier);
    cell->drawIt();
    return cell;
}

// A state's art and text colour for a menu, on an image view and a label.
void KXJHApplyStateLook(const KXJHMenuStateLook& look, bool discount, plat::ImageView& bg, plat::Label& label);
