// Shows fields of a resident block dumped from a real PC, as quorvel-pc's
// `field` script command shows them in the virtual PC:
//
//   block_field DUMP NAME...   one line per NAME: its value
//   block_field DUMP           every field, "name value" (the `block` command)
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "app/resident_fields.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: block_field DUMP [NAME...]\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<char> dump{std::istreambuf_iterator<char>(in), {}};
    if (!in.is_open()) {
        std::fprintf(stderr, "block_field: cannot read %s\n", argv[1]);
        return 2;
    }
    const auto read_byte = [&dump](std::uint16_t at) {
        return at < dump.size() ? static_cast<std::uint8_t>(dump[at]) : std::uint8_t{0};
    };
    if (argc == 2) {
        if (dump.size() <
            app::all_resident_fields().back().offset + app::all_resident_fields().back().size) {
            std::fprintf(stderr, "block_field: %s holds less than a block\n", argv[1]);
            return 2;
        }
        std::fputs(app::block_text(read_byte).c_str(), stdout);
        return 0;
    }
    int status = 0;
    for (int i = 2; i < argc; ++i) {
        const auto field = app::find_resident_field(argv[i]);
        if (!field || field->offset + field->size > dump.size()) {
            std::fprintf(stderr, "block_field: no field %s in the dump\n", argv[i]);
            status = 2;
            continue;
        }
        const std::string value = app::field_value_text(*field, read_byte);
        std::printf("%s\n", value.c_str());
    }
    return status;
}
