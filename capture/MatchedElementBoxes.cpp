/*
 * Walks each selector's matches by index: a script in the page chooses one match and answers with
 * the match count, then the picker measures the chosen element. The two calls must stay paired,
 * since each choice replaces the last. An element matched by two selectors gives two boxes.
 */
#include "capture/MatchedElementBoxes.h"

#include <algorithm>
#include <cstdlib>

#include "base/Error.h"
#include "capture/PageChanges.h"
#include "capture/PickerChooseMatchFunction.h"

namespace quoralt {

std::vector<PixelRect> MatchedElementBoxes(WebBrowser& browser, ElementPicker& picker,
                                           const std::vector<std::string>& selectors) {
    std::vector<PixelRect> boxes;
    for (const std::string& selector : selectors) {
        // Starting at 1 lets the first question be asked. With 3 matches, index 0 sets count to 3
        // and indexes 1 and 2 follow; with none, count becomes 0 and the loop breaks.
        int count = 1;
        for (int index = 0; index < std::min(count, MostMatchesPerSelector); ++index) {
            const std::string answer =
                browser.EvaluateInOurWorld(std::string("(") + PickerChooseMatchFunction + ")(" +
                                           ScriptString(selector) + ", " + std::to_string(index) + ")");
            char* end = nullptr;
            count = static_cast<int>(std::strtol(answer.c_str(), &end, 10));
            // Rejects an empty answer as well as digits with text after them.
            if (end == answer.c_str() || *end != '\0') {
                throw Error("The page gave an unreadable answer: " + answer, ErrorKind::Browser);
            }
            if (index >= count) {
                break;
            }
            try {
                const PixelRect box = picker.ChosenBox();
                if (box.X2 > box.X1 && box.Y2 > box.Y1) {
                    boxes.push_back(box);
                }
            } catch (const Error& error) {
                if (error.Kind() != ErrorKind::WrongState) {
                    throw;  // the page did not answer; outside the capture is no failure
                }
            }
        }
    }
    return boxes;
}

}  // namespace quoralt
