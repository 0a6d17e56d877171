// The per-file name lists: each input file with the names it defines.
#pragma once

void WriteFileLists(bool namesOnly);
