#include "report/answers.h"

#include "base/run_input.h"
#include "report/callers.h"
#include "report/primitives.h"
#include "report/uses.h"

void WriteAnswers()
{
    if (!reports.input->callersNames.empty())
        WriteCallersTrees();
    if (!reports.input->usesNames.empty())
        WriteUseSites();
}
