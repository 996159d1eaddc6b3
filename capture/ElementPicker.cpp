/*
 * Lets one element of the page be chosen, hidden, shown again and measured, each by a script run
 * in our own world whose short text answer is checked here. The choice and the hidden elements
 * live in the page, so this object holds just the browser and its listener script. TakeMenuTarget
 * or ChooseFirstMatch has to choose an element before HideChosen or ChosenBox can work on it. An
 * answer in no known form becomes an Error or counts as a lost element. ClipToPicture then fits a
 * measured box to the picture.
 */
#include "capture/ElementPicker.h"

#include <webkit2/webkit2.h>

#include <algorithm>
#include <sstream>

#include "base/Error.h"
#include "capture/InnerScrollCapture.h"
#include "capture/PageChanges.h"
#include "capture/PickerBoxFunction.h"
#include "capture/PickerChooseFunction.h"
#include "capture/PickerHideScript.h"
#include "capture/PickerListenerScript.h"
#include "capture/PickerShowScript.h"
#include "capture/PickerTakeScript.h"
#include "capture/ProgramData.h"

namespace quoralt {

namespace {

// The context menu waits for this answer before it opens.
constexpr std::chrono::milliseconds MenuAnswerLimit{1000};

[[noreturn]] void ElementGone() {
    throw Error("The element is no longer on the page", ErrorKind::WrongState);
}

}  // namespace

ElementPicker::ElementPicker(WebBrowser& browser) : browser_(browser) {
    // Our reference is kept until the destructor, because removal names the script by this same
    // pointer.
    listener_ = webkit_user_script_new_for_world(PickerListenerScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                 WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, OurScriptWorld,
                                                 nullptr, nullptr);
    webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(browser_.View()),
                                           listener_);
}

ElementPicker::~ElementPicker() {
    // Reaches the manager through browser_, so the browser must outlive the picker.
    webkit_user_content_manager_remove_script(webkit_web_view_get_user_content_manager(browser_.View()),
                                              listener_);
    webkit_user_script_unref(listener_);
}

MenuTarget ElementPicker::TakeMenuTarget() {
    const std::string answer = browser_.EvaluateInOurWorld(PickerTakeScript, MenuAnswerLimit);
    std::istringstream in(answer);
    // The answer is two whole numbers: "1 3" means an element was chosen and three are hidden.
    // With either number missing the stream fails and the answer is refused.
    int element = 0;
    MenuTarget target;
    in >> element >> target.Hidden;
    if (!in) {
        throw Error("The page gave an unreadable answer: " + answer, ErrorKind::Browser);
    }
    target.Element = element != 0;
    return target;
}

void ElementPicker::HideChosen() {
    if (browser_.EvaluateInOurWorld(PickerHideScript) != "hidden") {
        ElementGone();
    }
}

bool ElementPicker::ChooseFirstMatch(const std::string& selector) {
    const std::string answer = browser_.EvaluateInOurWorld(std::string("(") + PickerChooseFunction + ")(" +
                                                           ScriptString(selector) + ")");
    // Anything but the two known words throws, so false can only mean that nothing matched.
    if (answer != "chosen" && answer != "none") {
        throw Error("The page gave an unreadable answer: " + answer, ErrorKind::Browser);
    }
    return answer == "chosen";
}

int ElementPicker::ShowHidden() {
    const std::string answer = browser_.EvaluateInOurWorld(PickerShowScript);
    std::istringstream in(answer);
    int shown = 0;
    if (!(in >> shown)) {
        throw Error("The page gave an unreadable answer: " + answer, ErrorKind::Browser);
    }
    return shown;
}

PixelRect ElementPicker::ChosenBox() {
    // Measured first: the capture takes such an area instead of the document.
    const std::optional<InnerScroller> inner = FindInnerScroller(browser_);
    const std::string area =
        inner ? "{width: " + std::to_string(inner->Width) + ", height: " + std::to_string(inner->Height) + "}"
              : std::string("null");
    const std::string answer =
        browser_.EvaluateInOurWorld(std::string("(") + PickerBoxFunction + ")(" + area + ")");
    // The two words are tested before the numbers are read; otherwise they would be reported as
    // unreadable answers.
    if (answer == "gone") {
        ElementGone();
    }
    if (answer == "outside") {
        throw Error("The element is not part of the capture", ErrorKind::WrongState);
    }
    // The edges must come as whole numbers: "10.5" would read as 10 and then fail at ".5".
    std::istringstream in(answer);
    PixelRect box;
    in >> box.X1 >> box.Y1 >> box.X2 >> box.Y2;
    if (!in) {
        throw Error("The page gave an unreadable answer: " + answer, ErrorKind::Browser);
    }
    return box;
}

std::optional<PixelRect> ClipToPicture(const PixelRect& box, int width, int height) {
    // In a picture of 200 x 600, a box from (-10, 20) to (300, 900) becomes (0, 20) to (200, 600).
    const PixelRect part{std::max(box.X1, 0), std::max(box.Y1, 0), std::min(box.X2, width),
                         std::min(box.Y2, height)};
    // A box wholly outside ends up with crossed edges: X from 250 to 300 at width 200 gives X1 250
    // and X2 200. Equality also drops boxes without area.
    if (part.X1 >= part.X2 || part.Y1 >= part.Y2) {
        return std::nullopt;
    }
    return part;
}

}  // namespace quoralt
