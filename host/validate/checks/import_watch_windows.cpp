// The watch on Windows: in the module's own import address table each
// waiting or input and output function it imports is replaced by a thunk
// of ours, which tells the wait watch and calls the function it replaced.
// Calls the C runtime or another DLL makes on the module's behalf, and
// functions the module finds with GetProcAddress, do not pass through it.
#include "validate/checks/import_watch.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

namespace host::validate {

namespace {

// A thunk is called with its function's arguments alone, so the watch it
// tells is found here; one module is watched at a time.
std::atomic<WaitWatch*> watching{nullptr};

constexpr int kNoPath = -1;
constexpr std::size_t kLongestPath = 32768;

std::string narrowed(const wchar_t* text) {
    const int length = static_cast<int>(wcsnlen(text, kLongestPath));
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(std::max(size, 0)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
    return out;
}

template <typename T>
std::string pathText(T arg) {
    if constexpr (std::is_convertible_v<T, const char*>) {
        if (arg != nullptr) return std::string(arg, strnlen(arg, kLongestPath));
    } else if constexpr (std::is_convertible_v<T, const wchar_t*>) {
        if (arg != nullptr) return narrowed(arg);
    }
    return {};
}

// "fopen on C:\...\scores.txt", or the name alone where no file is named.
template <int PathArg, typename... A>
void note(WaitWatch& waits, const char* name, A... args) noexcept {
    try {
        std::string call = name;
        if constexpr (PathArg != kNoPath) {
            const std::string path = pathText(std::get<PathArg>(std::tuple<A...>(args...)));
            if (!path.empty()) call += " on " + path;
        }
        waits.noteCall(std::move(call));
    } catch (...) {
        // Out of memory: the call goes unseen rather than end in the module.
    }
}

template <std::size_t N>
struct Name {
    constexpr Name(const char (&name)[N]) { std::copy_n(name, N, text); }
    char text[N];
};

template <Name Function, int PathArg, typename Signature>
struct Thunk;

// On x64 Windows one calling convention serves every function.
template <Name Function, int PathArg, typename R, typename... A>
struct Thunk<Function, PathArg, R(A...)> {
    static inline std::atomic<void*> original{nullptr};
    static R call(A... args) {
        if (WaitWatch* waits = watching.load(); waits != nullptr && waits->watchingHere())
            note<PathArg>(*waits, Function.text, args...);
        return reinterpret_cast<R (*)(A...)>(original.load())(args...);
    }
};

struct Watched {
    const char* name;
    void* thunk;
    std::atomic<void*>* original;
};

template <Name Function, typename Signature, int PathArg = kNoPath>
Watched watched() {
    using T = Thunk<Function, PathArg, Signature>;
    return {Function.text, reinterpret_cast<void*>(&T::call), &T::original};
}

using Socket = UINT_PTR;

// The system's functions that wait or do input and output, with the
// argument that names a file or a program where one does.
std::vector<Watched> systemFunctions() {
    return {
        watched<"Sleep", decltype(Sleep)>(),
        watched<"SleepEx", decltype(SleepEx)>(),
        watched<"WaitForSingleObject", decltype(WaitForSingleObject)>(),
        watched<"WaitForSingleObjectEx", decltype(WaitForSingleObjectEx)>(),
        watched<"WaitForMultipleObjects", decltype(WaitForMultipleObjects)>(),
        watched<"WaitForMultipleObjectsEx", decltype(WaitForMultipleObjectsEx)>(),
        watched<"SignalObjectAndWait", decltype(SignalObjectAndWait)>(),
        watched<"SleepConditionVariableCS", decltype(SleepConditionVariableCS)>(),
        watched<"SleepConditionVariableSRW", decltype(SleepConditionVariableSRW)>(),
        watched<"WaitOnAddress", BOOL(volatile void*, void*, SIZE_T, DWORD)>(),
        watched<"CreateFileA", decltype(CreateFileA), 0>(),
        watched<"CreateFileW", decltype(CreateFileW), 0>(),
        watched<"ReadFile", decltype(ReadFile)>(),
        watched<"WriteFile", decltype(WriteFile)>(),
        watched<"ReadFileEx", decltype(ReadFileEx)>(),
        watched<"WriteFileEx", decltype(WriteFileEx)>(),
        watched<"FlushFileBuffers", decltype(FlushFileBuffers)>(),
        watched<"ConnectNamedPipe", decltype(ConnectNamedPipe)>(),
        watched<"WaitNamedPipeA", decltype(WaitNamedPipeA), 0>(),
        watched<"WaitNamedPipeW", decltype(WaitNamedPipeW), 0>(),
        watched<"CreateProcessA", decltype(CreateProcessA), 1>(),
        watched<"CreateProcessW", decltype(CreateProcessW), 1>(),
        watched<"WinExec", decltype(WinExec), 0>(),
    };
}

// The C runtime's, the POSIX threads library's and the sockets' own.
std::vector<Watched> runtimeFunctions() {
    return {
        watched<"fopen", FILE*(const char*, const char*), 0>(),
        watched<"_wfopen", FILE*(const wchar_t*, const wchar_t*), 0>(),
        watched<"fopen_s", int(FILE**, const char*, const char*), 1>(),
        watched<"_wfopen_s", int(FILE**, const wchar_t*, const wchar_t*), 1>(),
        watched<"freopen", FILE*(const char*, const char*, FILE*), 0>(),
        watched<"_wfreopen", FILE*(const wchar_t*, const wchar_t*, FILE*), 0>(),
        watched<"_fsopen", FILE*(const char*, const char*, int), 0>(),
        watched<"_wfsopen", FILE*(const wchar_t*, const wchar_t*, int), 0>(),
        watched<"fread", std::size_t(void*, std::size_t, std::size_t, FILE*)>(),
        watched<"fwrite", std::size_t(const void*, std::size_t, std::size_t, FILE*)>(),
        watched<"fgets", char*(char*, int, FILE*)>(),
        watched<"fputs", int(const char*, FILE*)>(),
        watched<"fflush", int(FILE*)>(),
        // The mode of _open and its kin is a variadic argument, passed in
        // the same register as a fixed one.
        watched<"_open", int(const char*, int, int), 0>(),
        watched<"_wopen", int(const wchar_t*, int, int), 0>(),
        watched<"_sopen", int(const char*, int, int, int), 0>(),
        watched<"_wsopen", int(const wchar_t*, int, int, int), 0>(),
        watched<"_sopen_s", int(int*, const char*, int, int, int), 1>(),
        watched<"_wsopen_s", int(int*, const wchar_t*, int, int, int), 1>(),
        watched<"_creat", int(const char*, int), 0>(),
        watched<"_read", int(int, void*, unsigned)>(),
        watched<"_write", int(int, const void*, unsigned)>(),
        watched<"_commit", int(int)>(),
        watched<"_sleep", void(unsigned long)>(),
        watched<"system", int(const char*), 0>(),
        watched<"_wsystem", int(const wchar_t*), 0>(),
        watched<"_popen", FILE*(const char*, const char*), 0>(),
        watched<"_wpopen", FILE*(const wchar_t*, const wchar_t*), 0>(),
        watched<"nanosleep", int(const void*, void*)>(),
        watched<"clock_nanosleep", int(int, int, const void*, void*)>(),
        watched<"pthread_join", int(UINT_PTR, void**)>(),
        watched<"pthread_cond_wait", int(void*, void*)>(),
        watched<"pthread_cond_timedwait", int(void*, void*, const void*)>(),
        watched<"sem_wait", int(void*)>(),
        watched<"connect", int(Socket, const void*, int)>(),
        watched<"accept", Socket(Socket, void*, int*)>(),
        watched<"recv", int(Socket, char*, int, int)>(),
        watched<"send", int(Socket, const char*, int, int)>(),
        watched<"recvfrom", int(Socket, char*, int, int, void*, int*)>(),
        watched<"sendto", int(Socket, const char*, int, int, const void*, int)>(),
        watched<"select", int(int, void*, void*, void*, const void*)>(),
    };
}

const std::vector<Watched>& watchedFunctions() {
    static const std::vector<Watched> functions = [] {
        std::vector<Watched> all = systemFunctions();
        for (const Watched& w : runtimeFunctions()) all.push_back(w);
        return all;
    }();
    return functions;
}

// The system's libraries and the C runtimes these functions come from; a
// name the module imports from a library of its own is left alone.
bool systemLibrary(const char* dll) {
    std::string name(dll, strnlen(dll, MAX_PATH));
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* prefix :
         {"kernel32", "kernelbase", "api-ms-win-", "msvcr", "ucrtbase", "libwinpthread", "ws2_32"})
        if (name.starts_with(prefix)) return true;
    return false;
}

const Watched* watchedNamed(const char* name) {
    for (const Watched& w : watchedFunctions())
        if (std::strcmp(w.name, name) == 0) return &w;
    return nullptr;
}

}  // namespace

struct ImportWatch::Patches {
    struct Patch {
        void** slot;
        void* original;
    };
    std::vector<Patch> patches;

    static bool write(void** slot, void* value) {
        DWORD was = 0;
        if (!VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &was)) return false;
        *slot = value;
        VirtualProtect(slot, sizeof *slot, was, &was);
        return true;
    }
    void patch(void** slot, const Watched& w) {
        void* const original = *slot;
        // The same name from two libraries that resolve apart keeps the first.
        void* expected = nullptr;
        if (!w.original->compare_exchange_strong(expected, original) && expected != original)
            return;
        if (write(slot, w.thunk)) patches.push_back({slot, original});
    }
    void patchLibrary(BYTE* base, const IMAGE_IMPORT_DESCRIPTOR& library);
    void patchModule(HMODULE module);
};

void ImportWatch::Patches::patchLibrary(BYTE* base, const IMAGE_IMPORT_DESCRIPTOR& library) {
    // Without the names' table the addresses alone say nothing.
    if (library.OriginalFirstThunk == 0 ||
        !systemLibrary(reinterpret_cast<const char*>(base + library.Name)))
        return;
    auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + library.OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library.FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
        if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
        const auto* byName =
            reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
        if (const Watched* w = watchedNamed(reinterpret_cast<const char*>(byName->Name)))
            patch(reinterpret_cast<void**>(&slots->u1.Function), *w);
    }
}

void ImportWatch::Patches::patchModule(HMODULE module) {
    auto* base = reinterpret_cast<BYTE*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE) return;
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    if (nt->Signature != IMAGE_NT_SIGNATURE ||
        nt->OptionalHeader.NumberOfRvaAndSizes <= IMAGE_DIRECTORY_ENTRY_IMPORT)
        return;
    const IMAGE_DATA_DIRECTORY& imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) return;
    for (auto* library =
             reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         library->Name != 0; ++library)
        patchLibrary(base, *library);
}

ImportWatch::ImportWatch(WaitWatch& waits) : waits_(waits) {}

ImportWatch::~ImportWatch() {
    restore();
}

void ImportWatch::watch(const std::filesystem::path& module) {
    restore();
    HMODULE handle = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, module.wstring().c_str(),
                            &handle)) {
        // Loaded by this very path a moment ago: the lookup is not expected
        // to fail, and a watch that saw nothing must not pass the module.
        const DWORD error = GetLastError();
        throw std::runtime_error("the loaded module " + module.string() +
                                 " was not found to watch the functions it imports (Windows "
                                 "error " +
                                 std::to_string(error) + "); run the check again");
    }
    patches_ = std::make_unique<Patches>();
    watching.store(&waits_);
    patches_->patchModule(handle);
}

void ImportWatch::restore() {
    if (!patches_) return;
    for (const Patches::Patch& p : patches_->patches) Patches::write(p.slot, p.original);
    patches_.reset();
    watching.store(nullptr);
}

}  // namespace host::validate
