/* Uses on_open both by address, passed to reg, and by direct call, so it is reached in two ways. */
int on_open(int code) { return code; }
int main(void)
{
    reg(on_open);
    return on_open(1);
}
int reg(int (*h)(int)) { return h(0); }
int setup(void) { reg(on_open); return 0; }
