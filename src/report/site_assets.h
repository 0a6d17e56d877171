// The site's own files (--html), made into texts at build time from
// src/report/site/.
#pragma once

extern const char SITE_INDEX_HTML[];
extern const char SITE_JS[];
extern const char SITE_CSS[];
