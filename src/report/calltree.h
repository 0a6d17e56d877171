// The call tree report, which also gives records their reference numbers.
#pragma once

struct LinkNode;

constexpr int TREE_DEPTH_DEFAULT = 84;
constexpr int TREE_DEPTH_LIMIT = 100000;
extern int treeDepthMax;   // a shown node this deep ends the run (--max-depth)

void WriteCallTree();
void WriteCallTreeDeep();   // the same, with room for --max-depth
void WriteTreeNode(LinkNode *link, int level);
int LaterRootGroup(const char *name);
