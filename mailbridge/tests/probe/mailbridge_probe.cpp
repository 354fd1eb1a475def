// A host program for the scenarios that a script cannot show: mail objects
// on several threads at once, a VM that the host created before the first
// mail object, and null automation strings. Each run is one scenario in a
// process of its own; it prints what it saw, one line per step.
#include <objbase.h>
#include <oleauto.h>

#include <dlfcn.h>
#include <jni.h>

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bridge_identity.h"
#include "mail_interfaces.h"

using kvmailbridge::IKVReadMail;
using kvmailbridge::IKVSendMail;

namespace {

std::string Narrow(BSTR text) {
    std::string out;
    for (UINT i = 0; text && i < SysStringLen(text); ++i)
        out.push_back(text[i] < 0x80 ? static_cast<char>(text[i]) : '?');
    return out;
}

template <class I> I* Create(const CLSID& clsid, const IID& iid) {
    I* object = nullptr;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid,
                                reinterpret_cast<void**>(&object))))
        return nullptr;
    return object;
}
IKVReadMail* NewReadMail() {
    return Create<IKVReadMail>(kvmailbridge::CLSID_KVReadMail, kvmailbridge::IID_IKVReadMail);
}
IKVSendMail* NewSendMail() {
    return Create<IKVSendMail>(kvmailbridge::CLSID_KVSendMail, kvmailbridge::IID_IKVSendMail);
}

std::string Call(IKVReadMail* r, HRESULT (STDMETHODCALLTYPE IKVReadMail::*getter)(BSTR*)) {
    BSTR text = nullptr;
    (r->*getter)(&text);
    std::string out = Narrow(text);
    SysFreeString(text);
    return out;
}

std::string SendAll(IKVSendMail* s, BSTR text) {
    BSTR out = nullptr;
    s->SendMail(text, text, text, text, text, text, text, text, text, text, text, text, text, &out);
    std::string result = Narrow(out);
    SysFreeString(out);
    return result;
}

// The number after "attached=" in the test class's GetDebugMsg.
std::string Attached(IKVReadMail* r) {
    const std::string text = Call(r, &IKVReadMail::GetDebugMsg);
    const size_t at = text.find("attached=");
    return at == std::string::npos ? text : text.substr(at);
}

// A thread with its own apartment that runs the steps it is given, one at
// a time, while the main thread waits for each.
class Worker {
  public:
    Worker() : thread_([this] { Loop(); }) {}
    ~Worker() {
        Run(nullptr);
        thread_.join();
    }
    void Run(std::function<void()> step) {
        std::unique_lock<std::mutex> hold(lock_);
        step_ = std::move(step);
        pending_ = true;
        changed_.notify_all();
        changed_.wait(hold, [this] { return !pending_; });
    }

  private:
    void Loop() {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        for (;;) {
            std::unique_lock<std::mutex> hold(lock_);
            changed_.wait(hold, [this] { return pending_; });
            std::function<void()> step = std::move(step_);
            const bool stop = !step;
            if (step)
                step();
            pending_ = false;
            changed_.notify_all();
            if (stop)
                break;
        }
        CoUninitialize();
    }

    std::mutex lock_;
    std::condition_variable changed_;
    std::function<void()> step_;
    bool pending_ = false;
    std::thread thread_;
};

int Threads() {
    IKVReadMail* main = NewReadMail();
    std::printf("main: %s\n", Attached(main).c_str());
    {
        Worker a, b;
        IKVReadMail *a1 = nullptr, *a2 = nullptr, *b1 = nullptr;
        a.Run([&] { a1 = NewReadMail(); });
        std::printf("a has one: %s\n", Attached(main).c_str());
        a.Run([&] { a2 = NewReadMail(); });
        b.Run([&] { b1 = NewReadMail(); });
        std::printf("a has two, b one: %s\n", Attached(main).c_str());
        a.Run([&] { a1->Release(); });
        std::printf("a has one left: %s\n", Attached(main).c_str());
        a.Run([&] { std::printf("a's other: %s\n", Attached(a2).c_str()); });
        a.Run([&] { a2->Release(); });
        std::printf("a has none: %s\n", Attached(main).c_str());
        b.Run([&] { b1->Release(); });
        std::printf("b has none: %s\n", Attached(main).c_str());
    }

    // Several threads at once, each with its own objects and calls.
    std::vector<std::thread> threads;
    std::mutex printLock;
    int wrong = 0;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
            IKVReadMail* r = NewReadMail();
            IKVSendMail* s = NewSendMail();
            const std::u16string name = u"thread" + std::u16string(1, u'0' + t);
            BSTR text = SysAllocStringLen(name.data(), static_cast<UINT>(name.size()));
            for (int i = 0; i < 50; ++i) {
                BSTR out = nullptr;
                r->ReadMail(text, text, text, text, text, text, 0, 0, 0, 0, &out);
                const std::string n = Narrow(text);
                const std::string expected = "read [" + n + "]7[" + n + "]7[" + n + "]7[" + n +
                                             "]7[" + n + "]7[" + n +
                                             "]7 false/true false/true false/true false/true";
                if (Narrow(out) != expected || SendAll(s, text).rfind("call ", 0) != 0) {
                    std::lock_guard<std::mutex> hold(printLock);
                    ++wrong;
                }
                SysFreeString(out);
            }
            SysFreeString(text);
            s->Release();
            r->Release();
            CoUninitialize();
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    std::printf("concurrent calls wrong: %d\n", wrong);
    std::printf("after the threads: %s\n", Attached(main).c_str());
    main->Release();
    return 0;
}

int Joined(const char* library, const char* classPath) {
    void* jvm = dlopen(library, RTLD_NOW);
    if (!jvm)
        return 2;
    auto create =
        reinterpret_cast<jint(JNICALL*)(JavaVM**, void**, void*)>(dlsym(jvm, "JNI_CreateJavaVM"));
    std::string option = std::string("-Djava.class.path=") + classPath;
    JavaVMOption options[1] = {};
    options[0].optionString = option.data();
    JavaVMInitArgs args = {};
    args.version = JNI_VERSION_1_2;
    args.nOptions = 1;
    args.options = options;
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    if (!create || create(&vm, reinterpret_cast<void**>(&env), &args) != JNI_OK)
        return 3;
    IKVReadMail* r = NewReadMail();
    std::printf("%s\n", Call(r, &IKVReadMail::GetErrorMsg).c_str());
    IKVSendMail* s = NewSendMail();
    BSTR x = SysAllocString(u"x");
    std::printf("%s\n", SendAll(s, x).c_str());
    SysFreeString(x);
    std::printf("%s\n", Call(r, &IKVReadMail::GetErrorMsg).c_str());
    s->Release();
    r->Release();
    return 0;
}

int NullStrings() {
    IKVSendMail* s = NewSendMail();
    std::printf("%s\n", SendAll(s, nullptr).c_str());
    IKVReadMail* r = NewReadMail();
    BSTR out = nullptr;
    r->ReadMail(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, -1, 0, 1, 0, &out);
    std::printf("%s\n", Narrow(out).c_str());
    SysFreeString(out);
    LONG count = 0;
    BSTR seven = SysAllocString(u"7");
    r->GetMailCount(nullptr, seven, nullptr, nullptr, 0, &count);
    SysFreeString(seven);
    std::printf("%d %s\n", static_cast<int>(count), Call(r, &IKVReadMail::GetErrorMsg).c_str());
    r->Release();
    s->Release();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    int status = 2;
    if (std::strcmp(argv[1], "threads") == 0)
        status = Threads();
    else if (std::strcmp(argv[1], "joined") == 0 && argc == 4)
        status = Joined(argv[2], argv[3]);
    else if (std::strcmp(argv[1], "nulls") == 0)
        status = NullStrings();
    std::fflush(stdout);
    CoUninitialize();
    return status;
}
