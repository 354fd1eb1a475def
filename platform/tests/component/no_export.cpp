// A shared object that is no COM server: it lacks DllGetClassObject, so
// activation through it must fail with CO_E_ERRORINDLL.
extern "C" int KvTestNotAServer() {
    return 42;
}
