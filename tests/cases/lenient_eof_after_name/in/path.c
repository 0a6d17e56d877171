/* Returns its argument unchanged, then ends in a macro invocation without a semicolon. */
static char *repo_path(const char *name)
{
    return name;
}

REPO_GIT_PATH_FUNC(shallow, "shallow")
