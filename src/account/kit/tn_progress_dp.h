#pragma once
// TNProgressDP: the dot-pulse loading view of the account nibs. A grey dot is copied nine times
// around the view's centre (each copy turned 40° from the one before, its pulse 0.7/9 s later);
// `show` pulses every copy from full size to nothing over 0.7 s without end; `showWithTitle`
// also writes the title under the dots with one to three trailing dots, changing every 0.2 s.
// Main thread.
#include <memory>
#include <string>
#include <vector>

#include "platform/dispatch/timer.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

class TNProgressDP : public plat::View {
public:
    static constexpr const char* kNibName = "TNProgressDP";
    static constexpr int kInstanceCount = 9;
    static constexpr double kDotSize = 13;
    static constexpr double kDotTop = 10;  // the dot's centre y
    static constexpr double kPulse = 0.7;
    static constexpr double kTitleInterval = 0.2;
    static constexpr double kTitleGap = 8;
    static constexpr const char* kPulseKey = "showLoadView";

    // initWithFrame: the dots are built for this frame.
    static std::shared_ptr<TNProgressDP> create(const plat::Rect& frame);
    // As the account nibs lay it out (80 × 80).
    static std::shared_ptr<TNProgressDP> fromNib();
    ~TNProgressDP() override;

    PLAT_CLASS_NAME("TNProgressDP")

    void show();
    void showWithTitle(const std::string& title);
    void changeLable();
    void dismiss();

    std::shared_ptr<plat::ImageView> imageView() const { return imageView_.lock(); }
    std::shared_ptr<plat::Label> label() const { return label_.lock(); }
    const std::string& title() const { return title_; }
    std::shared_ptr<plat::RunLoopTimer> timer() const { return timer_.lock(); }
    // The dot and the replicator holding its copies (the dot is the first copy).
    std::shared_ptr<plat::View> dotLayer() const { return dotLayer_.lock(); }
    std::shared_ptr<plat::View> replayer() const { return replayer_.lock(); }
    std::vector<std::shared_ptr<plat::View>> instances() const;

    TNProgressDP() = default;

private:
    void setup();
    void initLoadView();
    void showLoadView();
    void dimssLoadView();
    void stopTitle();

    std::weak_ptr<plat::ImageView> imageView_;
    std::weak_ptr<plat::Label> label_;
    std::string title_;
    std::weak_ptr<plat::RunLoopTimer> timer_;
    std::weak_ptr<plat::View> dotLayer_;
    std::weak_ptr<plat::View> replayer_;
};
