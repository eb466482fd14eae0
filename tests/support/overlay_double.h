#pragma once
// The progress and toast overlay as tests see it: the toasts shown, in order, and how often the
// loading overlay was dismissed. Safe to call from any queue.
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "kit/overlay.h"

namespace test {

class RecordingOverlay final : public KXJHOverlay {
public:
    void showProgress() override {}
    void dismissProgress() override { ++dismissed; }
    void showErrorToast(const std::string& text) override {
        std::lock_guard lock(mutex_);
        toasts_.push_back(text);
    }
    std::vector<std::string> toasts() {
        std::lock_guard lock(mutex_);
        return toasts_;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        toasts_.clear();
    }

    std::atomic<int> dismissed{0};

private:
    std::mutex mutex_;
    std::vector<std::string> toasts_;
};

}  // namespace test
