/*
 * The floor of a two-pass reader: reads every file named in a list file
 * (one name a line) from the first to the last, then all of them again,
 * one byte at a time through a buffered stream, and prints a checksum of
 * what it read so that no reading can be left out.
 *
 *   floor LIST
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char **argv)
{
	FILE *list;
	char **names = NULL;
	size_t count = 0, cap = 0;
	char line[4096];
	unsigned long long sum = 0, bytes = 0;
	int pass;
	size_t i;

	if (argc != 2) {
		fprintf(stderr, "usage: floor LIST\n");
		return 2;
	}
	list = fopen(argv[1], "r");
	if (list == NULL) {
		perror(argv[1]);
		return 1;
	}
	while (fgets(line, sizeof line, list) != NULL) {
		size_t n = strcspn(line, "\r\n");

		line[n] = '\0';
		if (n == 0)
			continue;
		if (count == cap) {
			cap = cap ? 2 * cap : 1024;
			names = realloc(names, cap * sizeof *names);
			if (names == NULL)
				return 1;
		}
		names[count++] = strdup(line);
	}
	fclose(list);

	for (pass = 0; pass < 2; pass++) {
		for (i = 0; i < count; i++) {
			FILE *fp = fopen(names[i], "r");
			int c;

			if (fp == NULL) {
				perror(names[i]);
				return 1;
			}
			while ((c = getc_unlocked(fp)) != EOF) {
				sum = sum * 31 + (unsigned)c;
				bytes++;
			}
			fclose(fp);
		}
	}
	printf("%zu files, %llu bytes, checksum %016llx\n", count, bytes, sum);
	return 0;
}
