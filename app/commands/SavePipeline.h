#pragma once

#include <string>

#include "app/commands/OutputContext.h"
#include "output/CaptureSession.h"

namespace quoralt {

// Save in the main window: the preview's capture goes through the session, cropped to
// the selection and stamped with the header once per page, into an added PDF page or
// one JPG, BMP, GIF or PNG file. After a Save the preview holds exactly the image that
// was written.
class SavePipeline {
public:
    SavePipeline(OutputContext& context, CaptureSession& session);

    // The handler of the Save command. Failures propagate to the caller.
    void OnSaveClicked();

private:
    PageToSave PreviewPage() const;
    std::string SingleFileName(OutputFormat format);

    OutputContext& context_;
    CaptureSession& session_;
};

}  // namespace quoralt
