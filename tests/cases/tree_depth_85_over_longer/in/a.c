/* Forms one unbranched chain of calls: main calls f01, and each function calls the one defined
   right below it until f84, whose body is empty. With main that makes 85 functions, each called
   from exactly one place except main, and none is reached twice. The callees are defined after
   their callers without prototypes, so the calls rely on the implicit int declaration of C89,
   which agrees with the int result in each definition. */
int main(void)
{
    f01();
}
/* Counting main as level 1, the function numbered n stands at level n + 1, so f01 is at level 2. */
int f01(void)
{
    f02();
}
int f02(void)
{
    f03();
}
int f03(void)
{
    f04();
}
int f04(void)
{
    f05();
}
int f05(void)
{
    f06();
}
int f06(void)
{
    f07();
}
int f07(void)
{
    f08();
}
int f08(void)
{
    f09();
}
int f09(void)
{
    f10();
}
int f10(void)
{
    f11();
}
int f11(void)
{
    f12();
}
int f12(void)
{
    f13();
}
int f13(void)
{
    f14();
}
int f14(void)
{
    f15();
}
int f15(void)
{
    f16();
}
int f16(void)
{
    f17();
}
int f17(void)
{
    f18();
}
int f18(void)
{
    f19();
}
int f19(void)
{
    f20();
}
int f20(void)
{
    f21();
}
int f21(void)
{
    f22();
}
int f22(void)
{
    f23();
}
int f23(void)
{
    f24();
}
int f24(void)
{
    f25();
}
int f25(void)
{
    f26();
}
int f26(void)
{
    f27();
}
int f27(void)
{
    f28();
}
int f28(void)
{
    f29();
}
int f29(void)
{
    f30();
}
int f30(void)
{
    f31();
}
int f31(void)
{
    f32();
}
int f32(void)
{
    f33();
}
int f33(void)
{
    f34();
}
int f34(void)
{
    f35();
}
int f35(void)
{
    f36();
}
int f36(void)
{
    f37();
}
int f37(void)
{
    f38();
}
int f38(void)
{
    f39();
}
int f39(void)
{
    f40();
}
int f40(void)
{
    f41();
}
int f41(void)
{
    f42();
}
int f42(void)
{
    f43();
}
int f43(void)
{
    f44();
}
int f44(void)
{
    f45();
}
int f45(void)
{
    f46();
}
int f46(void)
{
    f47();
}
int f47(void)
{
    f48();
}
int f48(void)
{
    f49();
}
int f49(void)
{
    f50();
}
int f50(void)
{
    f51();
}
int f51(void)
{
    f52();
}
int f52(void)
{
    f53();
}
int f53(void)
{
    f54();
}
int f54(void)
{
    f55();
}
int f55(void)
{
    f56();
}
int f56(void)
{
    f57();
}
int f57(void)
{
    f58();
}
int f58(void)
{
    f59();
}
int f59(void)
{
    f60();
}
int f60(void)
{
    f61();
}
int f61(void)
{
    f62();
}
int f62(void)
{
    f63();
}
int f63(void)
{
    f64();
}
int f64(void)
{
    f65();
}
int f65(void)
{
    f66();
}
int f66(void)
{
    f67();
}
int f67(void)
{
    f68();
}
int f68(void)
{
    f69();
}
int f69(void)
{
    f70();
}
int f70(void)
{
    f71();
}
int f71(void)
{
    f72();
}
int f72(void)
{
    f73();
}
int f73(void)
{
    f74();
}
int f74(void)
{
    f75();
}
int f75(void)
{
    f76();
}
int f76(void)
{
    f77();
}
int f77(void)
{
    f78();
}
int f78(void)
{
    f79();
}
int f79(void)
{
    f80();
}
int f80(void)
{
    f81();
}
int f81(void)
{
    f82();
}
int f82(void)
{
    f83();
}
int f83(void)
{
    f84();
}
/* The end of the chain, at level 84 + 1 = 85; it calls nothing, so the calls return from here. */
int f84(void)
{
}
