/*
 * Passes the command line on; DRV_Main's result becomes the exit status.
 */
#include "driver/driver.h"

int main(int argc, char **argv) { return DRV_Main(argc, argv); }
