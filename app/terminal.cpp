#include "app/terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <stdexcept>

namespace app {

namespace {

// Kept where a signal handler can reach them: only constant data and plain
// values, restored with async-signal-safe calls.
struct termios saved_modes;
struct termios raw_modes;
volatile std::sig_atomic_t terminal_taken = 0;
volatile std::sig_atomic_t redraw_needed = 0;
volatile std::sig_atomic_t continued = 0;
volatile std::sig_atomic_t mouse_reports_wanted = 0;

constexpr char enter_sequence[] = "\x1b[?1049h\x1b[?7l\x1b[2J";
constexpr char leave_sequence[] = "\x1b[0m\x1b[?25h\x1b[?7h\x1b[?1049l";
// Mouse reports of every move (1003; where a terminal has only 1002, of the
// moves with a button held) in the SGR form (1006), and all of them off again.
constexpr char mouse_on_sequence[] = "\x1b[?1002h\x1b[?1003h\x1b[?1006h";
constexpr char mouse_off_sequence[] = "\x1b[?1006l\x1b[?1003l\x1b[?1002l";

void write_all(const char* data, std::size_t length) {
    while (length > 0) {
        const ssize_t n = ::write(STDOUT_FILENO, data, length);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        data += n;
        length -= static_cast<std::size_t>(n);
    }
}

void take_terminal() {
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw_modes);
    write_all(enter_sequence, sizeof enter_sequence - 1);
    if (mouse_reports_wanted != 0) {
        write_all(mouse_on_sequence, sizeof mouse_on_sequence - 1);
    }
    terminal_taken = 1;
}

void give_terminal_back() {
    if (terminal_taken != 0) {
        if (mouse_reports_wanted != 0) {
            write_all(mouse_off_sequence, sizeof mouse_off_sequence - 1);
        }
        write_all(leave_sequence, sizeof leave_sequence - 1);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_modes);
        terminal_taken = 0;
    }
}

// Every signal whose default action ends the program (with or without a
// core), so that the terminal is put back before it ends. SIGKILL cannot be
// caught.
constexpr int ending_signals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

// The real-time signals end the program by default too.
template <typename Action>
void for_each_ending_signal(Action action) {
    for (int s : ending_signals) {
        action(s);
    }
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) {
        action(s);
    }
}

// The signals that stop the program from the terminal's job control.
constexpr int stopping_signals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

void on_ending_signal(int signal_number) {
    give_terminal_back();
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

void on_stop_signal(int signal_number);

void catch_signal(int signal_number, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a signal wakes the wait
    ::sigaction(signal_number, &action, nullptr);
}

// The terminal goes back to the shell while the program is stopped; the
// stop itself is the default action, raised again with the handler off. The
// program goes on from here once continued.
void on_stop_signal(int signal_number) {
    const int saved_errno = errno;
    give_terminal_back();
    std::signal(signal_number, SIG_DFL);
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, signal_number);
    ::sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
    std::raise(signal_number);
    catch_signal(signal_number, on_stop_signal);
    errno = saved_errno;
}

// Continued (after a stop, or a stop by a signal that cannot be caught):
// the terminal is taken again where the program is not inside a handler.
void on_continue(int) {
    continued = 1;
    redraw_needed = 1;
}

void on_resize(int) {
    redraw_needed = 1;
}

}  // namespace

Terminal::Terminal(MouseReports mouse) {
    if (::isatty(STDIN_FILENO) == 0 || ::isatty(STDOUT_FILENO) == 0) {
        throw std::runtime_error(
            "standard input and output must be a terminal (or use --script FILE)");
    }
    if (::tcgetattr(STDIN_FILENO, &saved_modes) != 0) {
        throw std::runtime_error("cannot read the terminal's settings");
    }
    raw_modes = saved_modes;
    raw_modes.c_iflag &= static_cast<tcflag_t>(~(BRKINT | ICRNL | INPCK | ISTRIP | IXON));
    raw_modes.c_oflag &= static_cast<tcflag_t>(~OPOST);
    raw_modes.c_cflag |= CS8;
    raw_modes.c_lflag &= static_cast<tcflag_t>(~(ECHO | ICANON | IEXTEN | ISIG));
    raw_modes.c_cc[VMIN] = 0;
    raw_modes.c_cc[VTIME] = 0;
    if (::tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw_modes) != 0) {
        throw std::runtime_error("cannot put the terminal in raw mode");
    }
    active_ = true;
    mouse_reports_wanted = mouse == MouseReports::on ? 1 : 0;
    for_each_ending_signal([](int s) { catch_signal(s, on_ending_signal); });
    for (int s : stopping_signals) {
        catch_signal(s, on_stop_signal);
    }
    catch_signal(SIGCONT, on_continue);
    catch_signal(SIGWINCH, on_resize);
    take_terminal();
}

Terminal::~Terminal() {
    restore();
}

void Terminal::restore() {
    if (!active_) {
        return;
    }
    active_ = false;
    give_terminal_back();
    for_each_ending_signal([](int s) { std::signal(s, SIG_DFL); });
    for (int s : stopping_signals) {
        std::signal(s, SIG_DFL);
    }
    std::signal(SIGCONT, SIG_DFL);
    std::signal(SIGWINCH, SIG_DFL);
}

void Terminal::write(std::string_view bytes) {
    write_all(bytes.data(), bytes.size());
}

std::string Terminal::read(std::chrono::milliseconds timeout) {
    struct pollfd fd {};
    fd.fd = STDIN_FILENO;
    fd.events = POLLIN;
    const int ready = ::poll(&fd, 1, static_cast<int>(std::max<long>(0, timeout.count())));
    if (ready <= 0) {
        return {};
    }
    char buffer[256];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
        input_closed_ = true;
    }
    if (n <= 0) {
        return {};
    }
    return std::string(buffer, static_cast<std::size_t>(n));
}

TerminalSize Terminal::size() const {
    struct winsize w {};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &w) == 0 && w.ws_col > 0 && w.ws_row > 0) {
        return {w.ws_col, w.ws_row};
    }
    return {};
}

bool Terminal::take_redraw_needed() {
    if (continued != 0 && active_) {
        continued = 0;
        take_terminal();
    }
    if (redraw_needed != 0) {
        redraw_needed = 0;
        return true;
    }
    return false;
}

}  // namespace app
