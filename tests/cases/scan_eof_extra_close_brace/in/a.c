int f(void)
{
}
}
