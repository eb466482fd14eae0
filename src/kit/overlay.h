#pragma once
// The props parts' loading overlay and error toast, behind a small interface: the overlay views
// come with the progress and toast overlay of the interface layer, which installs itself here;
// tests install a recording double. Every call arrives on the main queue.
#include <memory>
#include <string>

class KXJHOverlay {
public:
    virtual ~KXJHOverlay() = default;
    // Shows the loading overlay (a second show while shown brings it to the front).
    virtual void showProgress() = 0;
    // Hides it; no counting: the first dismissal hides it.
    virtual void dismissProgress() = 0;
    // The error-style toast.
    virtual void showErrorToast(const std::string& text) = 0;

    // The installed overlay; a quiet one that only logs until another is installed.
    static std::shared_ptr<KXJHOverlay> sharedInstance();
    static void install(std::shared_ptr<KXJHOverlay> overlay);
    static void resetForTesting();
};

// The loading overlay's operations as the props transport calls them: each posts its work to
// the main queue, so they may be called from any thread.
class KXJHProgressView {
public:
    static void show();
    static void dissmiss();
};

// Posts an error toast to the main queue.
void KXJHShowErrorToast(const std::string& text);
