/* Defines the global that main in main.c sets to 1. */
int base;
