CMakeFiles/nrxt_texts.dir/src/driver/texts.cpp.o: \
 /work/main/src/driver/texts.cpp /usr/include/stdc-predef.h \
 /work/main/src/driver/texts.h /work/main/src/driver/texts_list.h
