// The call tree report, which also gives records their reference numbers.
#pragma once

struct LinkNode;

extern int treeDepthMax;   // a shown node this deep ends the run

void WriteCallTree();
void WriteTreeNode(LinkNode *link, int level);
int LaterRootGroup(const char *name);
