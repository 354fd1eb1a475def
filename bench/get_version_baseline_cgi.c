/* The baseline of the get_version benchmark: the least a CGI program can do
 * to answer with a page of a given size (QUERY_STRING "size=N"). Built a
 * second time linked with the ODBC driver manager (KV_BASELINE_LINKS_ODBC),
 * which that build loads at its start but never calls: the difference
 * between the two builds is what loading the driver manager costs. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifdef KV_BASELINE_LINKS_ODBC
#include <sql.h>
#endif

int main(void) {
    const char* query = getenv("QUERY_STRING");
    long size = 0;
    if (query && strncmp(query, "size=", 5) == 0)
        size = strtol(query + 5, NULL, 10);
    if (size < 0 || size > 1 << 20)
        size = 0;
#ifdef KV_BASELINE_LINKS_ODBC
    /* A reference the linker keeps; no request ever takes this branch. */
    if (query && strcmp(query, "never") == 0) {
        SQLHENV environment = SQL_NULL_HENV;
        SQLAllocEnv(&environment);
    }
#endif
    fputs("Content-type: text/html\n\n", stdout);
    for (long i = 0; i < size; ++i)
        putchar(i % 64 == 63 ? '\n' : 'x');
    return 0;
}
