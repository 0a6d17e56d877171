// Every text the program writes, once, one column per language: TEXT(id,
// ja, en).  The list is included by two units: texts.cpp, compiled with
// -fexec-charset=CP932, gives the Japanese texts as the code page 932 bytes
// the program writes by default; texts_utf8.cpp gives them in UTF-8 for
// --output-encoding=utf-8, and the English ones (plain ASCII, the same in
// both encodings) for --lang=en.  A half-width katakana is one byte in
// code page 932 and a kanji two: widths in reports count those, and an
// English text that stands in a column takes the columns of the Japanese.
//
// TEXT(id, ja, en): the text is TXT_<id> in the code.

// Usage text of -? and of a run without arguments, one line each.
TEXT(USAGE_0, "usage: nrxt [-opts] <file>...    //nrxt v2.11 Cの名前の参照関係表示",
     "usage: nrxt [-opts] <file>...    //nrxt v2.11 cross-reference of C names")
TEXT(USAGE_1, " -f        関数以外はツリー表示で表示しない",
     " -f        the call tree shows functions only")
TEXT(USAGE_2, " -k        見易さのための空行出力を抑止",
     " -k        no blank lines for readability")
TEXT(USAGE_3, " -m        ひとつのレベル(範囲)で同じ関数呼出があったときすべて表示",
     " -m        show every repeated call on one level (range)")
TEXT(USAGE_4, " -n        .t03 .t04出力で名前だけにする(タグファイル形式にしない)",
     " -n        names only in .t03 and .t04 (not in tag-file form)")
TEXT(USAGE_5, " -v<N>     ﾌｧｲﾙ名の桁数(N:0-80)",
     " -v<N>     width of the file-name column (N:0-80)")
TEXT(USAGE_6, " -r<func>  tree表示のルートの関数名を指定(省略時:main)",
     " -r<func>  a root function of the call tree (default:main)")
TEXT(USAGE_7, " -o<path>  結果を<path>に出力",
     " -o<path>  write the reports to <path>")
TEXT(USAGE_8, " -e<path>  経過メッセージを<path>に出力",
     " -e<path>  write the progress messages to <path>")
TEXT(USAGE_9, " @<path>   ﾌｧｲﾙ名,関数名を<path>より入力(@のみ標準入力)",
     " @<path>   read file and function names from <path> (@ alone: standard input)")
TEXT(USAGE_10, " +<path>   ﾌｧｲﾙ名,関数名を<path>より入力(+のみ標準入力)",
     " +<path>   read file and function names from <path> (+ alone: standard input)")

// Driver and options.
TEXT(REG_START, "--- %s の登録処理を開始します\n",
     "--- %s: registration pass\n")
TEXT(REF_START, "+++ %s の参照処理を開始します\n",
     "+++ %s: reference pass\n")
TEXT(ENCODING_TRACE, "  %s を %s として読みます\n",
     "  %s is read as %s\n")
TEXT(NO_INPUT, "入力ファイル名が指定されていない\n",
     "no input file given\n")
TEXT(TOO_MANY_ROOTS, "関数の数が多すぎます\n",
     "too many root functions\n")
TEXT(FILE_TRACE, "%2d%s\n",
     "%2d%s\n")
TEXT(BAD_OPTION, "指定されたオプションがおかしい(%s)\n",
     "bad option (%s)\n")

// List files.
TEXT(NRX_TRACE, "NRX:%s\n",
     "NRX:%s\n")
TEXT(IF0_NESTED, "%s %d : @if0のネストはできません\n",
     "%s %d : @if0 cannot be nested\n")
TEXT(ENDIF_ALONE, "%s %d : @if0なく@endifがあらわれた\n",
     "%s %d : @endif without @if0\n")
TEXT(BAD_GROUPFILE, "%s %d : .nrx中の@groupfileの指定がおかしい\n",
     "%s %d : bad @groupfile line in .nrx\n")
TEXT(BAD_COMMENT, "%s %d : .nrx中の@comment部の指定がおかしい\n",
     "%s %d : bad @comment line in .nrx\n")
// A folder among the input files that holds no source.
TEXT(FOLDER_EMPTY, "フォルダ %s には .c のファイルも .h のファイルもありません\n",
     "no .c or .h file in folder %s\n")

// Checked resources.
TEXT(CANNOT_OPEN, "\nファイル %s をオープンできません\n",
     "\ncannot open file %s\n")
TEXT(INPUT_CHANGED, "\nファイル %s が読み込み中に変更されました. もう一度実行してください\n",
     "\nthe file %s changed while nrxt read it: run again\n")
TEXT(NO_MEMORY, "\nメモリが足りません\n",
     "\nout of memory\n")
TEXT(CANNOT_WRITE, "\nファイル %s に書き込めません\n",
     "\ncannot write file %s\n")
TEXT(DB_FAILED, "\nデータベース %s を書けません: %s\n",
     "\ncannot write the database %s: %s\n")
TEXT(OUTPUT_BUSY, "\n%s: 別の nrxt がこの出力を書いています\n",
     "\n%s: another nrxt is writing these outputs\n")
TEXT(OUTPUT_CLASH, "\n出力 %s は %s と同じファイルです\n",
     "\noutput %s is the same file as %s\n")
TEXT(INTERRUPTED, "\n中断しました. 出力は前のままです\n",
     "\ninterrupted; the outputs are as they were\n")

// On a terminal, after an end that an option would lift: which one.
TEXT(HINT_UNOPENED, "(--keep-going か --real で、このファイルを除いて続けられます)\n",
     "(--keep-going or --real leaves such a file out and goes on)\n")
TEXT(HINT_SOURCE, "(--real で、実際のプログラムのソースとして読めます. --keep-going では、このファイルを除いて続けます)\n",
     "(--real reads the sources of a real program; --keep-going leaves such a file out and goes on)\n")
TEXT(HINT_DEPTH, "(--max-depth=N か --real で、もっと深くまで書けます)\n",
     "(--max-depth=N or --real lets the call tree go deeper)\n")
// --keep-going: a file left out, the run made again without one, and the
// count at the end (with -E the files follow it).
TEXT(LEFT_OUT, "%s を除いて処理を続けます\n",
     "%s left out; going on\n")
TEXT(LEFT_OUT_AGAIN, "%s を除いて初めからやり直します\n",
     "%s left out; starting again\n")
TEXT(LEFT_OUT_COUNT, "\n%d 個のファイルを除きました\n",
     "\nfiles left out: %d\n")
TEXT(LEFT_OUT_NAME, "  %s\n",
     "  %s\n")
// The progress line on a terminal: the stage, the files come to and all.
TEXT(PROGRESS_MACROS, "マクロの収集 %d/%d ファイル",
     "gathering the macros: %d/%d files")
TEXT(PROGRESS_REG, "登録処理 %d/%d ファイル",
     "registration pass: %d/%d files")
TEXT(PROGRESS_REF, "参照処理 %d/%d ファイル",
     "reference pass: %d/%d files")
TEXT(PROGRESS_REPORTS, "レポートを出力しています",
     "writing the reports")

// Scanner.
TEXT(SRC_ERROR, "\n%s %d : ソースにエラーがあります. %s\n",
     "\n%s %d : error in the source. %s\n")
TEXT(SRC_EOF, "\n%s %d : おかしなところでEOFになりました\n",
     "\n%s %d : unexpected end of file\n")
TEXT(DETAIL_CONST, "（'定数'関係）",
     "(character constant)")
TEXT(DETAIL_MACRO, "（#ﾏｸﾛ関係）",
     "(# line)")
TEXT(DETAIL_ASM, "（#asm関係）",
     "(#asm)")
TEXT(ASM_TRACE, "  %s %d : #asm があります\n",
     "  %s %d : #asm\n")
TEXT(ENDASM_TRACE, "  %s %d : #endasm があります\n",
     "  %s %d : #endasm\n")
TEXT(NEST_TRACE, "   %s %d : #%s があります(ﾚﾍﾞﾙ %d) (Mif_p=%d)\n",
     "   %s %d : #%s (level %d) (Mif_p=%d)\n")
TEXT(BRACE_MISMATCH, "   %s %d ～ %d : #%s～#%s 間で'{'と'}'の数があいません\n",
     "   %s %d -- %d : '{' and '}' do not match between #%s and #%s\n")
TEXT(IF_TOO_DEEP, "   %s %d : #if 文のﾈｽﾄのﾚﾍﾞﾙが深すぎます\n",
     "   %s %d : #if nested too deep\n")

// Declaration recognizer.
TEXT(DEFINE_TRACE, "  %s %d : #define %s\n",
     "  %s %d : #define %s\n")
TEXT(OPEN_BRACE_TRACE, "  %s %d : '{' level %d\n",
     "  %s %d : '{' level %d\n")
TEXT(CLOSE_BRACE_TRACE, "  %s %d : '}' level %d\n",
     "  %s %d : '}' level %d\n")
TEXT(SYMGET_TRACE, "  %s %d : SYM_Get '%s'(size %d) level %d\n",
     "  %s %d : SYM_Get '%s'(size %d) level %d\n")
TEXT(EOF_TRACE, "  %s %d : EOF\n",
     "  %s %d : EOF\n")
TEXT(TYPEDEF_TRACE, "  %s %d : typedef\n",
     "  %s %d : typedef\n")
TEXT(STRUCT_TRACE, "  %s %d : Struct\n",
     "  %s %d : Struct\n")
TEXT(DEFINE_IN_TYPEDEF, "%s %d : typedef定義途中に#define %s宣言があるが無視.\n",
     "%s %d : #define %s inside a typedef, ignored.\n")

// Name tree and passes.
TEXT(TREE_ADD, "   TREE_Add: %s\n",
     "   TREE_Add: %s\n")
TEXT(DUPLICATE, "  %s %d : %sが重複定義です\n",
     "  %s %d : %s defined again\n")
TEXT(NOT_FOUND, "  Not Found: %s\n",
     "  Not Found: %s\n")
TEXT(AVL_ERROR, "PRGERR:InsertNode avltFlg = 3\n",
     "PRGERR:InsertNode avltFlg = 3\n")
TEXT(PUSH_OVERFLOW, "PRGERR:SRC_UnGet stack full\n",
     "PRGERR:SRC_UnGet stack full\n")
TEXT(CALLS, "   %s calls %s\n",
     "   %s calls %s\n")
TEXT(CALLED_BY, "   %s is called by %s\n",
     "   %s is called by %s\n")

// Report line pieces: kind markers by kind (5: a name known only from an
// @comment line), child mark cells by the code of ChildMark.
TEXT(KIND_MARK_0, " ",
     " ")
TEXT(KIND_MARK_1, "ﾌ",
     "F")
TEXT(KIND_MARK_2, "ﾗ",
     "P")
TEXT(KIND_MARK_3, "ﾍ",
     "V")
TEXT(KIND_MARK_4, "ﾏ",
     "M")
TEXT(KIND_MARK_5, "ｺ",
     "C")
TEXT(CHILD_MARK_0, "      ",
     "     ")
TEXT(CHILD_MARK_1, "  実の",
     "  own")
TEXT(CHILD_MARK_2, "    ◎",
     "   <>")
TEXT(CHILD_MARK_3, "◎実の",
     "<>own")
TEXT(CROSS_TREE, " ｸﾞ",
     " x")
TEXT(REPEAT_TREE, " ﾀ",
     " d")
TEXT(CROSS_REL, "ｸﾞ",
     "x ")
TEXT(COMMENT, "\t // %s",
     "\t // %s")

// Call tree.
TEXT(TREE_HEADING, "\n呼び出し関係\n",
     "\nCall tree\n")
TEXT(GROUP_HEADER, "\nGroup%4d\t%s\n",
     "\nGroup%4d\t%s\n")
TEXT(ROOT_MISSING, "\n%s() がありません\n",
     "\n%s() not found\n")
// After a name not found that was asked for: the names nearest in spelling.
TEXT(NAMES_NEAR, "もしかして %s ですか?\n",
     "did you mean %s?\n")
// A name qualified by a file ("file.c:name") that does not choose one of
// its definitions.
TEXT(NOT_DEFINED_IN, "\n%s は %s で定義されていません (定義: %s)\n",
     "\n%s is not defined in %s (defined in %s)\n")
TEXT(NO_DEFINITION, "\n%s には定義がありません\n",
     "\n%s has no definition\n")
TEXT(SEVERAL_FILES, "\n%s: %s に合うファイルがいくつもあります (%s)\n",
     "\n%s: several files fit %s (%s)\n")
TEXT(TREE_TOO_DEEP, "関数の呼出関係が深すぎます. treeを分割してください.\n",
     "the call tree is too deep. split the tree.\n")
// The mark of a line whose children --depth left out.
TEXT(DEPTH_MORE, " (以下略)",
     " (more)")

// The site (--html): the words of its pages, and its own error.
TEXT(SITE_TITLE, "Cの名前の参照関係",
     "C names and their references")
TEXT(SITE_SEARCH, "名前を検索(前方一致)",
     "Find a name (by its start)")
TEXT(SITE_TREES, "呼び出し関係",
     "Call trees")
TEXT(SITE_SUMMARY, "%d 個のファイル, %d 個の名前",
     "%d files, %d names")
TEXT(SITE_GROUP, "グループ",
     "Group")
TEXT(SITE_MISSING, "%s() がありません",
     "%s() not found")
TEXT(SITE_NOT_FOUND, "%s は登録された名前ではありません",
     "%s is not a registered name")
TEXT(SITE_DEFINED, "定義",
     "Defined at")
TEXT(SITE_NUMBER, "番号",
     "Number")
TEXT(SITE_KIND, "種類",
     "Kind")
TEXT(SITE_COMMENT, "コメント",
     "Comment")
TEXT(SITE_REPEATS, "重複した定義",
     "Defined again")
TEXT(SITE_PARENTS, "呼び出し元(この名前を使う名前)",
     "Callers (the names that use it)")
TEXT(SITE_CHILDREN, "呼び出し先(この名前が使う名前)",
     "Callees (the names it uses)")
TEXT(SITE_USES, "使用箇所",
     "Use sites")
TEXT(SITE_SHOW_MORE, "次の%d件を表示(全%d件)",
     "Show %d more (of %d)")
TEXT(SITE_LINES, "%d行目から%d行目までを表示",
     "Show lines %d to %d")
TEXT(SITE_PICTURE, "呼び出し元と呼び出し先",
     "Callers and callees")
TEXT(SITE_NONE, "なし",
     "none")
TEXT(SITE_HOME, "目次",
     "Contents")
TEXT(SITE_NO_MATCH, "その名前で始まる名前はありません",
     "No name starts so")
TEXT(SITE_LOADING, "読み込み中…",
     "loading...")
TEXT(SITE_REWRITTEN, "このサイトは書き直されました. ページを読み込み直してください",
     "This site was rewritten: reload the page")
// The index's list of files and its legend; the plain words a view
// shows for the reports' marks and leads, which stay as their tooltips.
TEXT(SITE_FILES, "ファイル",
     "Files")
TEXT(SITE_LEVEL, "木の段",
     "level in the tree")
TEXT(SITE_LEGEND_KINDS, "名前の種類",
     "Kinds of names")
TEXT(SITE_LEGEND_MARKS, "木と親子関係の印",
     "Marks of the trees and of the parents and children")
TEXT(SITE_WORD_CROSS, "別のファイルからも使われる",
     "used from another file")
TEXT(SITE_WORD_REPEAT, "二度以上登録された",
     "registered more than once")
TEXT(SITE_WORD_MORE, "この下の行は --depth で略した",
     "the lines below it left out by --depth")
TEXT(SITE_WORD_REF, "この番号の行で展開した",
     "shown whole at the line of this number")
TEXT(SITE_WORD_SAME, "同じファイル",
     "in the same file")
TEXT(SITE_WORD_OTHER, "別のファイル",
     "in another file")
TEXT(SITE_WORD_OWN, "ここからだけ使われる",
     "used from here only")
TEXT(SITE_WORD_BACK, "この名前を使い返す",
     "uses this name in turn")
TEXT(SITE_WORD_CALLS, "呼び出す",
     "calls")
TEXT(SITE_WORD_NAMED, "名前だけ",
     "only names")
TEXT(SITE_WORD_POINTER, "ポインタ経由で呼び出す",
     "calls through a pointer")
TEXT(SITE_WORD_DASHED, "図の破線: ポインタ経由の呼び出し",
     "dashed in the picture: a call through a pointer")
// The path finder: the shortest chains of uses from one name to another.
TEXT(SITE_PATH, "経路",
     "Path to...")
TEXT(SITE_PATH_ASK, "この名前からたどり着く名前",
     "the name to reach from this one")
TEXT(SITE_PATH_FOUND, "%s から %s への最短の経路",
     "Shortest paths from %s to %s")
TEXT(SITE_PATH_NONE, "%s から %s への経路はありません",
     "No path leads from %s to %s")
TEXT(SITE_PATH_LIMIT, "%s から %s への経路は, 調べた %d 個の名前の中にありません",
     "No path from %s to %s among the %d names looked at")
TEXT(SITE_NOT_SITE, "\n%s は nrxt の書いたサイトではありません. 新しいフォルダか空のフォルダを指定してください\n",
     "\n%s is no site written by nrxt: name a new or an empty folder\n")
TEXT(SITE_MOUNTED, "\n%s はマウントポイントです. サイトはフォルダごと置き換えられるので, その中のフォルダを指定してください\n",
     "\n%s is a mount point: a site replaces its folder whole, so name a folder inside it\n")
TEXT(DB_NOT_DB, "\n%s は nrxt の書いたデータベースではありません. 新しいファイルか空のファイルを指定してください\n",
     "\n%s is no database written by nrxt: name a new or an empty file\n")
TEXT(SITE_HOLDS, "\nサイトのフォルダ %s の中に %s があります. サイトはフォルダごと置き換えられます\n",
     "\nthe site folder %s holds %s: a site replaces its folder whole\n")

// Callers trees (--callers): a line met again in its tree, as a name
// expanded above, or as one of the names it stands below.
TEXT(CALLERS_HEADING, "\n呼び出し元の関係\n",
     "\nCallers trees\n")
TEXT(CALLERS_HEADER, "\n呼び出し元%4d\t%s\n",
     "\nCallers%4d\t%s\n")
TEXT(CALLERS_SEEN, " (既出)",
     " (above)")
TEXT(CALLERS_CYCLE, " (循環)",
     " (cycle)")
// With --depth, a line of a name expanded at a shallower level further down.
TEXT(CALLERS_BELOW, " (後出)",
     " (below)")
// With --real, a caller that only names the name (a callback, a table).
TEXT(CALLERS_NAMED, " (参照のみ)",
     " (named only)")
// --path: the answer when no chain of uses leads from one name to the other.
TEXT(PATH_NONE, "%s から %s への経路はありません\n",
     "no path leads from %s to %s\n")

// --format=json in an nrxt built without its JSON library.
TEXT(JSON_NONE, "\n--format=json: この nrxt は JSON のライブラリ (nlohmann-json3-dev) なしで作られました\n",
     "\n--format=json: this nrxt was built without its JSON library (nlohmann-json3-dev)\n")

// Use sites (--uses): a line's head, as error lists have it (file, line,
// the user and its mark), and a name used nowhere.
TEXT(USE_LINE, "%s:%d: %s%s: ",
     "%s:%d: %s%s: ")
TEXT(NO_USES, "\n%s の使用箇所はありません\n",
     "\nno use of %s\n")

// With --real, a link of a call through a pointer (a member of a struct,
// an array of functions), in the call tree, the relationship report and
// the callers tree.
TEXT(THROUGH_POINTER, " (ポインタ経由)",
     " (through a pointer)")

// The DOT graph: its warning, and its legend by kind (as KIND_MARK).
TEXT(DOT_BIG, "--dot: グラフのノードは %d 個です. --depth か -r で描ける大きさにできます\n",
     "--dot: the graph has %d nodes; --depth or -r keeps it drawable\n")
TEXT(DOT_LEGEND, "凡例",
     "Legend")
TEXT(DOT_KIND_0, "その他",
     "other")
TEXT(DOT_KIND_1, "関数",
     "function")
TEXT(DOT_KIND_2, "宣言のみ関数",
     "prototype")
TEXT(DOT_KIND_3, "変数",
     "variable")
TEXT(DOT_KIND_4, "マクロ",
     "macro")
TEXT(DOT_KIND_5, "コメントのみ",
     "comment only")
TEXT(DOT_CROSS, "別のファイルから",
     "from another file")
TEXT(DOT_POINTER, "ポインタ経由の呼び出し",
     "a call through a pointer")

// Relationship report and per-file name lists.
TEXT(DUP_LINE, "          重複定義?\n",
     "          defined again?\n")
TEXT(PARENT_LEAD, "        %2s親 ",
     "     %7s ")
TEXT(MOTHER, "母",
     " parent")
TEXT(FATHER, "父",
     "xparent")
TEXT(CHILD_LEAD, "    %6s%2s ",
     "%5s %6s ")
TEXT(DAUGHTER, "娘",
     " child")
TEXT(SON, "子",
     "xchild")
TEXT(REL_HEADING_0, "\n変数の親子関係\n\n",
     "\nVariables: parents and children\n\n")
TEXT(REL_HEADING_1, "\n宣言のみ関数の親子関係\n\n",
     "\nPrototypes: parents and children\n\n")
TEXT(REL_HEADING_2, "\n関数の親子関係\n\n",
     "\nFunctions: parents and children\n\n")
TEXT(REL_HEADING_3, "\n#defineマクロの親子関係\n\n",
     "\n#define macros: parents and children\n\n")
TEXT(REL_COUNT_0, "\t\t変数 %d 個\n",
     "\t\tvariables: %d\n")
TEXT(REL_COUNT_1, "\t\t宣言のみ関数 %d 個\n",
     "\t\tprototypes: %d\n")
TEXT(REL_COUNT_2, "\t\t関数 %d 個\n",
     "\t\tfunctions: %d\n")
TEXT(REL_COUNT_3, "\t\tマクロ %d 個\n",
     "\t\tmacros: %d\n")
TEXT(FILE_LISTS_HEADING, "\n\n; ファイルごとの名前リスト\n\n",
     "\n\n; Names by file\n\n")
TEXT(FILE_LIST_FILE, "\n;file %s\n",
     "\n;file %s\n")

// Name lists.
TEXT(LIST_HEADING_0, "\n; 変数一覧\n",
     "\n; Variables\n")
TEXT(LIST_HEADING_1, "\n; 宣言のみの関数一覧\n",
     "\n; Prototypes\n")
TEXT(LIST_HEADING_2, "\n; 関数一覧\n",
     "\n; Functions\n")
TEXT(LIST_HEADING_3, "\n; #defineマクロ一覧\n",
     "\n; #define macros\n")
TEXT(LIST_COUNT_0, ";\t変数 %d 個\n",
     ";\tvariables: %d\n")
TEXT(LIST_COUNT_1, ";\t宣言のみ関数 %d 個\n",
     ";\tprototypes: %d\n")
TEXT(LIST_COUNT_2, ";\t関数 %d 個\n",
     ";\tfunctions: %d\n")
TEXT(LIST_COUNT_3, ";\tマクロ %d 個\n",
     ";\tmacros: %d\n")
TEXT(NAME_WITH_COMMENT, "%-31s\t%s\n",
     "%-31s\t%s\n")

// Per-file function list.
TEXT(FUNC_LIST_HEADING, "\n# ファイルごとの関数のリスト\n\n",
     "\n# Functions by file\n\n")
TEXT(FUNC_LIST_FILE, "\n#file %s\n",
     "\n#file %s\n")

// The second line of --version: how the program was built, the same in
// every language (a bug report quotes it as it is).
TEXT(VERSION_BUILD, "build: %s, %s, %s\n",
     "build: %s, %s, %s\n")
TEXT(VERSION_SQLITE, "SQLite %s",
     "SQLite %s")
TEXT(VERSION_NO_SQLITE, "without SQLite",
     "without SQLite")

// --help: the options that the usage text leaves out, then the
// extensions; the configuration files read follow.  The lines are those
// from HELP_0 to HELP_30 in the order of this table.
TEXT(HELP_0, " -a, -a1   {}の中で使われる名前も登録する(-a1:定義行のない名前だけ表示)",
     " -a, -a1   register names used inside braces too (-a1: report only those)")
TEXT(HELP_1, " -b        変数を登録しない",
     " -b        do not register variables")
TEXT(HELP_2, " -c<N>     (受け付けるが、どのレポートも使わない)",
     " -c<N>     accepted; no report reads it")
TEXT(HELP_3, " -d        トレースを出力",
     " -d        trace messages")
TEXT(HELP_4, " -g        ファイルごとの関数のリストを出力(.t05)",
     " -g        write the per-file function list (.t05)")
TEXT(HELP_5, " -y        経過メッセージを出さない",
     " -y        no progress lines")
TEXT(HELP_6, " -t1 -t2 -t3  -m -f -n と同じ",
     " -t1 -t2 -t3  as -m -f -n")
TEXT(HELP_7, " -?        使い方を表示",
     " -?        the usage text")
TEXT(HELP_8, " オプションの文字は大文字でも小文字でもよい",
     " option letters are taken in either case")
TEXT(HELP_9, " --input-encoding=cp932|utf-8|auto  入力の文字コード(省略時:cp932、auto:ファイルごとに判定)",
     " --input-encoding=cp932|utf-8|auto  encoding of the input (default:cp932; auto: per file)")
TEXT(HELP_10, " --output-encoding=cp932|utf-8      出力の文字コード(省略時:cp932)",
     " --output-encoding=cp932|utf-8      encoding of the output (default:cp932)")
TEXT(HELP_11, " --utf8                             入力も出力もutf-8",
     " --utf8                             input and output in utf-8")
TEXT(HELP_12, " --lang=ja|en                       メッセージとレポートの言語(省略時:ja)",
     " --lang=ja|en                       language of messages and reports (default:ja)")
TEXT(HELP_13, " --lenient                          実際のソースに合わせて解析をゆるめる",
     " --lenient                          read real-world sources in their stride")
TEXT(HELP_14, " --real                             実際のプログラムをCとして読む(--lenient --keep-going --input-encoding=auto、深さの上限なし)",
     " --real                             read a real program as C (--lenient --keep-going --input-encoding=auto, no depth limit)")
TEXT(HELP_15, " --macro=NAME(ARGS)=BODY            ソースが定義しないマクロを--realに教える",
     " --macro=NAME(ARGS)=BODY            a macro for --real where the sources define none")
TEXT(HELP_16, " --keep-going                       読めないファイルを除いて続ける(終了コード3)",
     " --keep-going                       leave out a file that cannot be read (exit status 3)")
TEXT(HELP_17, " --max-depth=N                      呼出関係の深さの上限(省略時:84)",
     " --max-depth=N                      depth limit of the call tree (default:84)")
TEXT(HELP_18, " --depth=N                          木をN段目で切って表示する(番号は変わらない)",
     " --depth=N                          cut every tree shown at level N (numbers stay)")
TEXT(HELP_19, " --callers=<name>                   <name>の呼び出し元の木を出力(.t06、くり返し可)",
     " --callers=<name>                   write the callers tree of <name> (.t06; repeatable)")
TEXT(HELP_USES, " --uses=<name>                      <name>の使用箇所を「ファイル:行: 使う名前: その行」で出力(くり返し可)",
     " --uses=<name>                      write the use sites of <name> as file:line: user: text (repeatable)")
TEXT(HELP_PATH, " --path=<A>,<B>                     AからBへの最短の呼び出しの経路を file:line で出力",
     " --path=<A>,<B>                     the shortest chains of calls from A to B, as file:line")
TEXT(HELP_FORMAT, " --format=text|json                 問いの答えの形(省略時:text)",
     " --format=text|json                 the form of the answers (default:text)")
TEXT(HELP_ASK, " 問い(--callers --uses --path --format=json): -oなしでは標準出力に答えだけ(何もなければ終了コード4)",
     " questions (--callers, --uses, --path, --format=json): without -o, the answers alone on standard output (none: status 4)")
TEXT(HELP_QUALIFIED, " 名前は <file>:<name> とも書ける: そのファイルの定義",
     " a name may be written <file>:<name>: its definition in that file")
TEXT(HELP_20, " --dot=<path>                       表示した木をGraphvizのDOT形式で<path>に出力",
     " --dot=<path>                       write the trees shown as a Graphviz DOT graph to <path>")
TEXT(HELP_21, " --dot-cluster=group|file|none      DOTのまとめ方(省略時:group)",
     " --dot-cluster=group|file|none      how the DOT graph is clustered (default:group)")
TEXT(HELP_22, " --db=<path>                        名前・親子関係・使用箇所をSQLiteのデータベースで<path>に出力",
     " --db=<path>                        write names, links and use sites as a SQLite database to <path>")
TEXT(HELP_23, " --html=<dir>                       呼び出し関係をブラウザで見るサイトを<dir>に出力",
     " --html=<dir>                       write a site to browse the program to <dir>")
TEXT(HELP_LSP, " --lsp                              エディタの言語サーバーとして標準入出力で応答する",
     " --lsp                              serve an editor as its language server on standard input and output")
TEXT(HELP_24, " --jobs=N                           N個のスレッドで処理する(省略時:CPUの数)",
     " --jobs=N                           work on N threads (default: the CPUs)")
TEXT(HELP_25, " --help                             この説明を表示",
     " --help                             this text")
TEXT(HELP_26, " --version                          版数を表示",
     " --version                          the version")
TEXT(HELP_27, " 値をとる長いオプションは --name=value とも --name value とも書ける",
     " a long option's value follows '=' or a blank: --name=value, --name value")
TEXT(HELP_28, " 例: nrxt --callers=luaD_call *.c        luaD_callを呼ぶ関数、それを呼ぶ関数...",
     " examples: nrxt --callers=luaD_call *.c      who calls luaD_call, and who calls those")
TEXT(HELP_29, "     nrxt --depth=3 *.c                   mainからの木を3段目まで",
     "           nrxt --depth=3 *.c                main's tree, three levels deep")
TEXT(HELP_30, "     nrxt --depth=3 --dot=g.dot *.c       その図: dot -Tsvg g.dot > g.svg",
     "           nrxt --depth=3 --dot=g.dot *.c    draw it: dot -Tsvg g.dot > g.svg")
TEXT(CONFIG_READ, "設定ファイル: %s\n",
     "configuration: %s\n")
TEXT(CONFIG_NONE, "設定ファイル: %s (なし)\n",
     "configuration: %s (none)\n")
TEXT(VERSION, "nrxt v2.11",
     "nrxt v2.11")

// The language server of --lsp.  Its texts go to the editor as UTF-8
// (TXT_Utf8), whatever the output encoding.
TEXT(LSP_UNAVAILABLE, "\n--lsp を使えません: %s\n",
     "\n--lsp is not available: %s\n")
TEXT(LSP_PARSE_ERROR, "JSONとして読めないメッセージ",
     "a message that is not JSON")
TEXT(LSP_BAD_MESSAGE, "JSON-RPCの要求ではないメッセージ",
     "a message that is no JSON-RPC request")
TEXT(LSP_UNKNOWN_METHOD, "知らないメソッド %s",
     "unknown method %s")
TEXT(LSP_NOT_INITIALIZED, "initializeの前の要求",
     "a request before initialize")
TEXT(LSP_SHUT_DOWN, "shutdownの後の要求",
     "a request after shutdown")
TEXT(LSP_CANCELLED, "取り消された要求",
     "the request was cancelled")
TEXT(LSP_BAD_PARAMS, "%s のパラメータがおかしい",
     "bad parameters of %s")
TEXT(LSP_OUTSIDE, "%s はワークスペースの外のファイルです",
     "%s is outside the workspace")
TEXT(LSP_CANNOT_READ, "%s を読めません",
     "cannot read %s")
TEXT(LSP_PAST_END, "%d 行 %d 文字目はその行の外です",
     "line %d, character %d is past the end of its line")
TEXT(LSP_INDEX_FAILED, "nrxt: 索引を作れませんでした(終了コード %d): %s",
     "nrxt: the index could not be made (exit status %d): %s")
TEXT(LSP_NO_INDEX, "索引がまだありません",
     "there is no index yet")
TEXT(LSP_INDEXED, "nrxt: %d 個のファイルの索引を %d ミリ秒で作りました",
     "nrxt: indexed %d files in %d ms")
TEXT(LSP_KIND_0, "関数", "function")
TEXT(LSP_KIND_1, "プロトタイプ", "prototype")
TEXT(LSP_KIND_2, "変数", "variable")
TEXT(LSP_KIND_3, "マクロ", "macro")
TEXT(LSP_KIND_4, "コメントだけの名前", "name with a comment only")
TEXT(LSP_KIND_5, "定義のない名前", "name used without a definition")
TEXT(LSP_HOVER_DEFINED, "定義: %s %d 行",
     "defined in %s line %d")
TEXT(LSP_HOVER_REPEAT, "重複定義: %s %d 行",
     "defined again in %s line %d")
TEXT(LSP_HOVER_NUMBER, "番号 %s",
     "number %s")
TEXT(LSP_HOVER_GROUP, "グループ %d %s",
     "group %d %s")
TEXT(LSP_HOVER_LINKS, "呼び出し元 %d、呼び出し先 %d",
     "%d callers, %d callees")
