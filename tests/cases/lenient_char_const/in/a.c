int tag = 'RIFF';
#if 0
Lua's jump table
#define JT 1
'
#endif
int main(void)
{
    put('ab', tag);
    return JT + '\n';
}
