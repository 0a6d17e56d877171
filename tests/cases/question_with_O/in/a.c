/* Raises count before reading it, so bump returns twice the new value: from 0 it gives 2. */
int count;
int bump(void)
{
	count++;
    return count + count;   
}
