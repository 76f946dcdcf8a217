#include "resident/clock.h"

#include "platform/dos.h"
#include "resident/own_block.h"
#include "resident/word_field.h"

namespace quorvel {
namespace {

constexpr std::uint8_t month_name_field = 10;
constexpr std::uint8_t birthday_length = 25;
// A clock snapshot with this many hundredths or more counts as the next second.
constexpr std::uint8_t round_up_hundredths = 80;

std::uint8_t* copy_month_name(const ResidentBlock& b, std::uint8_t month, std::uint8_t* at) {
    // DOS reports months 1 to 12; anything else is folded into that range so
    // the name is always read from month_names.
    const std::uint8_t index = static_cast<std::uint8_t>((month + 11u) % 12u);
    const std::uint8_t* name = b.month_names + index * month_name_field;
    // The name and the first blank after it: every name is shorter than its field.
    for (std::uint8_t i = 0; i < month_name_field; ++i) {
        *at++ = name[i];
        if (name[i] <= 0x20) {
            break;
        }
    }
    return at;
}

void build_date_text(ResidentBlock& b, const platform::DosDate& date) {
    std::uint8_t* at = b.date_text;
    at = copy_month_name(b, date.month, at);
    at = two_digits_blank(date.day, at);
    *at++ = ',';
    *at++ = ' ';
    // Century and year of the century, both always two digits: 1989, 2003, 2107.
    at = two_digits(static_cast<std::uint8_t>(date.year / 100u), at);
    at = two_digits(static_cast<std::uint8_t>(date.year % 100u), at);
    *at = 0;
}

void use_birthday_text(ResidentBlock& b) {
    for (std::uint8_t i = 0; i < birthday_length; ++i) {
        b.date_text[i] = b.birthday_text[i];
    }
    b.date_text[birthday_length] = 0;
}

}  // namespace

void refresh_clock() {
    ResidentBlock& b = own_block();
    const platform::DosTime time = platform::dos_get_time();
    b.dos_seconds = platform::make_word(time.second, time.hundredths);
    std::uint8_t second = time.second;
    if (time.hundredths >= round_up_hundredths && second != 59) {
        ++second;
    }
    // At most 59 from DOS; a larger value must not make the countdown wrap.
    if (second > 59) {
        second = 59;
    }
    // ticks_to_minute first: it is at least 18, so no tick can end the minute
    // between this store and the store of the clock word.
    b.ticks_to_minute = static_cast<std::uint16_t>((60u - second) * ticks_per_second);
    store_word_at(&b.clock_minute, platform::make_word(time.hour, time.minute));

    const platform::DosDate date = platform::dos_get_date();
    const std::uint16_t day_and_month = platform::make_word(date.month, date.day);
    if (day_and_month == read_word_at(&b.birthday_day)) {
        use_birthday_text(b);
        return;
    }
    build_date_text(b, date);
}

std::uint8_t* two_digits(std::uint8_t value, std::uint8_t* at) {
    at[0] = static_cast<std::uint8_t>('0' + value / 10u);
    at[1] = static_cast<std::uint8_t>('0' + value % 10u);
    return at + 2;
}

std::uint8_t* two_digits_blank(std::uint8_t value, std::uint8_t* at) {
    std::uint8_t* const end = two_digits(value, at);
    if (at[0] == '0') {
        at[0] = ' ';
    }
    return end;
}

}  // namespace quorvel
