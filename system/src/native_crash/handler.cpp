// The crash log of a fatal signal. Everything the handler needs is prepared
// at install time; the handler itself only uses async-signal-safe calls
// (open, read, write, close, getpid, sigaction, raise) and its own stack.

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>

#include "dori/system/native_crash/native_crash.hpp"

namespace dori_system::native_crash {

namespace {

constexpr std::array<int, 5> kSignals = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int kMaxFrames = 64;

// Filled by install_crash_log before the handlers are set, because the handler must not allocate
// or build strings.
char g_dir[4096];
char g_banner[512];
// A separate stack lets the handler run even when the thread's own stack has overflowed.
alignas(16) char g_stack[128 * 1024];

// A fixed buffer that collects text without allocating.
class Text {
 public:
  // Text beyond the buffer's 1024 bytes is dropped silently, here and in the overload below, so
  // long output has to be flushed in between.
  void add(const char* s) {
    while (*s != '\0' && size_ < sizeof buffer_) buffer_[size_++] = *s++;
  }
  void add(const char* s, std::size_t n) {
    for (std::size_t i = 0; i < n && size_ < sizeof buffer_; ++i) buffer_[size_++] = s[i];
  }
  // Digits come out lowest first and are added in reverse: 26 in base 16 yields "a", then "1", and
  // is written as 0x1a. The do loop makes zero print one digit.
  void number(unsigned long long n, unsigned base = 10) {
    char digits[32];
    int count = 0;
    do {
      digits[count++] = "0123456789abcdef"[n % base];
      n /= base;
    } while (n != 0);
    if (base == 16) add("0x");
    while (count > 0) add(&digits[--count], 1);
  }
  void flush(int fd) {
    std::size_t done = 0;
    while (done < size_) {
      const ssize_t n = ::write(fd, buffer_ + done, size_ - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    // Cleared even after a failed write, so the buffer can be used again.
    size_ = 0;
  }
  const char* c_str() {
    // A full buffer gives up its last character for the terminator.
    buffer_[size_ < sizeof buffer_ ? size_ : sizeof buffer_ - 1] = '\0';
    return buffer_;
  }

 private:
  char buffer_[1024];
  std::size_t size_ = 0;
};

const char* signal_name(int sig) {
  switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    default: return "SIGABRT";
  }
}

// Moves `p` to the first character that isn't a lowercase hex digit, which lets the caller check
// the separator and go on from there.
unsigned long long parse_hex(const char*& p) {
  unsigned long long n = 0;
  for (;; ++p) {
    const char c = *p;
    if (c >= '0' && c <= '9') n = n * 16 + static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f') n = n * 16 + static_cast<unsigned>(c - 'a' + 10);
    else return n;
  }
}

// Writes "[{library}+0x{offset}]" for the mapping of /proc/self/maps that
// holds `address`, or "[?]".
void describe(Text& out, unsigned long long address) {
  const int maps = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  char line[1024];
  std::size_t used = 0;
  bool found = false;
  char chunk[2048];
  ssize_t n = 0;
  // A line may be split between two reads, so `line` and `used` keep their contents from one chunk
  // to the next.
  while (!found && maps >= 0 && (n = ::read(maps, chunk, sizeof chunk)) > 0) {
    for (ssize_t i = 0; i < n && !found; ++i) {
      if (chunk[i] != '\n') {
        // An overlong line loses its tail only; the address range stands at the front and can
        // still be parsed.
        if (used < sizeof line - 1) line[used++] = chunk[i];
        continue;
      }
      line[used] = '\0';
      used = 0;
      // "start-end perms offset dev inode   path"
      const char* p = line;
      const unsigned long long start = parse_hex(p);
      if (*p++ != '-') continue;
      const unsigned long long end = parse_hex(p);
      // The end is exclusive: an address equal to it belongs to a later mapping, if to any.
      if (address < start || address >= end) continue;
      // Skips perms, offset, dev and inode; what is left is the path, which is empty for anonymous
      // memory.
      for (int field = 0; field < 4 && *p != '\0'; ++field) {
        while (*p == ' ') ++p;
        while (*p != ' ' && *p != '\0') ++p;
      }
      while (*p == ' ') ++p;
      out.add("[");
      out.add(*p != '\0' ? p : "anonymous");
      out.add("+");
      // The offset counts from the start of this mapping, not of the file: address 0x7f1234 in a
      // mapping from 0x7f1000 gives 0x234.
      out.number(address - start, 16);
      out.add("]");
      found = true;
    }
  }
  if (maps >= 0) ::close(maps);
  if (!found) out.add("[?]");
}

void on_fatal_signal(int sig, siginfo_t* info, void* context) {
  const int saved_errno = errno;
  Text path;
  path.add(g_dir);
  // check_previous_run finds the log by this name, so is_crash_log_name has to accept whatever is
  // built here.
  path.add("/hs_err_pid");
  path.number(static_cast<unsigned long long>(::getpid()));
  path.add(".log");
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  // Without a file the report is skipped, but the signal is still raised below.
  if (fd >= 0) {
    Text out;
    out.add(g_banner);
    out.add("#  ");
    out.add(signal_name(sig));
    out.add(" (");
    out.number(static_cast<unsigned long long>(sig));
    out.add(")");
    // Stays zero without a context or on other processors; the pc and the frame's library are then
    // left out.
    unsigned long long pc = 0;
#if defined(__x86_64__)
    if (context != nullptr) pc = static_cast<unsigned long long>(static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
#else
    (void)context;
#endif
    if (pc != 0) {
      out.add(" at pc=");
      out.number(pc, 16);
    }
    // For these two signals si_addr is the memory address whose access failed.
    if (info != nullptr && (sig == SIGSEGV || sig == SIGBUS)) {
      out.add(", address ");
      out.number(reinterpret_cast<unsigned long long>(info->si_addr), 16);
    }
    out.add(", pid=");
    out.number(static_cast<unsigned long long>(::getpid()));
    out.add("\n#\n# Problematic frame:\n# C  ");
    // Writes the path of the library that crashed, which is where check_previous_run can find a
    // graphics library's name.
    if (pc != 0) describe(out, pc);
    out.add("\n\nNative frames:\n");
    // The head goes to the file before the stack is walked, as walking a damaged stack may crash
    // again.
    out.flush(fd);
    void* frames[kMaxFrames];
    const int count = ::backtrace(frames, kMaxFrames);
    for (int i = 0; i < count; ++i) {
      const auto address = reinterpret_cast<unsigned long long>(frames[i]);
      out.add("C  ");
      describe(out, address);
      out.add("  ");
      out.number(address, 16);
      out.add("\n");
      // Written frame by frame, so the frames so far survive a later failure and the small buffer
      // never has to hold them all.
      out.flush(fd);
    }
    ::close(fd);
  }
  errno = saved_errno;
  // The handler was reset to the default on entry: the signal ends the
  // process once the handler returns.
  ::raise(sig);
}

}  // namespace

// Prepares the texts, the unwinder and the stack before any handler is set, since a signal may
// arrive right after the first sigaction.
dori::Status install_crash_log(const std::filesystem::path& logs_dir, std::string_view version) {
  const std::string dir = logs_dir.string();
  const std::string banner = std::string("#\n# A fatal error has been detected by ") + kProductName + " (" + kProgramName +
                             " " + std::string(version) + ", " + kBundleId + "):\n#\n";
  // Tested before anything is copied, so a refusal leaves the earlier state untouched.
  if (dir.size() + 40 >= sizeof g_dir || banner.size() >= sizeof g_banner) {
    return dori::Error("the crash log folder's path is too long: " + dir);
  }
  std::memcpy(g_dir, dir.c_str(), dir.size() + 1);
  std::memcpy(g_banner, banner.c_str(), banner.size() + 1);
  // The first backtrace loads the unwinder; never inside the handler.
  void* warm[1];
  (void)::backtrace(warm, 1);
  stack_t stack{};
  stack.ss_sp = g_stack;
  stack.ss_size = sizeof g_stack;
  // The alternate stack is registered for the calling thread only; sigaltstack doesn't affect
  // other threads.
  if (::sigaltstack(&stack, nullptr) != 0) return dori::Error::from_errno();
  struct sigaction action {};
  action.sa_sigaction = &on_fatal_signal;
  // SA_SIGINFO supplies `info` and `context`, SA_ONSTACK selects g_stack, and SA_RESETHAND
  // restores the default action so that raising the signal again ends the process.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int sig : kSignals) {
    if (::sigaction(sig, &action, nullptr) != 0) return dori::Error::from_errno();
  }
  return dori::ok();
}

}  // namespace dori_system::native_crash
