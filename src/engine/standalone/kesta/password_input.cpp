/*
 * Asks for a password on standard error and reads one line from standard input, with the echo off
 * when that is a terminal. read_password shares the saved terminal settings and a flag with a
 * signal handler, which restores the echo if the prompt is interrupted.
 */
#include "password_input.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string.h>
#include <termios.h>
#include <unistd.h>

namespace kesta {

namespace {

// At file scope because a signal handler gets no argument but the signal number. Filled before the
// handlers are installed.
struct termios saved_terminal;
volatile std::sig_atomic_t echo_off = 0;

// Brings the echo back when the prompt is interrupted.
extern "C" void restore_and_reraise(int sig)
{
    if (echo_off)
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_terminal);
    // With the default action back, raising the signal again ends the process as if it had not
    // been caught.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// One line from standard input, byte by byte (no buffering beyond the line).
std::optional<std::string> read_line()
{
    std::string line;
    line.reserve(1024);  // no reallocation copies of a typical password
    bool any = false;
    for (;;) {
        char c = 0;
        const ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        any = true;
        if (c == '\n')
            break;
        line.push_back(c);
    }
    // Lines with CRLF endings work too: "7\r\n" yields "7".
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    // End of input before any byte gives no value, while a bare newline gives an empty password.
    if (!any) {
        clear_secret(line);
        return std::nullopt;
    }
    return line;
}

}  // namespace

std::optional<std::string> read_password(const std::string &prompt)
{
    std::fputs(prompt.c_str(), stderr);
    std::fflush(stderr);
    if (!isatty(STDIN_FILENO))
        return read_line();

    struct termios quiet {};
    if (tcgetattr(STDIN_FILENO, &saved_terminal) != 0)
        return read_line();
    quiet = saved_terminal;
    quiet.c_lflag &= ~tcflag_t(ECHO);
    quiet.c_lflag |= ICANON;
    const auto old_int = std::signal(SIGINT, restore_and_reraise);
    const auto old_term = std::signal(SIGTERM, restore_and_reraise);
    const auto old_hup = std::signal(SIGHUP, restore_and_reraise);
    // Set before the echo goes off and cleared after it is back, so a signal in between still
    // restores the terminal.
    echo_off = 1;
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    auto line = read_line();
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_terminal);
    echo_off = 0;
    std::signal(SIGINT, old_int);
    std::signal(SIGTERM, old_term);
    std::signal(SIGHUP, old_hup);
    // The user's Enter was not echoed, so the line is ended here.
    std::fputc('\n', stderr);
    return line;
}

void clear_secret(std::string &text)
{
    // explicit_bzero is not optimised away as a plain memset could be. It runs before clear()
    // because size() sets how much is overwritten.
    if (!text.empty())
        explicit_bzero(text.data(), text.size());
    text.clear();
}

}  // namespace kesta
