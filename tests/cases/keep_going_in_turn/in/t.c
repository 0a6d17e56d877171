/* Declares a type name alone, with no function or variable. */
typedef int FOO;
