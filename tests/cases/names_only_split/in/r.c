/* Declares names from one letter to 31 characters long, without defining a function. */
#define LIMIT 5
int total_number_of_processed_items;
int x;
int proto(int);
