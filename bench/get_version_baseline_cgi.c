/* The baseline of the get_version benchmark: the least a CGI program can do
 * to answer with a page of a given size (QUERY_STRING "size=N"). */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(void) {
    const char* query = getenv("QUERY_STRING");
    long size = 0;
    if (query && strncmp(query, "size=", 5) == 0)
        size = strtol(query + 5, NULL, 10);
    if (size < 0 || size > 1 << 20)
        size = 0;
    fputs("Content-type: text/html\n\n", stdout);
    for (long i = 0; i < size; ++i)
        putchar(i % 64 == 63 ? '\n' : 'x');
    return 0;
}
