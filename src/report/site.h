// The site of the run (--html): pages to browse the call trees, every
// name with its parents, children and use sites, and the sources, opened
// straight from the disk.  The pages are nrxt's own (site.js, site.css);
// the data are script files beside them, cut small, so that a view of a
// huge program loads only the few it needs.
#pragma once
#include <string>

struct ReportInput;
struct TreeNumbers;

// Written into dir, a new folder (the run installs it over the old one);
// shownAs is the folder named, for messages.  The call tree is numbered
// before: tree holds its lines.
void WriteSite(const ReportInput &in, const TreeNumbers &tree, const std::string &dir, const std::string &shownAs);

// The marker of a folder that nrxt wrote, so that an old site may be
// replaced and nothing else ever is.
extern const char SITE_MARKER[];
