#include "platform/gtk/gtk_engine_log.h"

#include <fcntl.h>
#include <glib.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "platform/api/repeat_throttle.h"

namespace platform::gtk {
namespace {

// The stderr the program was given; fd 2 itself becomes the pipe its child processes write to.
int real_stderr = STDERR_FILENO;

// The throttle and its lock, shared by the relay's thread and this process's GLib log. They
// are never destroyed: the relay's thread goes on while the process exits.
struct SharedThrottle {
  std::mutex lock;
  RepeatThrottle throttle;
};
SharedThrottle& Shared() {
  static auto* const shared = new SharedThrottle;
  return *shared;
}

void WriteAll(std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = write(real_stderr, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

// Writes `line` (without its line end), after an empty one when `blank_before`, unless the
// throttle holds it back; said with the count of its kind held back before it.
void WriteThrottled(std::string_view line, bool blank_before = false) {
  SharedThrottle& shared = Shared();
  std::lock_guard lock(shared.lock);
  const RepeatThrottle::Admission admission =
      shared.throttle.Admit(line, RepeatThrottle::Clock::now());
  if (!admission.write) return;
  std::string text = (blank_before ? "\n" : "") + std::string(line) + "\n";
  if (admission.held_back != 0) {
    text += "kelvarin: " + std::to_string(admission.held_back) +
            " more like the line above were held back since it was last written\n";
  }
  WriteAll(text);
}

// Writes the last line of each kind held back whose minute is over, with its count.
void WriteOverdue() {
  SharedThrottle& shared = Shared();
  std::lock_guard lock(shared.lock);
  for (const RepeatThrottle::HeldBack& held :
       shared.throttle.TakeOverdue(RepeatThrottle::Clock::now())) {
    WriteAll("kelvarin: " + std::to_string(held.count) +
             " more like this were held back in the last minute: " + held.line + "\n");
  }
}

// GLib's warnings, criticals and messages; debug and info lines go as GLib writes them (only
// when asked for with G_MESSAGES_DEBUG). Errors are never held back: the program ends on them.
GLogWriterOutput WriteLog(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer) {
  if (level & (G_LOG_LEVEL_DEBUG | G_LOG_LEVEL_INFO)) {
    return g_log_writer_default(level, fields, count, nullptr);
  }
  g_autofree gchar* line = g_log_writer_format_fields(level, fields, count, FALSE);
  if (level & G_LOG_LEVEL_ERROR) {
    WriteAll(std::string(line) + "\n");
  } else {
    WriteThrottled(line);
  }
  return G_LOG_WRITER_HANDLED;
}

// The program's own lines, and g_printerr's of the libraries.
void WritePrinterr(const gchar* text) {
  WriteAll(text);
}

// Whether a line that a child process wrote is a GLib warning or critical ("... **: ...").
bool IsAlert(std::string_view line) {
  return line.find(" **: ") != std::string_view::npos;
}

// Relays what the child processes write to stderr, line by line: their GLib warnings through
// the throttle, anything else as it is. GLib puts an empty line before each warning; it goes
// with the warning, or with it is held back. The counts of kinds that fell silent are written
// when their minute is over, at the latest a minute after that.
gpointer RelayChildOutput(gpointer fd_pointer) {
  const int fd = GPOINTER_TO_INT(fd_pointer);
  std::string pending;
  bool blank_before = false;
  char buffer[4096];
  const int overdue_check_ms = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(RepeatThrottle::kInterval).count());
  for (;;) {
    pollfd readable{fd, POLLIN, 0};
    const int ready = poll(&readable, 1, overdue_check_ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      WriteOverdue();
      continue;
    }
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    pending.append(buffer, static_cast<std::size_t>(got));
    std::string passed;  // the lines that pass as they are, written together
    std::size_t start = 0;
    for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
      const std::string_view line(pending.data() + start, end - start);
      if (line.empty()) {
        if (blank_before) passed += '\n';
        blank_before = true;
        continue;
      }
      if (IsAlert(line)) {
        WriteAll(std::exchange(passed, {}));
        WriteThrottled(line, blank_before);
      } else {
        if (blank_before) passed += '\n';
        passed.append(line).append(1, '\n');
      }
      blank_before = false;
    }
    WriteAll(passed);
    pending.erase(0, start);
    WriteOverdue();
    // A line without an end that fills the buffer goes as it is.
    if (pending.size() > sizeof buffer) {
      WriteAll(pending);
      pending.clear();
    }
  }
  WriteAll(pending);
  return nullptr;
}

}  // namespace

void ThrottleEngineWarnings() {
  static bool done = false;
  if (done) return;
  done = true;
  Shared();  // made before the relay's thread can ask for it
  g_set_printerr_handler(WritePrinterr);
  g_log_set_writer_func(WriteLog, nullptr, nullptr);
  // Child processes inherit fd 2: it becomes a pipe that a thread of this process relays.
  int pipe_ends[2];
  const int saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (saved < 0 || pipe2(pipe_ends, O_CLOEXEC) != 0) {
    if (saved >= 0) close(saved);
    return;  // the children's lines then go to stderr unthrottled
  }
  real_stderr = saved;
  dup2(pipe_ends[1], STDERR_FILENO);  // without O_CLOEXEC: inherited
  close(pipe_ends[1]);
  g_thread_unref(g_thread_new("kelvarin-stderr", RelayChildOutput, GINT_TO_POINTER(pipe_ends[0])));
}

}  // namespace platform::gtk
