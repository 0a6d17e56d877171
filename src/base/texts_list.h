// Every text the program writes, once.  The list is included by two
// units: texts.cpp, compiled with -fexec-charset=CP932, gives the code page
// 932 bytes the program writes by default; texts_utf8.cpp gives the same
// texts in UTF-8 for --output-encoding=utf-8.  A half-width katakana is one
// byte in code page 932 and a kanji two: widths in reports count those.
//
// TEXT(id, text): the text is TXT_<id> in the code.

// Usage text of -? and of a run without arguments, one line each.
TEXT(USAGE_0, "usage: nrxt [-opts] <file>...    //nrxt v2.11 Cの名前の参照関係表示")
TEXT(USAGE_1, " -f        関数以外はツリー表示で表示しない")
TEXT(USAGE_2, " -k        見易さのための空行出力を抑止")
TEXT(USAGE_3, " -m        ひとつのレベル(範囲)で同じ関数呼出があったときすべて表示")
TEXT(USAGE_4, " -n        .t03 .t04出力で名前だけにする(タグファイル形式にしない)")
TEXT(USAGE_5, " -v<N>     ﾌｧｲﾙ名の桁数(N:0-80)")
TEXT(USAGE_6, " -r<func>  tree表示のルートの関数名を指定(省略時:main)")
TEXT(USAGE_7, " -o<path>  結果を<path>に出力")
TEXT(USAGE_8, " -e<path>  経過メッセージを<path>に出力")
TEXT(USAGE_9, " @<path>   ﾌｧｲﾙ名,関数名を<path>より入力(@のみ標準入力)")
TEXT(USAGE_10, " +<path>   ﾌｧｲﾙ名,関数名を<path>より入力(+のみ標準入力)")

// Driver and options.
TEXT(REG_START, "--- %s の登録処理を開始します\n")
TEXT(REF_START, "+++ %s の参照処理を開始します\n")
TEXT(NO_INPUT, "入力ファイル名が指定されていない\n")
TEXT(TOO_MANY_ROOTS, "関数の数が多すぎます\n")
TEXT(FILE_TRACE, "%2d%s\n")
TEXT(BAD_OPTION, "指定されたオプションがおかしい(%s)\n")

// List files.
TEXT(NRX_TRACE, "NRX:%s\n")
TEXT(IF0_NESTED, "%s %d : @if0のネストはできません\n")
TEXT(ENDIF_ALONE, "%s %d : @if0なく@endifがあらわれた\n")
TEXT(BAD_GROUPFILE, "%s %d : .nrx中の@groupfileの指定がおかしい\n")
TEXT(BAD_COMMENT, "%s %d : .nrx中の@comment部の指定がおかしい\n")

// Checked resources.
TEXT(CANNOT_OPEN, "\nファイル %s をオープンできません\n")
TEXT(NO_MEMORY, "\nメモリが足りません\n")
TEXT(CANNOT_WRITE, "\nファイル %s に書き込めません\n")

// --keep-going: a file left out, the run made again without one, and the
// count at the end (with -E the files follow it).
TEXT(LEFT_OUT, "%s を除いて処理を続けます\n")
TEXT(LEFT_OUT_AGAIN, "%s を除いて初めからやり直します\n")
TEXT(LEFT_OUT_COUNT, "\n%d 個のファイルを除きました\n")
TEXT(LEFT_OUT_NAME, "  %s\n")

// Scanner.
TEXT(SRC_ERROR, "\n%s %d : ソースにエラーがあります. %s\n")
TEXT(SRC_EOF, "\n%s %d : おかしなところでEOFになりました\n")
TEXT(DETAIL_CONST, "（'定数'関係）")
TEXT(DETAIL_MACRO, "（#ﾏｸﾛ関係）")
TEXT(DETAIL_ASM, "（#asm関係）")
TEXT(ASM_TRACE, "  %s %d : #asm があります\n")
TEXT(ENDASM_TRACE, "  %s %d : #endasm があります\n")
TEXT(NEST_TRACE, "   %s %d : #%s があります(ﾚﾍﾞﾙ %d) (Mif_p=%d)\n")
TEXT(BRACE_MISMATCH, "   %s %d ～ %d : #%s～#%s 間で'{'と'}'の数があいません\n")
TEXT(IF_TOO_DEEP, "   %s %d : #if 文のﾈｽﾄのﾚﾍﾞﾙが深すぎます\n")

// Declaration recognizer.
TEXT(DEFINE_TRACE, "  %s %d : #define %s\n")
TEXT(OPEN_BRACE_TRACE, "  %s %d : '{' level %d\n")
TEXT(CLOSE_BRACE_TRACE, "  %s %d : '}' level %d\n")
TEXT(SYMGET_TRACE, "  %s %d : SYM_Get '%s'(size %d) level %d\n")
TEXT(EOF_TRACE, "  %s %d : EOF\n")
TEXT(TYPEDEF_TRACE, "  %s %d : typedef\n")
TEXT(STRUCT_TRACE, "  %s %d : Struct\n")
TEXT(DEFINE_IN_TYPEDEF, "%s %d : typedef定義途中に#define %s宣言があるが無視.\n")

// Name tree and passes.
TEXT(TREE_ADD, "   TREE_Add: %s\n")
TEXT(DUPLICATE, "  %s %d : %sが重複定義です\n")
TEXT(NOT_FOUND, "  Not Found: %s\n")
TEXT(AVL_ERROR, "PRGERR:InsertNode avltFlg = 3\n")
TEXT(PUSH_OVERFLOW, "PRGERR:SRC_UnGet stack full\n")
TEXT(CALLS, "   %s calls %s\n")
TEXT(CALLED_BY, "   %s is called by %s\n")

// Report line pieces: kind markers by kind (5: a name known only from an
// @comment line), child mark cells by the code of ChildMark.
TEXT(KIND_MARK_0, " ")
TEXT(KIND_MARK_1, "ﾌ")
TEXT(KIND_MARK_2, "ﾗ")
TEXT(KIND_MARK_3, "ﾍ")
TEXT(KIND_MARK_4, "ﾏ")
TEXT(KIND_MARK_5, "ｺ")
TEXT(CHILD_MARK_0, "      ")
TEXT(CHILD_MARK_1, "  実の")
TEXT(CHILD_MARK_2, "    ◎")
TEXT(CHILD_MARK_3, "◎実の")
TEXT(CROSS_TREE, " ｸﾞ")
TEXT(REPEAT_TREE, " ﾀ")
TEXT(CROSS_REL, "ｸﾞ")
TEXT(COMMENT, "\t // %s")

// Call tree.
TEXT(TREE_HEADING, "\n呼び出し関係\n")
TEXT(GROUP_HEADER, "\nGroup%4d\t%s\n")
TEXT(ROOT_MISSING, "\n%s() がありません\n")
TEXT(TREE_TOO_DEEP, "関数の呼出関係が深すぎます. treeを分割してください.\n")

// Relationship report and per-file name lists.
TEXT(DUP_LINE, "          重複定義?\n")
TEXT(PARENT_LEAD, "        %2s親 ")
TEXT(MOTHER, "母")
TEXT(FATHER, "父")
TEXT(CHILD_LEAD, "    %6s%2s ")
TEXT(DAUGHTER, "娘")
TEXT(SON, "子")
TEXT(REL_HEADING_0, "\n変数の親子関係\n\n")
TEXT(REL_HEADING_1, "\n宣言のみ関数の親子関係\n\n")
TEXT(REL_HEADING_2, "\n関数の親子関係\n\n")
TEXT(REL_HEADING_3, "\n#defineマクロの親子関係\n\n")
TEXT(REL_COUNT_0, "\t\t変数 %d 個\n")
TEXT(REL_COUNT_1, "\t\t宣言のみ関数 %d 個\n")
TEXT(REL_COUNT_2, "\t\t関数 %d 個\n")
TEXT(REL_COUNT_3, "\t\tマクロ %d 個\n")
TEXT(FILE_LISTS_HEADING, "\n\n; ファイルごとの名前リスト\n\n")
TEXT(FILE_LIST_FILE, "\n;file %s\n")

// Name lists.
TEXT(LIST_HEADING_0, "\n; 変数一覧\n")
TEXT(LIST_HEADING_1, "\n; 宣言のみの関数一覧\n")
TEXT(LIST_HEADING_2, "\n; 関数一覧\n")
TEXT(LIST_HEADING_3, "\n; #defineマクロ一覧\n")
TEXT(LIST_COUNT_0, ";\t変数 %d 個\n")
TEXT(LIST_COUNT_1, ";\t宣言のみ関数 %d 個\n")
TEXT(LIST_COUNT_2, ";\t関数 %d 個\n")
TEXT(LIST_COUNT_3, ";\tマクロ %d 個\n")
TEXT(NAME_WITH_COMMENT, "%-31s\t%s\n")

// Per-file function list.
TEXT(FUNC_LIST_HEADING, "\n# ファイルごとの関数のリスト\n\n")
TEXT(FUNC_LIST_FILE, "\n#file %s\n")

// Extensions: --help lists them after the usage text; --version.
TEXT(HELP_0, " --input-encoding=cp932|utf-8   入力ソースの文字コード(省略時:cp932)")
TEXT(HELP_1, " --output-encoding=cp932|utf-8  出力の文字コード(省略時:cp932)")
TEXT(HELP_2, " --utf8                         入力も出力もutf-8")
TEXT(HELP_3, " --lenient                      実際のソースに合わせて解析をゆるめる")
TEXT(HELP_4, " --keep-going                   読めないファイルを除いて続ける(終了コード3)")
TEXT(HELP_5, " --max-depth=N                  呼出関係の深さの上限(省略時:84)")
TEXT(HELP_6, " --dot=<path>                   呼出関係をGraphvizのDOT形式で<path>に出力")
TEXT(HELP_7, " --jobs=N                       N個のスレッドで処理する(省略時:CPUの数)")
TEXT(HELP_8, " --help                         この説明を表示")
TEXT(HELP_9, " --version                      版数を表示")
TEXT(VERSION, "nrxt v2.11")
