/*
 * The floor of a two-pass reader: reads every file named in a list file
 * (one name a line) from the first to the last, then all of them again,
 * one byte at a time through a buffered stream, and prints a checksum of
 * what it read so that no reading can be left out.  With -j N the files
 * of each pass are shared out over N threads (the floor on N cores).
 * With -w BYTES OUT it then writes BYTES bytes into the new file OUT, in
 * blocks of 1 MiB shared out over the same threads (the floor of writing
 * reports of that size).
 *
 *   floor [-j N] [-w BYTES OUT] LIST
 */
#include <fcntl.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static char **names;
static size_t count;
static atomic_size_t next;
static atomic_ullong total_sum, total_bytes;

/* Reads the files a thread takes, one at a time, until none is left. */
static void *read_files(void *unused)
{
	unsigned long long sum = 0, bytes = 0;
	size_t i;

	(void)unused;
	while ((i = atomic_fetch_add(&next, 1)) < count) {
		FILE *fp = fopen(names[i], "r");
		int c;

		if (fp == NULL) {
			perror(names[i]);
			exit(1);
		}
		unsigned long long file_sum = 0;

		while ((c = getc_unlocked(fp)) != EOF) {
			file_sum = file_sum * 31 + (unsigned)c;
			bytes++;
		}
		fclose(fp);
		sum += file_sum;   /* the same sum whichever thread read it */
	}
	atomic_fetch_add(&total_sum, sum);
	atomic_fetch_add(&total_bytes, bytes);
	return NULL;
}

#define BLOCK (1 << 20)
static long long write_bytes = -1;
static int out_fd = -1;
static atomic_llong next_block;

/* Writes the blocks a thread takes, each at its own place in the file. */
static void *write_blocks(void *unused)
{
	static char block[BLOCK];
	long long b;

	(void)unused;
	memset(block, 'x', sizeof block);
	while ((b = atomic_fetch_add(&next_block, 1)) * BLOCK < write_bytes) {
		long long at = b * BLOCK;
		size_t n = write_bytes - at < BLOCK ? (size_t)(write_bytes - at) : BLOCK;

		if (pwrite(out_fd, block, n, at) != (ssize_t)n) {
			perror("write");
			exit(1);
		}
	}
	return NULL;
}

int main(int argc, char **argv)
{
	FILE *list;
	size_t cap = 0;
	char line[4096];
	int pass, threads = 1, t;
	pthread_t *ids;

	while (argc > 2 && argv[1][0] == '-') {
		if (strcmp(argv[1], "-j") == 0 && argc > 3) {
			threads = atoi(argv[2]);
			argv += 2;
			argc -= 2;
		} else if (strcmp(argv[1], "-w") == 0 && argc > 4) {
			write_bytes = atoll(argv[2]);
			out_fd = open(argv[3], O_WRONLY | O_CREAT | O_TRUNC, 0666);
			if (out_fd < 0) {
				perror(argv[3]);
				return 1;
			}
			argv += 3;
			argc -= 3;
		} else {
			break;
		}
	}
	if (argc != 2 || threads < 1) {
		fprintf(stderr, "usage: floor [-j N] [-w BYTES OUT] LIST\n");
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

	ids = calloc((size_t)threads, sizeof *ids);
	if (ids == NULL)
		return 1;
	for (pass = 0; pass < 2; pass++) {
		atomic_store(&next, 0);
		if (threads == 1) {
			read_files(NULL);
			continue;
		}
		for (t = 0; t < threads; t++)
			pthread_create(&ids[t], NULL, read_files, NULL);
		for (t = 0; t < threads; t++)
			pthread_join(ids[t], NULL);
	}
	if (out_fd >= 0) {
		for (t = 0; t < threads; t++)
			pthread_create(&ids[t], NULL, write_blocks, NULL);
		for (t = 0; t < threads; t++)
			pthread_join(ids[t], NULL);
		if (close(out_fd) != 0) {
			perror("close");
			return 1;
		}
	}
	printf("%zu files, %llu bytes, checksum %016llx\n", count, (unsigned long long)total_bytes,
	       (unsigned long long)total_sum);
	return 0;
}
