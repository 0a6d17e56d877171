/* Lets callers of f and g be checked against their signatures without the bodies. */
int f(void);
int g(void);
