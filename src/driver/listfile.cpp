#include "driver/listfile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "decl/nametbl.h"
#include "decl/symbol.h"
#include "base/fatal.h"
#include "base/instream.h"
#include "base/arena.h"
#include "driver/driver.h"
#include "driver/folder.h"
#include "base/encoding.h"
#include "driver/options.h"
#include "base/texts.h"
#include "names/tree.h"
#include "scan/token.h"

namespace {

enum ListState { IN_FILES, IN_WORDS, IN_GROUP, IN_COMMENTS };

// One reading of one file; nothing carries over to the next file.
struct ListReader {
    Run &run;
    const char *path;
    int lineNo;
    ListState state;
    bool skipping;       // inside @if0 ... @endif
    bool firstOfGroup;   // the next root name opens the group
};

// Cuts the next token out of the line as strtok does.
char *LIST_Next(char **pos, const char *seps)
{
    char *p = *pos + strspn(*pos, seps);
    if (!*p) {
        *pos = p;
        return nullptr;
    }
    char *end = p + strcspn(p, seps);
    if (*end)
        *end++ = 0;
    *pos = end;
    return p;
}

const char WORD_SEPS[] = " \t\n\r";
const char TEXT_SEPS[] = " \t\n";

void LIST_Group(ListReader &r, char **pos)
{
    r.state = IN_GROUP;
    r.firstOfGroup = true;
    // Titles are given out by slot; past the last slot a group still
    // counts but keeps the empty title.
    const char *title = LIST_Next(pos, TEXT_SEPS);
    RunInput &input = r.run.input;
    if (input.groupCnt < GROUP_SLOTS) {
        input.groupTitleTbl[input.groupCnt] = "";
        if (title && title[0] != ';')
            input.groupTitleTbl[input.groupCnt] = CHK_Strdup(title);
    }
    input.groupCnt++;
}

void LIST_GroupFile(ListReader &r, char **pos)
{
    const char *num = LIST_Next(pos, TEXT_SEPS);
    const char *name = LIST_Next(pos, TEXT_SEPS);
    long n = num ? strtol(num, nullptr, 10) : 0;   // read as atol reads it
    if (!num || n < 1 || n > 20 || !name) {
        FATAL_Throw(1, Fatal::MESSAGES, TXT_BAD_GROUPFILE, ENC_Out(r.path), r.lineNo);
    }
    r.run.input.groupFileTbl[n] = CHK_Strdup(name);   // a later entry replaces an earlier one
}

void LIST_Root(ListReader &r, const char *tok)
{
    RunInput &input = r.run.input;
    if (input.rootCnt >= ROOT_MAX)
        return;
    char *root;
    if (r.firstOfGroup) {
        root = CHK_Strdup(tok);
        r.firstOfGroup = false;
    } else {
        size_t len = strlen(tok);
        root = static_cast<char *>(CHK_Alloc(len + 2, 1));
        root[0] = '+';
        memcpy(root + 1, tok, len + 1);
    }
    input.rootTbl[input.rootCnt++] = root;
}

// A name and its comment, for the name tree.  With -D the record that
// a name new to the tree will have is traced here, where the list names
// it, among the other messages of the reading.
void LIST_Comment(ListReader &r, const char *tok, char **pos)
{
    const char *text = LIST_Next(pos, WORD_SEPS);
    if (!text) {
        fprintf(r.run.msgFp, TXT_BAD_COMMENT, ENC_Out(r.path), r.lineNo);
        return;
    }
    std::vector<NameComment> &comments = r.run.input.comments;
    std::string name(tok, strnlen(tok, TOK_MAX));
    bool known = false;
    for (const NameComment &c : comments)
        known |= c.name == name;
    if (r.run.settings.dbgFlg && !known)
        fprintf(r.run.msgFp, TXT_TREE_ADD, ENC_Out(name.c_str()));
    comments.push_back({name, CHK_Strdup(text)});
}

// An option; a long one written "--name value" takes the next word of
// the line as its value.
void LIST_Option(ListReader &r, const char *tok, char **pos)
{
    std::string option = tok;
    if (option.compare(0, 2, "--") == 0 && OPT_TakesValue(tok + 2)) {
        if (const char *value = LIST_Next(pos, WORD_SEPS))
            option += std::string("=") + value;
    }
    OPT_Set(r.run.settings, r.run.input, option.c_str() + 1);
}

// @if0 and @endif, each of which ends its line: whether tok is one.  The
// lines between them are skipped.
bool LIST_IfZero(ListReader &r, const char *tok)
{
    if (strcmp(tok, "@if0") == 0) {
        if (r.skipping)
            fprintf(r.run.msgFp, TXT_IF0_NESTED, ENC_Out(r.path), r.lineNo);
        r.skipping = true;
        return true;
    }
    if (strcmp(tok, "@endif") == 0) {
        if (!r.skipping)
            fprintf(r.run.msgFp, TXT_ENDIF_ALONE, ENC_Out(r.path), r.lineNo);
        r.skipping = false;
        return true;
    }
    return false;
}

// A word, as the part of the list it stands in takes it; false where it
// takes the rest of its line (a comment's text).
bool LIST_Word(ListReader &r, const char *tok, char **pos)
{
    switch (r.state) {
    case IN_FILES:
        FOLDER_AddInput(r.run.input, CHK_Strdup(tok));
        break;
    case IN_WORDS:
        r.run.input.words.push_back(CHK_Strdup(tok));
        break;
    case IN_GROUP:
        LIST_Root(r, tok);
        break;
    case IN_COMMENTS:
        LIST_Comment(r, tok, pos);
        return false;
    }
    return true;
}

// A directive, an option or a word; false where the rest of the line is
// taken.
bool LIST_Token(ListReader &r, const char *tok, char **pos)
{
    if (strcmp(tok, "@file") == 0) {
        r.state = IN_FILES;
    } else if (strcmp(tok, "@word") == 0) {
        r.state = IN_WORDS;
    } else if (strcmp(tok, "@group") == 0) {
        LIST_Group(r, pos);
        return false;
    } else if (strcmp(tok, "@groupfile") == 0) {
        LIST_GroupFile(r, pos);
        return false;
    } else if (strcmp(tok, "@comment") == 0) {
        r.state = IN_COMMENTS;
    } else if (tok[0] == '-') {
        LIST_Option(r, tok, pos);
    } else {
        return LIST_Word(r, tok, pos);
    }
    return true;
}

// Handles one line; returns at its end or where a rule drops the rest.
void LIST_Line(ListReader &r, char *line)
{
    char *pos = line;
    while (char *tok = LIST_Next(&pos, WORD_SEPS)) {
        if (tok[0] == ';' || LIST_IfZero(r, tok) || r.skipping)
            return;
        if (!LIST_Token(r, tok, &pos))
            return;
    }
}

} // namespace

// A word is known from then on, unless it is known already or the table
// is full; a name and its comment enter the name tree as a record of its
// own kind, untraced: its trace came with the reading.
void LIST_TakeNames(const RunInput &input, FILE *msgFp)
{
    for (const char *word : input.words)
        if (known.nameCnt < NAME_WORD_MAX && !NAME_Known(nullptr, word))
            NAME_Insert(known.nameTbl, known.nameCnt, word);
    RecordPlace at;
    at.msgFp = msgFp;
    for (const NameComment &c : input.comments) {
        std::string cut(c.name, 0, TOK_MAX);   // cut as the scan cuts a name
        Found name;
        name.name = cut.c_str();
        name.len = static_cast<unsigned>(strlen(name.name));
        name.hash = NIDX_Hash(name.name, name.len);
        name.kind = SymKind::COMMENT;
        REC_Register(name, at);
        if (nameDb.lastAdded)
            nameDb.lastAdded->comment = c.text;
    }
}

void LIST_Read(Run &run, const std::string &path)
{
    InStreamOwner owner(path.empty() ? IN_Stdin() : IN_Open(path));
    if (!path.empty())
        run.input.listFiles.push_back(path);
    InStream *in = owner.get();
    if (run.settings.dbgFlg) {
        printf(TXT_NRX_TRACE, ENC_Out(path.c_str()));
        if (run.settings.inUtf8 == ENC_AUTO)
            printf(TXT_ENCODING_TRACE, path.empty() ? "-" : ENC_Out(path.c_str()), IN_LooksUtf8(in) ? "utf-8" : "cp932");
    }
    ListReader r = {run, path.c_str(), 0, IN_FILES, false, false};
    char line[256];   // longer lines are read in pieces, each a line of its own
    for (;;) {
        r.lineNo++;
        if (!IN_Gets(in, line, sizeof line))
            break;
        LIST_Line(r, line);
    }
    if (in->failed)
        throw Fatal{in->errNo, ""};
}
