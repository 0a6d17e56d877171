#ifndef X
int c = 1;
#endif // X