char *s = "abc\"
def
