#include "output/PaperSize.h"

namespace quoralt {

PaperSize PaperSizeForEntry(int entry, int imageWidth, int imageHeight) {
    switch (entry) {
        case 1:
            return {842, 1190};
        case 2:
            return {595, 842};
        case 3:
            return {421, 595};
        default:
            // "A6" has no size of its own in the list: like entry 0, the capture's size.
            return {imageWidth, imageHeight};
    }
}

}  // namespace quoralt
