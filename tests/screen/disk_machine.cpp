#include "tests/screen/disk_machine.h"

#include <unistd.h>

#include <atomic>
#include <vector>

#include "cmdline/program_image.h"
#include "platform/bios.h"
#include "platform/dos.h"
#include "resident/critical_errors.h"
#include "resident/hooks.h"
#include "resident/own_block.h"
#include "resident/transient_block.h"
#include "screen/keyboard_hook.h"

namespace quorvel_test {
namespace {

// The process number keeps test processes that run at once apart, and the atomic counter does so
// for machines within one process. Anything left by an earlier process with the same number is
// removed first, so the folder starts empty.
std::filesystem::path fresh_folder() {
    static std::atomic<int> counter{0};
    std::filesystem::path p =
        std::filesystem::temp_directory_path() /
        ("quorvel-screen-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    return p;
}

}  // namespace

DiskMachine::DiskMachine(pc::Adapter adapter) : bios(machine, adapter), folder(fresh_folder()) {
    machine.make_active();
    machine.set_input_source(&input);
    dos.files().mount('C', folder);
    machine.cpu.ss = stack_segment;
    machine.cpu.sp = stack_top;
    // 0x0202 has bit 9 set, so interrupts are enabled.
    machine.cpu.flags = 0x0202;
}

DiskMachine::~DiskMachine() {
    std::error_code ec;
    // The error_code overload is used because a destructor must not throw when the folder cannot
    // be removed.
    std::filesystem::remove_all(folder, ec);
}

pc::ExecResult DiskMachine::run(const std::function<void(quorvel::ResidentBlock&)>& steps) {
    pc::ProgramDefinition program;
    program.name = "SCRTEST";
    program.image.resize(quorvel::program_image_size);
    quorvel::build_program_image(program.image.data());
    program.hooks = {{quorvel::keyboard_hook_offset, &quorvel::keyboard_hook},
                     {quorvel::dos_call_hook_offset, &quorvel::dos_call_hook},
                     {quorvel::critical_error_hook_offset, &quorvel::critical_error_hook}};
    program.entry = [this, &steps] {
        quorvel::ResidentBlock& b = quorvel::own_block();
        program_segment_ = platform::code_segment();
        quorvel::set_only(b, quorvel::run_flag::save_to_disk);
        b.reserved_after_run_flags[0] = 0;
        b.reserved_after_run_flags[1] = 0;
        b.resident_segment = program_segment_;
        b.critical_error_vector_kept.segment = program_segment_;
        b.dos_major = 5;
        b.indos_flag = platform::dos_indos_address();
        b.critical_error_flag = b.indos_flag.plus(0xFFFF);
        quorvel_test::set_previous(b, quorvel::keyboard_hook_offset,
                                   platform::dos_get_vector(0x16));
        quorvel_test::set_previous(b, quorvel::dos_call_hook_offset,
                                   platform::dos_get_vector(0x21));
        platform::dos_set_vector(0x16, {quorvel::keyboard_hook_offset, program_segment_});
        platform::dos_set_vector(0x21, {quorvel::dos_call_hook_offset, program_segment_});
        steps(b);
        const platform::FarPointer int16 =
            quorvel::previous_handler(b, quorvel::keyboard_hook_offset);
        const platform::FarPointer int21 =
            quorvel::previous_handler(b, quorvel::dos_call_hook_offset);
        platform::dos_set_vector(0x16, int16);
        platform::dos_set_vector(0x21, int21);
        platform::dos_exit(0);
    };
    dos.programs().add(program);
    return dos.run_program("SCRTEST", "");
}

void DiskMachine::type(std::initializer_list<std::uint16_t> keys) {
    for (std::uint16_t k : keys) {
        input.keys.push_back(k);
    }
}

std::string DiskMachine::row_text(std::uint8_t row, std::uint8_t from, std::uint8_t count) const {
    std::string text;
    for (std::uint8_t c = 0; c < count; ++c) {
        text += static_cast<char>(bios.cell(row, static_cast<std::uint8_t>(from + c)) & 0xFF);
    }
    return text;
}

std::uint16_t DiskMachine::video_word(std::uint16_t cell) const {
    return machine.memory.read16(
        platform::FarPointer::at(0xB800, static_cast<std::uint16_t>(2 * cell)));
}

// Neighbouring cells differ by 7, modulo 65536, so a copy shifted by a cell or more does not
// match. From seed 0x2345 the next cell is 0x234C.
void DiskMachine::fill_video(std::uint16_t cells, std::uint16_t seed) {
    for (std::uint32_t i = 0; i < cells; ++i) {
        machine.memory.write16(platform::FarPointer::at(0xB800, static_cast<std::uint16_t>(2 * i)),
                               static_cast<std::uint16_t>(seed + i * 7u));
    }
}

platform::Registers DiskMachine::keyboard_call(std::uint16_t ax) {
    input.empty_waits = 0;
    platform::Registers r;
    r.ax = ax;
    platform::interrupt(0x16, r);
    return r;
}

platform::Registers DiskMachine::dos_call(platform::Registers r) {
    platform::interrupt(0x21, r);
    return r;
}

void DiskMachine::put_string(std::uint16_t offset, const std::string& text) {
    // The loop runs to size() inclusive to write the terminating zero: "SUB" takes four bytes.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        machine.memory.write8(
            platform::FarPointer::at(program_segment_, static_cast<std::uint16_t>(offset + i)),
            i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
    }
}

}  // namespace quorvel_test
