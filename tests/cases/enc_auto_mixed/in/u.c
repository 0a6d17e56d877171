/* 予*/
int main() { return helper(); }
