#include "app/terminal_key_decoder.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>

#include "app/cp437.h"

namespace app {

std::string describe(const PcKey& key) {
    char text[16];
    switch (key.kind) {
        case PcKey::Kind::character:
            std::snprintf(text, sizeof text, "'%c' (%02Xh)",
                          key.character >= 0x20 && key.character < 0x7F ? key.character : '?',
                          key.character);
            return text;
        case PcKey::Kind::named:
            return "<" + key.name + ">";
        case PcKey::Kind::raw:
            std::snprintf(text, sizeof text, "<key:%04X>", key.raw);
            return text;
    }
    return "?";
}

namespace {

// Modifier bits as xterm encodes them in the parameter (value - 1).
constexpr int modifier_shift = 1;
constexpr int modifier_alt = 2;
constexpr int modifier_ctrl = 4;

PcKey with_modifiers(const std::string& base, int modifiers) {
    // A terminal's cursor and edit keys are the separate grey block of a
    // 101-key keyboard, with or without modifiers: one terminal key gives one
    // PC key. (The keypad's keys, which Shift would turn into digits, are
    // the terminal's keypad in application mode, which is not asked for.)
    // The BIOS gives Alt precedence over Ctrl, and Ctrl over Shift.
    if ((modifiers & modifier_alt) != 0) {
        return PcKey::of_name("Alt-" + base);
    }
    if ((modifiers & modifier_ctrl) != 0) {
        return PcKey::of_name("Ctrl-" + base);
    }
    if ((modifiers & modifier_shift) != 0) {
        return PcKey::of_name("Shift-" + base);
    }
    return PcKey::of_name(base);
}

std::optional<std::string> tilde_key(int code) {
    switch (code) {
        case 1:
        case 7:
            return "GreyHome";
        case 2:
            return "GreyIns";
        case 3:
            return "GreyDel";
        case 4:
        case 8:
            return "GreyEnd";
        case 5:
            return "GreyPgUp";
        case 6:
            return "GreyPgDn";
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
            return "F" + std::to_string(code - 10);
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
            return "F" + std::to_string(code - 11);
        case 23:
        case 24:
            return "F" + std::to_string(code - 12);
        default:
            return std::nullopt;
    }
}

std::optional<std::string> letter_key(char final_byte) {
    switch (final_byte) {
        case 'A':
            return "GreyUp";
        case 'B':
            return "GreyDown";
        case 'C':
            return "GreyRight";
        case 'D':
            return "GreyLeft";
        case 'H':
            return "GreyHome";
        case 'F':
            return "GreyEnd";
        case 'P':
            return "F1";
        case 'Q':
            return "F2";
        case 'R':
            return "F3";
        case 'S':
            return "F4";
        case 'M':
            return "KeypadEnter";  // keypad Enter in application mode
        default:
            return std::nullopt;
    }
}

std::vector<int> parameters(std::string_view text) {
    std::vector<int> values;
    int value = 0;
    bool any = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
            if (value > 10000) {
                value = 10000;
            }
            any = true;
        } else if (c == ';' || c == ':') {
            values.push_back(any ? value : 1);
            value = 0;
            any = false;
        }
    }
    values.push_back(any ? value : 1);
    return values;
}

// A complete control sequence (ESC [ params final): the key it stands for.
std::optional<PcKey> control_sequence_key(std::string_view params, char final_byte) {
    const std::vector<int> values = parameters(params);
    const int modifiers = values.size() >= 2 ? values[1] - 1 : 0;
    if (final_byte == 'Z') {
        return PcKey::of_name("Shift-Tab");
    }
    if (final_byte == '~' || final_byte == '$' || final_byte == '^' || final_byte == '@') {
        // rxvt marks Shift and Ctrl by the final byte instead of a parameter.
        int extra = 0;
        if (final_byte == '$') {
            extra = modifier_shift;
        } else if (final_byte == '^') {
            extra = modifier_ctrl;
        } else if (final_byte == '@') {
            extra = modifier_ctrl | modifier_shift;
        }
        if (auto base = tilde_key(values[0])) {
            return with_modifiers(*base, modifiers | extra);
        }
        return std::nullopt;
    }
    if (auto base = letter_key(final_byte); base && final_byte != 'M') {
        return with_modifiers(*base, modifiers);
    }
    return std::nullopt;
}

PcKey control_byte_key(unsigned char b) {
    switch (b) {
        case 0x00:
            return PcKey::of_name("Ctrl-@");
        case 0x08:
        case 0x7F:
            return PcKey::of_name("Backspace");
        case 0x09:
            return PcKey::of_name("Tab");
        case 0x0A:
            return PcKey::of_name("Ctrl-Enter");
        case 0x0D:
            return PcKey::of_name("Enter");
        case 0x1B:
            return PcKey::of_name("Esc");
        case 0x1C:
            return PcKey::of_name("Ctrl-\\");
        case 0x1D:
            return PcKey::of_name("Ctrl-]");
        case 0x1E:
            return PcKey::of_name("Ctrl-^");
        case 0x1F:
            return PcKey::of_name("Ctrl-_");
        default:
            return PcKey::of_name(std::string("Ctrl-") + static_cast<char>('A' + b - 1));
    }
}

// Alt with the key whose byte followed the Esc.
std::optional<PcKey> alt_key(unsigned char b) {
    if (b >= 0x21 && b < 0x7F) {
        return PcKey::of_name(std::string("Alt-") +
                              static_cast<char>(std::toupper(static_cast<unsigned char>(b))));
    }
    if (b == 0x20) {
        return PcKey::of_name("Alt-Space");
    }
    if (b < 0x20 || b == 0x7F) {
        const PcKey plain = control_byte_key(b);
        std::string base = plain.name;
        if (base.starts_with("Ctrl-")) {
            base = base.substr(5);
        }
        return PcKey::of_name("Alt-" + base);
    }
    return std::nullopt;
}

enum class Step { key, skipped, incomplete, mouse };

struct Decoded {
    Step step;
    std::size_t length;
    std::optional<PcKey> key;
};

// An SGR mouse report: ESC [ < ... M (a press or a move) or m (a release).
bool is_mouse_report(std::string_view params, unsigned char final_byte) {
    return params.starts_with('<') && (final_byte == 'M' || final_byte == 'm');
}

// Decodes the sequence starting with ESC at the front of `bytes`.
Decoded decode_escape(std::string_view bytes) {
    if (bytes.size() < 2) {
        return {Step::incomplete, 0, std::nullopt};
    }
    const char second = bytes[1];
    if (second == '[') {
        if (bytes.size() >= 3 && bytes[2] == '[') {
            // The Linux console's F1-F5: ESC [ [ A..E.
            if (bytes.size() < 4) {
                return {Step::incomplete, 0, std::nullopt};
            }
            const char f = bytes[3];
            if (f >= 'A' && f <= 'E') {
                return {Step::key, 4, PcKey::of_name("F" + std::to_string(f - 'A' + 1))};
            }
            return {Step::skipped, 4, std::nullopt};
        }
        std::size_t i = 2;
        const auto byte_at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
        while (i < bytes.size() && byte_at(i) >= 0x30 && byte_at(i) <= 0x3F) {
            ++i;
        }
        // rxvt ends Shift-modified keys with "$", which is otherwise an
        // intermediate byte; no key sequence has intermediates.
        const std::size_t params_end = i;
        while (i < bytes.size() && byte_at(i) >= 0x20 && byte_at(i) <= 0x2F && byte_at(i) != '$') {
            ++i;
        }
        if (i >= bytes.size()) {
            return {Step::incomplete, 0, std::nullopt};
        }
        const auto final_byte = byte_at(i);
        if (i != params_end) {
            return {Step::skipped, i + 1, std::nullopt};
        }
        if (is_mouse_report(bytes.substr(2, i - 2), final_byte)) {
            return {Step::mouse, i + 1, std::nullopt};
        }
        if (final_byte != '$' && (final_byte < 0x40 || final_byte > 0x7E)) {
            // Not a sequence after all: drop the introducer.
            return {Step::skipped, 2, std::nullopt};
        }
        auto key = control_sequence_key(bytes.substr(2, i - 2), static_cast<char>(final_byte));
        return {key ? Step::key : Step::skipped, i + 1, key};
    }
    if (second == 'O') {
        std::size_t i = 2;
        while (i < bytes.size() && ((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == ';')) {
            ++i;
        }
        if (i >= bytes.size()) {
            return {Step::incomplete, 0, std::nullopt};
        }
        const std::vector<int> values = parameters(bytes.substr(2, i - 2));
        const int modifiers = values.back() > 1 ? values.back() - 1 : 0;
        if (auto base = letter_key(bytes[i])) {
            return {Step::key, i + 1, with_modifiers(*base, modifiers)};
        }
        return {Step::skipped, i + 1, std::nullopt};
    }
    if (second == '\x1b') {
        // Esc pressed twice, or Esc before a sequence: the first is the Esc key.
        return {Step::key, 1, PcKey::of_name("Esc")};
    }
    if (auto key = alt_key(static_cast<unsigned char>(second))) {
        return {Step::key, 2, key};
    }
    return {Step::key, 1, PcKey::of_name("Esc")};
}

Decoded decode_one(std::string_view bytes) {
    const auto b = static_cast<unsigned char>(bytes[0]);
    if (b == 0x1B) {
        return decode_escape(bytes);
    }
    if (b < 0x20 || b == 0x7F) {
        return {Step::key, 1, control_byte_key(b)};
    }
    const auto decoded = decode_utf8(bytes);
    if (!decoded) {
        return {Step::incomplete, 0, std::nullopt};
    }
    if (auto c = unicode_to_cp437(decoded->code_point)) {
        return {Step::key, decoded->length, PcKey::of_character(*c)};
    }
    return {Step::skipped, decoded->length, std::nullopt};
}

}  // namespace

std::vector<PcKey> TerminalKeyDecoder::feed(std::string_view bytes) {
    pending_.append(bytes);
    std::vector<PcKey> keys;
    std::size_t at = 0;
    while (at < pending_.size()) {
        const Decoded d = decode_one(std::string_view(pending_).substr(at));
        if (d.step == Step::incomplete) {
            break;
        }
        if (d.step == Step::mouse) {
            // ESC [ < params final: the params between "<" and the final byte.
            const std::string_view report = std::string_view(pending_).substr(at + 3, d.length - 4);
            note_mouse_report(report, pending_[at + d.length - 1] == 'm');
        }
        if (d.key) {
            keys.push_back(*d.key);
        }
        at += d.length;
    }
    pending_.erase(0, at);
    return keys;
}

std::vector<PcKey> TerminalKeyDecoder::timeout() {
    std::vector<PcKey> keys;
    if (pending_ == "\x1b") {
        keys.push_back(PcKey::of_name("Esc"));
    } else if (pending_ == "\x1b[" || pending_ == "\x1bO") {
        // Alt with "[" or "O", which begin sequences too.
        keys.push_back(PcKey::of_name(std::string("Alt-") + pending_[1]));
    }
    // An unfinished longer sequence or character is dropped.
    pending_.clear();
    return keys;
}

// The report's first number is the button (0 left, 1 middle, 2 right, 3 none)
// plus 32 for a move and 64 for the wheel, with the modifier keys in 4, 8
// and 16; then the cell's column and row, from 1.
void TerminalKeyDecoder::note_mouse_report(std::string_view params, bool released) {
    constexpr int motion = 32;
    constexpr int wheel = 64;
    constexpr int no_button = 3;
    constexpr std::uint16_t pc_bit_of[] = {1, 4, 2};  // left, middle, right
    const std::vector<int> values = parameters(params);
    if (values.size() != 3) {
        return;
    }
    const int code = values[0];
    const int button = code & 3;
    if ((code & wheel) == 0 && (code & motion) == 0 && button != no_button) {
        if (released) {
            mouse_buttons_ = static_cast<std::uint16_t>(mouse_buttons_ & ~pc_bit_of[button]);
        } else {
            mouse_buttons_ = static_cast<std::uint16_t>(mouse_buttons_ | pc_bit_of[button]);
        }
    } else if ((code & wheel) == 0 && (code & motion) != 0 && button == no_button) {
        // A move with no button held: whatever was missed, none is down now.
        mouse_buttons_ = 0;
    }
    mouse_reports_.push_back(
        MouseReport{std::max(values[1], 1) - 1, std::max(values[2], 1) - 1, mouse_buttons_});
}

std::vector<MouseReport> TerminalKeyDecoder::take_mouse_reports() {
    std::vector<MouseReport> reports;
    reports.swap(mouse_reports_);
    return reports;
}

}  // namespace app
