/* Puts brackets, parentheses and braces inside literals, where they must not count towards
   nesting. */
static char *scale_type = "rcu";
module_param(scale_type, charp, 0444);
/* The parenthesis opened inside the string has no partner; TOK_Get steps over the whole literal as
   one constant. */
MODULE_PARM_DESC(scale_type, "Type of test (rcu, srcu, refcnt, rwsem, rwlock.");
static char brackets[sizeof("]]")];
DEFINE_TOKEN(rparen, ')');
struct quote{ char c; char s[sizeof "}"]; };

static int ref_scale_init(void)
{
    return scale_type[0] + brackets[0];
}
