#include "capture/ElementPicker.h"

#include <webkit2/webkit2.h>

#include <algorithm>
#include <sstream>

#include "base/Error.h"
#include "capture/InnerScrollCapture.h"
#include "capture/PageChanges.h"
#include "capture/ProgramData.h"

namespace quoralt {

namespace {

// The context menu waits for this answer before it opens.
constexpr std::chrono::milliseconds MenuAnswerLimit{1000};

// Everything lives in window.__quoraltPicker of our world, one per document.
constexpr char ListenerScript[] = R"JS((() => {
  if (window.__quoraltPicker) return;
  const picker = window.__quoraltPicker = {menu: null, chosen: null, hidden: []};
  addEventListener('contextmenu', event => {
    // Events the page dispatches itself open no menu and must not choose for it.
    if (event.isTrusted) picker.menu = {target: event.composedPath()[0], event};
  }, true);
})();)JS";

// Answers "element hidden": 1 or 0, and the count of hidden elements.
constexpr char TakeScript[] = R"JS((() => {
  const picker = window.__quoraltPicker;
  if (!picker) return '0 0';
  const menu = picker.menu;
  picker.menu = null;
  // A cancelled event opened no menu; the one opening now is not ours to name.
  let target = menu && !menu.event.defaultPrevented ? menu.target : null;
  if (target && target.nodeType !== Node.ELEMENT_NODE) target = target.parentElement;
  picker.chosen = target && target.isConnected ? target : null;
  return (picker.chosen ? 1 : 0) + ' ' + picker.hidden.length;
})())JS";

constexpr char HideScript[] = R"JS((() => {
  const picker = window.__quoraltPicker;
  const element = picker && picker.chosen;
  if (!element || !element.isConnected) return 'gone';
  if (!picker.hidden.some(entry => entry.element === element)) {
    picker.hidden.push({element, value: element.style.getPropertyValue('visibility'),
                        priority: element.style.getPropertyPriority('visibility')});
  }
  element.style.setProperty('visibility', 'hidden', 'important');
  return 'hidden';
})())JS";

// Answers "chosen" or "none". A document loaded before the listener has no picker yet.
constexpr char ChooseFunction[] = R"JS((selector) => {
  const picker = window.__quoraltPicker ||
      (window.__quoraltPicker = {menu: null, chosen: null, hidden: []});
  picker.chosen = document.querySelector(selector);
  return picker.chosen ? 'chosen' : 'none';
})JS";

// Puts back what each element's own style said, last hidden first.
constexpr char ShowScript[] = R"JS((() => {
  const picker = window.__quoraltPicker;
  if (!picker) return 0;
  const hidden = picker.hidden;
  picker.hidden = [];
  for (const entry of hidden.reverse()) {
    if (entry.value) entry.element.style.setProperty('visibility', entry.value, entry.priority);
    else entry.element.style.removeProperty('visibility');
  }
  return hidden.length;
})())JS";

// The chosen element's box as the capture lays the page out: "x1 y1 x2 y2", or
// "gone" or "outside". `inner` is the scroll area the capture takes instead of the
// document ({width, height}), or null.
//
// The document is captured as if the view were as large as the page: a box in the
// flow is where its document coordinates say, a box fixed to the view sits where it
// is at the top of the page, or at the end when it hangs at the bottom of the view,
// and a sticky box where it falls at scroll position 0.
constexpr char BoxFunction[] = R"JS((inner) => {
  const picker = window.__quoraltPicker;
  const element = picker && picker.chosen;
  if (!element || !element.isConnected) return 'gone';
  let box = element.getBoundingClientRect();
  let x = box.left, y = box.top;
  if (inner) {
    let area = element;
    while (area && !(area.clientWidth === inner.width && area.scrollHeight === inner.height &&
                     /auto|scroll/.test(getComputedStyle(area).overflowY))) area = area.parentElement;
    if (!area) return 'outside';
    if (area === element) {
      x = 0; y = 0; box = {width: inner.width, height: inner.height};
    } else {
      const frame = area.getBoundingClientRect();
      x -= frame.left + area.clientLeft;
      y += area.scrollTop - (frame.top + area.clientTop);
    }
  } else {
    // A fixed box moves with an ancestor that makes itself its containing block.
    const holdsFixed = s => s.transform !== 'none' || s.perspective !== 'none' || s.filter !== 'none' ||
        (s.backdropFilter && s.backdropFilter !== 'none') || /paint|layout|strict|content/.test(s.contain) ||
        /transform|perspective|filter/.test(s.willChange);
    let pin = null;
    for (let a = element; a; a = a.parentElement) {
      const s = getComputedStyle(a);
      if (s.position === 'fixed' || s.position === 'sticky') pin = {element: a, position: s.position};
      else if (pin && pin.position === 'fixed' && holdsFixed(s)) pin = null;
    }
    const page = document.scrollingElement || document.documentElement;
    if (!pin) {
      x += scrollX; y += scrollY;
    } else if (pin.position === 'fixed') {
      const view = page.clientHeight, r = pin.element.getBoundingClientRect();
      const atBottom = !(r.top <= 0 && r.bottom >= view) && r.top + r.height / 2 > view / 2;
      if (atBottom) y += Math.max(0, page.scrollHeight - view);
    } else if (scrollX || scrollY) {
      const left = scrollX, top = scrollY;
      scrollTo({left: 0, top: 0, behavior: 'instant'});
      box = element.getBoundingClientRect();
      x = box.left; y = box.top;
      scrollTo({left, top, behavior: 'instant'});
    }
  }
  // Outwards to whole pixels, so the crop keeps all of the box.
  const low = v => Math.floor(v + 1e-3), high = v => Math.ceil(v - 1e-3);
  return [low(x), low(y), high(x + box.width), high(y + box.height)].join(' ');
})JS";

[[noreturn]] void ElementGone() {
    throw Error("The element is no longer on the page", ErrorKind::WrongState);
}

}  // namespace

ElementPicker::ElementPicker(WebBrowser& browser) : browser_(browser) {
    listener_ = webkit_user_script_new_for_world(ListenerScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                 WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, OurScriptWorld,
                                                 nullptr, nullptr);
    webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(browser_.View()),
                                           listener_);
}

ElementPicker::~ElementPicker() {
    webkit_user_content_manager_remove_script(webkit_web_view_get_user_content_manager(browser_.View()),
                                              listener_);
    webkit_user_script_unref(listener_);
}

MenuTarget ElementPicker::TakeMenuTarget() {
    const std::string answer = browser_.EvaluateInOurWorld(TakeScript, MenuAnswerLimit);
    std::istringstream in(answer);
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
    if (browser_.EvaluateInOurWorld(HideScript) != "hidden") {
        ElementGone();
    }
}

bool ElementPicker::ChooseFirstMatch(const std::string& selector) {
    const std::string answer =
        browser_.EvaluateInOurWorld(std::string("(") + ChooseFunction + ")(" + ScriptString(selector) + ")");
    if (answer != "chosen" && answer != "none") {
        throw Error("The page gave an unreadable answer: " + answer, ErrorKind::Browser);
    }
    return answer == "chosen";
}

int ElementPicker::ShowHidden() {
    const std::string answer = browser_.EvaluateInOurWorld(ShowScript);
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
        browser_.EvaluateInOurWorld(std::string("(") + BoxFunction + ")(" + area + ")");
    if (answer == "gone") {
        ElementGone();
    }
    if (answer == "outside") {
        throw Error("The element is not part of the capture", ErrorKind::WrongState);
    }
    std::istringstream in(answer);
    PixelRect box;
    in >> box.X1 >> box.Y1 >> box.X2 >> box.Y2;
    if (!in) {
        throw Error("The page gave an unreadable answer: " + answer, ErrorKind::Browser);
    }
    return box;
}

std::optional<PixelRect> ClipToPicture(const PixelRect& box, int width, int height) {
    const PixelRect part{std::max(box.X1, 0), std::max(box.Y1, 0), std::min(box.X2, width),
                         std::min(box.Y2, height)};
    if (part.X1 >= part.X2 || part.Y1 >= part.Y2) {
        return std::nullopt;
    }
    return part;
}

}  // namespace quoralt
