#include "driver/question.h"

#include "driver/driver.h"
#include "report/asked.h"

// A run that asks a question answers it: with -o in .T06 beside the
// reports, else alone on standard output.
bool QUESTION_Asked(const Run &run)
{
    return !run.input.callersNames.empty() || !run.input.usesNames.empty() || !run.input.pathFrom.empty() ||
           run.settings.jsonFlg;
}
// A name qualified by its file is answered from the use sites.
bool QUESTION_OfADefinition(const Run &run)
{
    for (const Root &root : run.input.roots)
        if (ASK_Qualified(root.name.c_str()))
            return true;
    for (const auto *names : {&run.input.callersNames, &run.input.usesNames})
        for (const std::string &n : *names)
            if (ASK_Qualified(n.c_str()))
                return true;
    return false;
}
bool QUESTION_AnsweredAlone(const Run &run) { return QUESTION_Asked(run) && run.settings.outPath.empty(); }

// The call tree is one of the answers where the roots are named, or
// where it is all that --format=json asks for.
bool QUESTION_TreeAnswers(const Run &run)
{
    return !QUESTION_Asked(run) || run.input.rootsNamed ||
           (run.input.callersNames.empty() && run.input.usesNames.empty() && run.input.pathFrom.empty());
}
