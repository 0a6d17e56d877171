// The C reading rules of --real.  The declaration recognizer reads a
// real program by its default rules and calls these where C says more:
// which top-level names define nothing, what a function header's
// parameters and a #define's body are, and which names inside a body are
// no uses of the program's names (members, locals, labels).
#include "decl/real.h"

#include <cstdint>
#include <cstring>

#include "decl/macros.h"
#include "decl/symbol_parts.h"
#include "scan/preproc.h"
#include "scan/source.h"
#include "scan/token.h"

namespace {
struct WordClass {
    const char *word;
    int cls;
};
// The default keywords are here too, with the words of C99, C11 and GCC
// that --real makes known.
const WordClass words[] = {
    {"_Alignas", RW_GROUP},
    {"_Alignof", RW_WORD},
    {"_Atomic", RW_TYPE},
    {"_Bool", RW_TYPE},
    {"_Complex", RW_TYPE},
    {"_Generic", RW_WORD},
    {"_Noreturn", RW_TYPE},
    {"_Static_assert", RW_GROUP},
    {"_Thread_local", RW_TYPE},
    {"__alignof__", RW_WORD},
    {"__asm", RW_GROUP},
    {"__asm__", RW_GROUP},
    {"__attribute", RW_GROUP},
    {"__attribute__", RW_GROUP},
    {"__builtin_va_list", RW_TYPE},
    {"__const", RW_TYPE},
    {"__declspec", RW_GROUP},
    {"__extension__", RW_TYPE},
    {"__inline", RW_TYPE},
    {"__inline__", RW_TYPE},
    {"__restrict", RW_TYPE},
    {"__restrict__", RW_TYPE},
    {"__signed__", RW_TYPE},
    {"__thread", RW_TYPE},
    {"__typeof", RW_TYPEOF},
    {"__typeof__", RW_TYPEOF},
    {"__volatile__", RW_TYPE},
    {"asm", RW_GROUP},
    {"auto", RW_TYPE},
    {"break", RW_WORD},
    {"case", RW_WORD},
    {"char", RW_TYPE},
    {"const", RW_TYPE},
    {"continue", RW_WORD},
    {"default", RW_WORD},
    {"defined", RW_WORD},
    {"do", RW_WORD},
    {"double", RW_TYPE},
    {"else", RW_WORD},
    {"enum", RW_TAG},
    {"extern", RW_EXTERN},
    {"float", RW_TYPE},
    {"for", RW_WORD},
    {"goto", RW_GOTO},
    {"if", RW_WORD},
    {"inline", RW_TYPE},
    {"int", RW_TYPE},
    {"long", RW_TYPE},
    {"register", RW_TYPE},
    {"restrict", RW_TYPE},
    {"return", RW_WORD},
    {"short", RW_TYPE},
    {"signed", RW_TYPE},
    {"sizeof", RW_WORD},
    {"static", RW_TYPE},
    {"struct", RW_TAG},
    {"switch", RW_WORD},
    {"typedef", RW_TYPE},
    {"typeof", RW_TYPEOF},
    {"union", RW_TAG},
    {"unsigned", RW_TYPE},
    {"void", RW_TYPE},
    {"volatile", RW_TYPE},
    {"while", RW_WORD},
};

bool NameStart(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool NameChar(int c) { return NameStart(c) || (c >= '0' && c <= '9'); }
}

void REAL_AddKeywords()
{
    for (const WordClass &w : words)
        if (!NAME_Peek(nullptr, w.word))
            NIDX_Enter(known.knownIdx, w.word);
}

// The words by their hash, made once (a class in each slot's rec).
static const NameIndex &WordIndex()
{
    static const NameIndex index = [] {
        NameIndex idx;
        for (const WordClass &w : words)
            NIDX_Enter(idx, w.word)->rec = reinterpret_cast<void *>(static_cast<intptr_t>(w.cls));
        return idx;
    }();
    return index;
}

int REAL_WordClass(const char *name, size_t len, unsigned hash)
{
    const NameIndex::Slot *s = NIDX_FindHashed(WordIndex(), name, len, hash);
    return s ? static_cast<int>(reinterpret_cast<intptr_t>(s->rec)) : RW_LEARNED;
}

// The class of the known name in tokBuf.
static int REAL_TokenClass(Recognizer &rd)
{
    size_t len = static_cast<size_t>(rd.tokLen);
    return REAL_WordClass(rd.tokBuf, len, NIDX_Hash(rd.tokBuf, len));
}

void REAL_StartFile(Recognizer &rd)
{
    RealScope *scope = rd.rs.scope;
    rd.rs = RealScan{};
    rd.rs.declParens = NO_DECL;
    rd.rs.scope = scope;
    rd.stars = 0;
}

static void REAL_Push(Recognizer &rd, int t)
{
    rd.rs.prev2 = rd.rs.prev;
    rd.rs.prev = t;
    rd.rs.tokNo++;
}

// The notes of the calls through pointers, kept by the reference pass only.
static PtrScan *REAL_Ptr(Recognizer &rd) { return rd.passFlg == 1 && rd.rs.scope ? &rd.rs.scope->ptr : nullptr; }
static void REAL_PtrKnownWord(Recognizer &rd, const char *name, int cls);
static bool REAL_SaysNoreturn(Recognizer &rd, const char *name, int cls);
// A word after a function's parameter list that may say it does not return.
static void REAL_PtrAttribute(Recognizer &rd, const char *name, int cls);
static void REAL_PtrBrace(Recognizer &rd, int c);
static void REAL_PtrPunct(Recognizer &rd, int c);

void REAL_NameHanded(Recognizer &rd) { REAL_Push(rd, RW_NAME); }

void REAL_TypeSeen(Recognizer &rd) { REAL_Push(rd, RW_TYPE); }

void REAL_Closed(Recognizer &rd) { REAL_Push(rd, ')'); }

// A group right after a word such as __attribute__ or typeof is stepped
// over: none of its names is a definition or a use.
static void REAL_SkipWordGroup(Recognizer &rd)
{
    int c = SRC_NonBlankUnlessLenient(rd);
    if (c == '(')
        SYM_SkipGroup(rd, '(', ')');
    else
        SRC_UnGet(rd, c);
}

void REAL_KnownWord(Recognizer &rd, const char *name, size_t len, unsigned hash)
{
    int cls = REAL_WordClass(name, len, hash);
    if (cls == RW_GROUP) {
        REAL_SkipWordGroup(rd);   // an attribute leaves the tokens before it as they were
        return;
    }
    if (cls == RW_TYPEOF)
        REAL_SkipWordGroup(rd);
    if (cls == RW_EXTERN)
        rd.rs.externDecl = true;   // extern int g; declares the program's g, to its ';'
    REAL_PtrKnownWord(rd, name, cls);
    if (rd.braceLvl == 0 && strcmp(name, "static") == 0)
        rd.rs.sawStatic = true;
    REAL_Push(rd, cls == RW_TYPEOF || cls == RW_LEARNED ? RW_TYPE : cls);
}

void REAL_AfterTag(Recognizer &rd, const char *tag)
{
    int c = SRC_NonBlankUnlessLenient(rd);
    SRC_UnGet(rd, c);
    if (c == '{')
        rd.rs.tagBody = rd.braceLvl + 1;
    if (PtrScan *p = REAL_Ptr(rd)) {
        p->declType = tag;
        if (p->inTypedef && rd.braceLvl == 0) {
            p->typedefTag = true;
            p->typedefType = tag;
        }
        if (c == '{') {
            p->body = StructBody{tag, {}};
            p->segment.clear();
            p->segType.clear();
            p->inner.clear();
            p->segParens = p->segBrackets = p->segGroups = 0;
            p->segTag = p->segBits = false;
        }
    }
    REAL_Push(rd, RW_TYPE);
}

// A brace: of an extern "C" block (not counted), of a function body, or
// the end of a struct body stepped over.
static bool REAL_Brace(Recognizer &rd, int c)
{
    RealScan &r = rd.rs;
    REAL_PtrBrace(rd, c);
    if (c == '{') {
        if (rd.braceLvl == 0 && r.prev == TOK_CONST && r.prev2 == RW_EXTERN) {
            r.externC++;
            REAL_Push(rd, ';');
            return true;
        }
        if (rd.braceLvl == 0) {
            r.knr = false;
            r.sawStatic = false;   // a body ends the declaration of its function
            r.fnBody = r.afterDef;
            r.afterDef = false;
            r.parens = 0;
            if (r.scope) {
                r.scope->locals.Clear();
                r.scope->ptr.localTypes.clear();
                if (r.fnBody) {
                    std::swap(r.scope->locals, r.scope->params);
                    std::swap(r.scope->ptr.localTypes, r.scope->ptr.paramTypes);
                }
            }
        }
        r.declParens = NO_DECL;
        r.externDecl = false;
        REAL_Push(rd, '{');
        return false;
    }
    if (rd.braceLvl == 0 && r.externC > 0) {
        r.externC--;
        REAL_Push(rd, ';');
        return true;
    }
    if (r.tagBody && rd.braceLvl == r.tagBody) {
        r.tagBody = 0;
        REAL_Push(rd, RW_TYPE);   // what follows a struct body is its declarator
        return false;
    }
    if (rd.braceLvl == 1)
        r.fnBody = false;
    if (rd.braceLvl - 1 < r.declBrace)
        r.declParens = NO_DECL;
    REAL_Push(rd, '}');
    return false;
}

bool REAL_Punct(Recognizer &rd, int c)
{
    RealScan &r = rd.rs;
    switch (c) {
    case '\n':
    case TOK_DEFINE:
        return false;   // no token of the grammar
    case '{':
    case '}':
        return REAL_Brace(rd, c);
    default:
        break;
    }
    REAL_PtrPunct(rd, c);
    switch (c) {
    case '(':
        r.parens++;
        r.starAt = rd.stars;
        break;
    case ')':
        r.parens--;
        break;
    case ';':
        if (r.declBrace == rd.braceLvl)
            r.declParens = NO_DECL;
        r.externDecl = false;
        if (rd.braceLvl == 0)
            r.sawStatic = false;
        if (rd.braceLvl == 0 && !r.knr)
            r.afterDef = false;
        break;
    default:
        break;
    }
    REAL_Push(rd, c);
    return false;
}

// Puts a name back in front of the characters to read.
static void REAL_Unread(Recognizer &rd, const char *name, int len)
{
    for (int k = len - 1; k >= 0; k--)
        SRC_UnGet(rd, static_cast<unsigned char>(name[k]));
}

static void REAL_UnreadName(Recognizer &rd) { REAL_Unread(rd, rd.tokBuf, rd.tokLen); }

// The next character that is no blank or tab, on the same line.
static int REAL_NextOnLine(Recognizer &rd)
{
    int c;
    do
        c = SRC_Get(rd);
    while (c == ' ' || c == '\t');
    return c;
}

// After a name, a parameter list written through a macro, as K&R-era
// headers do: f OF((int a, char *b)).  The macro and its group are read
// and stand for an empty list, "()", left to be read.  Else what was read
// is put back.
static bool REAL_MacroParams(Recognizer &rd)
{
    TOK_Get(rd);
    char word[TOK_MAX + 1];
    int len = rd.tokLen;
    memcpy(word, rd.tokBuf, static_cast<size_t>(len) + 1);
    int c1 = REAL_NextOnLine(rd);
    if (c1 == '(') {
        int c2 = REAL_NextOnLine(rd);
        if (c2 == '(') {
            SYM_SkipGroup(rd, '(', ')');
            int c3 = SRC_NonBlankUnlessLenient(rd);
            if (c3 != ')')
                SRC_UnGet(rd, c3);
            SRC_UnGet(rd, ')');
            SRC_UnGet(rd, '(');
            return true;
        }
        SRC_UnGet(rd, c2);
    }
    // What was read goes back with a blank between: "T f" must not become "Tf".
    SRC_UnGet(rd, c1);
    if (c1 != '(')
        SRC_UnGet(rd, ' ');
    REAL_Unread(rd, word, len);
    return false;
}

bool REAL_SkipTopName(Recognizer &rd, int &next)
{
    RealScan &r = rd.rs;
    if (r.knr && next != '(')
        return true;   // a K&R parameter's declaration
    r.knr = false;
    if (!NameStart(next))
        return false;
    SRC_UnGet(rd, next);
    if (REAL_MacroParams(rd)) {
        next = SRC_Get(rd);   // the '(' of "()"
        return false;
    }
    next = SRC_Get(rd);
    // An unknown name followed by another name declares none: it is a type
    // from a header not read (size_t n) or a qualifier macro (LUA_API int f).
    return true;
}

// In a function body: a name right after a type, or after a ',' of the
// declaration it began, is declared there.
static bool REAL_Declarator(Recognizer &rd)
{
    const RealScan &r = rd.rs;
    if (r.prev == RW_TYPE || r.prev == RW_NAME || (r.prev == '(' && r.prev2 == RW_TYPE))
        return true;
    return r.prev == ',' && r.declParens == r.parens && r.declBrace == rd.braceLvl;
}

bool REAL_HiddenUse(Recognizer &rd, int next, unsigned hash)
{
    RealScan &r = rd.rs;
    if (r.prev == '.' || (r.prev == '>' && r.prev2 == '-'))
        return true;   // a member
    if (!r.fnBody)
        return false;
    if (r.prev == RW_GOTO)
        return true;   // a label
    const char *name = rd.tokBuf;
    size_t len = static_cast<size_t>(rd.tokLen);
    NameSet &locals = r.scope->locals;
    if (locals.Has(name, len, hash))
        return true;
    if (REAL_Declarator(rd)) {
        // extern int g; and a function declared in the body declare the
        // program's names.
        if (r.externDecl || next == '(')
            return true;
        locals.Add(name, len, hash);
        if (!r.scope->ptr.declType.empty())
            r.scope->ptr.localTypes[std::string(name, len)] = r.scope->ptr.declType;
        if (r.declParens == NO_DECL) {
            r.declParens = r.parens;
            r.declBrace = rd.braceLvl;
        }
        return true;
    }
    // A label: its name is no use here, and hides nothing (labels have
    // names of their own: "cleanup: return cleanup();" calls cleanup).
    return next == ':' && (r.prev == ';' || r.prev == '{' || r.prev == '}' || r.prev == ':');
}

// A parameter list whose '(' has been read, to its ')'.  The name of each
// parameter goes into names (when given): the last name at the list's own
// depth, or the first inside its parentheses for (*name)(...).  Returns
// whether the list is of names alone, as a K&R definition's.
static bool REAL_Params(Recognizer &rd, NameSet *names)
{
    int depth = 1, inSegment = 0;
    bool idList = true, afterTag = false;
    char last[TOK_MAX + 1] = "", inner[TOK_MAX + 1] = "";
    std::string type;   // the struct or type name a parameter is declared with
    auto endSegment = [&] {
        const char *name = last[0] ? last : inner;
        if (names && name[0])
            names->Add(name);
        if (names && name[0] && !type.empty())
            rd.rs.scope->ptr.paramTypes[name] = type;
        type.clear();
        afterTag = false;
        if (inSegment != 1 || !last[0])
            idList = false;
        last[0] = inner[0] = 0;
        inSegment = 0;
    };
    for (;;) {
        int t = TOK_Get(rd);
        if (t < 0)
            SRC_EofError(rd);
        if (rd.tokBuf[0]) {
            bool word = NAME_Known(rd.knownView, rd.tokBuf);
            if (depth == 1 && names) {
                int cls = word ? REAL_TokenClass(rd) : RW_NAME;
                if (afterTag)
                    type = rd.tokBuf;
                else if (cls == RW_LEARNED && type.empty())
                    type = rd.tokBuf;
                afterTag = cls == RW_TAG;
            }
            if (depth == 1) {
                inSegment++;
                if (!word)
                    memcpy(last, rd.tokBuf, static_cast<size_t>(rd.tokLen) + 1);
                else
                    idList = false;
            } else if (!word && !inner[0]) {
                memcpy(inner, rd.tokBuf, static_cast<size_t>(rd.tokLen) + 1);
            }
            continue;
        }
        switch (t) {
        case '\n':
            PP_Line(rd);
            break;
        case TOK_DEFINE:
            SYM_SkipDefineLine(rd);
            break;
        case '(':
        case '[':
            depth++;
            inSegment += depth == 2;
            break;
        case ')':
        case ']':
            if (--depth == 0) {
                bool empty = inSegment == 0 && !last[0] && !inner[0];
                if (!empty || names)
                    endSegment();
                return idList && !empty;
            }
            break;
        case ',':
            if (depth == 1)
                endSegment();
            break;
        default:
            if (depth == 1)
                inSegment += 2;   // anything else: no list of names alone
            break;
        }
    }
}


SymKind REAL_Header(Recognizer &rd, bool starred)
{
    RealScan &r = rd.rs;
    NameSet *names = nullptr;
    if (rd.passFlg == 1 && r.scope) {
        names = &r.scope->params;
        names->Clear();
        r.scope->ptr.paramTypes.clear();
    }
    // Where the list is stepped over by characters (the branch rule may
    // set its depth at a directive), its names are not known: a type word
    // after it is then taken for a K&R declaration too.
    bool read = rd.lenient && !rd.branches;
    bool idList = false;
    if (read)
        idList = REAL_Params(rd, names);
    else
        SYM_SkipGroup(rd, '(', ')');
    REAL_Push(rd, ')');
    r.afterDef = false;
    if (starred)
        return SymKind::VARIABLE;   // int (*f)(int);
    for (;;) {
        int c = SRC_NonBlankUnlessLenient(rd);
        if (!NameStart(c)) {
            SRC_UnGet(rd, c);
            if (c == ',' || c == ';' || c == '(' || c == '=')
                return SymKind::PROTOTYPE;
            r.afterDef = true;
            return SymKind::FUNCTION;
        }
        SRC_UnGet(rd, c);
        TOK_Get(rd);
        int cls = NAME_Known(rd.knownView, rd.tokBuf) ? REAL_TokenClass(rd) : RW_NAME;
        bool typeWord = cls == RW_TYPE || cls == RW_TAG || cls == RW_LEARNED;
        if (!read && cls == RW_NAME) {
            int d = SRC_NonBlankUnlessLenient(rd);
            SRC_UnGet(rd, d);
            typeWord = NameStart(d);
        }
        if (idList ? cls != RW_GROUP : !read && typeWord) {
            // int f(a, b) int a; char *b; { ...
            REAL_UnreadName(rd);
            r.knr = true;
            r.afterDef = true;
            return SymKind::FUNCTION;
        }
        // void f(void) __attribute__((noreturn));  void g(int) NORETURN;
        // void h(int) __printf(1, 2); where __printf is a qualifier macro
        bool attribute = cls == RW_GROUP || cls == RW_LEARNED;
        if (cls == RW_NAME) {
            // Else the header of a definition after a bare macro call,
            // unless the name is a macro of the program with parameters.
            int d = SRC_NonBlankUnlessLenient(rd);
            SRC_UnGet(rd, d);
            size_t len = static_cast<size_t>(rd.tokLen);
            attribute = d != '(' || (rd.macros && MACRO_IsFunctionLike(*rd.macros, rd.tokBuf, len, NIDX_Hash(rd.tokBuf, len)));
        }
        if (!attribute) {
            REAL_UnreadName(rd);
            r.afterDef = true;
            return SymKind::FUNCTION;
        }
        REAL_PtrAttribute(rd, rd.tokBuf, cls);
        REAL_SkipWordGroup(rd);
    }
}

// The text of a macro's arguments, its '(' read, to the ')' that closes
// it (read too); false at an end of file.  Lines are joined, and counted.
static bool REAL_ArgumentsText(Recognizer &rd, std::string &text, int &lines)
{
    int depth = 0;
    for (;;) {
        int c = SRC_Get(rd);
        if (c < 0)
            return false;
        if (c == '\n') {
            lines++;
            c = ' ';
        }
        if (c == '"' || c == '\'') {
            text.push_back(static_cast<char>(c));
            for (int d; (d = SRC_GetRaw(rd)) != c;) {
                if (d < 0)
                    return false;
                if (d == '\n') {
                    lines++;
                    d = ' ';
                }
                text.push_back(static_cast<char>(d));
                if (d == '\\' && (d = SRC_GetRaw(rd)) >= 0)
                    text.push_back(static_cast<char>(d == '\n' ? ' ' : d));
            }
        } else if (c == ')' && depth-- == 0) {
            return true;
        } else if (c == '(') {
            depth++;
        }
        text.push_back(static_cast<char>(c));
    }
}

bool REAL_Expand(Recognizer &rd, const char *name)
{
    std::string args, out;
    int lines = 0;
    bool closed = REAL_ArgumentsText(rd, args, lines);
    // A statement's, an expression's or a call's macro makes no
    // definition: the name is then a function's own, defined where the
    // macro is not in force.  Nor does one whose braces another macro
    // closes (DT_MACHINE_START ... MACHINE_END): read whole, it would leave
    // them open.
    bool defines = false;
    bool made = closed && MACRO_Expand(*rd.macros, name, args, out, &defines) && defines;
    // The names made stand at the invocation's line, with the macro's name
    // for their note; the lines it took are counted after them.  A blank
    // ends the last token, as the preprocessor's tokens end.
    if (made) {
        out.push_back(' ');
        memcpy(rd.rs.expanding, name, strlen(name) + 1);
    } else {
        out = closed ? args + ")" : args;
        rd.rs.expanding[0] = 0;
    }
    out.append(static_cast<size_t>(lines), '\n');
    rd.lineNo -= lines;
    SRC_Insert(rd, std::move(out));
    return made;
}

// --- #define lines -----------------------------------------------------

// A literal on a #define line, to its closing quote or the line's end.
static void REAL_LineLiteral(Recognizer &rd, int quote)
{
    for (;;) {
        int c = SRC_GetRaw(rd);
        if (c == '\n' || c < 0) {
            SRC_UnGet(rd, c);
            return;
        }
        if (c == quote)
            return;
        if (c == '\\' || (!rd.inUtf8 && static_cast<unsigned>((c ^ 0x20) - 0xA1) < 60)) {
            int d = SRC_GetRaw(rd);
            if (d == '\n' && c != '\\') {
                SRC_UnGet(rd, d);
                return;
            }
            if (d < 0) {
                SRC_UnGet(rd, d);
                return;
            }
        }
    }
}

// The next token of a #define line: a name (in tokBuf), a constant, a
// character, RW_HASHES for ##, or the '\n' or end of file that ends the
// line, left to be read.
static int REAL_LineToken(Recognizer &rd)
{
    rd.tokBuf[0] = 0;
    rd.tokLen = 0;
    int c = REAL_NextOnLine(rd);
    if (c == '\n' || c < 0) {
        SRC_UnGet(rd, c);
        return c;
    }
    if (c == '"' || c == '\'') {
        REAL_LineLiteral(rd, c);
        return TOK_CONST;
    }
    if (NameChar(c)) {
        bool name = NameStart(c);
        int n = 0;
        while (NameChar(c)) {
            if (name && n < TOK_MAX)
                rd.tokBuf[n++] = static_cast<char>(c);
            c = SRC_Get(rd);
        }
        SRC_UnGet(rd, c);
        rd.tokBuf[n] = 0;
        rd.tokLen = n;
        return name ? TOK_NAME : TOK_CONST;
    }
    if (c == '#') {
        int d = SRC_Get(rd);
        if (d == '#')
            return RW_HASHES;
        SRC_UnGet(rd, d);
    }
    return c;
}

// The next character on the line that is no blank, left to be read.
static int REAL_LinePeek(Recognizer &rd)
{
    int c = REAL_NextOnLine(rd);
    SRC_UnGet(rd, c);
    return c;
}

// Whether ## follows, which pastes the name into another.
static bool REAL_PastedAfter(Recognizer &rd)
{
    if (REAL_LinePeek(rd) != '#')
        return false;
    SRC_Get(rd);
    int d = SRC_Get(rd);
    SRC_UnGet(rd, d);
    SRC_UnGet(rd, '#');
    return d == '#';
}

bool REAL_DefineStart(Recognizer &rd)
{
    TOK_Get(rd);
    if (!rd.tokBuf[0] || NAME_Known(rd.knownView, rd.tokBuf)) {
        SYM_SkipDefineLine(rd);
        return false;
    }
    char name[TOK_MAX + 1];
    int len = rd.tokLen;
    memcpy(name, rd.tokBuf, static_cast<size_t>(len) + 1);
    rd.symLine = rd.lineNo;
    NameSet &params = rd.rs.scope->macro;
    params.Clear();
    int c = SRC_Get(rd);   // the very next character: M(a) takes a, M (a) is a body
    if (c == '(') {
        while ((c = REAL_LineToken(rd)) != ')' && c != '\n' && c >= 0)
            if (c == TOK_NAME)
                params.Add(rd.tokBuf);
    } else {
        SRC_UnGet(rd, c);
    }
    memcpy(rd.tokBuf, name, static_cast<size_t>(len) + 1);
    rd.tokLen = len;
    rd.symKind = SymKind::MACRO;
    rd.symRole = SymRole::MACRO;
    rd.rs.inDefine = true;
    rd.rs.prev = rd.rs.prev2 = 0;
    return true;
}

void REAL_DefineBody(Recognizer &rd)
{
    RealScan &r = rd.rs;
    for (;;) {
        int t = REAL_LineToken(rd);
        if (t == '\n' || t < 0) {
            r.inDefine = false;
            r.prev = r.prev2 = '\n';
            rd.symRole = SymRole::MACRO_END;
            return;
        }
        if (t != TOK_NAME) {
            REAL_Push(rd, t);
            continue;
        }
        bool member = r.prev == '.' || (r.prev == '>' && r.prev2 == '-');
        bool pasted = r.prev == RW_HASHES || r.prev == '#';
        bool skip = member || pasted || r.scope->macro.Has(rd.tokBuf) || NAME_Known(rd.knownView, rd.tokBuf)
                    || REAL_PastedAfter(rd);
        REAL_Push(rd, RW_NAME);
        if (skip)
            continue;
        rd.symLine = rd.lineNo;
        rd.symKind = SymKind::NONE;
        rd.symRole = REAL_LinePeek(rd) == '(' ? SymRole::CALL : SymRole::REF;
        return;
    }
}

bool REAL_DefineIsQualifier(Recognizer &rd)
{
    // A macro with parameters is none: its invocation, name(...), is read
    // by the macros' own rules (__printf(1, 2) after a parameter list is an
    // attribute; BTF_ID(typedef, S) expands).
    int c = SRC_Get(rd);
    SRC_UnGet(rd, c);
    bool qualifier = c != '(';
    int depth = 0;
    for (;;) {
        int t = REAL_LineToken(rd);
        if (t == '\n' || t < 0)
            return qualifier;
        if (depth > 0) {
            depth += (t == '(') - (t == ')');
            continue;
        }
        if (t == TOK_NAME && NAME_Known(rd.knownView, rd.tokBuf)) {
            int cls = REAL_TokenClass(rd);
            if (cls == RW_GROUP || cls == RW_TYPEOF || cls == RW_LEARNED) {
                if (REAL_LinePeek(rd) == '(') {
                    REAL_LineToken(rd);
                    depth = 1;
                }
                continue;
            }
            if (cls == RW_TYPE || cls == RW_EXTERN)
                continue;
        }
        qualifier = false;
    }
}

// --- calls through pointers ------------------------------------------
// The reference pass notes, per file, the functions stored in members and
// in arrays (registrations) and the calls through members (dispatch
// sites), with the struct types the declarations tell; names/pointers.cpp
// links them once every file is read.

constexpr int PLACE_UNKNOWN = -1000000;

// The first character from next on that is no blank or tab; what is read
// past next is put back (next itself is the caller's to put back).
static int REAL_PeekPast(Recognizer &rd, int next)
{
    if (next != ' ' && next != '\t')
        return next;
    int got[32], n = 0, c;
    do
        got[n++] = c = SRC_Get(rd);
    while ((c == ' ' || c == '\t') && n < 32);
    while (n > 0)
        SRC_UnGet(rd, got[--n]);
    return c;
}

// The struct a name of the initializer at depth stands in, where the
// declaration of the variable tells it: the variable's own for a struct,
// its element's for an array of structs.
static std::string REAL_ElementType(const PtrScan &p, int depth)
{
    bool element = depth == (p.varArray ? 2 : 1);
    return element ? p.varType : std::string();
}

static void REAL_Note(Recognizer &rd, PtrScan &p, PtrFact::Kind kind, std::string type, std::vector<std::string> members)
{
    p.out.facts.push_back({kind, std::move(type), std::move(members), 0, false, rd.symLine, nullptr, nullptr});
}

// The base's name where a global's type may tell what the declarations
// in scope did not.
static std::string REAL_OuterBase(const PtrScan &p)
{
    return p.baseOuter && p.baseType.empty() ? p.baseName : std::string();
}

// The member being read in a struct body ends (at a ',' or ';'): its name
// is the one in (*name) or the last at the body's own level.
static void REAL_EndMember(PtrScan &p, bool keepType)
{
    const std::string &name = !p.inner.empty() ? p.inner : p.segment.empty() ? p.inner : p.segment.back();
    if (!name.empty())
        p.body.members.push_back({name, p.segType});
    p.segment.clear();
    p.inner.clear();
    p.segParens = p.segBrackets = p.segGroups = 0;
    p.segBits = false;
    if (!keepType) {
        p.segType.clear();
        p.segTag = false;
    }
}

void REAL_BodyWord(Recognizer &rd, const char *name)
{
    PtrScan *p = REAL_Ptr(rd);
    if (!p || rd.braceLvl != rd.rs.tagBody || p->segBits || p->segBrackets > 0)
        return;
    if (p->segParens > 0) {
        if (p->segGroups == 1 && p->inner.empty())
            p->inner = name;
        return;
    }
    if (p->segTag) {
        p->segType = name;
        p->segTag = false;
        return;
    }
    if (strcmp(name, "struct") == 0 || strcmp(name, "union") == 0 || strcmp(name, "enum") == 0) {
        p->segTag = true;
        return;
    }
    size_t len = strlen(name);
    if (p->segType.empty() && NAME_Known(rd.knownView, name) && REAL_WordClass(name, len, NIDX_Hash(name, len)) == RW_LEARNED)
        p->segType = name;
    p->segment.push_back(name);
}

static void REAL_PtrKnownWord(Recognizer &rd, const char *name, int cls)
{
    PtrScan *p = REAL_Ptr(rd);
    if (!p)
        return;
    if (rd.braceLvl == 0 && REAL_SaysNoreturn(rd, name, cls))
        p->noreturn = true;
    if (rd.braceLvl == 0 && strcmp(name, "typedef") == 0) {
        p->inTypedef = true;
        return;
    }
    if (cls != RW_LEARNED)
        return;
    if (p->inTypedef && p->typedefTag && rd.braceLvl == 0) {
        // typedef struct T {...} U;  typedef struct {...} U;
        if (p->typedefType.empty() && !p->out.bodies.empty() && p->out.bodies.back().tag.empty())
            p->out.bodies.back().tag = name;
        else
            p->out.aliases.push_back({name, p->typedefType});
        return;
    }
    if (p->declType.empty())
        p->declType = name;
}

// A function declared not to return, at the end of its declaration (a
// ';' or its body's '{'): _Noreturn void f(void); void g(void) __noreturn;
static void REAL_EndTopDeclaration(PtrScan &p)
{
    if (p.noreturn && !p.topFunction.empty())
        p.out.noreturn.push_back(p.topFunction);
    p.noreturn = false;
    p.topFunction.clear();
}

// The braces of a function body, for a body that is one call: its start,
// a block inside it (more than one call), its end.
static void REAL_BodyBrace(Recognizer &rd, PtrScan &p, int c)
{
    RealScan &r = rd.rs;
    if (c == '{' && rd.braceLvl == 0) {
        REAL_EndTopDeclaration(p);
        p.bodyState = r.afterDef ? PtrScan::BODY_START : PtrScan::NO_BODY;
        p.params.clear();
        if (r.afterDef)
            for (const auto &t : p.paramTypes)
                p.params.insert(t.first);
    } else if (c == '{') {
        p.bodyState = PtrScan::BODY_MORE;
    } else if (rd.braceLvl == 1 && r.fnBody) {
        if (p.bodyState == PtrScan::BODY_CALLED)
            REAL_Note(rd, p, PtrFact::ONLY_CALL, std::string(), {p.bodyCall});
        p.bodyState = PtrScan::NO_BODY;
        p.params.clear();
    }
}

// A name in a function body: the call that begins it, or anything more.
static void REAL_BodyName(Recognizer &rd, PtrScan &p, const char *name, size_t len, int after)
{
    RealScan &r = rd.rs;
    if (p.bodyState == PtrScan::NO_BODY || r.inDefine)
        return;
    if (p.bodyState == PtrScan::BODY_START && r.prev == '{' && after == '(') {
        p.bodyCall.assign(name, len);
        p.bodyState = PtrScan::BODY_CALL;
    } else if (p.bodyState != PtrScan::BODY_CALL) {
        p.bodyState = PtrScan::BODY_MORE;
    }
}

static void REAL_PtrBrace(Recognizer &rd, int c)
{
    PtrScan *p = REAL_Ptr(rd);
    if (!p)
        return;
    RealScan &r = rd.rs;
    REAL_BodyBrace(rd, *p, c);
    if (c == '{') {
        if (r.tagBody && rd.braceLvl == r.tagBody)
            REAL_EndMember(*p, false);   // a struct inside: its members are not the body's
        if (p->inInit && !r.fnBody && r.tagBody == 0)
            p->places.push_back({std::string(), 0});
        p->declType.clear();
        return;
    }
    if (r.tagBody && rd.braceLvl == r.tagBody) {
        REAL_EndMember(*p, false);
        if (!p->body.members.empty())
            p->out.bodies.push_back(std::move(p->body));
        p->body = StructBody{};
        p->declType = p->out.bodies.empty() ? std::string() : p->out.bodies.back().tag;
        return;
    }
    if (r.tagBody && rd.braceLvl == r.tagBody + 1)
        REAL_EndMember(*p, false);
    if (p->inInit && !p->places.empty())
        p->places.pop_back();
    p->declType.clear();
}

// A dispatch site through the chain read.
static void REAL_Dispatch(Recognizer &rd, PtrScan &p)
{
    if (p.chain.empty())
        REAL_Note(rd, p, PtrFact::DISPATCH, "[]", {p.baseName});   // table[i](...)
    else
        REAL_Note(rd, p, PtrFact::DISPATCH, p.baseType, p.chain);
    p.out.facts.back().base = REAL_OuterBase(p);
    p.out.facts.back().param = p.chain.size() == 1 && !p.baseType.empty() && p.params.count(p.baseName);
}

static void REAL_PtrPunct(Recognizer &rd, int c)
{
    PtrScan *p = REAL_Ptr(rd);
    if (!p)
        return;
    RealScan &r = rd.rs;
    if (r.tagBody && rd.braceLvl == r.tagBody) {
        switch (c) {
        case '(':
            p->segGroups += p->segParens++ == 0;
            break;
        case ')':
            p->segParens--;
            break;
        case '[':
            p->segBrackets++;
            break;
        case ']':
            p->segBrackets--;
            break;
        case ':':
            p->segBits = p->segParens == 0;
            break;
        case ',':
        case ';':
            if (p->segParens == 0)
                REAL_EndMember(*p, c == ',');
            break;
        default:
            break;
        }
        return;
    }
    switch (c) {
    case '[':
        if (p->inInit && !r.fnBody && (r.prev == '{' || r.prev == ',') && !p->places.empty())
            p->places.back().at = PLACE_UNKNOWN;   // [i] = ...
        if (p->chainEnd == r.tokNo)
            p->brackets.push_back({true, p->baseName, p->baseType, p->baseOuter, p->chain});
        else
            p->brackets.push_back({false, {}, {}, false, {}});
        break;
    case ']':
        if (!p->brackets.empty()) {
            PtrScan::Indexed &i = p->brackets.back();
            if (i.follows) {
                p->indexEnd = r.tokNo + 1;
                p->baseName = std::move(i.baseName);
                p->baseType = std::move(i.baseType);
                p->baseOuter = i.baseOuter;
                p->chain = std::move(i.chain);
            }
            p->brackets.pop_back();
        }
        break;
    case '(':
        if (p->indexEnd == r.tokNo && r.prev == ']')
            REAL_Dispatch(rd, *p);
        break;
    case ',':
        if (p->inInit && r.parens == 0 && !p->places.empty() && p->places.back().at >= 0)
            p->places.back().at++;
        break;
    case '=':
        if (rd.braceLvl == 0 && r.parens == 0 && r.prev != '=' && r.prev != '!')
            p->inInit = true;
        break;
    case ';':
        p->declType.clear();
        if (rd.braceLvl == 1 && r.parens == 0 && !r.inDefine)
            p->bodyState = p->bodyState == PtrScan::BODY_CALL ? PtrScan::BODY_CALLED : PtrScan::BODY_MORE;
        if (rd.braceLvl == 0 && r.parens == 0)
            REAL_EndTopDeclaration(*p);
        if (rd.braceLvl == 0) {
            p->inInit = p->inTypedef = p->typedefTag = false;
            p->places.clear();
            p->brackets.clear();   // a top-level [...] is stepped over whole
        }
        break;
    default:
        break;
    }
}

void REAL_PointerTop(Recognizer &rd, const char *name, size_t len, int next)
{
    PtrScan *p = REAL_Ptr(rd);
    if (!p || rd.braceLvl != 0)
        return;
    p->pending = false;
    p->varType = p->declType;
    p->varArray = REAL_PeekPast(rd, next) == '[';
    p->chainEnd = ~0u;
    // A variable of a struct type (extern or defined), for the calls
    // through it in any file: struct T *g;  extern const struct T *g;
    if (!p->declType.empty() && !p->inTypedef && !rd.rs.knr && next != '(')
        p->out.globals.push_back({std::string(name, len), p->declType});
    if (next == '(' && rd.rs.parens == 0 && !p->inTypedef)
        p->topFunction.assign(name, len);
}

static void REAL_PtrAttribute(Recognizer &rd, const char *name, int cls)
{
    PtrScan *p = REAL_Ptr(rd);
    if (p && rd.braceLvl == 0 && REAL_SaysNoreturn(rd, name, cls))
        p->noreturn = true;
}

// A word of a declaration that says its function does not return:
// _Noreturn, or a macro of the program that stands for an attribute
// saying so (git's NORETURN, the kernel's __noreturn).
static bool REAL_SaysNoreturn(Recognizer &rd, const char *name, int cls)
{
    if (strcmp(name, "_Noreturn") == 0)
        return true;
    if (cls != RW_LEARNED || !rd.macros)
        return false;
    auto m = rd.macros->defs.find(name);
    return m != rd.macros->defs.end() && !m->second.functionLike
           && m->second.body.find("noreturn") != std::string_view::npos;
}

// A name in a body or an initializer: a member of the chain, a function
// stored, or the base of a chain that may follow.
void REAL_PointerName(Recognizer &rd, const char *name, size_t len, int next)
{
    PtrScan *p = REAL_Ptr(rd);
    if (!p)
        return;
    RealScan &r = rd.rs;
    p->pending = false;
    const unsigned here = r.tokNo + 1;   // the name's token, once pushed
    const bool arrow = r.prev == '>' && r.prev2 == '-';
    int after = REAL_PeekPast(rd, next);
    REAL_BodyName(rd, *p, name, len, after);
    if (r.prev == '.' || arrow) {
        if (p->chainEnd + (arrow ? 2 : 1) != r.tokNo) {
            // f()->m, a[i].m, (*x).m: a chain from a base not told; .m in
            // an initializer, a designator.
            p->baseName.clear();
            p->baseType.clear();
            p->baseOuter = false;
            p->chain.clear();
            p->designator = !arrow && (r.prev2 == '{' || r.prev2 == ',');
        }
        p->chain.emplace_back(name, len);
        p->chainEnd = here;
        // (*x->m)(...): the ')' read, a '(' after it.
        bool starredCall = next == ')' && rd.stars != r.starAt && REAL_PeekPast(rd, ' ') == '(';
        if ((after == '(' || starredCall) && !p->designator)
            REAL_Dispatch(rd, *p);
        else if (after == '=' && p->designator && p->chain.size() == 1 && !p->places.empty())
            p->places.back() = {p->chain[0], 0};
        return;
    }
    bool assigned = (r.prev == '=' && r.prev2 == RW_NAME && p->chainEnd + 1 == r.tokNo)
                    || (r.prev == '&' && r.prev2 == '=' && p->chainEnd + 2 == r.tokNo);
    if (assigned && !p->chain.empty() && after != '(' && after != '[') {
        // .m = f in an initializer, x->m = f, s.m = &f
        std::string type = p->designator ? REAL_ElementType(*p, rd.braceLvl) : p->baseType;
        p->stored = {PtrFact::MEMBER, type, p->chain, 0, false, rd.symLine, nullptr, nullptr};
        if (!p->designator)
            p->stored.base = REAL_OuterBase(*p);
        p->stored.initializer = p->designator;
        p->pending = true;
    } else if ((r.prev == '{' || r.prev == ',') && p->inInit && !r.fnBody && rd.braceLvl > 0
               && static_cast<size_t>(rd.braceLvl) <= p->places.size() && (after == ',' || after == '}')) {
        // { f, g }: f at its place in the element
        const PtrScan::Place &place = p->places[static_cast<size_t>(rd.braceLvl) - 1];
        bool array = p->varArray && rd.braceLvl == 1;
        std::string type = REAL_ElementType(*p, rd.braceLvl);
        if (array || !type.empty()) {
            std::vector<std::string> from;
            if (!place.designator.empty())
                from.push_back(place.designator);
            p->stored = {PtrFact::POSITION, type, from, place.at, array, rd.symLine, nullptr, nullptr};
            p->stored.initializer = true;
            p->pending = true;
        }
    }
    // The base of a chain, if one follows.
    p->baseName.assign(name, len);
    p->chain.clear();
    p->designator = false;
    p->baseType.clear();
    p->baseOuter = false;
    if (after == '.' || after == '-' || after == '[') {
        auto t = p->localTypes.find(p->baseName);
        if (t != p->localTypes.end()) {
            p->baseType = t->second;
        } else {
            unsigned hash = NIDX_Hash(name, len);
            p->baseOuter = !r.scope->locals.Has(name, len, hash) && !r.scope->macro.Has(name, len, hash);
        }
    }
    p->chainEnd = here;
}
