#pragma once

#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>

#include <functional>

namespace quoralt {

// The caption above the preview that tells how loading goes. In its More
// data look it is a link: blue, underlined, a hand cursor, and a click runs
// the handler. Whether it is shown is separate from its look.
class StatusCaption : public Gtk::EventBox {
public:
    enum class Look { Initial, Loading, MoreData };

    StatusCaption();

    void SetLook(Look look);
    // Shows a remark about the finished capture (a page cut at the ceiling) in
    // the plain look, until the next load sets a look again.
    void ShowNote(const std::string& text);
    Look CurrentLook() const { return look_; }
    std::string Text() const { return label_.get_text(); }
    // Runs the click handler when the look is More data (a click in any other look does nothing).
    void Click();
    void SetClickHandler(std::function<void()> handler) { onClick_ = std::move(handler); }

private:
    void on_realize() override;
    bool on_button_release_event(GdkEventButton* event) override;
    void UpdateCursor();

    Gtk::Label label_;
    Look look_ = Look::Initial;
    std::function<void()> onClick_;
};

}  // namespace quoralt
