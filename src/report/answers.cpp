#include "report/answers.h"

#include "base/run_input.h"
#include "report/callers.h"
#include "report/calltree.h"
#include "report/json.h"
#include "report/paths.h"
#include "report/primitives.h"
#include "report/uses.h"

// The document nests as deep as the trees: written on a stack that holds
// them, as they were.
static void WriteJsonAnswers()
{
    OUT_Drain();
    JSON_Write(OUT_Stream(), *reports.json, reports.settings->realFlg);
}

void WriteAnswers()
{
    if (!reports.input->callersNames.empty())
        WriteCallersTrees();
    if (!reports.input->usesNames.empty())
        WriteUseSites();
    if (!reports.input->pathFrom.empty())
        WritePaths(OUT_Stream(), reports.input->pathFrom, reports.input->pathTo);
    if (reports.json)
        CALLTREE_RunDeep(WriteJsonAnswers);
}
