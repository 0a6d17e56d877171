/*
 * Turns numbered call trees into JSON answers, and writes the answers to the other questions of a
 * run. AddTreeAnswer copies rows into the groups of a JsonAnswers; WriteAnswers runs the callers,
 * uses and paths reports that were asked for, handing each the same state, and writes the JSON
 * document last.
 */
#include "report/answers.h"

#include "base/run_input.h"
#include "report/callers.h"
#include "report/deep.h"
#include "report/json.h"
#include "report/numbering.h"
#include "report/paths.h"
#include "report/primitives.h"
#include "report/uses.h"

void AddTreeAnswer(const ReportInput &in, const TreeNumbers &numbers, JsonAnswers &json)
{
    // Names are suggested for the roots named, not for main by default.
    bool suggest = in.input->rootsNamed || in.input->groupCnt > 0;
    // The two roots lists run in parallel: index i must mean the same root in both.
    for (size_t i = 0; i < numbers.roots.size(); i++) {
        const Root &entry = in.input->roots[i];
        const AskedName &asked = numbers.roots[i].asked;
        // A continuing root joins the group opened last, so json.groups must not be empty when one
        // comes.
        if (!entry.continues) {
            int k = static_cast<int>(json.groups.size());
            json.groups.push_back({k + 1, in.input->GroupTitle(k), {}});
        }
        JsonTree tree{entry.name, ASK_WhyMissing(in, asked, suggest), {}};
        // The range is half open: first equal to end leaves the tree without lines.
        for (size_t k = numbers.roots[i].first; k < numbers.roots[i].end; k++) {
            const TreeRow &row = numbers.rows[k];
            // Only the root's own row takes the definition asked for; deeper rows keep their
            // record's place.
            bool chosen = row.level == 0 && asked.defFile;
            const char *file = chosen ? asked.defFile : row.rec->file;
            int line = chosen ? asked.defLine : row.rec->line;
            tree.lines.push_back({row.rec, file, line, row.level, row.group, row.seq,
                                  (row.flags & TreeRow::NUMBERED) != 0, nullptr, (row.flags & TreeRow::MORE) != 0, false});
        }
        json.groups.back().roots.push_back(std::move(tree));
    }
}

void WriteAnswers(const ReportInput &in, Answering &state)
{
    const RunInput &input = *in.input;
    if (!input.callersNames.empty())
        WriteCallersTrees(in, state);
    if (!input.usesNames.empty())
        WriteUseSites(in, state);
    if (!input.pathFrom.empty())
        WritePaths(in, state, OUT_Stream());
    // The document nests as deep as the trees: written on a stack that
    // holds them, as they were.
    if (state.json)
        DEEP_Run(*in.settings, [&] {
            OUT_Drain();
            JSON_Write(OUT_Stream(), *state.json, in.settings->realFlg);
        });
}
