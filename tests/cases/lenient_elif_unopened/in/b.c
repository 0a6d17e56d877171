/*
 * Sets c from 'ab', a constant of two characters whose value the compiler chooses.
 */
#elif Y
int c = 'ab';
