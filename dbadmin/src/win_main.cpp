// dbadmin's entry: the web server starts the program once per request.
#include "dispatcher.h"
#include <winbase.h>

extern "C" int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    return dbadmin::RunRequest();
}
