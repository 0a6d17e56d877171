/* Calls board_init and repo_path, static in their own sources, before a bare macro name. */
int main(void)
{
    board_init();
    return repo_path("x") != 0;
}

TEST_HARNESS_MAIN
