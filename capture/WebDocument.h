#pragma once

#include <functional>
#include <memory>

#include "image/RasterImage.h"

namespace quoralt {

// One element of the laid-out document, as the renderer and the capture see it.
// Sizes and offsets are in CSS pixels. Every read or write that cannot be
// carried out throws Error; the caller passes the failure on.
class WebElement {
public:
    virtual ~WebElement() = default;

    // The element's parent; nullptr when it has none (the root element).
    virtual std::shared_ptr<WebElement> ParentElement() = 0;

    virtual int ScrollWidth() = 0;
    virtual int ScrollHeight() = 0;
    virtual int ClientWidth() = 0;
    virtual int ClientHeight() = 0;

    // A written offset is clamped to 0 .. scroll size - client size by the
    // document; reading it back gives the clamped value.
    virtual int ScrollLeft() = 0;
    virtual void SetScrollLeft(int offset) = 0;
    virtual int ScrollTop() = 0;
    virtual void SetScrollTop(int offset) = 0;

    // Whether the element can paint itself (DrawToDC is usable).
    virtual bool CanRender() = 0;
    // Paints the visible client area (scroll bars excluded) with its top-left
    // corner at (2, 2) of target, clipped to target. Returns 0 on success;
    // any other value means nothing usable was painted.
    virtual int DrawToDC(RasterImage& target) = 0;
};

// The current top-level document.
class WebDocument {
public:
    virtual ~WebDocument() = default;
    // The body element; nullptr when the document has none (not HTML).
    virtual std::shared_ptr<WebElement> Body() = 0;
    // The root element; nullptr when there is none (or the document cannot tell).
    virtual std::shared_ptr<WebElement> Root() { return nullptr; }
};

// Held while a capture runs: the visible view stays frozen and the browser's
// events are queued, to be delivered after the last lock is released.
// Move-only; releases on destruction.
class CaptureLock {
public:
    CaptureLock() = default;
    explicit CaptureLock(std::function<void()> release) : release_(std::move(release)) {}
    CaptureLock(CaptureLock&& other) noexcept : release_(std::move(other.release_)) {
        other.release_ = nullptr;
    }
    CaptureLock& operator=(CaptureLock&& other) noexcept {
        if (this != &other) {
            Release();
            release_ = std::move(other.release_);
            other.release_ = nullptr;
        }
        return *this;
    }
    CaptureLock(const CaptureLock&) = delete;
    CaptureLock& operator=(const CaptureLock&) = delete;
    ~CaptureLock() { Release(); }

    void Release() noexcept {
        if (release_) {
            auto release = std::move(release_);
            release_ = nullptr;
            release();
        }
    }

private:
    std::function<void()> release_;
};

// What the whole-page renderer needs of a browser. WebBrowser is the real
// one; tests script their own.
class BrowserControl {
public:
    virtual ~BrowserControl() = default;
    // The current top-level document, or nullptr when there is none.
    virtual std::shared_ptr<WebDocument> Document() = 0;
    // Freezes the view's redraw and holds off events until the lock is released.
    virtual CaptureLock LockForCapture() = 0;
    // Whether the time for the whole page is over: then no wait would answer.
    virtual bool DeadlinePassed() const { return false; }
};

}  // namespace quoralt
