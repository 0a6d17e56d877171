// Every text of the program, kept readable here in UTF-8; this unit is
// compiled with -fexec-charset=CP932, so the bytes written are Shift_JIS.
// A half-width katakana is one byte, a kanji two: report widths count bytes.
#include "driver/texts.h"

// A const at namespace scope is private to its unit unless an extern declaration comes first, so
// the header included above is what lets other units link to these texts.
const char *const TXT_USAGE[] = {
    "usage: nrxt [-opts] <file>...    //nrxt v2.11 Cの名前の参照関係表示",
    " -f        関数以外はツリー表示で表示しない",
    " -k        見易さのための空行出力を抑止",
    " -m        ひとつのレベル(範囲)で同じ関数呼出があったときすべて表示",
    " -n        .t03 .t04出力で名前だけにする(タグファイル形式にしない)",
    " -v<N>     ﾌｧｲﾙ名の桁数(N:0-80)",
    " -r<func>  tree表示のルートの関数名を指定(省略時:main)",
    " -o<path>  結果を<path>に出力",
    " -e<path>  経過メッセージを<path>に出力",
    " @<path>   ﾌｧｲﾙ名,関数名を<path>より入力(@のみ標準入力)",
    " +<path>   ﾌｧｲﾙ名,関数名を<path>より入力(+のみ標準入力)",
};
// Counted here because the header declares the array without a size, so sizeof works only where
// the initializer is seen. A line added above is counted by itself.
const int TXT_USAGE_CNT = sizeof TXT_USAGE / sizeof TXT_USAGE[0];

const char TXT_REG_START[] = "--- %s の登録処理を開始します\n";
const char TXT_REF_START[] = "+++ %s の参照処理を開始します\n";
const char TXT_NO_INPUT[] = "入力ファイル名が指定されていない\n";
const char TXT_TOO_MANY_ROOTS[] = "関数の数が多すぎます\n";
const char TXT_FILE_TRACE[] = "%2d%s\n";
const char TXT_BAD_OPTION[] = "指定されたオプションがおかしい(%s)\n";

const char TXT_NRX_TRACE[] = "NRX:%s\n";
// These four take the file name, then the line number; a caller that swaps them gives printf the
// wrong types.
const char TXT_IF0_NESTED[] = "%s %d : @if0のネストはできません\n";
const char TXT_ENDIF_ALONE[] = "%s %d : @if0なく@endifがあらわれた\n";
const char TXT_BAD_GROUPFILE[] = "%s %d : .nrx中の@groupfileの指定がおかしい\n";
const char TXT_BAD_COMMENT[] = "%s %d : .nrx中の@comment部の指定がおかしい\n";

// The leading newline keeps the message off a line that was left unfinished before it.
const char TXT_CANNOT_OPEN[] = "\nファイル %s をオープンできません\n";
const char TXT_NO_MEMORY[] = "\nメモリが足りません\n";
const char TXT_CANNOT_WRITE[] = "\nファイル %s に書き込めません\n";

const char TXT_SRC_ERROR[] = "\n%s %d : ソースにエラーがあります. %s\n";
const char TXT_SRC_EOF[] = "\n%s %d : おかしなところでEOFになりました\n";
// The three details have no placeholder and no line end, so they can stand inside a line such as
// TXT_SRC_ERROR, whose last %s takes a text of this sort.
const char TXT_DETAIL_CONST[] = "（'定数'関係）";
const char TXT_DETAIL_MACRO[] = "（#ﾏｸﾛ関係）";
const char TXT_DETAIL_ASM[] = "（#asm関係）";
const char TXT_ASM_TRACE[] = "  %s %d : #asm があります\n";
const char TXT_ENDASM_TRACE[] = "  %s %d : #endasm があります\n";
const char TXT_NEST_TRACE[] = "   %s %d : #%s があります(ﾚﾍﾞﾙ %d) (Mif_p=%d)\n";
// The order is file, first line, last line, then the names of the opening and closing directives.
const char TXT_BRACE_MISMATCH[] = "   %s %d ～ %d : #%s～#%s 間で'{'と'}'の数があいません\n";
const char TXT_IF_TOO_DEEP[] = "   %s %d : #if 文のﾈｽﾄのﾚﾍﾞﾙが深すぎます\n";

const char TXT_DEFINE_TRACE[] = "  %s %d : #define %s\n";
const char TXT_OPEN_BRACE_TRACE[] = "  %s %d : '{' level %d\n";
const char TXT_CLOSE_BRACE_TRACE[] = "  %s %d : '}' level %d\n";
// The size is a %d, so a size_t must be cast to int before it is passed.
const char TXT_SYMGET_TRACE[] = "  %s %d : SYM_Get '%s'(size %d) level %d\n";
const char TXT_EOF_TRACE[] = "  %s %d : EOF\n";
const char TXT_TYPEDEF_TRACE[] = "  %s %d : typedef\n";
const char TXT_STRUCT_TRACE[] = "  %s %d : Struct\n";
const char TXT_DEFINE_IN_TYPEDEF[] = "%s %d : typedef定義途中に#define %s宣言があるが無視.\n";

const char TXT_TREE_ADD[] = "   TREE_Add: %s\n";
const char TXT_DUPLICATE[] = "  %s %d : %sが重複定義です\n";
const char TXT_NOT_FOUND[] = "  Not Found: %s\n";
const char TXT_AVL_ERROR[] = "PRGERR:InsertNode avltFlg = 3\n";
const char TXT_CALLS[] = "   %s calls %s\n";
// The arguments are in the opposite order to TXT_CALLS: user and used there, used and user here.
const char TXT_CALLED_BY[] = "   %s is called by %s\n";

// Kind 5 (a name known only from an @comment line) has the marker ｺ.
const char *const TXT_KIND_MARK[6] = {" ", "ﾌ", "ﾗ", "ﾍ", "ﾏ", "ｺ"};
// Every entry is 6 bytes in Shift_JIS, the width of the %6s in TXT_CHILD_LEAD. The index reads as
// two bits: 1 adds 実の, 2 adds ◎, and 3 has both.
const char *const TXT_CHILD_MARK[4] = {"      ", "  実の", "    ◎", "◎実の"};
// The name has no width here, so padding it to a column must be done beforehand.
const char TXT_FILE_COLUMN[] = "%s %5d : ";
const char TXT_CROSS_TREE[] = " ｸﾞ";
const char TXT_REPEAT_TREE[] = " ﾀ";
const char TXT_CROSS_REL[] = "ｸﾞ";
const char TXT_COMMENT[] = "\t // %s";

const char TXT_TREE_HEADING[] = "\n呼び出し関係\n";
const char TXT_GROUP_HEADER[] = "\nGroup%4d\t%s\n";
const char TXT_ROOT_MISSING[] = "\n%s() がありません\n";
const char TXT_TREE_TOO_DEEP[] = "関数の呼出関係が深すぎます. treeを分割してください.\n";

const char TXT_DUP_LINE[] = "          重複定義?\n";
// This lead is 8 + 2 + 2 + 1 = 13 bytes and TXT_CHILD_LEAD is 4 + 6 + 2 + 1 = 13, so what follows
// starts in the same column. It holds because 母, 父, 娘 and 子 are two bytes each in Shift_JIS and
// fill %2s.
const char TXT_PARENT_LEAD[] = "        %2s親 ";
const char TXT_MOTHER[] = "母";
const char TXT_FATHER[] = "父";
const char TXT_CHILD_LEAD[] = "    %6s%2s ";
const char TXT_DAUGHTER[] = "娘";
const char TXT_SON[] = "子";
// The four tables of headings and counts share one order: variables, functions only declared,
// functions, macros. Changing it in one means changing it in all.
const char *const TXT_REL_HEADING[4] = {
    "\n変数の親子関係\n\n",
    "\n宣言のみ関数の親子関係\n\n",
    "\n関数の親子関係\n\n",
    "\n#defineマクロの親子関係\n\n",
};
const char *const TXT_REL_COUNT[4] = {
    "\t\t変数 %d 個\n",
    "\t\t宣言のみ関数 %d 個\n",
    "\t\t関数 %d 個\n",
    "\t\tマクロ %d 個\n",
};
const char TXT_FILE_LISTS_HEADING[] = "\n\n; ファイルごとの名前リスト\n\n";
const char TXT_FILE_LIST_FILE[] = "\n;file %s\n";

const char *const TXT_LIST_HEADING[4] = {
    "\n; 変数一覧\n",
    "\n; 宣言のみの関数一覧\n",
    "\n; 関数一覧\n",
    "\n; #defineマクロ一覧\n",
};
const char *const TXT_LIST_COUNT[4] = {
    ";\t変数 %d 個\n",
    ";\t宣言のみ関数 %d 個\n",
    ";\t関数 %d 個\n",
    ";\tマクロ %d 個\n",
};
// Names are padded to 31 bytes, so with tab stops of eight the comment starts at column 32,
// counted from 0. A longer name is not cut and moves its comment to a later stop.
const char TXT_NAME_WITH_COMMENT[] = "%-31s\t%s\n";

const char TXT_FUNC_LIST_HEADING[] = "\n# ファイルごとの関数のリスト\n\n";
const char TXT_FUNC_LIST_FILE[] = "\n#file %s\n";
