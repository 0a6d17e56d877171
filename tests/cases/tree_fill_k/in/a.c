/* Calls among functions whose names are 1, 5, 6, 13, 14, 16, 17 and 32 characters long; first and
   second share x and two others. */
int main(void)
{
    first();
    second();
    x();
    sixteen_chars_ab();
    seventeen_chars_a();
    thirty_two_chars_long_name_abcde();
}
int first(void)
{
    x();
    thirteen_char();
    fourteen_chars();
    sixteen_chars_ab();
    seventeen_chars_a();
    thirty_two_chars_long_name_abcde();
}
int second(void)
{
    x();
    thirteen_char();
    fourteen_chars();
}
int x(void) { }
int thirteen_char(void) { }
int fourteen_chars(void) { }
int sixteen_chars_ab(void) { }
int seventeen_chars_a(void) { }
int thirty_two_chars_long_name_abcde(void) { }
