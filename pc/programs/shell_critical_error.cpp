/*
 * Answers DOS's critical errors for the shell: a routine registered at a fixed offset in the
 * shell's own segment is reached through interrupt 24h, prints a prompt, reads keys until one is
 * accepted and returns the choice in AL. The prompt and the key check take the permitted answers
 * from the same bits of AH, so a key works only when its word was offered. Abort is offered and
 * taken whatever those bits say.
 */
#include "pc/programs/shell_critical_error.h"

namespace pc {

namespace {

// Where the handler stands in the shell's own segment, away from its buffers.
constexpr std::uint16_t handler_offset = 0x0300;

namespace allowed {
inline constexpr std::uint8_t fail = 0x08;
inline constexpr std::uint8_t retry = 0x10;
inline constexpr std::uint8_t ignore = 0x20;
inline constexpr std::uint8_t any = fail | retry | ignore;
}  // namespace allowed

// Before DOS 3.10 no answer is marked: Abort, Retry and Ignore are taken.
std::uint8_t answers_allowed(std::uint8_t ah) {
    // AH 00h has none of the three bits and gives 30h, retry and ignore; AH 19h keeps 18h, retry
    // and fail.
    return (ah & allowed::any) == 0 ? allowed::retry | allowed::ignore : ah & allowed::any;
}

const char* error_text(std::uint8_t error_code) {
    switch (error_code) {
        case 0x00:
            return "Write protect error";
        case 0x02:
            return "Not ready";
        default:
            return "General failure";
    }
}

// Through DOS 02h, which goes to the console during a critical error.
void console_text(ProgramContext& context, std::string_view text) {
    for (const char c : text) {
        platform::Registers r;
        r.ax = 0x0200;
        // The cast keeps characters above 7Fh from being sign-extended into DH.
        r.dx = static_cast<std::uint8_t>(c);
        context.dos(r);
    }
}

}  // namespace

std::string critical_error_prompt(std::uint8_t ah, std::uint8_t drive, std::uint8_t error_code) {
    const std::uint8_t answers = answers_allowed(ah);
    // Drive 0 is A, and bit 0 of AH tells a write from a read.
    std::string text = std::string("\r\n") + error_text(error_code) +
                       ((ah & 0x01) != 0 ? " writing" : " reading") + " drive " +
                       static_cast<char>('A' + drive) + "\r\nAbort";
    if ((answers & allowed::retry) != 0) {
        text += ", Retry";
    }
    if ((answers & allowed::ignore) != 0) {
        text += ", Ignore";
    }
    if ((answers & allowed::fail) != 0) {
        text += ", Fail";
    }
    return text + "?";
}

std::optional<std::uint8_t> critical_error_answer(std::uint8_t ah, char key) {
    const std::uint8_t answers = answers_allowed(ah);
    switch (key) {
        case 'A':
        case 'a':
            // Interrupt 24h's codes in AL: 0 ignore, 1 retry, 2 abort, 3 fail.
            return 2;
        case 'R':
        case 'r':
            return (answers & allowed::retry) != 0 ? std::optional<std::uint8_t>(1) : std::nullopt;
        case 'I':
        case 'i':
            return (answers & allowed::ignore) != 0 ? std::optional<std::uint8_t>(0) : std::nullopt;
        case 'F':
        case 'f':
            return (answers & allowed::fail) != 0 ? std::optional<std::uint8_t>(3) : std::nullopt;
        default:
            return std::nullopt;
    }
}

void install_critical_error_handler(ProgramContext& context) {
    Machine& machine = context.machine();
    const platform::FarPointer at = platform::FarPointer::at(context.own_segment(), handler_offset);
    // The prompt goes out and the answer comes in through DOS's console
    // functions, the only ones a critical-error handler may call.
    machine.register_routine(
        at,
        [&context] {
            Machine& m = context.machine();
            // The interrupted registers are kept whole, since the console calls below use the
            // processor too.
            const platform::Registers entry = m.cpu;
            const std::uint8_t ah = entry.ah();
            console_text(context, critical_error_prompt(ah, entry.al(),
                                                        static_cast<std::uint8_t>(entry.di)));
            std::optional<std::uint8_t> given;
            char key = 0;
            while (!given) {
                key = static_cast<char>(context.read_character());
                given = critical_error_answer(ah, key);
            }
            console_text(context, std::string{key, '\r', '\n'});
            // Restored before AL is set, or the answer would be overwritten.
            m.cpu = entry;
            m.cpu.set_al(*given);
            m.return_from_interrupt();
        },
        "COMMAND critical error handler");
    // DOS function 25h points interrupt 24h at DS:DX. It comes after the registration, so the
    // vector leads to a routine that exists.
    platform::Registers r;
    r.ax = 0x2524;
    r.ds = at.segment;
    r.dx = at.offset;
    context.dos(r);
}

}  // namespace pc
