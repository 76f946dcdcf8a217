#include "screen/disk_save.h"

#include "message/text_output.h"
#include "platform/dos.h"
#include "resident/critical_errors.h"
#include "resident/own_block.h"
#include "screen/disk_messages.h"
#include "screen/key_read.h"
#include "screen/save_error.h"

namespace quorvel {
namespace {

constexpr std::uint8_t create_attribute_normal = 0;
constexpr std::uint8_t open_for_reading = 0;

// Two bytes a word: 2000 words give 4000 bytes. The cast needs save_words below 32768, where the
// size would wrap to 0.
std::uint16_t area_bytes() {
    return static_cast<std::uint16_t>(2u * own_block().save_words);
}

// Our own DOS calls pass through the DOS-call hook, which notes each one as
// the call in progress. Put back the call we were entered in, so that later
// keyboard calls inside it are still seen as coming from it.
class DosCallNote {
  public:
    DosCallNote() : entered_(own_block().dos_function_entered) {}
    ~DosCallNote() { own_block().dos_function_entered = entered_; }
    DosCallNote(const DosCallNote&) = delete;
    DosCallNote& operator=(const DosCallNote&) = delete;

  private:
    std::uint8_t entered_;
};

}  // namespace

const std::uint8_t* disk_error_message(std::uint16_t condition) {
    std::uint16_t index = disk_message_unexpected;
    switch (condition) {
        case disk_full_condition:
            index = disk_message_full;
            break;
        case 2:
            index = disk_message_file_not_found;
            break;
        case 3:
        case critical_condition_base | critical_not_ready:
            index = disk_message_path_not_found;
            break;
        case 4:
            index = disk_message_no_handles;
            break;
        case 5:
        case critical_condition_base | critical_write_protect:
            index = disk_message_access_denied;
            break;
        default:
            break;
    }
    return static_cast<const std::uint8_t*>(platform::code_segment_base()) + disk_messages_offset +
           disk_message_offset(index);
}

bool report_disk_error(std::uint16_t condition) {
    return report_save_error(disk_error_message(condition));
}

namespace {

// No condition: the calls succeeded.
constexpr std::uint16_t saved_or_loaded = 0;

// Ends the DOS calls: the previous critical-error handler comes back, then
// any failure's message. A critical error noted on the way fails the calls
// with the message that fits it, even when DOS 2 let them pass after Ignore.
bool end_disk_calls(std::uint16_t condition) {
    const std::uint16_t critical = own_block().critical_error_code;
    give_back_critical_errors();
    if (critical != no_critical_error) {
        condition = critical_condition_base | (critical & 0x00FFu);
    }
    return condition == saved_or_loaded || report_disk_error(condition);
}

}  // namespace

bool save_screen_to_disk() {
    ResidentBlock& b = own_block();
    const DosCallNote note;
    const std::uint16_t segment = platform::code_segment();
    const std::uint16_t path = near_offset(b.save_file_path);

    display_off();
    take_critical_errors();
    const platform::DosResult created =
        platform::dos_create(segment, path, create_attribute_normal);
    if (!created.ok) {
        return end_disk_calls(created.value);
    }
    const std::uint16_t handle = created.value;
    const std::uint16_t asked = area_bytes();
    const platform::DosResult written =
        platform::dos_write(handle, b.video_segment, b.video_offset, asked);
    if (!written.ok || written.value < asked) {
        // A partial file is of no use to anyone: close it and take it away.
        platform::dos_close(handle);
        platform::dos_delete(segment, path);
        return end_disk_calls(written.ok ? disk_full_condition : written.value);
    }
    const platform::DosResult closed = platform::dos_close(handle);
    if (!closed.ok) {
        // The close writes the directory entry; without it the file is lost.
        platform::dos_delete(segment, path);
        return end_disk_calls(closed.value);
    }
    return end_disk_calls(saved_or_loaded);
}

bool load_screen_from_disk() {
    ResidentBlock& b = own_block();
    const DosCallNote note;
    const std::uint16_t segment = platform::code_segment();
    const std::uint16_t path = near_offset(b.save_file_path);

    take_critical_errors();
    const platform::DosResult opened = platform::dos_open(segment, path, open_for_reading);
    if (!opened.ok) {
        return end_disk_calls(opened.value);
    }
    const std::uint16_t handle = opened.value;
    const platform::DosResult read =
        platform::dos_read(handle, b.video_segment, b.video_offset, area_bytes());
    platform::dos_close(handle);
    if (!read.ok) {
        return end_disk_calls(read.value);
    }
    platform::dos_delete(segment, path);
    return end_disk_calls(saved_or_loaded);
}

}  // namespace quorvel

namespace quorvel {

void lay_out_disk_messages(std::uint8_t* image) {
    std::uint8_t* at = image + disk_messages_offset;
    for (const char* text : disk_message_texts) {
        // Tests the byte after copying it, so each text keeps the zero that disk_message_offset
        // counts.
        do {
            *at++ = static_cast<std::uint8_t>(*text);
        } while (*text++ != 0);
    }
}

}  // namespace quorvel
