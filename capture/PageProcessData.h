#pragma once

#include <string>
#include <vector>

#include "capture/SiteAccess.h"

struct _WebKitWebContext;

namespace quoralt {

// Hands our page-process extension what each page process needs from its start, before
// its first request and its first document: the headers for every request of its pages
// (none in the window) and the generic hiding tables. It goes as the extension's
// initialization data, not by a message, so that the fresh process a later page may get
// has it too. Call before the context starts a page process; processes started before
// keep what they had.
void GiveDataToPageProcesses(_WebKitWebContext* context, const std::vector<HttpHeader>& headers = {});

// Offers the generic hiding table in the file at path to the page processes started from
// now on, under name; the shipped table is always offered under its file name (see
// AdBlocking.h). Throws Error when the file cannot be read.
void OfferGenericHidingTable(const std::string& name, const std::string& path);

}  // namespace quoralt
