/* Offers main as the one function a group could contain. */
int main(void)
{
}
