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

FILE *dotFp;
std::unordered_map<const SymRec *, int> nodeId;
std::vector<const SymRec *> nodes;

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

void Collect(const SymRec *rec)
{
    if (!rec)
        return;
    Collect(rec->left);
    if (rec->group > 0) {
        nodeId[rec] = static_cast<int>(nodes.size());
        nodes.push_back(rec);
    }
    Collect(rec->right);
}

const char *KindShape(int kind)
{
    switch (kind) {
    case 1: return "box";        // function
    case 2: return "octagon";    // declaration only
    case 3: return "ellipse";    // variable
    case 4: return "diamond";    // macro
    case 5: return "note";       // known only from @comment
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

void WriteNode(const SymRec *rec)
{
    char ref[32];
    if (rec->seq >= 0)
        snprintf(ref, sizeof ref, "%d.%04d", rec->group, rec->seq);
    else
        snprintf(ref, sizeof ref, "%d.????", rec->group);
    fprintf(dotFp, "    n%d [label=\"%s\\n%s\", shape=%s, style=filled, fillcolor=\"%s\"];\n",
            nodeId[rec], DotText(ENC_Utf8(rec->name)).c_str(), ref, KindShape(rec->kind),
            FileColour(rec->file));
}

void WriteClusters()
{
    for (int g = 1; g <= reports.groupCnt; g++) {
        const char *title = reports.input->GroupTitle(g - 1);
        fprintf(dotFp, "  subgraph cluster_%d {\n    label=\"Group %d%s%s\";\n", g, g,
                title[0] ? " " : "", DotText(ENC_Utf8(title)).c_str());
        for (const SymRec *rec : nodes)
            if (rec->group == g)
                WriteNode(rec);
        fprintf(dotFp, "  }\n");
    }
}

// One edge for each distinct user and used pair; a use across files is
// dashed.
void WriteEdges()
{
    for (const SymRec *rec : nodes) {
        for (const LinkNode *l = rec->callees; l; l = l->next) {
            if (!IsLastLink(l) || !l->rec->group)
                continue;
            fprintf(dotFp, "  n%d -> n%d%s;\n", nodeId[rec], nodeId[l->rec],
                    l->rec->file != rec->file ? " [style=dashed]" : "");
        }
    }
}

} // namespace

void WriteDot(const std::string &path)
{
    dotFp = CHK_Open(path, "w");
    Collect(reports.root);
    fprintf(dotFp, "digraph nrxt {\n  rankdir=LR;\n  node [fontname=\"sans-serif\"];\n");
    WriteClusters();
    WriteEdges();
    fprintf(dotFp, "}\n");
    CHK_Written(dotFp, path.c_str());
    fclose(dotFp);
}
