// The per-file function list: a plan for splitting the sources into one
// file per call tree group.
#pragma once

void WriteFuncList();
