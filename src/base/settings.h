// The settings of a run: written only while the driver walks the
// configuration file and the arguments, read by every stage after.
#pragma once
#include <string>
#include <vector>

constexpr int TREE_DEPTH_DEFAULT = 84;
constexpr int TREE_DEPTH_LIMIT = 100000;

struct Settings {
    int dbgFlg = 0;         // -D: traces
    int progFlg = 1;        // -Y clears: progress lines
    int blankFlg = 1;       // -K clears: blank lines in the call tree
    int varFlg = 1;         // -B clears: variables are not registered
    int localFlg = 0;       // -A: register names inside braces too
    int localOnlyFlg = 0;   // -A1: report only names without a definition line
    int rootFlg = 0;        // -R
    int allCallFlg = 0;     // -M, -T1: every repeated call in the call tree
    int funcOnlyFlg = 0;    // -F, -T2: functions only in the call tree
    int nameOnlyFlg = 0;    // -N, -T3: names only in .T03 and .T04
    // -C sets it, but no report reads that value: the driver chooses the
    // relation lists of each report itself (none in .T02, both in .T03).
    int relMask = 0;
    int splitFlg = 0;       // -G: the per-file function list
    int fileColW = 12;      // -V: width of the file-name column, widened to the longest name
    std::string outPath;    // -O
    std::string msgPath;    // -E

    // Extensions, given as long options (--name or --name=value).
    int lenientFlg = 0;     // --lenient: take real-world sources in their stride
    int keepGoingFlg = 0;   // --keep-going: a file that cannot be read is left out, the run goes on
    // --real: a real program read as C: --lenient, --keep-going, the
    // input encoding auto and no depth limit, unless other options said
    // otherwise, and the C reading rules besides.
    int realFlg = 0;
    int inChosen = 0;       // an option chose the input encoding
    int depthChosen = 0;    // --max-depth was given
    // --macro=NAME(ARGS)=BODY: macros for --real where the sources read
    // define none of that name, as #define lines ("NAME(ARGS) BODY").
    std::vector<std::string> macroRules;
    int treeDepthMax = TREE_DEPTH_DEFAULT;   // --max-depth: a shown node this deep ends the run
    std::string dotPath;    // --dot: the trees shown, as a Graphviz DOT graph
    int depthCut = 0;       // --depth: the trees shown stop at this level (0: they are whole)
    int dotCluster = 0;     // --dot-cluster: the clusters of the graph (DotCluster)
    std::string dbPath;     // --db: the index of names, links and use sites, as SQLite
    std::string htmlPath;   // --html: the site to browse the run in
    int jsonFlg = 0;        // --format=json: the answers as one JSON document
    int lspFlg = 0;         // --lsp: serve an editor (the command line's only)
    // --lsp-index: a run that makes the language server's index, not one
    // for the user: no reports, the database in parts with the server's
    // indexes (lsp/build.cpp)
    int lspIndexFlg = 0;
    // The services below every stage are set from these as each option
    // is read, so that the messages of the walk already follow them.
    int inUtf8 = 0;         // --input-encoding=utf-8, --utf8
    int outUtf8 = 0;        // --output-encoding=utf-8, --utf8
    int outChosen = 0;      // an option chose the output encoding
    int jobs = 0;           // --jobs: threads, 0 for the machine's count
    int lang = 0;           // --lang: the texts' language (TextLang)
};

// How --dot gathers its nodes: by call-tree group, by file, or not at all.
enum DotCluster { DOT_BY_GROUP, DOT_BY_FILE, DOT_UNCLUSTERED };
