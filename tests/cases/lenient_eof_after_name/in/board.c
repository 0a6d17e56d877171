/* Follows a static function with a macro pair that takes no semicolon. */
static void board_init(void)
{
    setup_irq();
}

MACHINE_START(SMDK, "SMDK board")
MACHINE_END
