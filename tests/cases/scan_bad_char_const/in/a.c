/* comment
   spanning */ int c = 'a';
int s = "x\
y";
int d = \
'ab';
