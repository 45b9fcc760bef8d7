// Child processes on Windows. Each child runs in a job object of its own
// that kills its processes when its last handle closes: ours, when the
// child is done or when this process ends, however it ends.
#include "child_process.h"

#include "child_output.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <stdexcept>
#include <thread>
#include <vector>

namespace host::validate {

namespace {

// Closes a handle when it goes.
struct Handle {
    HANDLE h = nullptr;
    Handle() = default;
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { reset(); }
    void reset() {
        if (h && h != INVALID_HANDLE_VALUE) CloseHandle(h);
        h = nullptr;
    }
};

// Kills every process of the job when it goes, so that the pipe's last
// writer is gone before its reader is joined.
struct JobEnd {
    explicit JobEnd(HANDLE j) : job(j) {}
    JobEnd(const JobEnd&) = delete;
    JobEnd& operator=(const JobEnd&) = delete;
    ~JobEnd() { TerminateJobObject(job, 1); }
    HANDLE job;
};

// One argument quoted the way the C run-time splits a command line.
std::wstring quoted(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"')
            out.append(backslashes * 2 + 1, L'\\');
        else
            out.append(backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

std::runtime_error systemError(const std::string& what) {
    return std::runtime_error(what + " (error " + std::to_string(GetLastError()) + ")");
}

// The wait for the child in milliseconds; INFINITE past any real run.
DWORD waitMilliseconds(double seconds) {
    const double ms = std::ceil(seconds * 1000);
    if (!(ms < double{INFINITE - 1})) return INFINITE;
    return ms > 0 ? static_cast<DWORD>(ms) : 0;
}

void makeKillingJob(Handle& job) {
    job.h = CreateJobObjectW(nullptr, nullptr);
    if (!job.h) throw systemError("cannot make a job object");
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(job.h, JobObjectExtendedLimitInformation, &limits, sizeof(limits)))
        throw systemError("cannot set up a job object");
}

// The handles a child inherits, those alone: checks started side by side
// make pipes from several threads, and a child that inherited another
// check's pipe end would keep that pipe open for as long as it runs.
class InheritedOnly {
public:
    explicit InheritedOnly(std::initializer_list<HANDLE> handles) {
        for (HANDLE h : handles) {
            DWORD flags = 0;
            const bool listed = std::find(handles_.begin(), handles_.end(), h) != handles_.end();
            if (h && h != INVALID_HANDLE_VALUE && !listed && GetHandleInformation(h, &flags) &&
                (flags & HANDLE_FLAG_INHERIT))
                handles_.push_back(h);
        }
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        buffer_.resize(size);
        if (!InitializeProcThreadAttributeList(list(), 1, 0, &size))
            throw systemError("cannot make a list of handles to inherit");
        if (!UpdateProcThreadAttribute(list(), 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                       handles_.data(), handles_.size() * sizeof(HANDLE), nullptr,
                                       nullptr)) {
            DeleteProcThreadAttributeList(list());
            throw systemError("cannot list the handles to inherit");
        }
    }
    InheritedOnly(const InheritedOnly&) = delete;
    InheritedOnly& operator=(const InheritedOnly&) = delete;
    ~InheritedOnly() { DeleteProcThreadAttributeList(list()); }
    LPPROC_THREAD_ATTRIBUTE_LIST list() {
        return reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(buffer_.data());
    }

private:
    std::vector<HANDLE> handles_;
    std::vector<char> buffer_;
};

}  // namespace

std::filesystem::path selfPath() {
    std::wstring buffer(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    buffer.resize(n);
    return buffer;
}

ChildResult runChild(const std::filesystem::path& program,
                     const std::vector<std::string>& arguments, double timeoutSeconds) {
    std::wstring commandLine = quoted(program.wstring());
    for (const std::string& a : arguments)
        commandLine += L" " + quoted(std::filesystem::path(a).wstring());

    Handle job;
    makeKillingJob(job);
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    Handle readEnd, writeEnd;
    if (!CreatePipe(&readEnd.h, &writeEnd.h, &inherit, 0)) throw systemError("cannot make a pipe");
    SetHandleInformation(readEnd.h, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOEXW extended{};
    STARTUPINFOW& startup = extended.StartupInfo;
    startup.cb = sizeof(extended);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd.h;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    InheritedOnly inherited{startup.hStdInput, startup.hStdOutput, startup.hStdError};
    extended.lpAttributeList = inherited.list();
    PROCESS_INFORMATION info{};
    // Suspended until it is in the job, so nothing it starts escapes it.
    if (!CreateProcessW(program.wstring().c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                        CREATE_SUSPENDED | EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr, &startup,
                        &info)) {
        throw systemError("cannot start " + program.string());
    }
    Handle process, thread;
    process.h = info.hProcess;
    thread.h = info.hThread;
    writeEnd.reset();
    if (!AssignProcessToJobObject(job.h, process.h)) {
        const std::runtime_error error =
            systemError("cannot put " + program.string() + " in a job");
        TerminateProcess(process.h, 1);
        throw error;
    }

    ChildResult out;
    {
        // The pipe is read aside, so that the wait below can time out.
        std::jthread reader([&] {
            char buffer[4096];
            DWORD got = 0;
            while (ReadFile(readEnd.h, buffer, sizeof(buffer), &got, nullptr) && got > 0)
                appendKeepingTail(out.output, buffer, got);
        });
        const JobEnd end{job.h};
        if (ResumeThread(thread.h) == static_cast<DWORD>(-1))
            throw systemError("cannot resume " + program.string());
        out.timedOut =
            WaitForSingleObject(process.h, waitMilliseconds(timeoutSeconds)) == WAIT_TIMEOUT;
    }
    if (out.timedOut) {
        WaitForSingleObject(process.h, INFINITE);
        out.ending = "killed after its time limit";
        return out;
    }
    DWORD code = 0;
    GetExitCodeProcess(process.h, &code);
    out.exitCode = static_cast<int>(code);
    // Codes from 0xC0000000 on are exceptions the process died of.
    out.exitedNormally = code < 0xC0000000u;
    char text[32];
    std::snprintf(text, sizeof(text), out.exitedNormally ? "exit status %lu" : "exception 0x%08lX",
                  static_cast<unsigned long>(code));
    out.ending = text;
    return out;
}

}  // namespace host::validate
