#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Error.h"
#include "capture/WebDocument.h"

namespace quoralt::testing {

// A scripted document: a page image of the scroll size, a client area, and a
// log of every tile painted. Each painted tile draws the page at the current
// offsets into (2, 2) of the target, with its tile number in the blue byte
// and a red 2-pixel border, so the result shows which tile every pixel came
// from and whether the copy started at (2, 2).
struct FakePage {
    int ScrollWidth = 0;
    int ScrollHeight = 0;
    int ClientWidth = 0;
    int ClientHeight = 0;
    int Left = 0;
    int Top = 0;
    bool RootHasClientArea = true;
    bool CanRender = true;
    std::optional<int> FailingTile;              // DrawToDC of this tile (1-based) returns an error
    std::optional<int> ScrollReadsUntilFailure;  // scroll offset reads allowed before one throws
    int ScrollReads = 0;
    struct Tile {
        int Left;
        int Top;
    };
    std::vector<Tile> Tiles;
    int Locks = 0;
    int MaxLocks = 0;
    std::string Painter;  // "root" or "body": which element painted

    // The page's own colour at (x, y), without the tile number.
    static std::uint8_t Green(int x) { return static_cast<std::uint8_t>(x % 251); }
    static std::uint8_t Red(int y) { return static_cast<std::uint8_t>(y % 241); }
};

class FakeElement : public WebElement {
public:
    FakeElement(std::shared_ptr<FakePage> page, bool isRoot) : page_(std::move(page)), isRoot_(isRoot) {}

    std::shared_ptr<WebElement> ParentElement() override {
        return isRoot_ ? nullptr : std::make_shared<FakeElement>(page_, true);
    }
    int ScrollWidth() override { return page_->ScrollWidth; }
    int ScrollHeight() override { return page_->ScrollHeight; }
    int ClientWidth() override { return isRoot_ && !page_->RootHasClientArea ? 0 : page_->ClientWidth; }
    int ClientHeight() override { return isRoot_ && !page_->RootHasClientArea ? 0 : page_->ClientHeight; }
    int ScrollLeft() override {
        CountRead();
        return page_->Left;
    }
    void SetScrollLeft(int offset) override {
        page_->Left = Clamp(offset, page_->ScrollWidth - page_->ClientWidth);
    }
    int ScrollTop() override {
        CountRead();
        return page_->Top;
    }
    void SetScrollTop(int offset) override {
        page_->Top = Clamp(offset, page_->ScrollHeight - page_->ClientHeight);
    }
    bool CanRender() override { return page_->CanRender; }

    int DrawToDC(RasterImage& target) override {
        FakePage& page = *page_;
        page.Tiles.push_back({page.Left, page.Top});
        page.Painter = isRoot_ ? "root" : "body";
        const int tile = static_cast<int>(page.Tiles.size());
        if (page.FailingTile == tile) {
            return 1;
        }
        target.Fill(0, 0, 255);  // red margin around the client area
        for (int y = 0; y < page.ClientHeight && 2 + y < target.Height(); ++y) {
            for (int x = 0; x < page.ClientWidth && 2 + x < target.Width(); ++x) {
                target.SetPixel(2 + x, 2 + y, static_cast<std::uint8_t>(tile), FakePage::Green(page.Left + x),
                                FakePage::Red(page.Top + y));
            }
        }
        return 0;
    }

private:
    static int Clamp(int offset, int limit) { return std::max(0, std::min(offset, std::max(limit, 0))); }
    void CountRead() {
        if (page_->ScrollReadsUntilFailure && page_->ScrollReads++ >= *page_->ScrollReadsUntilFailure) {
            throw Error("Scroll offset unreadable");
        }
    }

    std::shared_ptr<FakePage> page_;
    bool isRoot_;
};

class FakeDocument : public WebDocument {
public:
    explicit FakeDocument(std::shared_ptr<FakePage> page) : page_(std::move(page)) {}
    std::shared_ptr<WebElement> Body() override { return std::make_shared<FakeElement>(page_, false); }

private:
    std::shared_ptr<FakePage> page_;
};

class FakeBrowser : public BrowserControl {
public:
    explicit FakeBrowser(std::shared_ptr<FakePage> page) : page_(std::move(page)) {}
    std::shared_ptr<WebDocument> Document() override {
        return page_ ? std::make_shared<FakeDocument>(page_) : nullptr;
    }
    CaptureLock LockForCapture() override {
        if (!page_) {
            return CaptureLock();
        }
        page_->MaxLocks = std::max(page_->MaxLocks, ++page_->Locks);
        auto page = page_;
        return CaptureLock([page] { --page->Locks; });
    }

private:
    std::shared_ptr<FakePage> page_;
};

}  // namespace quoralt::testing
