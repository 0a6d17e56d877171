// The program's own texts: messages, headings and report marks.
// They are defined in texts.cpp, the one unit compiled to code page 932,
// so every byte declared here reaches the output as Shift_JIS.
#pragma once

// Usage text, one line each, without the line end.
extern const char *const TXT_USAGE[];
extern const int TXT_USAGE_CNT;

// Driver and options.
extern const char TXT_REG_START[];      // "--- %s ..." progress of the registration pass
extern const char TXT_REF_START[];      // "+++ %s ..." progress of the reference pass
extern const char TXT_NO_INPUT[];
extern const char TXT_TOO_MANY_ROOTS[];
extern const char TXT_FILE_TRACE[];
extern const char TXT_BAD_OPTION[];

// List files.
extern const char TXT_NRX_TRACE[];
extern const char TXT_IF0_NESTED[];
extern const char TXT_ENDIF_ALONE[];
extern const char TXT_BAD_GROUPFILE[];
extern const char TXT_BAD_COMMENT[];

// Checked resources.
extern const char TXT_CANNOT_OPEN[];
extern const char TXT_NO_MEMORY[];
extern const char TXT_CANNOT_WRITE[];

// Scanner.
extern const char TXT_SRC_ERROR[];
extern const char TXT_SRC_EOF[];
extern const char TXT_DETAIL_CONST[];
extern const char TXT_DETAIL_MACRO[];
extern const char TXT_DETAIL_ASM[];
extern const char TXT_ASM_TRACE[];
extern const char TXT_ENDASM_TRACE[];
extern const char TXT_NEST_TRACE[];
extern const char TXT_BRACE_MISMATCH[];
extern const char TXT_IF_TOO_DEEP[];

// Declaration recognizer.
extern const char TXT_DEFINE_TRACE[];
extern const char TXT_OPEN_BRACE_TRACE[];
extern const char TXT_CLOSE_BRACE_TRACE[];
extern const char TXT_SYMGET_TRACE[];
extern const char TXT_EOF_TRACE[];
extern const char TXT_TYPEDEF_TRACE[];
extern const char TXT_STRUCT_TRACE[];
extern const char TXT_DEFINE_IN_TYPEDEF[];

// Name tree and passes.
extern const char TXT_TREE_ADD[];
extern const char TXT_DUPLICATE[];
extern const char TXT_NOT_FOUND[];
extern const char TXT_AVL_ERROR[];
extern const char TXT_CALLS[];
extern const char TXT_CALLED_BY[];

// Report line pieces.
extern const char *const TXT_KIND_MARK[6];
extern const char *const TXT_CHILD_MARK[4];
extern const char TXT_FILE_COLUMN[];
extern const char TXT_CROSS_TREE[];     // " ｸﾞ" after a tree line
extern const char TXT_REPEAT_TREE[];    // " ﾀ"
extern const char TXT_CROSS_REL[];      // "ｸﾞ" in a relation line
extern const char TXT_COMMENT[];

// Call tree.
extern const char TXT_TREE_HEADING[];
extern const char TXT_GROUP_HEADER[];
extern const char TXT_ROOT_MISSING[];
extern const char TXT_TREE_TOO_DEEP[];

// Relationship report and per-file lists.
extern const char TXT_DUP_LINE[];
extern const char TXT_PARENT_LEAD[];
extern const char TXT_MOTHER[];
extern const char TXT_FATHER[];
extern const char TXT_CHILD_LEAD[];
extern const char TXT_DAUGHTER[];
extern const char TXT_SON[];
extern const char *const TXT_REL_HEADING[4];
extern const char *const TXT_REL_COUNT[4];
extern const char TXT_FILE_LISTS_HEADING[];
extern const char TXT_FILE_LIST_FILE[];

// Name lists.
extern const char *const TXT_LIST_HEADING[4];
extern const char *const TXT_LIST_COUNT[4];
extern const char TXT_NAME_WITH_COMMENT[];

// Per-file function list.
extern const char TXT_FUNC_LIST_HEADING[];
extern const char TXT_FUNC_LIST_FILE[];
