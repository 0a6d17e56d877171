#include "report/answers.h"

#include "base/run_input.h"
#include "report/callers.h"
#include "report/primitives.h"

void WriteAnswers()
{
    if (!reports.input->callersNames.empty())
        WriteCallersTrees();
}
