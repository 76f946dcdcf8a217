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
volatile std::sig_atomic_t modes_saved = 0;
volatile std::sig_atomic_t resized = 0;

constexpr char enter_sequence[] = "\x1b[?1049h\x1b[?7l\x1b[2J";
constexpr char leave_sequence[] = "\x1b[0m\x1b[?25h\x1b[?7h\x1b[?1049l";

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

void put_back() {
    if (modes_saved != 0) {
        write_all(leave_sequence, sizeof leave_sequence - 1);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_modes);
        modes_saved = 0;
    }
}

void on_fatal_signal(int signal_number) {
    put_back();
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

void on_resize(int) {
    resized = 1;
}

constexpr int fatal_signals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

}  // namespace

Terminal::Terminal() {
    if (::isatty(STDIN_FILENO) == 0 || ::isatty(STDOUT_FILENO) == 0) {
        throw std::runtime_error(
            "standard input and output must be a terminal (or use --script FILE)");
    }
    if (::tcgetattr(STDIN_FILENO, &saved_modes) != 0) {
        throw std::runtime_error("cannot read the terminal's settings");
    }
    struct termios raw = saved_modes;
    raw.c_iflag &= static_cast<tcflag_t>(~(BRKINT | ICRNL | INPCK | ISTRIP | IXON));
    raw.c_oflag &= static_cast<tcflag_t>(~OPOST);
    raw.c_cflag |= CS8;
    raw.c_lflag &= static_cast<tcflag_t>(~(ECHO | ICANON | IEXTEN | ISIG));
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    if (::tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) != 0) {
        throw std::runtime_error("cannot put the terminal in raw mode");
    }
    modes_saved = 1;
    active_ = true;
    for (int s : fatal_signals) {
        std::signal(s, on_fatal_signal);
    }
    struct sigaction action {};
    action.sa_handler = on_resize;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a resize wakes the wait
    ::sigaction(SIGWINCH, &action, nullptr);
    write_all(enter_sequence, sizeof enter_sequence - 1);
}

Terminal::~Terminal() {
    restore();
}

void Terminal::restore() {
    if (!active_) {
        return;
    }
    active_ = false;
    put_back();
    for (int s : fatal_signals) {
        std::signal(s, SIG_DFL);
    }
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

bool Terminal::take_resized() {
    if (resized != 0) {
        resized = 0;
        return true;
    }
    return false;
}

}  // namespace app
