// Child processes on Windows. Each child runs in a job object of its own
// that kills its processes when its last handle closes: ours, when the
// child is done or when this process ends, however it ends.
#include "validate/isolation/child_process.h"

#include "validate/isolation/child_output.h"
#include "validate/isolation/child_process_common.h"
#include "validate/isolation/handle_windows.h"
#include "validate/isolation/job_memory_windows.h"
#include "validate/isolation/process_start_windows.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <thread>

namespace host::validate {

namespace {

using Clock = std::chrono::steady_clock;

// Kills every process of the job when it goes, so that the pipes' last
// writers are gone before their readers are joined.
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

// The job limits what its processes may commit together where Windows
// keeps to it; where it does not (Wine), the watch below does.
void makeKillingJob(Handle& job, std::size_t memoryBytes) {
    job.h = CreateJobObjectW(nullptr, nullptr);
    if (!job.h) throw systemError("cannot make a job object");
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (memoryBytes > 0) {
        limits.BasicLimitInformation.LimitFlags |= JOB_OBJECT_LIMIT_JOB_MEMORY;
        limits.JobMemoryLimit = memoryBytes;
    }
    if (!SetInformationJobObject(job.h, JobObjectExtendedLimitInformation, &limits, sizeof(limits)))
        throw systemError("cannot set up a job object");
}

constexpr DWORD kPipeBuffer = 1 << 16;

// A pipe whose one end the child inherits.
void makePipe(Handle& readEnd, Handle& writeEnd, bool childReads) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    if (!CreatePipe(&readEnd.h, &writeEnd.h, &inherit, kPipeBuffer))
        throw systemError("cannot make a pipe");
    SetHandleInformation(childReads ? writeEnd.h : readEnd.h, HANDLE_FLAG_INHERIT, 0);
}

// Exactly these handles go to the child, so that a child started beside it
// gets none of another's.
class InheritedHandles {
public:
    explicit InheritedHandles(std::vector<HANDLE> handles) : handles_(std::move(handles)) {
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        buffer_.resize(size);
        list_ = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(buffer_.data());
        if (!InitializeProcThreadAttributeList(list_, 1, 0, &size))
            throw systemError("cannot list a child's handles");
        if (!UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                       handles_.size() * sizeof(HANDLE), nullptr, nullptr)) {
            DeleteProcThreadAttributeList(list_);
            throw systemError("cannot list a child's handles");
        }
    }
    InheritedHandles(const InheritedHandles&) = delete;
    InheritedHandles& operator=(const InheritedHandles&) = delete;
    ~InheritedHandles() { DeleteProcThreadAttributeList(list_); }
    LPPROC_THREAD_ATTRIBUTE_LIST list() const { return list_; }

private:
    std::vector<HANDLE> handles_;
    std::vector<char> buffer_;
    LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

std::string handleName(HANDLE h) {
    return std::to_string(reinterpret_cast<std::uintptr_t>(h));
}

// A run's pipes and the null device: the ends read here and the child's,
// the request already in its pipe.
struct ChildHandles {
    Handle outRead, errRead, resultRead;
    Handle null, outWrite, errWrite, requestRead, resultWrite;

    explicit ChildHandles(const ChildStart& start) {
        Handle requestWrite;
        makePipe(outRead, outWrite, false);
        makePipe(errRead, errWrite, false);
        makePipe(requestRead, requestWrite, true);
        makePipe(resultRead, resultWrite, false);
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        null.h =
            CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        &inherit, OPEN_EXISTING, 0, nullptr);
        if (null.h == INVALID_HANDLE_VALUE) throw systemError("cannot open NUL");
        requireRequestFits(start, kPipeBuffer);
        DWORD put = 0;
        if (!WriteFile(requestWrite.h, start.request.data(),
                       static_cast<DWORD>(start.request.size()), &put, nullptr) ||
            put != start.request.size())
            throw systemError("cannot write the request of " + start.program.string());
    }
    // Once the child has them.
    void closeChildEnds() {
        for (Handle* h : {&outWrite, &errWrite, &requestRead, &resultWrite, &null}) h->reset();
    }
};

std::wstring commandLineOf(const ChildStart& start, const ChildHandles& handles) {
    std::wstring commandLine = quoted(start.program.wstring());
    for (const std::string& a : argumentsWithChannel(
             start, handleName(handles.requestRead.h) + "," + handleName(handles.resultWrite.h)))
        commandLine += L" " + quoted(std::filesystem::path(a).wstring());
    return commandLine;
}

// The child in its job, started suspended until it is there, so that
// nothing it starts escapes the job.
struct ChildProcess {
    Handle process, thread;
    HANDLE job;
    std::string program;

    ChildProcess(const ChildStart& start, ChildHandles& handles, HANDLE j)
        : job(j), program(start.program.string()) {
        std::wstring commandLine = commandLineOf(start, handles);
        const InheritedHandles inherited({handles.null.h, handles.outWrite.h, handles.errWrite.h,
                                          handles.requestRead.h, handles.resultWrite.h});
        STARTUPINFOEXW startup{};
        startup.StartupInfo.cb = sizeof(startup);
        startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
        startup.StartupInfo.hStdInput = handles.null.h;
        startup.StartupInfo.hStdOutput = handles.outWrite.h;
        startup.StartupInfo.hStdError = handles.errWrite.h;
        startup.lpAttributeList = inherited.list();
        PROCESS_INFORMATION info{};
        if (!createProcessTried(start.program.wstring().c_str(), commandLine.data(), TRUE,
                                CREATE_SUSPENDED | EXTENDED_STARTUPINFO_PRESENT,
                                &startup.StartupInfo, &info)) {
            throw systemError("cannot start " + program);
        }
        process.h = info.hProcess;
        thread.h = info.hThread;
        handles.closeChildEnds();
        if (!AssignProcessToJobObject(job, process.h)) {
            const std::runtime_error error = systemError("cannot put " + program + " in a job");
            TerminateProcess(process.h, 1);
            throw error;
        }
    }
};

// Reads the pipe to its end on a thread of its own.
std::jthread readAside(HANDLE pipe, std::string& into, std::size_t& linesCut) {
    return std::jthread([pipe, &into, &linesCut] {
        char buffer[4096];
        DWORD got = 0;
        while (ReadFile(pipe, buffer, sizeof(buffer), &got, nullptr) && got > 0)
            appendKeepingTail(into, linesCut, buffer, got);
    });
}

// WaitForSingleObject's timeout, below INFINITE unless nothing bounds it: a
// limit of more than 49 days would pass a DWORD.
DWORD waitMilliseconds(std::optional<Clock::time_point> deadline, bool watchingMemory) {
    const std::optional<std::chrono::milliseconds> bound = waitBound(deadline, watchingMemory);
    return bound ? static_cast<DWORD>(std::min<long long>(bound->count(), INFINITE - 1)) : INFINITE;
}

// Waits for the process to end; the limit it broke before, if any.
std::optional<ChildEnding> awaitEnd(HANDLE process, HANDLE job,
                                    std::optional<Clock::time_point> deadline,
                                    const ChildLimits& limits) {
    const bool watchingMemory = limits.memoryBytes > 0;
    const ChildEnding overMemory = ending::OverMemory{limits.memoryBytes};
    JobMemory jobMemory;
    while (WaitForSingleObject(process, waitMilliseconds(deadline, watchingMemory)) ==
           WAIT_TIMEOUT) {
        if (deadline && Clock::now() >= *deadline) return ending::TimedOut{};
        if (watchingMemory && jobMemory(job) > limits.memoryBytes) return overMemory;
    }
    // Windows keeps to the job's limit by refusing what passes it.
    if (watchingMemory && jobMemory(job) >= limits.memoryBytes) return overMemory;
    return std::nullopt;
}

// Runs the child until it ends or breaks a limit, its streams read into
// out, and leaves nothing of its job running; the limit it broke, if any.
std::optional<ChildEnding> runToEnd(const ChildProcess& child, const ChildHandles& handles,
                                    std::optional<Clock::time_point> deadline,
                                    const ChildLimits& limits, ChildResult& out) {
    // The pipes are read aside, so that the wait can time out.
    std::size_t toldCut = 0;
    const std::jthread outReader = readAside(handles.outRead.h, out.output, out.outputLinesCut);
    const std::jthread errReader = readAside(handles.errRead.h, out.errors, out.errorsLinesCut);
    const std::jthread toldReader = readAside(handles.resultRead.h, out.told, toldCut);
    const JobEnd end{child.job};
    if (ResumeThread(child.thread.h) == static_cast<DWORD>(-1))
        throw systemError("cannot resume " + child.program);
    return awaitEnd(child.process.h, child.job, deadline, limits);
}

// How a process that ended by itself ended, from its exit code.
ChildEnding endingOf(HANDLE process) {
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    // Codes from 0xC0000000 on are exceptions the process died of.
    if (code < 0xC0000000u) return ending::Exited{code};
    return ending::Crashed{code};
}

}  // namespace

std::string crashText(const ending::Crashed& crash) {
    char text[32];
    std::snprintf(text, sizeof(text), "exception 0x%08lX", crash.how);
    return text;
}

std::filesystem::path selfPath() {
    std::wstring buffer(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    buffer.resize(n);
    return buffer;
}

ChildResult runChild(const ChildStart& start, const ChildLimits& limits) {
    const std::optional<Clock::time_point> deadline = deadlineAfter(limits.timeoutSeconds);
    Handle job;
    makeKillingJob(job, limits.memoryBytes);
    ChildHandles handles(start);
    const ChildProcess child(start, handles, job.h);
    ChildResult out;
    if (const std::optional<ChildEnding> limit = runToEnd(child, handles, deadline, limits, out)) {
        WaitForSingleObject(child.process.h, INFINITE);
        out.ending = *limit;
    } else {
        out.ending = endingOf(child.process.h);
    }
    return out;
}

}  // namespace host::validate
