/*
 * Passes touches along the responder chain and keeps the one first responder of the process. A
 * touch handler that is not overridden hands the event to nextResponder until the chain ends.
 * Changes of first responder go through setFirst, which calls the observer once the pointer is
 * updated. The pointer owns nothing, so the destructor clears it.
 */
#include "platform/ui/responder.h"

#include "platform/ui/view.h"
#include "platform/ui/window.h"

namespace plat {

namespace {
Responder* gFirstResponder = nullptr;

std::function<void()>& firstResponderObserver() {
    // Never deleted, so responders destroyed while the program exits can still reach it.
    static std::function<void()>* observer = new std::function<void()>();
    return *observer;
}

void setFirst(Responder* responder) {
    if (gFirstResponder == responder) return;
    gFirstResponder = responder;
    if (const auto& observer = firstResponderObserver()) observer();
}
}  // namespace

Point Touch::locationInView(const View* view) const {
    auto w = window_.lock();
    // Positions are kept in window coordinates and returned so when there is no view or the window
    // is gone.
    if (!view || !w) return location_;
    return view->convertPointFrom(location_, w.get());
}

Point Touch::previousLocationInView(const View* view) const {
    auto w = window_.lock();
    if (!view || !w) return previous_;
    return view->convertPointFrom(previous_, w.get());
}

Responder::~Responder() {
    if (gFirstResponder == this) setFirst(nullptr);
}

void Responder::touchesBegan(const TouchSet& touches, const Event& event) {
    if (Responder* next = nextResponder()) next->touchesBegan(touches, event);
}
void Responder::touchesMoved(const TouchSet& touches, const Event& event) {
    if (Responder* next = nextResponder()) next->touchesMoved(touches, event);
}
void Responder::touchesEnded(const TouchSet& touches, const Event& event) {
    if (Responder* next = nextResponder()) next->touchesEnded(touches, event);
}
void Responder::touchesCancelled(const TouchSet& touches, const Event& event) {
    if (Responder* next = nextResponder()) next->touchesCancelled(touches, event);
}

bool Responder::becomeFirstResponder() {
    if (gFirstResponder == this) return true;
    if (!canBecomeFirstResponder()) return false;
    // The old holder may refuse, and then nothing changes. If it resigns through the base method,
    // the observer runs twice: once with no responder, then with this one.
    if (gFirstResponder && !gFirstResponder->resignFirstResponder()) return false;
    setFirst(this);
    return true;
}

bool Responder::resignFirstResponder() {
    if (gFirstResponder != this) return true;
    if (!canResignFirstResponder()) return false;
    setFirst(nullptr);
    return true;
}

bool Responder::isFirstResponder() const { return gFirstResponder == this; }

Responder* Responder::currentFirstResponder() { return gFirstResponder; }

void Responder::setFirstResponderObserver(std::function<void()> observer) {
    firstResponderObserver() = std::move(observer);
}

}  // namespace plat
