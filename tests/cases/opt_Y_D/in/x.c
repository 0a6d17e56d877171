/* Introduces a single variable that no function here refers to. */
int x;
