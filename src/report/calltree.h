// The call tree report, which also gives records their reference numbers.
#pragma once

struct LinkNode;


void WriteCallTree();
void WriteCallTreeDeep();   // the same, with room for --max-depth
void WriteTreeNode(LinkNode *link, int level);
int LaterRootGroup(const char *name);
