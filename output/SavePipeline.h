#pragma once

#include <optional>
#include <string>

#include "output/HeaderStamp.h"
#include "output/OpenPdfDocument.h"
#include "output/OutputContext.h"

namespace quoralt {

// Save: crops the preview image to the selection, stamps the header once per page and
// hands the image to the chosen output, an added PDF page or one JPG, BMP, GIF or PNG file.
// After a Save the preview holds exactly the image that was written.
class SavePipeline {
public:
    SavePipeline(OutputContext& context, OpenPdfDocument& document);

    // The handler of the Save command. Failures propagate to the caller.
    void OnSaveClicked();

private:
    struct HeaderLine {
        std::string Text;
        HeaderFont Font;
    };

    // The header this Save would stamp, if any.
    std::optional<HeaderLine> PendingHeader() const;
    // Throws Error with the format's limit when the image this Save would write,
    // after crop and header, is too big for the format.
    void CheckFormatHoldsResult(OutputFormat format) const;
    void CropToSelection();
    void StampHeaderOnce();
    void AddPdfPage();
    void SaveSingleFile(OutputFormat format);
    std::string SingleFileName(OutputFormat format);

    OutputContext& context_;
    OpenPdfDocument& document_;
};

}  // namespace quoralt
