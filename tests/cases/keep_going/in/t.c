/* Makes FOO a type name, while r.c writes it like a macro call. */
typedef int FOO;
