#include "report/dot.h"

#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/report_file.h"
#include "base/encoding.h"
#include "names/tree.h"
#include "report/primitives.h"

namespace {

// The graph being written: its stream, and its nodes with their ids.
struct DotGraph {
    FILE *fp;
    std::unordered_map<const SymRec *, int> nodeId;
    std::vector<const SymRec *> nodes;
};

// A DOT string body: quotes and backslashes escaped, and any byte that is
// not part of valid UTF-8 replaced, since Graphviz refuses such input.
std::string DotText(const std::string &s)
{
    std::string out;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(s.c_str());
    while (*p) {
        unsigned cp;
        int len = ENC_Utf8Seq(p, &cp);
        if (len == 0) {
            out += '?';
            p++;
            continue;
        }
        if (*p == '"' || *p == '\\')
            out += '\\';
        out.append(reinterpret_cast<const char *>(p), len);
        p += len;
    }
    return out;
}

void Collect(DotGraph &g, const SymRec *rec)
{
    if (!rec)
        return;
    Collect(g, rec->left);
    if (rec->group > 0) {
        g.nodeId[rec] = static_cast<int>(g.nodes.size());
        g.nodes.push_back(rec);
    }
    Collect(g, rec->right);
}

const char *KindShape(SymKind kind)
{
    switch (kind) {
    case SymKind::FUNCTION: return "box";
    case SymKind::PROTOTYPE: return "octagon";
    case SymKind::VARIABLE: return "ellipse";
    case SymKind::MACRO: return "diamond";
    case SymKind::COMMENT: return "note";
    default: return "plaintext";
    }
}

// Records of one input file share a colour.
const char *FileColour(const char *file)
{
    static const char *const palette[] = {
        "#cfe2f3", "#d9ead3", "#fff2cc", "#f4cccc", "#d9d2e9", "#fce5cd",
        "#d0e0e3", "#ead1dc", "#c9daf8", "#e6b8af", "#b6d7a8", "#ffe599",
    };
    int k = 0;
    for (FileNode *f = reports.input->fileList; f; f = f->next, k++)
        if (f->name == file)
            return palette[k % (sizeof palette / sizeof palette[0])];
    return "#ffffff";
}

void WriteNode(DotGraph &g, const SymRec *rec)
{
    char ref[32];
    RefNumber(ref, sizeof ref, rec->group, rec->seq);
    fprintf(g.fp, "    n%d [label=\"%s\\n%s\", shape=%s, style=filled, fillcolor=\"%s\"];\n",
            g.nodeId[rec], DotText(ENC_Utf8(rec->name)).c_str(), ref, KindShape(rec->kind),
            FileColour(rec->file));
}

void WriteClusters(DotGraph &g)
{
    for (int k = 1; k <= reports.groupCnt; k++) {
        const char *title = reports.input->GroupTitle(k - 1);
        fprintf(g.fp, "  subgraph cluster_%d {\n    label=\"Group %d%s%s\";\n", k, k,
                title[0] ? " " : "", DotText(ENC_Utf8(title)).c_str());
        for (const SymRec *rec : g.nodes)
            if (rec->group == k)
                WriteNode(g, rec);
        fprintf(g.fp, "  }\n");
    }
}

// One edge for each distinct user and used pair; a use across files is
// dashed.
void WriteEdges(DotGraph &g)
{
    for (const SymRec *rec : g.nodes) {
        for (const LinkNode *l = rec->callees; l; l = l->next) {
            if (!IsLastLink(l) || !l->rec->group)
                continue;
            fprintf(g.fp, "  n%d -> n%d%s;\n", g.nodeId[rec], g.nodeId[l->rec],
                    l->rec->file != rec->file ? " [style=dashed]" : "");
        }
    }
}

} // namespace

void WriteDot(const std::string &path)
{
    DotGraph g;
    g.fp = CHK_Open(path, "w");
    Collect(g, reports.root);
    fprintf(g.fp, "digraph nrxt {\n  rankdir=LR;\n  node [fontname=\"sans-serif\"];\n");
    WriteClusters(g);
    WriteEdges(g);
    fprintf(g.fp, "}\n");
    CHK_Written(g.fp, path.c_str());
    fclose(g.fp);
}
