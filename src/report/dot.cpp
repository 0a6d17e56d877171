#include "report/dot.h"

#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/report_file.h"
#include "base/encoding.h"
#include "base/texts.h"
#include "names/tree.h"
#include "report/primitives.h"
#include "report/shown_graph.h"

// The graph of what the trees showed: a node for each name with a line, an
// edge for each parent-child pair of lines, drawn from the uses the
// records hold, in name order.

namespace {

// Above this many nodes, dot takes minutes or gives up: the run says so.
constexpr size_t DOT_DRAWABLE = 200;

// The graph being written: its stream, its nodes with their ids, and the
// input files by their place in the list (from 1), looked up per node.
struct DotGraph {
    const ReportInput &in;
    FILE *fp;
    std::unordered_map<const SymRec *, int> nodeId;
    std::vector<const SymRec *> nodes;   // in name order
    bool kinds[6] = {};                  // the kinds among them
    bool dashed = false;                 // an edge crosses files
    bool dotted = false;                 // --real: an edge is a call through a pointer
    std::unordered_map<const char *, int> filePlace;
    std::vector<const char *> files;

    DotGraph(const ReportInput &i, FILE *to) : in(i), fp(to)
    {
        for (const FileNode *f = in.input->fileList; f; f = f->next) {
            files.push_back(f->name);
            filePlace.emplace(f->name, static_cast<int>(files.size()));
        }
    }
    int FilePlace(const char *file) const
    {
        auto it = file ? filePlace.find(file) : filePlace.end();
        return it == filePlace.end() ? 0 : it->second;
    }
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

int KindIndex(SymKind kind)
{
    int k = static_cast<int>(kind);
    return k >= 0 && k <= 5 ? k : 0;
}

const char *KindShape(int kind)
{
    static const char *const shapes[] = {"plaintext", "box", "octagon", "ellipse", "diamond", "note"};
    return shapes[kind];
}

// Records of one input file share a colour.
const char *FileColour(const DotGraph &g, const char *file)
{
    static const char *const palette[] = {
        "#cfe2f3", "#d9ead3", "#fff2cc", "#f4cccc", "#d9d2e9", "#fce5cd",
        "#d0e0e3", "#ead1dc", "#c9daf8", "#e6b8af", "#b6d7a8", "#ffe599",
    };
    int place = g.FilePlace(file);
    return place ? palette[(place - 1) % (sizeof palette / sizeof palette[0])] : "#ffffff";
}

void Collect(DotGraph &g, const ShownGraph &shown)
{
    for (const SymRec *rec : g.in.records) {
        if (!shown.nodes.count(rec))
            continue;
        g.nodeId[rec] = static_cast<int>(g.nodes.size());
        g.nodes.push_back(rec);
        g.kinds[KindIndex(rec->kind)] = true;
    }
}

// Name, then where it is defined and its number, where it has them.
std::string NodeLabel(const SymRec *rec)
{
    std::string label = DotText(ENC_Utf8(rec->name));
    if (rec->line > 0 && rec->file && rec->file != IN_BRACES_FILE)
        label += "\\n" + DotText(ENC_Utf8(rec->file)) + ":" + std::to_string(rec->line);
    if (rec->group > 0) {
        char ref[32];
        RefNumber(ref, sizeof ref, rec->group, rec->seq);
        label += "\\n" + std::string(ref);
    }
    return label;
}

void WriteNode(DotGraph &g, const SymRec *rec, const char *indent)
{
    fprintf(g.fp, "%sn%d [label=\"%s\", shape=%s, style=filled, fillcolor=\"%s\"];\n", indent, g.nodeId[rec],
            NodeLabel(rec).c_str(), KindShape(KindIndex(rec->kind)), FileColour(g, rec->file));
}

// The cluster a node goes in, 0 for none: its group, or its file's place
// in the list from 1.
int ClusterOf(const DotGraph &g, const SymRec *rec, int by)
{
    if (by == DOT_BY_GROUP)
        return rec->group > 0 ? rec->group : 0;
    return by == DOT_BY_FILE ? g.FilePlace(rec->file) : 0;
}

std::string ClusterLabel(const DotGraph &g, int k, int by)
{
    if (by == DOT_BY_FILE)
        return DotText(ENC_Utf8(g.files[static_cast<size_t>(k - 1)]));
    const char *title = g.in.input->GroupTitle(k - 1);
    return "Group " + std::to_string(k) + (title[0] ? " " : "") + DotText(ENC_Utf8(title));
}

void WriteNodes(DotGraph &g)
{
    int by = g.in.settings->dotCluster;
    std::vector<std::vector<const SymRec *>> clusters(1);
    for (const SymRec *rec : g.nodes) {
        size_t k = static_cast<size_t>(ClusterOf(g, rec, by));
        if (clusters.size() <= k)
            clusters.resize(k + 1);
        clusters[k].push_back(rec);
    }
    for (size_t k = 1; k < clusters.size(); k++) {
        if (clusters[k].empty())
            continue;
        fprintf(g.fp, "  subgraph cluster_%zu {\n    label=\"%s\";\n", k, ClusterLabel(g, static_cast<int>(k), by).c_str());
        for (const SymRec *rec : clusters[k])
            WriteNode(g, rec, "    ");
        fprintf(g.fp, "  }\n");
    }
    for (const SymRec *rec : clusters[0])
        WriteNode(g, rec, "  ");
}

// One edge for each pair of lines shown, in name order of the users; a use
// across files is dashed.
void WriteEdges(DotGraph &g, const ShownGraph &shown)
{
    for (const SymRec *rec : g.nodes) {
        for (const LinkNode *l = rec->callees; l; l = l->next) {
            if (!IsLastLink(l) || !shown.HasEdge(rec, l->rec))
                continue;
            bool cross = l->rec->file != rec->file;
            g.dashed |= cross && !l->ptr;
            g.dotted |= l->ptr;
            // --real: a call through a pointer is dotted.
            const char *style = l->ptr ? " [style=dotted]" : cross ? " [style=dashed]" : "";
            fprintf(g.fp, "  n%d -> n%d%s;\n", g.nodeId[rec], g.nodeId[l->rec], style);
        }
    }
}

// The shapes of the kinds drawn, and the dashed and dotted edges where
// there are any.
void WriteLegend(DotGraph &g)
{
    fprintf(g.fp, "  subgraph cluster_legend {\n    label=\"%s\";\n    node [style=filled, fillcolor=\"#ffffff\"];\n",
            TXT_Utf8(TXT_ID_DOT_LEGEND));
    for (int k = 0; k < 6; k++)
        if (g.kinds[k])
            fprintf(g.fp, "    legend_%d [label=\"%s\", shape=%s];\n", k,
                    TXT_Utf8(static_cast<TextId>(TXT_ID_DOT_KIND_0 + k)), KindShape(k));
    if (g.dashed)
        fprintf(g.fp, "    legend_from [label=\"\", shape=point];\n    legend_to [label=\"\", shape=point];\n"
                      "    legend_from -> legend_to [style=dashed, label=\"%s\"];\n",
                TXT_Utf8(TXT_ID_DOT_CROSS));
    if (g.dotted)
        fprintf(g.fp, "    legend_ptr_from [label=\"\", shape=point];\n    legend_ptr_to [label=\"\", shape=point];\n"
                      "    legend_ptr_from -> legend_ptr_to [style=dotted, label=\"%s\"];\n",
                TXT_Utf8(TXT_ID_DOT_POINTER));
    fprintf(g.fp, "  }\n");
}

} // namespace

void WriteDot(const ReportInput &in, FILE *fp, const ShownGraph &shown)
{
    DotGraph g(in, fp);
    Collect(g, shown);
    if (g.nodes.size() > DOT_DRAWABLE)
        fprintf(in.msgFp, TXT_DOT_BIG, static_cast<int>(g.nodes.size()));
    fprintf(g.fp, "digraph nrxt {\n  rankdir=LR;\n  node [fontname=\"sans-serif\"];\n");
    WriteNodes(g);
    WriteEdges(g, shown);
    WriteLegend(g);
    fprintf(g.fp, "}\n");
}
