/* Calls sub, then reads v in a statement whose value is discarded. */
int v;
int sub(void){}
int main(void){ sub(); v; }
