// Date and time. The time of day is the BIOS tick count (0x1800B0 ticks a
// day); DOS keeps the date and moves it on by a day whenever the BIOS
// reports that midnight has passed since the last read, as DOS does.

#include "pc/dos/dos.h"
#include "platform/bios_data_area.h"

namespace pc {

namespace {

using platform::bda::ticks_per_day;
constexpr std::uint32_t hundredths_per_day = 8640000;

bool leap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int days_in_month(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && leap(year) ? 29 : days[month - 1];
}

// 0 = Sunday.
int day_of_week(int year, int month, int day) {
    static constexpr int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (month < 3) {
        year -= 1;
    }
    return (year + year / 4 - year / 100 + year / 400 + offsets[month - 1] + day) % 7;
}

void next_day(int& year, int& month, int& day) {
    ++day;
    if (day > days_in_month(year, month)) {
        day = 1;
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
}

}  // namespace

std::uint32_t Dos::update_date_from_bios() {
    platform::Registers r;
    r.ax = 0x0000;
    const platform::Registers result = call_bios(0x1A, r);
    if (result.al() != 0) {
        next_day(year_, month_, day_);
    }
    return static_cast<std::uint32_t>(result.cx) << 16 | result.dx;
}

DosDateTime Dos::now() {
    const std::uint32_t ticks =
        machine_.memory.read16(platform::bda::field(platform::bda::tick_count_low)) |
        static_cast<std::uint32_t>(
            machine_.memory.read16(platform::bda::field(platform::bda::tick_count_high)))
            << 16;
    const std::uint64_t hundredths = std::min<std::uint64_t>(
        static_cast<std::uint64_t>(ticks) * hundredths_per_day / ticks_per_day,
        hundredths_per_day - 1);
    const auto seconds = static_cast<int>(hundredths / 100);
    DosDateTime t{year_, month_, day_, seconds / 3600, seconds / 60 % 60, seconds % 60};
    // A midnight the BIOS has counted but nobody has asked the clock about
    // yet already belongs to the date (the flag stays for the next reader).
    if (machine_.memory.read8(platform::bda::field(platform::bda::midnight_flag)) != 0) {
        next_day(t.year, t.month, t.day);
    }
    return t;
}

void Dos::function_date_time(std::uint8_t function) {
    platform::Registers& c = machine_.cpu;
    switch (function) {
        case 0x2A:  // get date
            update_date_from_bios();
            c.cx = static_cast<std::uint16_t>(year_);
            c.set_dh(static_cast<std::uint8_t>(month_));
            c.set_dl(static_cast<std::uint8_t>(day_));
            c.set_al(static_cast<std::uint8_t>(day_of_week(year_, month_, day_)));
            return;
        case 0x2B: {  // set date
            update_date_from_bios();
            const int year = c.cx;
            const int month = c.dh();
            const int day = c.dl();
            if (year < 1980 || year > 2099 || month < 1 || month > 12 || day < 1 ||
                day > days_in_month(year, month)) {
                c.set_al(0xFF);
                return;
            }
            year_ = year;
            month_ = month;
            day_ = day;
            c.set_al(0);
            return;
        }
        case 0x2C: {  // get time
            const std::uint32_t ticks = update_date_from_bios();
            const std::uint64_t hundredths = std::min<std::uint64_t>(
                static_cast<std::uint64_t>(ticks) * hundredths_per_day / ticks_per_day,
                hundredths_per_day - 1);
            const auto h = static_cast<std::uint32_t>(hundredths);
            c.set_ch(static_cast<std::uint8_t>(h / 360000));
            c.set_cl(static_cast<std::uint8_t>(h / 6000 % 60));
            c.set_dh(static_cast<std::uint8_t>(h / 100 % 60));
            c.set_dl(static_cast<std::uint8_t>(h % 100));
            return;
        }
        case 0x2D: {  // set time
            const std::uint32_t hour = c.ch();
            const std::uint32_t minute = c.cl();
            const std::uint32_t second = c.dh();
            const std::uint32_t hundredth = c.dl();
            if (hour > 23 || minute > 59 || second > 59 || hundredth > 99) {
                c.set_al(0xFF);
                return;
            }
            const std::uint64_t h = ((hour * 60 + minute) * 60 + second) * 100ull + hundredth;
            // Rounded up, so that reading the time back gives what was set.
            const auto ticks = static_cast<std::uint32_t>(
                (h * ticks_per_day + hundredths_per_day - 1) / hundredths_per_day);
            platform::Registers r;
            r.ax = 0x0100;
            r.cx = static_cast<std::uint16_t>(ticks >> 16);
            r.dx = static_cast<std::uint16_t>(ticks);
            call_bios(0x1A, r);
            c.set_al(0);
            return;
        }
        default:
            return;
    }
}

}  // namespace pc
