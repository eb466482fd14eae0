#pragma once
// The scenes and nibs of the account resource bundle "DERIR", as code. Storyboard scenes are made
// by storyboard name and scene identifier ("TNUserShow"/"TNLoginVC", "TNSuTabBarVC"/"TNSuWebVC"),
// nibs by the class name they are named after (UIViewExtension::ViewFromXib). A screen's library
// registers its own scenes and nibs (with the outlets its layout lists) before they are asked for;
// the kit registers its nibs itself. A nib's factory runs the view's awakeFromNib.
//
// Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/view.h"
#include "platform/ui/view_controller.h"

// A view made as its nib makes it: built, then its awakeFromNib.
template <class T>
std::shared_ptr<T> DERIRFromNib() {
    auto view = std::make_shared<T>();
    view->awakeFromNib();
    return view;
}

class DERIRScenes {
public:
    using SceneFactory = std::function<std::shared_ptr<plat::ViewController>()>;
    using NibFactory = std::function<std::shared_ptr<plat::View>()>;

    // The one registry, made with the kit's nibs on first use (main thread).
    static DERIRScenes& sharedInstance();
    // Tests: the next `sharedInstance` is made afresh, with the kit's nibs only.
    static void resetForTesting();

    // A later registration under the same name replaces the earlier one.
    void registerScene(const std::string& storyboard, const std::string& identifier, SceneFactory make);
    void registerNib(const std::string& name, NibFactory make);

    // A new controller of the scene; null (and logged) when the storyboard has no such scene.
    std::shared_ptr<plat::ViewController> instantiate(std::string_view storyboard, std::string_view identifier) const;
    // The nib's last top-level object; null (and logged) when there is no such nib.
    std::shared_ptr<plat::View> loadNib(std::string_view name) const;

    bool hasScene(std::string_view storyboard, std::string_view identifier) const;
    bool hasNib(std::string_view name) const;
    // Registered names ("storyboard/identifier" for scenes), sorted.
    std::vector<std::string> sceneNames() const;
    std::vector<std::string> nibNames() const;

private:
    DERIRScenes();
    std::map<std::string, SceneFactory, std::less<>> scenes_;
    std::map<std::string, NibFactory, std::less<>> nibs_;
};
